pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// The rows of DynamicHeightGridView inside a scroll view that already exists (`flickable`),
// as one block of its content. Only rows in or near the flickable's view build their
// cells; a row out of view keeps its last height and drops its cells. Not a ListView or
// GridView: those are scroll views of their own, and nested in the page's scroll view they
// would either scroll apart from it or, sized to their content, build every cell.
Item {
    id: sliver

    property Component builder
    // When set, each cell also gets the roles of its row of these items, which it declares
    // as required properties, and follows their changes; `builder` is always given `index`.
    property ItemListModel items: null
    property int itemCount: 0
    property int crossAxisCount: 1
    property real crossAxisSpacing: 12
    property real mainAxisSpacing: 12
    property int crossAxisAlignment: Qt.AlignTop
    // The caller's scroll view; without one every row is built.
    property Flickable flickable: null
    // How far beyond the view rows are built, in pixels.
    property real cacheExtent: 250
    // Height taken for a row that was never built.
    property real estimatedRowHeight: 100

    readonly property int rows: Math.ceil(Math.max(0, itemCount) / Math.max(1, crossAxisCount))
    // The part of the sliver in view, in its own coordinates.
    property real viewTop: 0
    property real viewBottom: height

    function updateView() {
        if (!flickable || !flickable.contentItem) {
            viewTop = -Infinity
            viewBottom = Infinity
            return
        }
        const offset = sliver.mapToItem(flickable.contentItem, 0, 0).y
        viewTop = flickable.contentY - offset - cacheExtent
        viewBottom = flickable.contentY + flickable.height - offset + cacheExtent
    }

    implicitHeight: column.implicitHeight
    height: implicitHeight
    onYChanged: updateView()
    onFlickableChanged: updateView()
    Component.onCompleted: updateView()

    Connections {
        target: sliver.flickable
        function onContentYChanged() { sliver.updateView() }
        function onHeightChanged() { sliver.updateView() }
        // Rows built or dropped change the content's height; measure once they settled.
        function onContentHeightChanged() { Qt.callLater(sliver.updateView) }
    }

    Column {
        id: column
        width: sliver.width

        Repeater {
            model: sliver.rows

            delegate: Item {
                id: rowBox
                required property int index
                property real knownHeight: -1
                readonly property real extent: knownHeight >= 0 ? knownHeight : sliver.estimatedRowHeight
                readonly property bool near: y + extent >= sliver.viewTop && y <= sliver.viewBottom
                // Follows `near` after the current layout pass, so building a row never
                // re-enters the measurement that asked for it.
                property bool built: false
                onNearChanged: Qt.callLater(() => { rowBox.built = rowBox.near })
                Component.onCompleted: built = near
                objectName: "sliverRow" + index
                width: column.width
                height: cells.item ? cells.item.height
                                   : (knownHeight >= 0 ? knownHeight : sliver.estimatedRowHeight)

                Component {
                    id: gridRow
                    DynamicGridRow {
                        width: rowBox.width
                        rowIndex: rowBox.index
                        builder: sliver.builder
                        items: sliver.items
                        itemCount: sliver.itemCount
                        crossAxisCount: sliver.crossAxisCount
                        crossAxisSpacing: sliver.crossAxisSpacing
                        mainAxisSpacing: sliver.mainAxisSpacing
                        crossAxisAlignment: sliver.crossAxisAlignment
                        onHeightChanged: rowBox.knownHeight = height
                    }
                }

                ComponentHost {
                    id: cells
                    width: parent.width
                    sourceComponent: rowBox.built ? gridRow : null
                }
            }
        }
    }
}
