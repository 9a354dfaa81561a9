pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// EmptyData over the player's dark video area: no background, white texts.
Item {
    id: box
    objectName: "playerError"

    property string message: ""

    // "Refresh" pressed.
    signal refreshRequested()

    implicitHeight: 400

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(box.width, 480)
        spacing: 20

        Image {
            objectName: "logo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 100
            Layout.preferredWidth: 100
            sourceSize.height: 100
            fillMode: Image.PreserveAspectFit
            source: AppAssets.kavulLogo
        }

        Label {
            objectName: "message"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: box.message
            color: "white"
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Button {
                id: refresh
                objectName: "refreshButton"
                flat: true
                contentItem: Label { text: qsTr("Refresh"); color: "white"; horizontalAlignment: Text.AlignHCenter }
                onClicked: box.refreshRequested()
            }
            Button {
                objectName: "backButton"
                flat: true
                contentItem: Label { text: qsTr("Back"); color: "white"; horizontalAlignment: Text.AlignHCenter }
                onClicked: Router.back()
            }
        }
    }
}
