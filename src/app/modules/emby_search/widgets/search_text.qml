pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// A suggestion chip: its text on a small rounded chip. A tap emits tapped.
Rectangle {
    id: chip
    objectName: "searchText"

    property string text: ""

    signal tapped()

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    radius: 6
    color: Theme.current.surfaceVariant

    Label {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: chip.text
        font.pixelSize: 13
        color: Theme.current.onSurfaceVariant
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }

    Accessible.role: Accessible.Button
    Accessible.name: chip.text
    Accessible.onPressAction: chip.tapped()
}
