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
    readonly property int apiState: controller.apiState
    readonly property bool showShimmer: apiState === APIState.Loading && controller.enableHomeShimmer
    readonly property bool showFailure: apiState === APIState.Failure
    readonly property real tileWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.1

    FontMetrics {
        id: tileText
    }

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        objectName: "appBar"
        background: Rectangle { color: Theme.current.surface }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 8

            ServerLogo {
                objectName: "serverLogo"
                server: page.controller.server
                doubleTapAction: function () { page.controller.refreshFromAppBar() }
            }

            Label {
                objectName: "title"
                Layout.fillWidth: true
                text: page.controller.title
                font.pixelSize: 18
                elide: Text.ElideRight
                color: Theme.current.onSurface
                MouseArea {
                    objectName: "titleTapArea"
                    anchors.fill: parent
                    onClicked: page.controller.refreshFromAppBar()
                }
            }

            ToolButton {
                id: avatar
                objectName: "avatarButton"
                readonly property string url: page.controller.avatarUrl
                implicitWidth: 44
                implicitHeight: 44
                onClicked: Router.toNamed("/emby-mine")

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
                refreshAction: function () { page.controller.fetchDataAsync(true) }
            }

            Flickable {
                id: content
                objectName: "content"
                anchors.fill: parent
                visible: !page.showShimmer && !page.showFailure
                // Always scrollable, so a short page can be pulled down too.
                contentWidth: width
                contentHeight: Math.max(sections.implicitHeight + 24, height + 1)
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                clip: true

                property bool refreshing: false
                readonly property real pullDistance: 64

                onDragEnded: {
                    if (contentY < -pullDistance && !refreshing) {
                        refreshing = true
                        page.controller.pullToRefresh().then(function () { content.refreshing = false })
                    }
                }

                ScrollBar.vertical: ScrollBar {}

                BusyIndicator {
                    objectName: "pullIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(8, -content.contentY - height - 8)
                    width: 36
                    height: 36
                    running: visible
                    visible: content.refreshing || content.contentY < -8
                    z: 2
                }

                Column {
                    id: sections
                    objectName: "sections"
                    width: content.width
                    y: content.refreshing ? 52 : 0
                    spacing: 8

                    Loader {
                        objectName: "continueSection"
                        width: sections.width
                        active: page.controller.resumes.count > 0
                        visible: active
                        sourceComponent: MediaCards {
                            objectName: "continuePlay"
                            width: sections.width
                            title: qsTr("Continue_play")
                            items: page.controller.resumes
                            actions: ["remove"]
                        }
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
                                delegate: LibraryItem {
                                    item: model.item
                                }
                            }
                        }
                    }

                    Repeater {
                        objectName: "latestRows"
                        model: page.controller.visibleLibraries
                        delegate: Loader {
                            readonly property var library: model.item
                            width: sections.width
                            active: library.Children !== undefined && library.Children.length > 0
                            visible: active
                            sourceComponent: ListCardH {
                                objectName: "latestRow"
                                width: sections.width
                                title: library.Name !== undefined ? library.Name : ""
                                parentId: library.Id !== undefined ? library.Id : ""
                                items: library.Children
                            }
                        }
                    }
                }
            }
        }
    }
}
