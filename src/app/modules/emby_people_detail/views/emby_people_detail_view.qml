pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_people_detail

// The person page: the person's name and the favourite heart in the app bar; the loading
// placeholder, the empty state when the person cannot be found, else a row of the person's
// films and one of their series.
Page {
    id: page
    objectName: "embyPeopleDetailView"

    required property EmbyPeopleDetailController controller
    readonly property int apiState: controller.apiState

    function openMore(type, titleKey) {
        Router.toNamed(Routes.embyLibraryItem, {
            parentId: "",
            genreIds: "",
            type: type,
            personIds: page.controller.personId,
            title: qsTr(titleKey),
            filter: ""
        })
    }

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        objectName: "appBar"
        // The bar's children are anchored, so they give it no height: the background does.
        background: Rectangle { implicitHeight: 56; color: Theme.current.surface }

        ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("Back")
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.TabFocus
            contentItem: Glyph {
                name: "arrow_back"
                color: Theme.current.onSurface
            }
            onClicked: Router.back()
        }

        Label {
            objectName: "title"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * 120)
            text: page.controller.title
            font.pixelSize: 18
            elide: Text.ElideRight
            color: Theme.current.onSurface
        }

        ToolButton {
            id: favoriteButton
            objectName: "favoriteButton"
            Accessible.name: qsTr("Favorite")
            Accessible.checkable: true
            Accessible.checked: favorite
            readonly property bool favorite: page.controller.isFavorite
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.TabFocus
            contentItem: Text {
                objectName: "heart"
                text: favoriteButton.favorite ? "\ue87d" : "\ue87e"
                font.family: Glyphs.family
                font.pixelSize: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: favoriteButton.favorite ? "#C45A65" : Theme.current.onSurface
            }
            onClicked: page.controller.toggleFavoriteAsync()
        }
    }

    EmbyMediaDetailsShimmer {
        objectName: "shimmer"
        anchors.fill: parent
        visible: page.apiState === APIState.Loading
    }

    EmptyData {
        objectName: "failure"
        anchors.fill: parent
        visible: page.apiState === APIState.Failure
        message: qsTr("Get_people_failed")
        onRefreshRequested: page.controller.refresh()
    }

    Flickable {
        objectName: "content"
        anchors.fill: parent
        visible: page.apiState === APIState.Idle || page.apiState === APIState.Success
        contentWidth: width
        contentHeight: rows.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        Column {
            id: rows
            width: parent.width
            topPadding: 8
            spacing: 8

            // A row exists only while its list has items: a Repeater of one or none, since Qt
            // 6.4's Loader cannot make a component of a bound file.
            Repeater {
                objectName: "movieSection"
                model: page.controller.movies.count > 0 ? 1 : 0
                delegate: ListCardH {
                    objectName: "movieRow"
                    width: rows.width
                    title: qsTr("Acted_movie")
                    parentId: ""
                    items: page.controller.movies
                    opensLibrary: false
                    onMoreClicked: page.openMore("Video", "Acted_movie")
                }
            }

            Repeater {
                objectName: "seriesSection"
                model: page.controller.series.count > 0 ? 1 : 0
                delegate: ListCardH {
                    objectName: "seriesRow"
                    width: rows.width
                    title: qsTr("Acted_tv")
                    parentId: ""
                    items: page.controller.series
                    opensLibrary: false
                    onMoreClicked: page.openMore("Series", "Acted_tv")
                }
            }
        }
    }
}
