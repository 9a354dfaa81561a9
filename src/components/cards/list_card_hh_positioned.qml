pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components

// A titled row of landscape cards that opens with the card at currentIndex at its leading
// edge and highlighted; its arrows move one card at a time and report the new index (moved).
// A tapped episode stays on the page (episodeTapped).
TitledCardRow {
    id: row
    objectName: "listCardHhPositioned"

    property int currentIndex: 0
    signal moved(int index)
    signal episodeTapped(embyItem episode)

    ScrollableWrapperPositioned {
        id: wrapper
        objectName: "wrapper"
        width: row.width
        height: list.cardHeight
        listView: list
        initialIndex: row.currentIndex
        lastIndex: row.itemCount - 1
        duration: 300
        onMoved: index => row.moved(index)

        LandscapeCardList {
            id: list
            anchors.fill: parent
            model: row.items
            cardWidth: row.cardWidth
            imageHeight: row.imageHeight
            firstItem: row.firstItem
            highlightedIndex: row.currentIndex
            episodeInPlace: true
            onEpisodeTapped: episode => row.episodeTapped(episode)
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
