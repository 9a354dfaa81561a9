import QtQuick
import kavul.framework
import kavul.components

// A vertical list the user sorts by dragging a row by the handle at its end. Entries are
// matched by `keyRole`, so a new `items` list animates inserts, removals and moves.
// Dropping a row calls reordered(from, to) with its index before the drag and the place it
// now takes, only when the two differ; the owner then hands in the list in its new order.
Item {
    id: root

    // The entries, in order; each entry[keyRole] tells them apart.
    property var items: []
    property string keyRole: "key"
    // The row content; it sees `index` and `modelData` (the entry).
    property Component delegate
    property real spacing: 4
    readonly property int count: rows.count
    readonly property alias view: list
    readonly property bool dragging: dragKey !== ""

    property var byKey: ({})
    property string dragKey: ""
    property int dragFrom: -1

    signal reordered(int from, int to)

    function keyOf(entry) {
        return String(entry[keyRole])
    }

    // Brings the rows to the order of `items` by removals, moves and inserts.
    function sync() {
        const list = items ? items : []
        const keys = []
        const map = {}
        for (let i = 0; i < list.length; ++i) {
            const k = keyOf(list[i])
            if (map[k] !== undefined)
                continue
            map[k] = list[i]
            keys.push(k)
        }
        byKey = map
        for (let i = rows.count - 1; i >= 0; --i) {
            if (map[rows.get(i).rowKey] === undefined)
                rows.remove(i)
        }
        for (let i = 0; i < keys.length; ++i) {
            if (i < rows.count && rows.get(i).rowKey === keys[i])
                continue
            let found = -1
            for (let j = i + 1; j < rows.count; ++j) {
                if (rows.get(j).rowKey === keys[i]) {
                    found = j
                    break
                }
            }
            if (found >= 0)
                rows.move(found, i, 1)
            else
                rows.insert(i, { rowKey: keys[i] })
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
            required property string rowKey
            readonly property bool lifted: root.dragKey === rowKey
            // Pointer position in the list's content while this row is dragged.
            property real pointerY: 0
            property real grab: 0
            // The entry, kept while a removed row fades out.
            readonly property var current: root.byKey[rowKey]
            property var entry: current
            onCurrentChanged: if (current !== undefined) entry = current

            objectName: "row_" + rowKey
            width: list.width
            height: content.height
            z: lifted ? 10 : 0

            Item {
                id: content
                width: parent.width
                height: Math.max(rowLoader.height, handle.height) + root.spacing
                y: row.lifted ? row.pointerY - row.grab - row.y : 0

                Loader {
                    id: rowLoader
                    anchors.left: parent.left
                    anchors.right: handle.left
                    sourceComponent: root.delegate
                    readonly property int index: row.index
                    readonly property var modelData: row.entry
                }

                Item {
                    id: handle
                    objectName: "dragHandle"
                    anchors.right: parent.right
                    anchors.verticalCenter: rowLoader.verticalCenter
                    width: 40
                    height: 40

                    Glyph {
                        anchors.centerIn: parent
                        name: "drag_handle"
                        color: Theme.current.onSurfaceVariant
                    }

                    MouseArea {
                        anchors.fill: parent
                        preventStealing: true
                        cursorShape: Qt.SizeVerCursor

                        function pointer(mouse) {
                            return mapToItem(list.contentItem, mouse.x, mouse.y).y
                        }

                        onPressed: mouse => {
                            row.pointerY = pointer(mouse)
                            row.grab = row.pointerY - row.y
                            root.dragFrom = row.index
                            root.dragKey = row.rowKey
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
                            root.dragKey = ""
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
