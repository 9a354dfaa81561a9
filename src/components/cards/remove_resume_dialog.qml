pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// The question of a long press on a continue-playing card; closes with true for "Yes".
ColumnLayout {
    id: dialog
    objectName: "removeResumeDialog"
    property real boxWidth: 200

    spacing: 16

    Label {
        objectName: "question"
        Layout.preferredWidth: dialog.boxWidth
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Remove_from_continue_play")
        font.pixelSize: 18
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12

        Button {
            objectName: "yesButton"
            text: qsTr("Yes")
            onClicked: Overlays.closeDialog(true)
        }
        Button {
            objectName: "noButton"
            flat: true
            text: qsTr("No")
            onClicked: Overlays.closeDialog(false)
        }
    }
}
