pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// One arrow of the scroll wrappers: a white back or forward arrow on black at 35 %, as
// tall as the row.
Rectangle {
    id: arrow
    property bool forward: false
    signal pressed()

    width: 36
    color: Qt.rgba(0, 0, 0, 0.35)

    Text {
        anchors.centerIn: parent
        font.family: Glyphs.family
        font.pixelSize: 24
        text: arrow.forward ? MediaIcons.arrowForwardIos : MediaIcons.arrowBackIos
        color: "white"
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: arrow.pressed()
    }

    Accessible.role: Accessible.Button
    Accessible.name: arrow.forward ? qsTr("More") : qsTr("Back")
    Accessible.onPressAction: arrow.pressed()
}
