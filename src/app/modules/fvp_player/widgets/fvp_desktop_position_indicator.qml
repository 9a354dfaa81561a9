pragma ComponentBehavior: Bound

import QtQuick
import kavul.fvp_player

// "position / duration", white, 12, both written with the duration as reference.
Text {
    id: indicator
    objectName: "positionIndicator"

    property GstVideoEngine controller: null
    // At the end of the stream the engine holds the position on the end: it stays shown.
    property real position: controller ? controller.position : 0
    property real duration: controller ? controller.duration : 0

    Connections {
        target: indicator.controller
        function onValueChanged() {
            const c = indicator.controller
            indicator.position = c.position
            indicator.duration = c.duration
        }
    }
    text: DurationExtension.text(position, duration) + " / " + DurationExtension.text(duration, duration)
    color: "white"
    font.pixelSize: 12
    lineHeight: 1
    verticalAlignment: Text.AlignVCenter
}
