pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_library

// One library under four tabs: All, Genre, Collection and My_starred. A tap on a tab
// selects and loads it; swiping the tab area only selects.
Page {
    id: page
    objectName: "embyLibraryView"

    required property EmbyLibraryController controller

    background: Rectangle { color: Theme.current.surface }

    header: LibraryAppBar {
        title: page.controller.title
        bottomHeight: tabBar.height

        TabBar {
            id: tabBar
            objectName: "tabBar"
            width: Math.min(parent.width, contentWidth)
            currentIndex: page.controller.currentTab
            background: Rectangle { color: Theme.current.surface }

            Repeater {
                model: page.controller.tabs
                TabButton {
                    required property string modelData
                    required property int index
                    objectName: "tab" + index
                    text: modelData
                    width: implicitWidth + 24
                    onClicked: {
                        // A tap while the pages still snap after a swipe wins over the snap,
                        // which would otherwise carry them back to the swiped-to page.
                        tabArea.contentItem.cancelFlick()
                        page.controller.onTabChanged(index)
                    }
                }
            }
        }
    }

    SwipeView {
        id: tabArea
        objectName: "tabArea"
        anchors.fill: parent
        clip: true
        currentIndex: page.controller.currentTab
        onCurrentIndexChanged: page.controller.currentTab = currentIndex

        LibraryAllView { controller: page.controller }
        LibraryGenreView { controller: page.controller }
        LibraryCollectionView { controller: page.controller }
        LibraryFavoriteView { controller: page.controller }
    }
}
