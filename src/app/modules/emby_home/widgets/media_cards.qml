pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components

// The continue-playing row: landscape cards that carry the row's actions, so a long press
// offers to remove an item (removeConfirmed; the page removes it). Built only with a non-empty
// list.
TitledCardRow {
    id: row
    objectName: "mediaCards"

    // The cards' actions ("remove").
    property list<string> actions

    signal removeConfirmed(embyItem media)

    ScrollableWrapper {
        objectName: "wrapper"
        width: row.width
        height: list.cardHeight + 2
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
            actions: row.actions
            onRemoveConfirmed: media => row.removeConfirmed(media)
        }
    }
}
