pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import kavul.components

// A grid whose rows take the height of their tallest cell: a lazily built vertical list
// of rows of `crossAxisCount` equal slots. `builder` makes the cell of one index; its
// component declares `property int index` (or `required property int index`).
ListView {
    id: grid

    property Component builder
    // When set, the cells are `builder`'s delegates over these items, declaring the roles
    // they show as required properties; without it `builder` is given each cell's index.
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
    onRowsChanged: syncRows()
    Component.onCompleted: syncRows()
    function syncRows() {
        if (rowModel.count > rows)
            rowModel.remove(rows, rowModel.count - rows)
        if (rowModel.count < rows)
            rowModel.append(new Array(rows - rowModel.count).fill({}))
    }
    DelegateModel {
        id: cellDelegates
        model: grid.items
        delegate: grid.builder
    }

    // A row rebuilt after scrolling back keeps nothing; cells read their state from outside.
    reuseItems: false

    delegate: DynamicGridRow {
        required property int index
        width: grid.width
        rowIndex: index
        builder: grid.builder
        delegates: grid.items ? cellDelegates : null
        itemCount: grid.itemCount
        crossAxisCount: grid.crossAxisCount
        crossAxisSpacing: grid.crossAxisSpacing
        mainAxisSpacing: grid.mainAxisSpacing
        crossAxisAlignment: grid.crossAxisAlignment
    }
}
