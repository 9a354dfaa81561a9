pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.global_search

// The pinned header of the results: the count of all results at the left; at the right the
// server being searched with a spinner while a search runs, else the filter button. It
// shrinks from maxHeight to minHeight as the results scroll by `shrink` pixels.
Rectangle {
    id: header
    objectName: "resultHeader"

    property real minHeight: 28
    property real maxHeight: 36
    property bool loading: false
    property real shrink: 0
    property int count: 0
    property string serverName: ""
    required property GlobalSearchController controller

    height: Math.max(minHeight, maxHeight - Math.max(0, shrink))
    color: Theme.current.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Label {
            objectName: "countText"
            Layout.fillWidth: true
            text: Tr.params(qsTr("number_items"), { count: header.count })
            color: Theme.current.onSurface
        }

        Label {
            objectName: "searchingText"
            visible: header.loading
            text: Tr.params(qsTr("Search_in_server"), { server: header.serverName })
            color: Theme.current.onSurfaceVariant
        }
        BusyIndicator {
            objectName: "searchingIndicator"
            visible: header.loading
            running: visible
            implicitWidth: 18
            implicitHeight: 18
            padding: 0
        }

        FilterButton {
            controller: header.controller
            visible: !header.loading
        }
    }
}
