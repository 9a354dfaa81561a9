pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_library

// The body of a lazily loaded tab: a pinned header with the count, then, by the tab's
// state, six skeleton cards (loading), nothing (failure) or the list in rows as tall as
// their tallest cell (idle, success).
Item {
    id: tab

    property int total: 0
    property int apiState: APIState.Idle
    property ItemListModel items: null
    // The cell of one item: a delegate over `items` that declares the roles it shows.
    property Component cell

    readonly property int columns: ScreenBreakpoints.smAndDown ? 3 : (ScreenBreakpoints.lgAndDown ? 6 : 8)
    readonly property int skeletonColumns: ScreenBreakpoints.smAndDown ? 3 : 6
    readonly property real contentWidth: flick.width - 24

    FixedHeaderDelegate {
        id: header
        objectName: "tabHeader"
        width: tab.width
        Label {
            objectName: "count"
            text: Tr.params(qsTr("number_items"), {count: tab.total})
            color: Theme.current.onSurface
        }
        Item { Layout.fillWidth: true }
    }

    Flickable {
        id: flick
        objectName: "tabFlickable"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: body.height + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: body
            x: 12
            width: tab.contentWidth
            height: tab.apiState === APIState.Loading ? skeletons.height
                  : (tab.apiState === APIState.Failure ? 0 : grid.height)

            Grid {
                id: skeletons
                objectName: "skeletons"
                visible: tab.apiState === APIState.Loading
                columns: tab.skeletonColumns
                spacing: 12
                readonly property real side: (body.width - 12 * (columns - 1)) / columns
                Repeater {
                    model: 6
                    SkeletonRecentCard {
                        cardWidth: skeletons.side
                        cardHeight: skeletons.side
                    }
                }
            }

            SliverDynamicHeightGridView {
                id: grid
                objectName: "tabGrid"
                visible: tab.apiState === APIState.Idle || tab.apiState === APIState.Success
                width: body.width
                flickable: flick
                builder: tab.cell
                items: tab.items
                itemCount: visible && tab.items ? tab.items.count : 0
                crossAxisCount: tab.columns
                crossAxisSpacing: 12
                mainAxisSpacing: 12
                crossAxisAlignment: Qt.AlignTop
            }
        }
    }
}
