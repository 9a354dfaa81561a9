pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework

// A small rounded label laid over a card's image, placed at the given distances from the
// edges of the enclosing stack; an edge whose distance is undefined stays free.
Rectangle {
    id: badge

    property string text: ""
    // Distances from the parent's edges (Item's own top/right/bottom/left are anchor lines).
    property var atTop: undefined
    property var atRight: undefined
    property var atBottom: undefined
    property var atLeft: undefined
    // "primary" or "gray".
    property string type: "primary"

    readonly property bool primary: type === "primary"

    anchors.top: atTop !== undefined && parent ? parent.top : undefined
    anchors.topMargin: atTop !== undefined ? atTop : 0
    anchors.right: atRight !== undefined && parent ? parent.right : undefined
    anchors.rightMargin: atRight !== undefined ? atRight : 0
    anchors.bottom: atBottom !== undefined && parent ? parent.bottom : undefined
    anchors.bottomMargin: atBottom !== undefined ? atBottom : 0
    anchors.left: atLeft !== undefined && parent ? parent.left : undefined
    anchors.leftMargin: atLeft !== undefined ? atLeft : 0

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 8
    color: primary ? Theme.current.primary : Qt.rgba(0, 0, 0, 0.4)
    border.width: 1
    border.color: "transparent"

    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: 12
        color: badge.primary ? Theme.current.onPrimary : "white"
    }
}
