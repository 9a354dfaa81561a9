pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components

// A skeleton card: a block of the card's size and a caption bar; height + 55 high.
Item {
    id: placeholder
    objectName: "cardPlaceholder"

    property real cardWidth: 100
    property real cardHeight: 150

    implicitWidth: cardWidth + 12
    implicitHeight: cardHeight + 55

    ShimmerBox {
        id: block
        objectName: "block"
        x: 12
        width: placeholder.cardWidth
        height: placeholder.cardHeight
        radius: StyleString.lgRadius
    }

    ShimmerBox {
        objectName: "caption"
        x: 12
        y: block.height + 5
        width: placeholder.cardWidth * 0.6
        height: 8
    }
}
