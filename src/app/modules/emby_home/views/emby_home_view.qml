pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_home

// The home page of the opened server: an app bar (logo, title, avatar), the side
// navigation, and the body: the placeholder while loading, the empty state after a failed
// load, else the continue-playing row, the library tiles and a row of latest items per
// visible library. The content can be pulled down to refresh.
Page {
    id: page
    objectName: "embyHomeView"

    required property EmbyHomeController controller
    readonly property int apiState: page.controller.apiState
    readonly property bool showShimmer: apiState === APIState.Loading && page.controller.serverSetting.enableHomeShimmer
    readonly property bool showFailure: apiState === APIState.Failure
    readonly property real tileWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.1
    // A row of latest items: its title line, the poster and two caption lines.
    readonly property real rowHeightGuess: ScreenHelper.getPortionAuto() / 0.65 + 48 + 2 * tileText.height + 16

    FontMetrics {
        id: tileText
    }

    background: Rectangle { color: Theme.current.surface }

    header: ServerAppBar {
        server: page.controller.server
        onLogoDoubleTapped: page.controller.refreshFromAppBar()

        Label {
            objectName: "title"
            Layout.fillWidth: true
            text: page.controller.title
            font.pixelSize: 18
            elide: Text.ElideRight
            color: Theme.current.onSurface
            MouseArea {
                objectName: "titleTapArea"
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Refresh")
                Accessible.onPressAction: page.controller.refreshFromAppBar()
                activeFocusOnTab: true
                anchors.fill: parent
                onClicked: page.controller.refreshFromAppBar()
            }
        }

        ToolButton {
            id: avatar
            objectName: "avatarButton"
            Accessible.name: qsTr("Mine")
            readonly property string url: page.controller.avatarUrl
            implicitWidth: 44
            implicitHeight: 44
            onClicked: Router.toNamed(Routes.embyMine)

            contentItem: Item {
                Rectangle {
                    objectName: "avatarLetter"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    visible: avatar.url === "" || picture.status === RoundedImage.Error
                    color: avatar.url === "" ? Theme.current.primaryContainer : Theme.current.onPrimary
                    Label {
                        anchors.centerIn: parent
                        text: !page.controller ? "" : (avatar.url === "" ? page.controller.avatarLetter
                                                                        : page.controller.avatarFallbackLetter)
                        color: Theme.current.primary
                        font.bold: true
                    }
                }
                RoundedImage {
                    id: picture
                    objectName: "avatarImage"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    source: avatar.url
                    visible: avatar.url !== "" && status === RoundedImage.Ready
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    running: visible
                    visible: avatar.url !== "" && picture.status === RoundedImage.Loading
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SidebarNav {
            objectName: "sidebarNav"
            Layout.fillHeight: true
            selectedIndex: 0
            server: page.controller.server
        }

        Item {
            id: body
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmbyHomeShimmer {
                objectName: "shimmer"
                anchors.left: parent.left
                anchors.right: parent.right
                visible: page.showShimmer
            }

            EmptyData {
                objectName: "failure"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: page.showFailure
                message: qsTr("Get_home_data_failed")
                onRefreshRequested: page.controller.fetchDataAsync(true)
            }

            // A vertical list of rows: only the rows in the window and about a screen
            // beyond it are built, so the posters in view come first.
            ListView {
                id: content
                objectName: "content"
                anchors.fill: parent
                visible: !page.showShimmer && !page.showFailure
                // Always scrollable, so a short page can be pulled down too.
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                clip: true
                cacheBuffer: Math.max(0, height)
                // The sections lie in the margin above the rows, on the content so that they
                // scroll with them: Qt 6.4's ListView cannot make a header component of a
                // bound file.
                topMargin: sections.height + (refreshing ? 52 : 0)
                bottomMargin: 24

                property bool refreshing: false
                readonly property real pullDistance: 64
                // Unless the user scrolled down, the top stays in view when the sections above
                // the rows grow (the continue-playing row arriving after the libraries).
                property bool pinnedToTop: true
                function pinTop() {
                    if (pinnedToTop && !moving)
                        contentY = originY - topMargin
                }
                onMovementEnded: pinnedToTop = contentY <= originY - topMargin + 1
                onOriginYChanged: pinTop()
                onTopMarginChanged: pinTop()

                onDragEnded: {
                    if (contentY < originY - topMargin - pullDistance && !refreshing) {
                        refreshing = true
                        page.controller.pullToRefresh().then(function () { content.refreshing = false })
                    }
                }

                ScrollBar.vertical: ScrollBar {}

                BusyIndicator {
                    objectName: "pullIndicator"
                    parent: content
                    anchors.horizontalCenter: parent.horizontalCenter
                    readonly property real pulled: content.originY - content.topMargin - content.contentY
                    y: Math.max(8, pulled - height - 8)
                    width: 36
                    height: 36
                    running: visible
                    visible: content.refreshing || pulled > 8
                    z: 2
                }

                Column {
                    id: sections
                    objectName: "sections"
                    parent: content.contentItem
                    y: -height
                    width: content.width
                    spacing: 8
                    bottomPadding: 8

                    Component {
                        id: continueRow
                        MediaCards {
                            objectName: "continuePlay"
                            width: sections.width
                            title: qsTr("Continue_play")
                            items: page.controller.resumes
                            actions: ["remove"]
                            onRemoveConfirmed: media => page.controller.removeResume(media)
                        }
                    }

                    ComponentHost {
                        objectName: "continueSection"
                        width: sections.width
                        visible: item !== null
                        sourceComponent: page.controller.resumes.count > 0 ? continueRow : null
                    }

                    Column {
                        objectName: "librarySection"
                        width: sections.width
                        spacing: 5

                        HeaderText {
                            objectName: "libraryHeader"
                            width: sections.width
                            text: qsTr("Library")
                        }

                        ScrollableWrapper {
                            id: libraryWrapper
                            objectName: "libraryWrapper"
                            width: sections.width
                            // A tile: its image and two lines of name.
                            height: libraryList.count > 0
                                    ? page.tileWidth * 9 / 16 + 4 + 2 * tileText.height + 4 : 0
                            flickable: libraryList
                            step: 2 * page.tileWidth
                            duration: 300

                            ListView {
                                id: libraryList
                                objectName: "libraryRow"
                                anchors.fill: parent
                                orientation: ListView.Horizontal
                                spacing: 12
                                leftMargin: 12
                                rightMargin: 12
                                boundsBehavior: Flickable.StopAtBounds
                                clip: true
                                keyNavigationEnabled: true
                                model: page.controller.visibleLibraries
                                delegate: LibraryItem {}
                            }
                        }
                    }
                }

                model: page.controller.visibleLibraries
                // A library without latest items takes no room.
                delegate: Item {
                    id: rowSlot
                    required property embyItem item
                    width: content.width
                    // Until the row has laid itself out, about its height: rows that would
                    // read as empty would all be built at once.
                    height: !rowSlot.item.hasChildren ? 0
                            : (row.item && row.item.height > 0 ? row.item.height + 8 : page.rowHeightGuess)
                    visible: rowSlot.item.hasChildren

                    Component {
                        id: latestRow
                        ListCardH {
                            objectName: "latestRow"
                            width: rowSlot.width
                            title: rowSlot.item.Name
                            parentId: rowSlot.item.Id
                            items: ItemListModel { records: rowSlot.item.Children }
                        }
                    }

                    ComponentHost {
                        id: row
                        width: rowSlot.width
                        sourceComponent: rowSlot.item.hasChildren ? latestRow : null
                    }
                }
            }
        }
    }
}
