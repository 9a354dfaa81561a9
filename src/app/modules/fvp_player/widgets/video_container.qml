pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.fvp_player
import kavul.player_panels

// The picture area: the video at width x height scaled into the area by `fit` once ready,
// a white spinner before; the controls over it all. Keeps the screen awake while the
// controller plays.
Rectangle {
    id: container
    objectName: "videoContainer"

    property GstVideoEngine controller: null
    property string videoKey: ""
    property bool ready: false
    property real videoWidth: 0
    property real videoHeight: 0
    property int fit: 1
    default property alias controls: controlsHost.data

    color: "#AA000000"
    clip: true

    readonly property size fitted: PlayerFit.fittedSize(fit, videoWidth, videoHeight, width, height)

    VideoView {
        id: video
        objectName: "video_" + container.videoKey
        visible: container.ready
        anchors.centerIn: parent
        width: container.fitted.width
        height: container.fitted.height
        controller: container.controller
    }
    BusyIndicator {
        objectName: "containerSpinner"
        anchors.centerIn: parent
        visible: !container.ready
        running: visible
        palette.dark: "white"
    }
    Item {
        id: controlsHost
        anchors.fill: parent
    }

    function keepAwake() {
        ScreenAwake.hold(container, !!(controller && controller.playing))
    }
    Connections {
        target: container.controller
        function onValueChanged() { container.keepAwake() }
    }
    Component.onCompleted: keepAwake()
    Component.onDestruction: ScreenAwake.hold(container, false)
}
