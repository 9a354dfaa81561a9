import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import kavul.framework

// A clear ring round the control that holds the keyboard focus, over every page and popup:
// the style's own mark is a faint shade, and cards and tiles have none. Drawn only while
// the user is on the keyboard: a focus the mouse gave is not marked.
Rectangle {
    id: mark
    objectName: "focusMark"

    // As a QtObject: the root view is a QQuickView, which QML's Window type does not hold.
    readonly property QtObject window: Window.window
    required property KeyNavigator navigator
    readonly property Item target: {
        const item = Window.activeFocusItem
        if (!item || !navigator.keyboardDriven)
            return null
        // A control of any kind: what Tab and the arrows stop at.
        if (item instanceof T.AbstractButton)
            return item.focusReason !== Qt.MouseFocusReason ? item : null
        return item.activeFocusOnTab ? item : null
    }

    function place() {
        if (!target || !parent)
            return
        const at = target.mapToItem(parent, 0, 0)
        x = at.x - 3
        y = at.y - 3
        width = target.width + 6
        height = target.height + 6
    }

    visible: target !== null && target.visible
    z: 2000
    color: "transparent"
    radius: 8
    border.width: 2
    border.color: Theme.current.primary
    onTargetChanged: place()

    // The target may move with its page or popup (transitions, scrolling): follow it.
    Connections {
        target: mark.visible ? mark.window : null
        function onAfterAnimating() { mark.place() }
    }
}
