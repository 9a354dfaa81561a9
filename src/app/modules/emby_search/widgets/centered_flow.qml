pragma ComponentBehavior: Bound

import QtQuick

// Lays its children out in rows, left to right, `spacing` apart both ways, each row centred.
Item {
    id: flow

    property real spacing: 5

    implicitHeight: laidHeight
    property real laidHeight: 0

    function layout() {
        const rows = []
        let row = []
        let rowWidth = 0
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (!c.visible || (c.implicitWidth === 0 && c.implicitHeight === 0))
                continue
            const w = c.implicitWidth
            if (row.length > 0 && rowWidth + spacing + w > width) {
                rows.push({ items: row, width: rowWidth })
                row = []
                rowWidth = 0
            }
            rowWidth += (row.length > 0 ? spacing : 0) + w
            row.push(c)
        }
        if (row.length > 0)
            rows.push({ items: row, width: rowWidth })
        let y = 0
        for (const r of rows) {
            let x = Math.max(0, (width - r.width) / 2)
            let height = 0
            for (const c of r.items) {
                c.x = x
                c.y = y
                x += c.implicitWidth + spacing
                height = Math.max(height, c.implicitHeight)
            }
            y += height + spacing
        }
        laidHeight = rows.length > 0 ? y - spacing : 0
    }

    Timer {
        id: pending
        interval: 0
        onTriggered: flow.layout()
    }
    function schedule() { pending.restart() }

    onWidthChanged: schedule()
    onChildrenChanged: schedule()
    Component.onCompleted: schedule()
}
