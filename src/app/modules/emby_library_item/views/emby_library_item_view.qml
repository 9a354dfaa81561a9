import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_library
import kavul.emby_library_item

// The films and series that match the route's filter, in a paged grid under an app bar
// with the title, the count (total / loaded) and the sort button.
Page {
    id: page
    objectName: "embyLibraryItemView"

    required property EmbyLibraryItemController controller

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        objectName: "appBar"
        implicitHeight: bar.height + countBar.height
        background: Rectangle { color: Theme.current.surface }

        Item {
            id: bar
            width: parent.width
            height: 56

            ToolButton {
                objectName: "backButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Glyph { name: "arrow_back" }
                onClicked: Router.back()
            }

            Label {
                objectName: "title"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 120)
                text: page.controller.title
                font.pixelSize: 18
                elide: Text.ElideRight
                color: Theme.current.onSurface
            }
        }

        RowLayout {
            id: countBar
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            height: 38

            Label {
                objectName: "count"
                text: page.controller.totalCount + "/" + page.controller.loadedItems.count + " 项"
                color: Theme.current.onSurface
            }
            Item { Layout.fillWidth: true }
            SortButton {
                objectName: "sortButton"
                Layout.preferredHeight: 38
                currentIndex: page.controller.sortIndex
                order: page.controller.currentSortOrder
                options: page.controller.sortType
                selectedAction: function (index) { page.controller.toggleSort(index) }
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
