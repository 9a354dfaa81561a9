pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// A server page's app bar: the server's logo at the start, then the page's own items in
// one row (give the one that should take the rest Layout.fillWidth).
ToolBar {
    id: bar
    objectName: "appBar"

    property server server
    default property alias content: row.data

    signal logoDoubleTapped()

    // As high as the favourites page's bar whatever the page puts in it, so the side
    // navigation below stands still as the server pages replace each other.
    background: Rectangle { implicitHeight: 56; color: Theme.current.surface }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        ServerLogo {
            objectName: "serverLogo"
            server: bar.server
            onDoubleTapped: bar.logoDoubleTapped()
        }
    }
}
