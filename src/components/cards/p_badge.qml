pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework

// A small rounded label laid over a card's image, placed at the given distances from the
// edges of the enclosing stack; an edge whose distance is not a number (NaN) stays free.
Rectangle {
    id: badge

    property string text: ""
    // Distances from the parent's edges (Item's own top/right/bottom/left are anchor lines).
    property real atTop: NaN
    property real atRight: NaN
    property real atBottom: NaN
    property real atLeft: NaN
    // "primary" or "gray".
    property string type: "primary"

    readonly property bool primary: type === "primary"

    anchors.top: !isNaN(atTop) && parent ? parent.top : undefined
    anchors.topMargin: isNaN(atTop) ? 0 : atTop
    anchors.right: !isNaN(atRight) && parent ? parent.right : undefined
    anchors.rightMargin: isNaN(atRight) ? 0 : atRight
    anchors.bottom: !isNaN(atBottom) && parent ? parent.bottom : undefined
    anchors.bottomMargin: isNaN(atBottom) ? 0 : atBottom
    anchors.left: !isNaN(atLeft) && parent ? parent.left : undefined
    anchors.leftMargin: isNaN(atLeft) ? 0 : atLeft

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
