pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.fvp_player
import kavul.player_panels

// The second player's screen: a spinner until the controller has started, then the video
// container with the desktop controls and the player's bars; the error view in their place
// when the start failed or the stream cannot be opened.
Rectangle {
    id: page
    objectName: "fvpPlayerView"

    required property FvpPlayerController controller

    color: Qt.rgba(0, 0, 0, 0.87)

    BusyIndicator {
        objectName: "startSpinner"
        anchors.centerIn: parent
        visible: !page.controller.started && page.controller.errorText === ""
        running: visible
        palette.dark: "white"
    }

    // Built once the controller has started, by a Repeater: Qt 6.4's Loader cannot make a
    // component of a bound file.
    Repeater {
        id: area
        objectName: "videoArea"
        model: page.controller.started && page.controller.errorText === "" ? 1 : 0
        delegate: VideoContainer {
            width: page.width
            height: page.height
            controller: page.controller.engineController
            videoKey: page.controller.videoKey
            ready: page.controller.initialized
            videoWidth: page.controller.videoWidth
            videoHeight: page.controller.videoHeight
            fit: page.controller.videoFit

            FvpDesktopVideoControls {
                anchors.fill: parent
                controller: page.controller.engineController
                topButtonBar: topBar
                primaryButtonBar: middleBand
                bottomButtonBar: bottomBar
            }
        }
    }

    PlayerError {
        objectName: "playerError"
        anchors.fill: parent
        visible: page.controller.errorText !== ""
        message: page.controller.errorText
        onRefreshRequested: page.controller.refresh()
    }

    Component {
        id: topBar
        RowLayout {
            spacing: 4
            PanelIconButton {
                objectName: "backButton"
                iconName: "navigate_before"
                iconSize: 24
                Accessible.name: qsTr("Back")
                onClicked: Router.back()
            }
            Text {
                objectName: "playerTitle"
                Layout.preferredWidth: 200
                text: page.controller.title
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { Layout.fillWidth: true }
            BoxfitButton {
                fit: page.controller.videoFit
                onPicked: fit => page.controller.videoFit = fit
            }
            AudioButton {
                rows: page.controller.audioMenu
                selectedValue: page.controller.audioIndex
                onPicked: index => page.controller.selectAudioTrackAsync(index)
            }
            SubtitleButton {
                rows: page.controller.subtitleMenu
                selectedValue: page.controller.subtitleIndex
                onPicked: index => page.controller.selectSubtitleAsync(index)
            }
            VideoparamsButton {
                videoInfo: page.controller.videoInfo
            }
        }
    }

    Component {
        id: middleBand
        RowLayout {
            Item { Layout.fillWidth: true }
            PlayRateButton {
                // Starts again from the rate whenever it changes.
                readonly property real rate: page.controller.playRate
                onRateChanged: shown = rate
                Layout.alignment: Qt.AlignVCenter
                value: rate
                onStepped: rate => {
                    page.controller.playRate = rate
                    if (page.controller.engineController)
                        page.controller.engineController.setPlaybackSpeed(rate)
                }
            }
        }
    }

    Component {
        id: bottomBar
        RowLayout {
            spacing: 4
            FvpSkipPreviousButton { onClicked: page.controller.playPrevious() }
            FvpPlayOrPauseButton { controller: page.controller.engineController }
            FvpSkipNextButton { onClicked: page.controller.playNext() }
            FvpDesktopVolumeButton { controller: page.controller.engineController }
            FvpDesktopPositionIndicator { controller: page.controller.engineController }
            Item { Layout.fillWidth: true }
            FullscreenButton {
                isFullscreen: page.controller.isFullscreen
                onClicked: page.controller.toggleFullscreen()
            }
            EpisodeButton {
                iconSize: 22
                isEpisode: page.controller.isEpisode
                episodes: page.controller.episodes
                currentId: page.controller.mediaId
                onPicked: episode => page.controller.pickEpisode(episode)
            }
        }
    }
}
