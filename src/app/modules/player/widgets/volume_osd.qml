pragma ComponentBehavior: Bound

import QtQuick
import kavul.player

// Where the volume keys and the wheel leave the volume: its icon, a level and its number,
// shown over the picture for a moment after each change, then faded out.
Rectangle {
    id: osd
    objectName: "volumeOsd"

    // 0 to 100.
    property real volume: 0
    property bool muted: false
    property bool shown: false
    readonly property int level: Math.round(Math.max(0, Math.min(100, volume)))

    function show() {
        shown = true
        hideTimer.restart()
    }

    implicitWidth: row.implicitWidth + 40
    implicitHeight: 52
    radius: height / 2
    color: "#88000000"
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Audio_volume") + " " + level

    Timer {
        id: hideTimer
        interval: 1200
        onTriggered: osd.shown = false
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        PlayerIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            name: osd.muted || osd.level === 0 ? "volume_off" : (osd.level < 50 ? "volume_down" : "volume_up")
        }
        Rectangle {
            objectName: "volumeOsdTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                objectName: "volumeOsdLevel"
                width: parent.width * osd.level / 100
                height: parent.height
                radius: 2
                color: "white"
            }
        }
        Text {
            objectName: "volumeOsdText"
            anchors.verticalCenter: parent.verticalCenter
            // Three digits' room, so the box keeps its width as the number changes.
            width: 30
            horizontalAlignment: Text.AlignRight
            text: osd.level
            color: "white"
            font.pixelSize: 14
        }
    }
}
