pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework

// A played-percentage bar: the filled part in the primary colour on a grey track.
Rectangle {
    id: strip
    property real value: 0
    property real cornerRadius: 0

    implicitHeight: 4
    radius: cornerRadius
    color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
    clip: true

    Rectangle {
        objectName: "fill"
        width: strip.width * Math.max(0, Math.min(1, strip.value))
        height: strip.height
        radius: strip.cornerRadius
        color: Theme.current.primary
    }
}
