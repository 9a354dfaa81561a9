import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import kavul.framework

// A clear ring round the button that holds the keyboard focus, over every page and popup:
// the style's own mark is a faint shade. A focus the mouse gave is not marked.
Rectangle {
    id: mark
    objectName: "focusMark"

    // As a QtObject: the root view is a QQuickView, which QML's Window type does not hold.
    readonly property QtObject window: Window.window
    readonly property Item target: {
        const item = Window.activeFocusItem
        // A button of any style.
        return item instanceof T.AbstractButton && item.focusReason !== Qt.MouseFocusReason ? item : null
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
