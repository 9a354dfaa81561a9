import QtQuick
import QtQuick.Templates as T

// Hands the keyboard focus back to the item that held it when `popup` opened, once the
// popup closes or goes away. Qt leaves it on the window's root, where no key acts. When
// something else took the focus meanwhile (a page opened from the popup), it stays there.
QtObject {
    id: handBack

    required property T.Popup popup
    property Item before: null

    function inPopup(item) {
        const root = popup.contentItem ? popup.contentItem.parent : null
        for (let it = item; it; it = it.parent) {
            if (it === root)
                return true
        }
        return false
    }

    function giveBack() {
        const item = before
        before = null
        if (!item || !item.visible || !item.enabled || !item.Window.window)
            return
        const window = item.Window.window
        const now = window.activeFocusItem
        if (!now || now === window.contentItem || inPopup(now))
            item.forceActiveFocus(Qt.PopupFocusReason)
    }

    property Connections watch: Connections {
        target: handBack.popup
        function onAboutToShow() {
            const content = handBack.popup.contentItem
            const now = content ? content.Window.activeFocusItem : null
            if (now && !handBack.inPopup(now))
                handBack.before = now
        }
        function onClosed() { handBack.giveBack() }
    }

    Component.onDestruction: giveBack()
}
