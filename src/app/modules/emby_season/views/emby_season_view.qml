pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_season

// The season page: the empty state after a failed load, else the header with the season's
// artwork over one row per episode, under the loading layer while the episodes load.
Page {
    id: page
    objectName: "embySeasonView"

    required property EmbySeasonController controller
    readonly property int apiState: controller.apiState
    readonly property real thumbWidth: ScreenHelper.getPortionAuto(5, 4, 3)

    background: Rectangle { color: Theme.current.surface }

    EmptyData {
        objectName: "failure"
        anchors.fill: parent
        visible: page.apiState === APIState.Failure
        message: qsTr("Get_season_failed")
        onRefreshRequested: page.controller.fetchDataAsync()
    }

    LoadingOverlay {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: page.apiState !== APIState.Failure
        isLoading: page.apiState === APIState.Loading

        ListView {
            id: list
            objectName: "episodeList"
            anchors.fill: parent
            model: page.controller.episodes
            boundsBehavior: Flickable.StopAtBounds
            // The header lies in the margin above the rows, on the content so that it scrolls
            // with them: Qt 6.4's ListView cannot make a header component of a bound file.
            topMargin: header.height
            // A margin that grows with the width keeps the scroll offset from the header's top,
            // as a ListView keeps it for a header of its own.
            property real laidOutMargin: 0
            onTopMarginChanged: {
                contentY += laidOutMargin - topMargin
                laidOutMargin = topMargin
            }

            EmbySeasonAppbar {
                id: header
                parent: list.contentItem
                y: -height
                width: list.width
                media: page.controller.media
                title: page.controller.title
            }

            delegate: EmbyEpisodeCard {
                required property embyItem item
                width: list.width
                media: item
                thumbWidth: page.thumbWidth
                thumbHeight: page.thumbWidth * 9 / 16
            }
        }

        // The bar pinned over the header.
        ToolBar {
            id: bar
            objectName: "appBar"
            readonly property bool collapsed: list.contentY + list.topMargin >= header.expandedHeight - height
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            background: Rectangle {
                color: Theme.current.surface
                opacity: bar.collapsed ? 1 : 0
            }

            ToolButton {
                objectName: "backButton"
                Accessible.name: qsTr("Back")
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Text {
                    font.family: Glyphs.family
                    font.pixelSize: 24
                    text: Glyphs.of("arrow_back")
                    color: "grey"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: Router.back()
            }

            Label {
                objectName: "title"
                anchors.centerIn: parent
                width: parent.width - 120
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: page.controller.title
                font.bold: true
                color: Theme.current.onSurface
            }
        }
    }
}
