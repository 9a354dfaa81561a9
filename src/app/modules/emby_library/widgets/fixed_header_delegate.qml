pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.framework

// A header that stays at the top of a scrolling tab: its children in one row spread to
// both ends (a child with Layout.fillWidth takes the room between), on the page's colour.
Rectangle {
    id: header
    objectName: "fixedHeaderDelegate"

    property real minHeight: 40
    property real maxHeight: 40
    default property alias content: row.data

    implicitHeight: maxHeight
    height: Math.max(minHeight, maxHeight)
    color: Theme.current.surface
    z: 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
    }
}
