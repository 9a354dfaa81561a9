pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A titled row of landscape cards that opens with the card at currentIndex at its leading
// edge and highlighted; its arrows move one card at a time and report the new index. Every
// card gets tapAction (onTap).
TitledCardRow {
    id: row
    objectName: "listCardHhPositioned"

    property int currentIndex: 0
    // Called with the new index (onIndexChanged).
    property var indexChangedAction
    // Called with a card's item (onTap).
    property var tapAction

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
            // Opens at the current card, also when the cards come after the row.
            property bool opened: false
            function openAtCurrent() {
                if (opened || count === 0)
                    return
                opened = true
                positionViewAtIndex(row.currentIndex, ListView.Beginning)
            }
            Component.onCompleted: openAtCurrent()
            onCountChanged: Qt.callLater(openAtCurrent)
        }
    }
}
