pragma ComponentBehavior: Bound

import QtQuick
import kavul.fvp_player

// The seek bar: hover, buffer and position layers and a thumb on a 6 high bar in a 36 high
// hit area. A drag moves the position layer with the pointer; the seek goes out once, on
// release.
Item {
    id: bar
    objectName: "seekBar"

    property GstVideoEngine controller: null
    signal seekStart()
    signal seekEnd()
    signal seekUpdate(real duration, real fraction)

    property bool hover: false
    property bool click: false
    property real slider: 0
    property real position: controller ? controller.position : 0
    property real duration: controller ? controller.duration : 0
    property real buffer: 0

    function percent(v) {
        const p = Math.floor(v / 1000), d = Math.floor(duration / 1000)
        if (p === 0 || d === 0)
            return 0
        return Math.max(0, Math.min(1, p / d))
    }
    readonly property real positionPercent: percent(position)
    readonly property real bufferPercent: percent(buffer)
    readonly property real shownPercent: click ? slider : positionPercent

    implicitHeight: 36
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Seek")
    function fractionAt(x) { return Math.max(0, Math.min(1, (x - track.x) / track.width)) }

    Connections {
        target: bar.controller
        function onValueChanged() {
            const c = bar.controller
            // A finished stream stays at its end (the engine holds the position there).
            if (!bar.click)
                bar.position = c.position
            bar.duration = c.duration
            if (c.bufferedEnd > 0)
                bar.buffer = c.bufferedEnd
        }
    }

    Rectangle {
        id: track
        objectName: "seekTrack"
        x: 16
        width: parent.width - 32
        height: 6
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(1, 1, 1, 0.24)
        Rectangle { objectName: "hoverLayer"; height: parent.height; width: parent.width * bar.slider; color: Qt.rgba(1, 1, 1, 0.24) }
        Rectangle { objectName: "bufferLayer"; height: parent.height; width: parent.width * bar.bufferPercent; color: Qt.rgba(1, 1, 1, 0.24) }
        Rectangle { objectName: "positionLayer"; height: parent.height; width: parent.width * bar.shownPercent; color: "white" }
        Rectangle {
            objectName: "thumb"
            property real diameter: bar.hover || bar.click ? 20 : 0
            width: diameter
            height: diameter
            radius: diameter / 2
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
            x: (parent.width - 10) * bar.shownPercent
            Behavior on diameter { NumberAnimation { duration: 150 } }
        }
    }
    MouseArea {
        objectName: "seekArea"
        x: track.x
        width: track.width
        height: parent.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: { bar.hover = true; bar.slider = bar.fractionAt(mouseX + x) }
        onExited: { bar.hover = false; bar.slider = 0 }
        onPressed: { bar.seekStart(); bar.click = true }
        onPositionChanged: {
            const f = bar.fractionAt(mouseX + x)
            if (pressed)
                bar.seekUpdate(bar.duration, f)
            bar.hover = true
            bar.slider = f
        }
        onReleased: {
            bar.seekEnd()
            bar.click = false
            const target = bar.duration * bar.slider
            if (bar.controller)
                bar.controller.seekTo(target)
            bar.position = target
        }
    }
}
