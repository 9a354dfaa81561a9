pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A titled row of landscape cards. `items` is a list of EmbyItem (an array or an
// ItemListModel), never empty.
TitledCardRow {
    id: row
    objectName: "listCardHh"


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
