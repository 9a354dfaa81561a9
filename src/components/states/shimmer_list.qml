pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A skeleton row: a title bar, then a scrolling row of exactly ten card placeholders.
Column {
    id: shimmer
    objectName: "shimmerList"

    property real cardWidth: 100
    property real cardHeight: 150

    spacing: 5

    TitlePlaceholder {
        width: shimmer.width
    }

    ListView {
        objectName: "cards"
        width: shimmer.width
        height: shimmer.cardHeight + 55
        orientation: ListView.Horizontal
        interactive: true
        clip: true
        model: 10
        delegate: CardPlaceholder {
            cardWidth: shimmer.cardWidth
            cardHeight: shimmer.cardHeight
        }
    }
}
