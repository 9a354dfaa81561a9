pragma ComponentBehavior: Bound
import QtQuick
import kavul.framework
import kavul.components

// A vertical list of rows driven from the keyboard, the list form of KeyboardGridView:
// ArrowUp and ArrowDown move the screen-owned focus index and scroll to it
// (KeyboardViewBase holds the rest).
KeyboardViewBase {
    id: root

    property alias model: list.model
    // One row, as wide as the list: it declares `required property int index` and the roles
    // it reads.
    property alias delegate: list.delegate
    // The scroll step takes every row to be this high.
    property real rowExtent: 45
    readonly property alias view: list

    count: list.count
    innerObjectName: "keyboardListInner"
    step: function (key, current, n) {
        switch (key) {
        case Qt.Key_Up:
            return current > 0 ? current - 1 : -1
        case Qt.Key_Down:
            return current < n - 1 ? current + 1 : -1
        default:
            return undefined
        }
    }
    onMoved: index => root.scrollToIndex(index)

    // Scrolls, at the end of the frame, to row i taken as rowExtent high; the end of the
    // content stops it.
    function scrollToIndex(i) {
        if (i < 0 || i >= list.count)
            return
        Qt.callLater(() => {
            const end = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            scroll.to = Math.min(list.originY + i * root.rowExtent, end)
            scroll.restart()
        })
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

        // Under the rows (the view puts its delegates above the content's other children).
        Rectangle {
            objectName: "rowHighlight"
            // Read again as the list moves or grows, when rows are built or released.
            // The content's children too: a row is built after the count that announces it.
            readonly property Item row: {
                list.count
                list.contentHeight
                list.contentY
                list.contentItem.children.length
                return list.itemAtIndex(root.focusIndex)
            }
            y: row ? row.y : 0
            width: list.width
            height: row ? row.height : 0
            z: -1
            visible: row !== null
            radius: 12
            color: Theme.current.surfaceVariant
            // A ring as well while the keyboard is here: the shade alone is faint.
            border.width: root.activeFocus ? 2 : 0
            border.color: Theme.current.primary
        }
    }
}
