pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A titled row of landscape cards. `items` is a list of EmbyItem (an array or an
// ItemListModel), never empty.
Column {
    id: row
    objectName: "listCardHh"

    property string title: ""
    property var items

    readonly property real cardWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.3
    readonly property real imageHeight: cardWidth * 9 / 16
    readonly property int itemCount: !items ? 0 : (items.count !== undefined ? items.count : items.length)
    readonly property var firstItem: itemCount === 0 ? undefined : (items.get ? items.get(0) : items[0])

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

    ScrollableWrapper {
        objectName: "wrapper"
        width: row.width
        height: list.cardHeight
        flickable: list
        step: 2 * row.cardWidth
        duration: 300

        LandscapeCardList {
            id: list
            anchors.fill: parent
            model: row.items
            cardWidth: row.cardWidth
            imageHeight: row.imageHeight
            firstItem: row.firstItem
        }
    }
}
