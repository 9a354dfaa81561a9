pragma ComponentBehavior: Bound
import QtQuick

// What the keyboard-driven grid and list share. The screen owns the focus index: it passes
// `focusIndex` in and hears of each move through focusIndexRequested. Enter opens the entry
// (tapped), ArrowUp on entry 0 hands the keyboard focus to `upFocusItem`. Only presses act;
// releases and repeats are swallowed, and while the view has the focus no other key reaches
// the handlers above it.
//
// A view supplies `step` (where an arrow key leads), `count`, and its item view as its
// child, whose delegate is the screen's own (it declares `required property int index` and
// the model's roles); the view itself is the focus node: the screen gives it the focus, or
// a user tabs to it.
FocusScope {
    id: root
    activeFocusOnTab: true

    property Item upFocusItem: null
    property int focusIndex: 0
    // The number of entries (the item view's count).
    property int count: 0
    // Given an arrow key, the current index and the count: the index it leads to, -1 for
    // none, undefined for a key the view does not move on. A var: it holds a function, which
    // no typed property can.
    property var step: function (key, current, n) { return undefined }
    property alias innerObjectName: inner.objectName
    default property alias content: inner.data

    signal tapped(int index)
    // The context-menu key on an entry: the screen may offer the entry's actions.
    signal menuRequested(int index)
    signal focusIndexRequested(int index)
    // A move was reported (the list scrolls to it).
    signal moved(int index)

    // The index as it was when the inner handler saw the press: the screen may already
    // have passed in the reported one before the outer handler runs.
    property int pressIndex: -1

    // The inner handler: moves and Enter, on presses only.
    function handleKey(event) {
        if (event.isAutoRepeat)
            return
        const n = count
        if (n === 0)
            return
        const stale = focusIndex < 0 || focusIndex >= n
        const current = Math.min(Math.max(focusIndex, 0), n - 1)
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (!stale)
                root.tapped(focusIndex)
            return
        }
        if (event.key === Qt.Key_Menu) {
            if (!stale)
                root.menuRequested(focusIndex)
            return
        }
        let next = step(event.key, current, n)
        if (next === undefined)
            return
        // A stale index (the list shrank) first comes back inside the entries.
        if (next < 0 && stale)
            next = current
        if (next >= 0) {
            root.focusIndexRequested(next)
            root.moved(next)
        }
    }

    // The outer handler: everything is consumed but ArrowUp on the first entry, which
    // leaves the view and travels on.
    function handleOuter(event) {
        const index = pressIndex >= 0 ? pressIndex : focusIndex
        pressIndex = -1
        if (event.isAutoRepeat || event.key !== Qt.Key_Up || index !== 0) {
            event.accepted = true
            return
        }
        root.focus = false
        root.focusIndexRequested(0)
        if (upFocusItem)
            upFocusItem.forceActiveFocus()
        event.accepted = false
    }

    Keys.onPressed: event => handleOuter(event)
    Keys.onReleased: event => { event.accepted = true }

    Item {
        id: inner
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            root.pressIndex = root.focusIndex
            root.handleKey(event)
            event.accepted = false
        }
    }
}
