pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A loading card: a rounded block of the card's size with a short caption bar under it.
Item {
    id: skeleton
    objectName: "skeletonRecentCard"

    property real cardWidth: 100
    property real cardHeight: 100

    implicitWidth: cardWidth
    implicitHeight: cardHeight + 8 + 14

    ShimmerBox {
        objectName: "block"
        width: skeleton.cardWidth
        height: skeleton.cardHeight
        radius: 10
    }

    ShimmerBox {
        objectName: "caption"
        y: skeleton.cardHeight + 8
        width: skeleton.cardWidth * 0.4
        height: 14
        radius: 4
    }
}
