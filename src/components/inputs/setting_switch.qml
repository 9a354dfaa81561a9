pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework

// The settings' switch, drawn from the theme: the thumb in on-primary on a primary track
// while on, in on-surface-variant (on-surface when the scheme has none) on an outlined
// track while off. It shows `value` alone: a toggle reports the new state (switched) and
// waits for the owner's value to come back.
Switch {
    id: toggle
    objectName: "switch"

    property bool value: false

    signal switched(bool value)

    checked: value

    indicator: Rectangle {
        objectName: "track"
        implicitWidth: 52
        implicitHeight: 32
        x: toggle.leftPadding + (toggle.availableWidth - width) / 2
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        radius: height / 2
        color: toggle.checked ? Theme.current.primary : Theme.current.surfaceVariant
        border.width: toggle.checked ? 0 : 2
        border.color: Theme.current.outline
        opacity: toggle.enabled ? 1 : 0.38

        Rectangle {
            objectName: "thumb"
            width: toggle.checked || toggle.down ? 24 : 16
            height: width
            radius: width / 2
            x: (parent.height - width) / 2 + toggle.visualPosition * (parent.width - parent.height)
            y: (parent.height - height) / 2
            color: toggle.checked ? Theme.current.onPrimary
                                  : Theme.current.onSurfaceVariant.valid ? Theme.current.onSurfaceVariant
                                                                         : Theme.current.onSurface
            Behavior on x {
                enabled: !toggle.pressed
                NumberAnimation { duration: 150 }
            }
        }
    }

    onToggled: {
        const value = toggle.checked
        toggle.checked = Qt.binding(function () { return toggle.value })
        toggle.switched(value)
    }
}
