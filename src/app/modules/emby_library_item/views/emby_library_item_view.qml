import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_library_item

// The films and series that match the route's filter, in a paged grid under an app bar
// with the title, the count (total / loaded) and the sort button.
Page {
    id: page
    objectName: "embyLibraryItemView"

    required property EmbyLibraryItemController controller

    background: Rectangle { color: Theme.current.surface }

    header: LibraryAppBar {
        title: page.controller.title
        bottomHeight: 38

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12

            Label {
                objectName: "count"
                text: Tr.params(qsTr("number_items"),
                                {count: page.controller.totalCount + "/" + page.controller.loadedItems.count})
                color: Theme.current.onSurface
            }
            Item { Layout.fillWidth: true }
            SortButton {
                objectName: "sortButton"
                Layout.preferredHeight: 38
                currentIndex: page.controller.sortIndex
                order: page.controller.currentSortOrder
                options: page.controller.sortType
                onPicked: index => page.controller.toggleSort(index)
            }
        }
    }

    PagedMediaGrid {
        objectName: "itemGrid"
        anchors.fill: parent
        paging: page.controller.pagingController
        columns: ScreenBreakpoints.smAndDown ? 3 : (ScreenBreakpoints.lgAndDown ? 6 : 8)
        aspectRatio: page.controller.isTablet ? 0.5 : 0.6
    }
}
