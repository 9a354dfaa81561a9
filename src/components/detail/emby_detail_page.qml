pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The frame of the media and episode pages: the empty state after a failed load, else the
// app bar over the loading overlay and one scroll of the top block (cover, detail line and
// genres, the choosers, the play row with the options button, the overview), the page's
// own rows, the cast row and, for videos, the MediaInfo section.
Item {
    id: desktop

    required property EmbyDetailController controller
    property string title
    property string failureMessage
    // The detail line beside the genres.
    property alias detailLine: lineSlot.data
    property bool playRowShown
    property bool playButtonShown: true
    // The season's episodes the player may move through (the episode page), else null.
    property ItemListModel episodes: null
    // The rows between the top block and the cast row, and those between the cast row and
    // the MediaInfo section.
    default property alias rows: middle.data
    property alias lowerRows: lower.data

    signal coverTapped()
    // "Refresh" pressed in the empty state: the page loads again.
    signal refreshRequested()

    readonly property embyItem item: controller.item
    readonly property bool isVideo: item.MediaType === "Video"
    readonly property bool failed: controller.apiState === APIState.Failure
    readonly property bool loading: controller.apiState === APIState.Loading

    function openOptions() {
        Overlays.openBottomSheet(Qt.resolvedUrl("emby_media_setting_dialog.qml"), { controller: desktop.controller })
    }

    EmptyData {
        objectName: "emptyData"
        anchors.fill: parent
        visible: desktop.failed
        message: desktop.failureMessage
        onRefreshRequested: desktop.refreshRequested()
    }

    // The app bar stands above the loading overlay: back works while the page loads, on a
    // slow server or one that never answers; the item's own actions wait for it.
    Page {
        anchors.fill: parent
        visible: !desktop.failed
        background: Rectangle { color: Theme.current.surface }

        header: EmbyDetailAppBar {
            controller: desktop.controller
            title: desktop.title
            isVideo: desktop.isVideo
            loading: desktop.loading
        }

        LoadingOverlay {
            objectName: "loadingOverlay"
            anchors.fill: parent
            isLoading: desktop.loading

            Flickable {
                id: scroll
                objectName: "body"
                anchors.fill: parent
                contentWidth: width
                contentHeight: content.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: content
                    width: scroll.width
                    spacing: 12

                    // The top block: the cover and, beside it, the details.
                    Row {
                        objectName: "top"
                        x: 12
                        width: parent.width - 24
                        spacing: 16

                        EmbyDetailPrimaryCover {
                            id: cover
                            media: desktop.item
                            Accessible.role: Accessible.Button
                            Accessible.name: desktop.item.Name
                            Accessible.onPressAction: desktop.coverTapped()
                            activeFocusOnTab: true

                            TapHandler {
                                objectName: "coverTap"
                                onTapped: desktop.coverTapped()
                            }
                        }

                        Column {
                            width: parent.width - cover.width - 16
                            spacing: 10

                            Flow {
                                width: parent.width
                                spacing: 12
                                Item {
                                    id: lineSlot
                                    implicitWidth: childrenRect.width
                                    implicitHeight: childrenRect.height
                                }
                                EmbyDetailGenres {
                                    visible: desktop.item.GenreItems.length > 0
                                    media: desktop.item
                                }
                            }

                            EmbyDetailMediaSelection {
                                visible: desktop.isVideo
                                maxWidth: parent.width
                                mirrors: desktop.controller.mirrors
                                sources: desktop.controller.sources
                                audios: desktop.controller.audios
                                subtitles: desktop.controller.subtitles
                                mirrorIndex: desktop.controller.mirrorIndex
                                mediaSourceIndex: desktop.controller.mediaSourceIndex
                                audioIndex: desktop.controller.audioIndex
                                subtitleIndex: desktop.controller.subtitleIndex
                                onMirrorPicked: i => desktop.controller.setMirrorIndex(i)
                                onMediaSourcePicked: i => desktop.controller.setMediaSourceIndex(i)
                                onAudioPicked: i => desktop.controller.setAudioIndex(i)
                                onSubtitlePicked: i => desktop.controller.setSubtitleIndex(i)
                            }

                            RowLayout {
                                objectName: "playRow"
                                visible: desktop.playRowShown
                                width: parent.width

                                PlayButton {
                                    Layout.fillWidth: true
                                    visible: desktop.playButtonShown
                                    item: desktop.item
                                    playBackinfo: desktop.controller.playbackInfo
                                    hasPlaybackInfo: desktop.controller.hasPlaybackInfo
                                    site: desktop.controller.site
                                    media: desktop.controller.selectedMedia
                                    hasMedia: desktop.controller.hasSelectedMedia
                                    backCallback: desktop.controller.backCallback
                                    enableMPV: desktop.controller.enableMPV
                                    playerSetting: desktop.controller.playSetting
                                    mpvSetting: desktop.controller.mpvSetting
                                    // The play request copies the list when the button is pressed.
                                    episodes: desktop.episodes
                                }
                                Item {
                                    Layout.fillWidth: true
                                    visible: !desktop.playButtonShown
                                }
                                ToolButton {
                                    objectName: "moreButton"
                                    Accessible.name: qsTr("Setting")
                                    contentItem: Glyph { name: "more_vert"; size: 28 }
                                    onClicked: desktop.openOptions()
                                }
                            }

                            EmbyDetailOverview { width: parent.width; media: desktop.item }
                        }
                    }

                    Column {
                        id: middle
                        width: parent.width
                        spacing: 12
                        // Empty, it is as high as nothing, and the outer column leaves it
                        // out with its gap.
                    }

                    EmbyDetailPeople {
                        objectName: "peopleRow"
                        visible: desktop.item.People.length > 0
                        width: parent.width
                        media: desktop.item
                        imageOrigin: desktop.controller.imageOrigin
                    }

                    Column {
                        id: lower
                        width: parent.width
                        spacing: 12
                    }

                    EmbyDetailStreams {
                        objectName: "streams"
                        visible: desktop.isVideo && hasSources
                        x: 12
                        width: parent.width - 24
                        media: desktop.item
                    }

                    Item { width: 1; height: 100 }
                }
            }
        }
    }
}
