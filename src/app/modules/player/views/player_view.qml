pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import kavul.framework
import kavul.components
import kavul.player
import kavul.player_panels

// The screen of "/player": a spinner until the player opens its stream, the error view when
// the start failed, else the video with its bars. The bars are hidden when the screen opens,
// appear when the pointer moves and fade out 3 s after the last movement. Full screen shows
// only the default bottom bar. Keeps the screen awake while the video plays.
Rectangle {
    id: view
    objectName: "playerView"
    // The video is drawn into the window under the scene: nothing here may cover it.
    color: hasVideo && controller.videoController.rendering ? "transparent" : "black"

    required property PlayerController controller
    readonly property MpvPlayer player: controller.player
    readonly property bool started: controller.started
    readonly property string errorText: controller.errorText
    readonly property bool hasVideo: controller.videoController !== null
    readonly property int fit: controller.videoFit
    property bool fullScreen: false
    property bool controlsShown: false
    readonly property bool playing: player !== null && player.playing

    onPlayingChanged: ScreenAwake.hold(view, playing)
    Component.onCompleted: ScreenAwake.hold(view, playing)
    Component.onDestruction: ScreenAwake.hold(view, false)

    function toggleFullScreen() { setFullScreen(!fullScreen) }
    function setFullScreen(on) {
        fullScreen = on
        const w = Window.window
        if (w)
            w.visibility = on ? Window.FullScreen : Window.Windowed
    }
    function showControls() {
        controlsShown = true
        hideTimer.restart()
    }
    // A menu of the top bar holds the pointer, so no movement reaches the video while the
    // user reads it: the bars stay until it closes, then hide 3 s later.
    readonly property bool barMenuOpen: fitButton.menuOpen || audioButton.menuOpen || subtitleButton.menuOpen
    onBarMenuOpenChanged: if (controlsShown) showControls()
    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function clock(seconds) {
        const s = Math.max(0, Math.floor(seconds))
        const h = Math.floor(s / 3600)
        const m = Math.floor((s % 3600) / 60)
        return (h > 0 ? h + ":" + twoDigits(m) : twoDigits(m)) + ":" + twoDigits(s % 60)
    }
    // The keys and the wheel: the new volume shows for a moment.
    function changeVolume(delta) {
        if (!player)
            return
        player.changeVolume(delta)
        volumeOsd.show()
    }

    // The keys belong to the window, not to whatever was clicked last; an open menu or
    // drawer takes them until it closes, so Escape closes it first. The media next and
    // previous keys have nothing to do: the playlist holds only the current stream.
    readonly property bool keysActive: visible && player !== null && errorText === ""
    Shortcut {
        sequences: ["Space", "Toggle Media Play/Pause"]
        enabled: view.keysActive
        autoRepeat: false
        onActivated: view.player.togglePause()
    }
    Shortcut {
        sequence: "Media Play"
        enabled: view.keysActive
        onActivated: if (!view.player.playing) view.player.togglePause()
    }
    Shortcut {
        sequence: "Media Pause"
        enabled: view.keysActive
        onActivated: if (view.player.playing) view.player.togglePause()
    }
    Shortcut { sequence: "J"; enabled: view.keysActive; onActivated: view.player.seekBy(-10) }
    Shortcut { sequence: "I"; enabled: view.keysActive; onActivated: view.player.seekBy(10) }
    Shortcut { sequence: "Left"; enabled: view.keysActive; onActivated: view.player.seekBy(-2) }
    Shortcut { sequence: "Right"; enabled: view.keysActive; onActivated: view.player.seekBy(2) }
    Shortcut { sequence: "Up"; enabled: view.keysActive; onActivated: view.changeVolume(5) }
    Shortcut { sequence: "Down"; enabled: view.keysActive; onActivated: view.changeVolume(-5) }
    Shortcut { sequence: "F"; enabled: view.keysActive; autoRepeat: false; onActivated: view.toggleFullScreen() }
    Shortcut {
        // The media information panel, when open, takes Escape itself.
        sequence: "Esc"
        enabled: view.keysActive && view.fullScreen && !paramsButton.panelOpen
        onActivated: view.setFullScreen(false)
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: {
            if (view.barMenuOpen)
                restart()
            else
                view.controlsShown = false
        }
    }

    // The video, sized by the fit, with the subtitles the screen draws itself.
    Item {
        id: videoBox
        objectName: "videoBox"
        anchors.fill: parent
        clip: true
        visible: view.hasVideo

        readonly property size videoSize: view.controller.videoSize
        readonly property real sourceWidth: videoSize.width > 0 ? videoSize.width : width
        readonly property real sourceHeight: videoSize.height > 0 ? videoSize.height : height
        readonly property real containScale: Math.min(width / sourceWidth, height / sourceHeight)
        readonly property size fitted: {
            switch (view.fit) {
            case 0: return Qt.size(width, height)
            case 2: { const k = Math.max(width / sourceWidth, height / sourceHeight); return Qt.size(sourceWidth * k, sourceHeight * k) }
            case 3: { const k = width / sourceWidth; return Qt.size(width, sourceHeight * k) }
            case 4: { const k = height / sourceHeight; return Qt.size(sourceWidth * k, height) }
            case 5: return Qt.size(sourceWidth, sourceHeight)
            case 6: { const k = Math.min(1, containScale); return Qt.size(sourceWidth * k, sourceHeight * k) }
            default: return Qt.size(sourceWidth * containScale, sourceHeight * containScale)
            }
        }

        MpvVideoOutput {
            id: output
            objectName: "videoOutput"
            video: view.controller.videoController
            keepAspect: view.fit !== 0
            width: videoBox.fitted.width
            height: videoBox.fitted.height
            anchors.centerIn: parent
            smooth: false
        }

        Label {
            id: subtitle
            objectName: "subtitleText"
            readonly property bool hasBackground: view.controller.settingSubtitleBackground
            visible: !(view.controller.enableLibass) && text.length > 0
            text: view.player ? view.player.subtitleText : ""
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            // Above the seek bar and the bottom bar while they show.
            anchors.bottomMargin: controls.visible ? bottomControls.height + 12 : 48
            Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "white"
            font.pixelSize: view.controller.settingSubtitleFontsize
            font.weight: view.controller.settingSubtitleFontBold ? Font.Bold : Font.Normal
            padding: 4
            background: Rectangle { color: subtitle.hasBackground ? Qt.rgba(0, 0, 0, 170 / 255) : "transparent" }
        }
    }

    // Pointer: moving shows the bars, a click plays or pauses, two clicks switch full screen,
    // the wheel changes the volume. The pointer is hidden with the bars.
    MouseArea {
        id: pointer
        objectName: "videoMouseArea"
        anchors.fill: parent
        enabled: view.started && view.hasVideo && view.errorText === ""
        hoverEnabled: true
        cursorShape: view.controlsShown ? Qt.ArrowCursor : Qt.BlankCursor
        Accessible.role: Accessible.Animation
        Accessible.name: view.controller.title
        onPositionChanged: view.showControls()
        onClicked: if (view.player) view.player.togglePause()
        onDoubleClicked: {
            // The first click of the pair already toggled playback.
            if (view.player)
                view.player.togglePause()
            view.toggleFullScreen()
        }
        onWheel: (wheel) => view.changeVolume(wheel.angleDelta.y > 0 ? 5 : -5)
    }

    // The bars.
    Item {
        id: controls
        objectName: "controls"
        anchors.fill: parent
        visible: opacity > 0
        opacity: view.controlsShown && view.started && view.hasVideo && view.errorText === "" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Rectangle {
            id: topBar
            objectName: "topBar"
            visible: !view.fullScreen
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 56
            color: Qt.rgba(0, 0, 0, 0.4)

            // A click on the bar between its buttons is not a click on the video.
            MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; Accessible.role: Accessible.ToolBar }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                BarButton {
                    objectName: "backButton"
                    glyph: "navigate_before"
                    Accessible.name: qsTr("Back")
                    onClicked: Router.back()
                }
                Label {
                    objectName: "title"
                    Layout.preferredWidth: 200
                    text: view.controller.title
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { Layout.fillWidth: true }
                BoxfitButton {
                    id: fitButton
                    fit: view.fit
                    alwaysPick: true
                    onPicked: fit => { if (view.controller) view.controller.videoFit = fit }
                }
                AudioButton {
                    id: audioButton
                    rows: view.controller.audioMenu
                    selectedValue: view.controller.audioTrackIndex
                    pickSelected: true
                    onPicked: index => { if (view.controller) view.controller.pickAudioTrack(index) }
                }
                SubtitleButton {
                    id: subtitleButton
                    rows: view.controller.subtitleMenu
                    selectedValue: view.controller.subtitleTrackIndex
                    pickSelected: true
                    onPicked: index => { if (view.controller) view.controller.pickSubtitleTrack(index) }
                }
                VideoparamsButton {
                    id: paramsButton
                    iconSize: 24
                    videoInfo: view.controller.videoInfo
                }
            }
        }

        // The middle band: a row across the width, its content at the right edge.
        RowLayout {
            objectName: "middleBand"
            visible: !view.fullScreen
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            Item { Layout.fillWidth: true }
            Repeater {
                // The stepper starts from the controller's rate: it is built again each time
                // the controls appear, and follows a rate changed from elsewhere. A Repeater,
                // as Qt 6.4's Loader cannot make a component of a bound file.
                objectName: "rateStepperHost"
                model: controls.visible ? 1 : 0
                delegate: PlayRateButton {
                    readonly property real rate: view.controller.playRate
                    onRateChanged: if (shown !== rate) shown = rate
                    Layout.alignment: Qt.AlignVCenter
                    Layout.rightMargin: 8
                    value: rate
                    step: 0.1
                    min: 1.0
                    max: 5.0
                    onStepped: rate => { if (view.controller) view.controller.changePlayRate(rate) }
                }
            }
        }

        MouseArea {
            // A click on the bottom controls between their buttons is not a click on the video.
            objectName: "bottomControlsBand"
            x: bottomControls.x
            y: bottomControls.y
            width: bottomControls.width
            height: bottomControls.height
            acceptedButtons: Qt.AllButtons
            Accessible.role: Accessible.ToolBar
        }

        Column {
            id: bottomControls
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }

            Slider {
                id: seekBar
                objectName: "seekBar"
                // Pointer only: the arrow keys seek by the screen's steps, not the bar's.
                focusPolicy: Qt.NoFocus
                width: parent.width
                height: 20
                Accessible.name: qsTr("Seek")
                from: 0
                to: view.player && view.player.durationSeconds > 0 ? view.player.durationSeconds : 1
                value: view.player ? view.player.positionSeconds : 0
                onMoved: if (view.player) view.player.seekTo(value)
                background: Rectangle {
                    x: seekBar.leftPadding
                    y: seekBar.topPadding + (seekBar.availableHeight - height) / 2
                    width: seekBar.availableWidth
                    height: 6
                    color: Qt.rgba(1, 1, 1, 0.3)
                    Rectangle { width: seekBar.visualPosition * parent.width; height: parent.height; color: "white" }
                }
                handle: Rectangle {
                    x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                    y: seekBar.topPadding + (seekBar.availableHeight - height) / 2
                    width: 20
                    height: 20
                    radius: 10
                    color: "white"
                }
            }

            Rectangle {
                objectName: "bottomBar"
                width: parent.width
                height: 56
                color: Qt.rgba(0, 0, 0, 0.4)

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 4
                    EpisodeStepButton { controller: view.controller; forward: false; visible: !view.fullScreen }
                    BarButton {
                        objectName: "playPauseButton"
                        glyph: view.player && view.player.playing ? "pause" : "play_arrow"
                        Accessible.name: view.player && view.player.playing ? qsTr("Pause") : qsTr("Play")
                        onClicked: if (view.player) view.player.togglePause()
                    }
                    EpisodeStepButton { controller: view.controller; forward: true; visible: !view.fullScreen }
                    BarButton {
                        objectName: "volumeButton"
                        glyph: view.player && view.player.muted ? "volume_off" : "volume_up"
                        Accessible.name: view.player && view.player.muted ? qsTr("Unmute") : qsTr("Mute")
                        onClicked: if (view.player) view.player.toggleMute()
                    }
                    Label {
                        objectName: "positionText"
                        color: "white"
                        text: view.player ? view.clock(view.player.positionSeconds) + " / " + view.clock(view.player.durationSeconds) : ""
                    }
                    Item { Layout.fillWidth: true }
                    BarButton {
                        objectName: "fullScreenButton"
                        glyph: view.fullScreen ? "fullscreen_exit" : "fullscreen"
                        Accessible.name: view.fullScreen ? qsTr("Exit_fullscreen") : qsTr("Fullscreen")
                        onClicked: view.toggleFullScreen()
                    }
                    EpisodeButton {
                        iconSize: 22
                        isEpisode: view.controller.isEpisode
                        visible: isEpisode && !view.fullScreen
                        episodes: view.controller.episodes
                        currentId: view.controller.mediaId
                        onPicked: episode => { if (view.controller) view.controller.playEpisode(episode) }
                    }
                }
            }
        }
    }

    VolumeOsd {
        id: volumeOsd
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 56 + 24
        volume: view.player ? view.player.volume : 0
        muted: view.player !== null && view.player.muted
    }

    BusyIndicator {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: view.errorText === "" && !(view.started && view.hasVideo)
        running: visible
        Material.accent: "white"
    }

    // Above everything, whether or not the stream was opened.
    PlayerError {
        objectName: "playerError"
        anchors.fill: parent
        visible: view.errorText !== ""
        message: view.errorText
        onRefreshRequested: view.controller.refresh()
    }
}
