import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_media_detail

// The media detail page body: the empty state after a failed load, else the app bar with
// the played and favourite toggles (and share and cast for videos) over one scroll of the
// top block, the series rows, cast, links, similar items and the MediaInfo section.
Item {
    id: desktop
    objectName: "embyDetailDesktop"

    required property EmbyMediaDetailController controller
    readonly property var item: controller.item
    readonly property bool isVideo: item !== undefined && item.MediaType === "Video"
    readonly property bool isSeries: item !== undefined && item.Type === "Series"
    readonly property bool failed: controller.apiState === APIState.Failure
    readonly property var people: item && item.People ? item.People : []
    readonly property var links: item && item.ExternalUrls ? item.ExternalUrls : []
    readonly property var genres: item && item.GenreItems ? item.GenreItems : []
    readonly property bool hasPlayRow: item !== undefined && item.Id !== undefined && item.Id !== null
                                       && controller.selectedMedia !== null
                                       && controller.selectedMedia !== undefined

    function openOptions() {
        Overlays.openBottomSheet(Qt.resolvedUrl("emby_media_setting_dialog.qml"), { controller: desktop.controller })
    }

    EmptyData {
        objectName: "emptyData"
        anchors.fill: parent
        visible: desktop.failed
        message: qsTr("Get_media_detail_failed")
        refreshAction: function () { desktop.controller.refresh() }
    }

    LoadingOverlay {
        id: overlay
        anchors.fill: parent
        visible: !desktop.failed
        isLoading: desktop.controller.apiState === APIState.Loading

        Page {
            anchors.fill: parent
            background: Rectangle { color: Theme.current.surface }

            header: ToolBar {
                objectName: "appBar"
                background: Rectangle { color: Theme.current.surface }
                RowLayout {
                    anchors.fill: parent
                    spacing: 4
                    ToolButton {
                        objectName: "backButton"
                        contentItem: Glyph { name: "arrow_back"; size: 24 }
                        onClicked: Router.back()
                    }
                    Label {
                        objectName: "title"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: desktop.item && desktop.item.Name ? desktop.item.Name : ""
                        font.pixelSize: 16
                        font.bold: true
                        elide: Text.ElideRight
                        color: Theme.current.onSurface
                    }
                    ToolButton {
                        objectName: "playedButton"
                        readonly property bool on: desktop.controller.isPlayed
                        contentItem: Text {
                            font.family: Glyphs.family
                            font.pixelSize: 28
                            // check_circle, or its outline
                            text: parent.on ? "\ue86c" : "\ue92d"
                            color: parent.on ? "green" : Theme.current.onSurface
                        }
                        onClicked: desktop.controller.togglePlayedAsync()
                    }
                    ToolButton {
                        objectName: "favoriteButton"
                        readonly property bool on: desktop.controller.isFavorite
                        contentItem: Text {
                            font.family: Glyphs.family
                            font.pixelSize: 28
                            // favorite, or its outline
                            text: parent.on ? "\ue87d" : "\ue87e"
                            color: parent.on ? "#FFC45A65" : Theme.current.onSurface
                        }
                        onClicked: desktop.controller.toggleFavoriteAsync()
                    }
                    ShareButton {
                        visible: desktop.isVideo
                        url: desktop.controller.playUrl
                    }
                    CastscreenButton {
                        visible: desktop.isVideo
                        url: desktop.controller.playUrl
                        title: desktop.controller.castTitle
                        media: desktop.controller.selectedMedia
                        playbackInfo: desktop.controller.playbackInfo
                        backAction: desktop.controller.backAction
                    }
                    Item { width: 10; height: 1 }
                }
            }

            KeepAliveStore { id: keepAlive }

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
                        }

                        Column {
                            width: parent.width - cover.width - 16
                            spacing: 10

                            Flow {
                                width: parent.width
                                spacing: 12
                                EmbyDetailContent { media: desktop.item }
                                EmbyDetailGenres {
                                    visible: desktop.genres.length > 0
                                    genres: desktop.genres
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
                                mirrorAction: function (i) { desktop.controller.setMirrorIndex(i) }
                                mediaSourceAction: function (i) { desktop.controller.setMediaSourceIndex(i) }
                                audioAction: function (i) { desktop.controller.setAudioIndex(i) }
                                subtitleAction: function (i) { desktop.controller.setSubtitleIndex(i) }
                            }

                            RowLayout {
                                objectName: "playRow"
                                visible: desktop.hasPlayRow
                                width: parent.width
                                PlayButton {
                                    Layout.fillWidth: true
                                    item: desktop.item
                                    playBackinfo: desktop.controller.playbackInfo
                                    site: desktop.controller.site
                                    media: desktop.controller.selectedMedia
                                    backAction: desktop.controller.backAction
                                    enableMPV: desktop.controller.enableMPV
                                    playerSetting: desktop.controller.playSetting
                                    mpvSetting: desktop.controller.mpvSetting
                                    episodes: null
                                }
                                ToolButton {
                                    objectName: "moreButton"
                                    contentItem: Glyph { name: "more_vert"; size: 28 }
                                    onClicked: desktop.openOptions()
                                }
                            }

                            EmbyDetailOverview { width: parent.width; media: desktop.item }
                        }
                    }

                    ListCardHh {
                        objectName: "nextUpRow"
                        visible: desktop.isSeries && desktop.controller.nextUps.count > 0
                        width: parent.width
                        title: qsTr("Continue_play")
                        items: desktop.controller.nextUps
                    }

                    EmbyDetailSeasons {
                        objectName: "seasonRow"
                        visible: desktop.isSeries && desktop.controller.seasons.count > 0
                        width: parent.width
                        title: qsTr("Season")
                        seasons: desktop.controller.seasons
                    }

                    EmbyDetailPeople {
                        objectName: "peopleRow"
                        visible: desktop.people.length > 0
                        width: parent.width
                        people: desktop.people
                        server: desktop.controller.server
                    }

                    EmbyDetailExternalLinks {
                        width: parent.width
                        links: desktop.links
                    }

                    KeepAliveWrapper {
                        objectName: "similarRow"
                        visible: desktop.controller.similar.count > 0
                        width: parent.width
                        store: keepAlive
                        key: "similar"
                        sourceComponent: ListCardH {
                            width: content.width
                            title: qsTr("Similar_recommend")
                            parentId: ""
                            items: desktop.controller.similar
                        }
                    }

                    EmbyDetailStreams {
                        visible: desktop.isVideo && hasSources
                        x: 12
                        width: parent.width - 24
                        media: desktop.item
                        mediaSources: desktop.item ? desktop.item.MediaSources : undefined
                    }

                    Item { width: 1; height: 100 }
                }
            }
        }
    }
}
