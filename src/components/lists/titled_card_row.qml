pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The frame of a titled row of landscape cards: the bold title over the row, and the card
// size every such row uses. The row itself (a scroll wrapper with its list) is the child a
// derived row adds under the title (a record's list: `ItemListModel { records: ... }`).
Column {
    id: row

    property string title: ""
    property ItemListModel items

    readonly property real cardWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.3
    readonly property real imageHeight: cardWidth * 9 / 16
    readonly property int itemCount: items ? items.count : 0
    // Sizes the row before its delegates exist.
    readonly property embyItem firstItem: itemCount === 0 ? EmptyRecords.item() : items.get(0)

    spacing: 4

    Label {
        objectName: "title"
        x: 12
        width: row.width - 24
        text: row.title
        font.bold: true
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }
}
