pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// A vertical list the user sorts by dragging a row by the handle at its end. Every entry of
// `items` has a row of its own, even when two entries share a key. Rows are matched to a new
// `items` list by `keyRole` (entries with equal keys in their order), so inserts, removals
// and moves animate. Dropping a row calls reordered(from, to) with its index before the drag
// and the place it now takes, only when the two differ; the owner then hands in the list in
// its new order.
Item {
    id: root

    // The entries, in order; entry[keyRole] is their key. A var: a JS array of plain objects
    // or a sequence of records, whichever the owner has.
    property var items: []
    property string keyRole: "key"
    // The row content; it declares `required property int index` and `required property
    // modelData` of the entries' type (a record type, or var for plain objects), which follow
    // the row. Made by hand, not by a Loader, so a bound
    // component gets them too.
    property Component delegate
    property real spacing: 4
    readonly property int count: rows.count
    readonly property alias view: list
    readonly property bool dragging: dragRow >= 0

    // The entry of each row, by row id (a var: a JS object used as a map).
    property var byRow: ({})
    property int dragRow: -1
    property int dragFrom: -1
    property int nextRowId: 0

    signal reordered(int from, int to)

    function keyOf(entry) {
        return String(entry[keyRole])
    }

    // Gives each entry a row: an entry takes the first row of its key not yet taken, in the
    // order the rows stand now, or a new row. Then brings the rows to the order of `items`
    // by removals, moves and inserts.
    function sync() {
        const list = items ? items : []
        const free = {}
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.get(i)
            if (free[row.rowKey] === undefined)
                free[row.rowKey] = []
            free[row.rowKey].push(row.rowId)
        }
        const wanted = []
        const map = {}
        for (let i = 0; i < list.length; ++i) {
            const k = keyOf(list[i])
            const id = free[k] !== undefined && free[k].length > 0 ? free[k].shift() : nextRowId++
            wanted.push({ rowId: id, rowKey: k })
            map[id] = list[i]
        }
        byRow = map
        for (let i = rows.count - 1; i >= 0; --i) {
            if (map[rows.get(i).rowId] === undefined)
                rows.remove(i)
        }
        for (let i = 0; i < wanted.length; ++i) {
            if (i < rows.count && rows.get(i).rowId === wanted[i].rowId)
                continue
            let found = -1
            for (let j = i + 1; j < rows.count; ++j) {
                if (rows.get(j).rowId === wanted[i].rowId) {
                    found = j
                    break
                }
            }
            if (found >= 0)
                rows.move(found, i, 1)
            else
                rows.insert(i, wanted[i])
        }
    }

    onItemsChanged: sync()
    onKeyRoleChanged: sync()
    Component.onCompleted: sync()

    ListModel {
        id: rows
    }

    ListView {
        id: list
        objectName: "dragAndDropList"
        anchors.fill: parent
        clip: true
        model: rows
        interactive: !root.dragging
        boundsBehavior: Flickable.StopAtBounds

        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 200 }
        }
        move: Transition {
            NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutQuad }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutQuad }
        }

        delegate: Item {
            id: row
            required property int index
            required property int rowId
            required property string rowKey
            readonly property bool lifted: root.dragRow === rowId
            // Pointer position in the list's content while this row is dragged.
            property real pointerY: 0
            property real grab: 0
            // The entry, kept while a removed row fades out (vars: an entry of any shape).
            readonly property var current: root.byRow[rowId]
            property var entry: current
            onCurrentChanged: if (current !== undefined) entry = current

            objectName: "row_" + rowKey
            width: list.width
            height: content.height
            z: lifted ? 10 : 0

            Item {
                id: content
                width: parent.width
                height: Math.max(rowHost.height, handle.height) + root.spacing
                y: row.lifted ? row.pointerY - row.grab - row.y : 0

                Item {
                    id: rowHost
                    property Item cell: null
                    anchors.left: parent.left
                    anchors.right: handle.left
                    height: cell ? cell.height : 0

                    Component.onCompleted: {
                        if (!root.delegate)
                            return
                        cell = root.delegate.createObject(rowHost, { index: row.index, modelData: row.entry })
                        if (cell)
                            cell.width = Qt.binding(() => rowHost.width)
                    }
                    Connections {
                        target: row
                        function onIndexChanged() { if (rowHost.cell) rowHost.cell.index = row.index }
                        function onEntryChanged() { if (rowHost.cell) rowHost.cell.modelData = row.entry }
                    }
                }

                Item {
                    id: handle
                    objectName: "dragHandle"
                    anchors.right: parent.right
                    anchors.verticalCenter: rowHost.verticalCenter
                    width: 40
                    height: 40

                    Glyph {
                        anchors.centerIn: parent
                        name: "drag_handle"
                        color: Theme.current.onSurfaceVariant
                    }

                    MouseArea {
                        anchors.fill: parent
                        Accessible.name: qsTr("DragAndDrop_sort")
                        preventStealing: true
                        cursorShape: Qt.SizeVerCursor

                        function pointer(mouse) {
                            return mapToItem(list.contentItem, mouse.x, mouse.y).y
                        }

                        onPressed: mouse => {
                            row.pointerY = pointer(mouse)
                            row.grab = row.pointerY - row.y
                            root.dragFrom = row.index
                            root.dragRow = row.rowId
                        }
                        onPositionChanged: mouse => {
                            if (!row.lifted)
                                return
                            row.pointerY = pointer(mouse)
                            const probe = Math.max(0, Math.min(row.pointerY, list.contentHeight - 1))
                            const target = list.indexAt(1, probe)
                            if (target >= 0 && target !== row.index)
                                rows.move(row.index, target, 1)
                        }
                        onReleased: finish()
                        onCanceled: finish()

                        function finish() {
                            if (!row.lifted)
                                return
                            const from = root.dragFrom
                            const to = row.index
                            root.dragRow = -1
                            root.dragFrom = -1
                            if (from !== to)
                                root.reordered(from, to)
                        }
                    }
                }
            }
        }
    }
}
