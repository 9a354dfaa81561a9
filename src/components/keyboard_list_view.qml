import QtQuick
import kavul.framework

// A vertical list of rows driven from the keyboard, the list form of KeyboardGridView:
// ArrowUp and ArrowDown move the screen-owned `focusIndex` (reported through
// focusIndexRequested) and scroll to it, Enter opens the row (tapped), ArrowUp on row 0
// hands the keyboard focus to `upFocusItem`. Presses only; releases and repeats are
// swallowed, and so is every other key while the list has the focus.
FocusScope {
    id: root
    // A user can tab to the list as to the grid.
    activeFocusOnTab: true

    property alias model: list.model
    // Builds one row; it sees `index` and `modelData` (an array entry, or the row's roles).
    property Component delegate
    property Item upFocusItem: null
    property int focusIndex: 0
    // The scroll step takes every row to be this high.
    property real rowExtent: 45
    readonly property int count: list.count
    readonly property alias view: list

    signal tapped(int index)
    signal focusIndexRequested(int index)

    // The index as it was when the inner handler saw the press: the screen may already
    // have passed in the reported one before the outer handler runs.
    property int pressIndex: -1

    // Scrolls, at the end of the frame, to row i taken as rowExtent high; the end of the
    // content stops it.
    function scrollToIndex(i) {
        if (i < 0 || i >= list.count)
            return
        Qt.callLater(() => {
            const end = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            scroll.to = Math.min(list.originY + i * rowExtent, end)
            scroll.restart()
        })
    }

    function handleKey(event) {
        if (event.isAutoRepeat)
            return
        const n = list.count
        if (n === 0)
            return
        const stale = focusIndex < 0 || focusIndex >= n
        const current = Math.min(Math.max(focusIndex, 0), n - 1)
        let next = -1
        switch (event.key) {
        case Qt.Key_Up:
            if (current > 0)
                next = current - 1
            break
        case Qt.Key_Down:
            if (current < n - 1)
                next = current + 1
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (!stale)
                root.tapped(focusIndex)
            return
        default:
            return
        }
        if (next < 0 && stale)
            next = current
        if (next >= 0) {
            root.focusIndexRequested(next)
            root.scrollToIndex(next)
        }
    }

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
        objectName: "keyboardListInner"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            root.pressIndex = root.focusIndex
            root.handleKey(event)
            event.accepted = false
        }

        ListView {
            id: list
            objectName: "keyboardList"
            width: parent.width
            // Only the height the rows need.
            height: Math.min(parent.height, contentHeight)
            clip: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds

            NumberAnimation {
                id: scroll
                target: list
                property: "contentY"
                duration: 200
                easing.type: Easing.InOutQuad
            }

            delegate: Item {
                id: rowItem
                required property int index
                required property var model
                // Array entries as they are; model rows as their role object.
                readonly property var entry: model.modelData !== undefined ? model.modelData : model
                width: list.width
                height: rowLoader.item ? rowLoader.item.height : root.rowExtent

                Rectangle {
                    objectName: "rowHighlight"
                    anchors.fill: parent
                    radius: 12
                    color: rowItem.index === root.focusIndex ? Theme.current.surfaceVariant : "transparent"
                }
                Loader {
                    id: rowLoader
                    width: parent.width
                    sourceComponent: root.delegate
                    readonly property int index: rowItem.index
                    readonly property var modelData: rowItem.entry
                }
            }
        }
    }
}
