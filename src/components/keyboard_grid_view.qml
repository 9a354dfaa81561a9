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
                // A ring as well while the keyboard is here: the shade alone is faint.
                border.width: cellItem.index === root.focusIndex && root.activeFocus ? 2 : 0
                border.color: Theme.current.primary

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
