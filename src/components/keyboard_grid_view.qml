import QtQuick
import kavul.framework

// A grid of square cells driven from the keyboard. The screen owns the focus index: it
// passes `focusIndex` in and hears of each move through focusIndexRequested. Arrows move
// the index, Enter opens the cell (tapped), ArrowUp on cell 0 hands the keyboard focus to
// `upFocusItem`. Only presses act; releases and repeats are swallowed. While the grid has
// the focus no other key reaches the handlers above it.
//
// The grid itself is the focus node: the screen gives it the focus, or a user tabs to it.
FocusScope {
    id: root
    activeFocusOnTab: true

    property int crossAxisCount: 4
    property alias model: grid.model
    // Builds one cell; it sees `index` and `modelData` (an array entry, or the row's roles).
    property Component delegate
    property Item upFocusItem: null
    property int focusIndex: 0
    property real spacing: 8
    readonly property int count: grid.count
    readonly property alias view: grid

    signal tapped(int index)
    signal focusIndexRequested(int index)

    // The index as it was when the inner handler saw the press: the screen may already
    // have passed in the reported one before the outer handler runs.
    property int pressIndex: -1

    // The inner handler: moves and Enter, on presses only.
    function handleKey(event) {
        if (event.isAutoRepeat)
            return
        const n = grid.count
        const columns = Math.max(1, crossAxisCount)
        if (n === 0)
            return
        const stale = focusIndex < 0 || focusIndex >= n
        const current = Math.min(Math.max(focusIndex, 0), n - 1)
        const rows = Math.ceil(n / columns)
        const row = Math.floor(current / columns)
        const column = current % columns
        let next = -1
        switch (event.key) {
        case Qt.Key_Left:
            if (column > 0)
                next = current - 1
            break
        case Qt.Key_Right:
            if (column < columns - 1 && current < n - 1)
                next = current + 1
            break
        case Qt.Key_Up:
            console.debug("arrowUp " + row + " " + focusIndex + " - " + columns)
            if (row > 0)
                next = current - columns
            break
        case Qt.Key_Down:
            if (row < rows - 1 && current + columns < n)
                next = current + columns
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (!stale)
                root.tapped(focusIndex)
            return
        default:
            return
        }
        // A stale index (the list shrank) first comes back inside the cells.
        if (next < 0 && stale)
            next = current
        if (next >= 0)
            root.focusIndexRequested(next)
    }

    // The outer handler: everything is consumed but ArrowUp on the first cell, which
    // leaves the grid and travels on.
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
        objectName: "keyboardGridInner"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            root.pressIndex = root.focusIndex
            root.handleKey(event)
            event.accepted = false
        }

        GridView {
            id: grid
            objectName: "keyboardGrid"
            anchors.fill: parent
            clip: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            readonly property real cell: Math.floor(width / Math.max(1, root.crossAxisCount))
            cellWidth: cell
            cellHeight: cell

            delegate: Item {
                id: cellItem
                required property int index
                required property var model
                // Array entries as they are; model rows as their role object.
                readonly property var entry: model.modelData !== undefined ? model.modelData : model
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    objectName: "cellHighlight"
                    anchors.fill: parent
                    anchors.margins: root.spacing / 2
                    radius: 12
                    color: cellItem.index === root.focusIndex ? Theme.current.surfaceVariant : "transparent"

                    Loader {
                        anchors.fill: parent
                        sourceComponent: root.delegate
                        readonly property int index: cellItem.index
                        readonly property var modelData: cellItem.entry
                    }
                }
            }
        }
    }
}
