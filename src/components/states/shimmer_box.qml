pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework

// One skeleton shape: a dark box with a lighter band sweeping across it.
Rectangle {
    id: box
    objectName: "shimmerBox"

    readonly property color base: Theme.current.surfaceVariant
    readonly property color shine: Theme.dark ? Qt.lighter(base, 1.35) : Qt.lighter(base, 1.12)
    property real phase: 0

    color: base
    clip: true

    Rectangle {
        width: Math.max(box.width * 0.6, 40)
        height: box.height
        x: -width + box.phase * (box.width + width)
        radius: box.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: box.base }
            GradientStop { position: 0.5; color: box.shine }
            GradientStop { position: 1.0; color: box.base }
        }
    }

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: box.visible
    }
}
