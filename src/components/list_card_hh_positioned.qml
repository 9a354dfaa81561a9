pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A titled row of landscape cards that opens with the card at currentIndex at its leading
// edge and highlighted; its arrows move one card at a time and report the new index. Every
// card gets tapAction (onTap).
Column {
    id: row
    objectName: "listCardHhPositioned"

    property string title: ""
    property int currentIndex: 0
    property var items
    // Called with the new index (onIndexChanged).
    property var indexChangedAction
    // Called with a card's item (onTap).
    property var tapAction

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

    ScrollableWrapperPositioned {
        id: wrapper
        objectName: "wrapper"
        width: row.width
        height: list.cardHeight
        listView: list
        initialIndex: row.currentIndex
        lastIndex: row.itemCount - 1
        duration: 300
        indexChangedAction: row.indexChangedAction

        LandscapeCardList {
            id: list
            anchors.fill: parent
            model: row.items
            cardWidth: row.cardWidth
            imageHeight: row.imageHeight
            firstItem: row.firstItem
            highlightedIndex: row.currentIndex
            tapAction: row.tapAction
            Component.onCompleted: positionViewAtIndex(row.currentIndex, ListView.Beginning)
        }
    }
}
