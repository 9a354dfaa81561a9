pragma ComponentBehavior: Bound

import QtQuick
import kavul.fvp_player
import kavul.player_panels

// Play/pause: the icon morphs from play (0) to pause (1) over 200 ms with the controller's
// playing flag; a press pauses when playing, else plays.
PanelIconButton {
    id: button
    objectName: "playOrPauseButton"

    property GstVideoEngine controller: null
    property bool playing: controller ? controller.playing : false
    property real progress: playing ? 1 : 0

    iconSize: 24
    iconName: ""
    Accessible.name: playing ? qsTr("Pause") : qsTr("Play")
    // The morph goes with the button.
    Behavior on progress { NumberAnimation { duration: 200 } }
    Connections {
        target: button.controller
        function onValueChanged() { button.playing = button.controller.playing }
    }

    contentItem: Item {
        implicitWidth: button.iconSize
        implicitHeight: button.iconSize
        Text {
            objectName: "playIcon"
            anchors.centerIn: parent
            text: PlayerIcons.of("play_arrow")
            font.family: PlayerIcons.family
            font.pixelSize: button.iconSize
            color: "white"
            opacity: 1 - button.progress
            rotation: 90 * button.progress
        }
        Text {
            objectName: "pauseIcon"
            anchors.centerIn: parent
            text: PlayerIcons.of("pause")
            font.family: PlayerIcons.family
            font.pixelSize: button.iconSize
            color: "white"
            opacity: button.progress
            rotation: -90 * (1 - button.progress)
        }
    }
    onClicked: {
        if (!controller)
            return
        if (playing)
            controller.pause()
        else
            controller.play()
    }
}
