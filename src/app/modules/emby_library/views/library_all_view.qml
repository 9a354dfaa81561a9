pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_library

// Every film, series and video of the library in a paged grid, under a pinned header with
// the count and the sort button.
Item {
    id: view
    objectName: "libraryAllView"

    required property EmbyLibraryController controller

    FixedHeaderDelegate {
        id: header
        objectName: "allHeader"
        width: view.width
        Label {
            objectName: "count"
            text: Tr.params(qsTr("number_items"), {count: view.controller.totalCount})
            color: Theme.current.onSurface
        }
        Item { Layout.fillWidth: true }
        SortButton {
            objectName: "sortButton"
            currentIndex: view.controller.sortIndex
            order: view.controller.currentSortOrder
            options: view.controller.sortType
            onPicked: index => view.controller.toggleSort(index)
        }
    }

    PagedMediaGrid {
        objectName: "allGrid"
        // Keeps its place per library while the tabs change.
        property string storageKey: view.controller.allPageKey
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        paging: view.controller.pagingController
        columns: ScreenBreakpoints.smAndDown ? 3 : (ScreenBreakpoints.lgAndDown ? 6 : 8)
        aspectRatio: ScreenBreakpoints.smAndDown ? 0.58 : 0.6
    }
}
