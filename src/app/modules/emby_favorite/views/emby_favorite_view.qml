pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_favorite

// The favourites of the current server: the server logo and "My_starred" in the app bar,
// the side navigation, and a row per non-empty list: films, series, episodes, persons.
Page {
    id: page
    objectName: "embyFavoriteView"

    required property EmbyFavoriteController controller
    readonly property server server: FavoriteLoading.currentServer()

    // `type` chooses the list's sort options; `itemTypes` are what the row itself lists.
    function openMore(type, itemTypes) {
        Router.toNamed(Routes.embyLibraryItem, {
            parentId: "",
            genreIds: "",
            type: type,
            title: qsTr("My_starred"),
            filter: "IsFavorite",
            includeItemTypes: itemTypes
        })
    }

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        objectName: "appBar"
        // The bar's children are anchored, so they give it no height: the background does.
        background: Rectangle { implicitHeight: 56; color: Theme.current.surface }

        Item {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 80
            ServerLogo {
                objectName: "serverLogo"
                anchors.centerIn: parent
                server: page.server
            }
        }

        Label {
            objectName: "title"
            anchors.centerIn: parent
            text: qsTr("My_starred")
            font.pixelSize: 18
            color: Theme.current.onSurface
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SidebarNav {
            objectName: "sidebarNav"
            Layout.fillHeight: true
            selectedIndex: 2
            server: page.server
        }

        Flickable {
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: rows.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            Column {
                id: rows
                objectName: "rows"
                width: parent.width
                topPadding: 8
                spacing: 8

                // A row exists only while its list has items: a Repeater of one or none, since Qt
                // 6.4's Loader cannot make a component of a bound file.
                Repeater {
                    model: page.controller.movies.count > 0 ? 1 : 0
                    delegate: ListCardH {
                        objectName: "movieRow"
                        width: rows.width
                        title: qsTr("Starred_movie")
                        parentId: ""
                        items: page.controller.movies
                        opensLibrary: false
                        onMoreClicked: page.openMore("Video", "Movie")
                    }
                }

                Repeater {
                    model: page.controller.series.count > 0 ? 1 : 0
                    delegate: ListCardH {
                        objectName: "seriesRow"
                        width: rows.width
                        title: qsTr("Starred_tv")
                        parentId: ""
                        items: page.controller.series
                        opensLibrary: false
                        onMoreClicked: page.openMore("Series", "Series")
                    }
                }

                Repeater {
                    model: page.controller.episodes.count > 0 ? 1 : 0
                    delegate: ListCardH {
                        objectName: "episodeRow"
                        width: rows.width
                        title: qsTr("Starred_episode")
                        parentId: ""
                        items: page.controller.episodes
                        opensLibrary: false
                        onMoreClicked: page.openMore("Video", "Episode")
                    }
                }

                Repeater {
                    model: page.controller.persons.count > 0 ? 1 : 0
                    delegate: FavoritePerson {
                        width: rows.width
                        persons: page.controller.persons
                        imageOrigin: FavoriteLoading.imageOrigin()
                    }
                }
            }
        }
    }
}
