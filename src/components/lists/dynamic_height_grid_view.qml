pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A grid whose rows take the height of their tallest cell: a lazily built vertical list
// of rows of `crossAxisCount` equal slots. `builder` makes the cell of one index; its
// component declares `property int index` (or `required property int index`).
ListView {
    id: grid

    property Component builder
    // When set, each cell also gets the roles of its row of these items, which it declares
    // as required properties, and follows their changes; `builder` is always given `index`.
    property ItemListModel items: null
    property int itemCount: 0
    property int crossAxisCount: 1
    property real crossAxisSpacing: 12
    property real mainAxisSpacing: 12
    property int crossAxisAlignment: Qt.AlignTop
    // Take the height of the rows instead of scrolling.
    property bool shrinkWrap: false

    readonly property int rows: Math.ceil(Math.max(0, itemCount) / Math.max(1, crossAxisCount))

    implicitHeight: shrinkWrap ? contentHeight : 200
    Binding on height {
        when: grid.shrinkWrap
        value: grid.contentHeight
    }
    interactive: !shrinkWrap
    clip: !shrinkWrap
    boundsBehavior: Flickable.StopAtBounds
    // Rows come and go at the end as the count changes; a count model would rebuild every
    // row (and every cell) at each change.
    model: ListModel { id: rowModel }
    // Rows of a model's cells are made and dropped on the next turn of the event loop: a row
    // made while the count's binding is evaluated read the grid's items as null in its own
    // bindings. Rows of numbered cells follow at once. A view left beyond the new end comes
    // back to it.
    onRowsChanged: {
        if (grid.items)
            Qt.callLater(syncRows)
        else
            syncRows()
    }
    Component.onCompleted: syncRows()
    function syncRows() {
        if (rowModel.count > rows) {
            rowModel.remove(rows, rowModel.count - rows)
            forceLayout()
            returnToBounds()
        }
        if (rowModel.count < rows)
            rowModel.append(new Array(rows - rowModel.count).fill({}))
    }
    // A row rebuilt after scrolling back keeps nothing; cells read their state from outside.
    reuseItems: false

    delegate: DynamicGridRow {
        required property int index
        width: grid.width
        rowIndex: index
        builder: grid.builder
        items: grid.items
        itemCount: grid.itemCount
        crossAxisCount: grid.crossAxisCount
        crossAxisSpacing: grid.crossAxisSpacing
        mainAxisSpacing: grid.mainAxisSpacing
        crossAxisAlignment: grid.crossAxisAlignment
    }
}
