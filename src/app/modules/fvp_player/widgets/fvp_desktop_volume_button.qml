pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.fvp_player
import kavul.player_panels

// The volume button: an icon that mutes and unmutes, a slider panel that opens while hovered,
// and the mouse wheel over both in steps of 0.1.
Row {
    id: root
    objectName: "volumeButton"

    property GstVideoEngine controller: null
    property real volume: controller ? controller.volume : 0
    property bool hover: false
    property bool mute: false
    property real savedVolume: 0

    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Audio_volume")
    function setVolume(v) {
        if (controller)
            controller.setVolume(Math.max(0, Math.min(1, v)))
    }
    function pressIcon() {
        if (mute) {
            setVolume(savedVolume)
            mute = false
        } else if (volume !== 0) {
            savedVolume = volume
            setVolume(0)
            mute = true
        } else {
            savedVolume = 1
            setVolume(1)
        }
    }
    Connections {
        target: root.controller
        function onValueChanged() { root.volume = root.controller.volume }
    }

    HoverHandler { onHoveredChanged: root.hover = hovered }
    WheelHandler {
        objectName: "volumeWheel"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => root.setVolume(root.volume + (event.angleDelta.y > 0 ? 0.1 : -0.1))
    }

    Item { width: 4; height: 1 }
    PanelIconButton {
        objectName: "volumeIcon"
        iconSize: 19.2
        iconName: root.volume === 0 ? "volume_off" : root.volume < 0.5 ? "volume_down" : "volume_up"
        anchors.verticalCenter: parent.verticalCenter
        // What pressIcon does: unmute a silent player, else mute it.
        Accessible.name: root.mute || root.volume === 0 ? qsTr("Unmute") : qsTr("Mute")
        onClicked: root.pressIcon()
    }
    Item {
        objectName: "volumePanel"
        width: root.hover ? 82 : 12
        height: 36
        clip: true
        opacity: root.hover ? 1 : 0
        anchors.verticalCenter: parent.verticalCenter
        Behavior on width { NumberAnimation { duration: 150 } }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Slider {
            id: slider
            objectName: "volumeSlider"
            x: 12
            width: 52
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Audio_volume")
            from: 0
            to: 1
            // Pointer only: after a drag the arrow keys still seek and step the volume.
            focusPolicy: Qt.NoFocus
            value: root.volume
            onMoved: { root.setVolume(value); root.mute = false }
            background: Item {
                implicitHeight: 12
                Rectangle {
                    width: parent.width; height: 1.2; anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(1, 1, 1, 0.24)
                    Rectangle { width: parent.width * slider.visualPosition; height: parent.height; color: "white" }
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; radius: 6; color: "white"
            }
        }
    }
}
