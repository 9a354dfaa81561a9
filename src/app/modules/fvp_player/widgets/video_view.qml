pragma ComponentBehavior: Bound

import QtQuick
import QtMultimedia
import kavul.fvp_player

// Draws the engine controller's video, with the external subtitle's cue above it.
Item {
    id: view
    objectName: "videoView"

    property GstVideoEngine controller: null

    VideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.Stretch
    }
    function attach() {
        if (controller)
            controller.attachVideoOutput(output)
    }
    onControllerChanged: attach()
    Component.onCompleted: attach()
    // The engine must stop drawing into the output before the output goes.
    Component.onDestruction: if (controller) controller.attachVideoOutput(null)

    Text {
        objectName: "subtitleText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56 + 10
        width: parent.width * 0.9
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: text !== ""
        text: view.controller ? view.controller.subtitleText : ""
        color: "white"
        style: Text.Outline
        styleColor: "black"
        font.pixelSize: view.controller ? view.controller.subtitleFontSize : 32
    }
}
