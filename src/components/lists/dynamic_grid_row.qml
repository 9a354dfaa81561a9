pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models

// One row of DynamicHeightGridView: `crossAxisCount` equal slots, `crossAxisSpacing` apart,
// as tall as the tallest cell; every row but the first has `mainAxisSpacing` above it.
// Slot c holds the cell for index row * crossAxisCount + c while that is below itemCount.
// With `delegates` the cells come from that DelegateModel, so they declare their model's
// roles as required properties; else `builder` makes them, given their index.
Item {
    id: gridRow

    property Component builder
    property DelegateModel delegates: null
    property int itemCount: 0
    property int crossAxisCount: 1
    property real crossAxisSpacing: 12
    property real mainAxisSpacing: 12
    property int crossAxisAlignment: Qt.AlignTop
    property int rowIndex: 0

    readonly property int columns: Math.max(1, crossAxisCount)
    readonly property real gap: rowIndex > 0 ? mainAxisSpacing : 0
    readonly property real slotWidth: Math.max(0, (width - crossAxisSpacing * (columns - 1)) / columns)
    readonly property real contentHeight: {
        let tallest = 0
        gridRow.eachSlot(slot => {
            if (slot.cell)
                tallest = Math.max(tallest, slot.cell.height)
        })
        return tallest
    }

    function eachSlot(action) {
        for (let i = 0; i < slots.count; ++i) {
            const slot = slots.itemAt(i)
            if (slot)
                action(slot)
        }
    }

    implicitHeight: gap + contentHeight
    height: implicitHeight

    onCrossAxisAlignmentChanged: gridRow.eachSlot(slot => slot.place())

    // The row's timer, so none fires after the row goes.
    Timer {
        id: remake
        interval: 0
        onTriggered: gridRow.eachSlot(slot => slot.sync())
    }

    Repeater {
        id: slots
        model: gridRow.columns

        delegate: Item {
            id: slot
            required property int index
            readonly property int cellIndex: gridRow.rowIndex * gridRow.columns + index
            property Item cell: null
            objectName: "slot"
            x: index * (gridRow.slotWidth + gridRow.crossAxisSpacing)
            y: gridRow.gap
            width: gridRow.slotWidth
            height: gridRow.contentHeight

            function place() {
                if (!cell)
                    return
                cell.width = Qt.binding(() => slot.width)
                // Top-aligned cells stay at 0; the others follow the row's height.
                if (!(gridRow.crossAxisAlignment & (Qt.AlignBottom | Qt.AlignVCenter))) {
                    cell.y = 0
                    return
                }
                cell.y = Qt.binding(() => {
                    if (gridRow.crossAxisAlignment & Qt.AlignBottom)
                        return slot.height - cell.height
                    return (slot.height - cell.height) / 2
                })
            }

            // A cell exists while its index is below itemCount.
            readonly property bool wanted: (gridRow.delegates !== null || gridRow.builder !== null)
                                           && cellIndex < gridRow.itemCount
            function sync() {
                if (wanted && !cell) {
                    if (gridRow.delegates) {
                        cell = gridRow.delegates.items.create(cellIndex)
                        if (cell)
                            cell.parent = slot
                    } else {
                        cell = gridRow.builder.createObject(slot, { index: cellIndex })
                    }
                    place()
                } else if (!wanted && cell) {
                    release()
                }
            }
            // A cell of the delegates stays until handed back (it is not the slot's child).
            function release() {
                if (!cell)
                    return
                const gone = cell
                cell = null
                if (gridRow.delegates)
                    gone.DelegateModel.inPersistedItems = false
                else
                    gone.destroy()
            }
            onWantedChanged: sync()
            // The model's reset takes the delegates' cells away; the slots make theirs anew
            // once the reset is through.
            onCellChanged: if (!cell && gridRow.delegates) remake.restart()
            Component.onCompleted: sync()
            Component.onDestruction: if (gridRow.delegates) release()
        }
    }
}
