pragma ComponentBehavior: Bound
import QtQuick
import kavul.framework
import kavul.components

// A grid of square cells driven from the keyboard: the arrows move the screen-owned focus
// index within the rows and columns (KeyboardViewBase holds the rest).
KeyboardViewBase {
    id: root

    property int crossAxisCount: 4
    property alias model: grid.model
    // One cell, placed at its cell's corner: it declares `required property int index` and
    // the roles it reads, and keeps `spacing / 2` clear on every side (see cellExtent).
    property alias delegate: grid.delegate
    // The side of a square cell.
    readonly property real cellExtent: grid.cell
    property real spacing: 8
    readonly property alias view: grid

    count: grid.count
    innerObjectName: "keyboardGridInner"
    step: function (key, current, n) {
        const columns = Math.max(1, root.crossAxisCount)
        const rows = Math.ceil(n / columns)
        const row = Math.floor(current / columns)
        const column = current % columns
        switch (key) {
        case Qt.Key_Left:
            return column > 0 ? current - 1 : -1
        case Qt.Key_Right:
            return column < columns - 1 && current < n - 1 ? current + 1 : -1
        case Qt.Key_Up:
            console.debug("arrowUp " + row + " " + root.focusIndex + " - " + columns)
            return row > 0 ? current - columns : -1
        case Qt.Key_Down:
            return row < rows - 1 && current + columns < n ? current + columns : -1
        default:
            return undefined
        }
    }

    // The highlighted cell stays in view: the grid scrolls to follow the index.
    onFocusIndexChanged: Qt.callLater(root.followIndex)
    function followIndex() {
        if (root.focusIndex >= 0 && root.focusIndex < grid.count)
            grid.positionViewAtIndex(root.focusIndex, GridView.Contain)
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

        // Under the cells (the view puts its delegates above the content's other children).
        Rectangle {
            objectName: "cellHighlight"
            // On the content, so it moves with the cells as the grid scrolls.
            parent: grid.contentItem
            readonly property int columns: Math.max(1, root.crossAxisCount)
            x: (root.focusIndex % columns) * grid.cellWidth + root.spacing / 2
            y: Math.floor(root.focusIndex / columns) * grid.cellHeight + root.spacing / 2
            width: grid.cellWidth - root.spacing
            height: grid.cellHeight - root.spacing
            z: -1
            visible: root.focusIndex >= 0 && root.focusIndex < grid.count
            radius: 12
            color: Theme.current.surfaceVariant
            // A ring as well while the keyboard is here: the shade alone is faint.
            border.width: root.activeFocus ? 2 : 0
            border.color: Theme.current.primary
        }
    }
}
