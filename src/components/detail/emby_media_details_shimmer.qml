pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// The loading placeholder of a detail page: two text blocks and two card rows.
Item {
    id: shimmer
    objectName: "embyMediaDetailsShimmer"

    readonly property real screenHeight: Window.window ? Window.window.height : 720

    Column {
        anchors.fill: parent
        spacing: 10
        ContentPlaceholder { width: parent.width; lineType: ContentPlaceholder.TwoLines }
        ContentPlaceholder { width: parent.width; lineType: ContentPlaceholder.ThreeLines }
        ShimmerList { width: parent.width; cardHeight: shimmer.screenHeight * 0.18; cardWidth: shimmer.screenHeight * 0.117 }
        ShimmerList { width: parent.width; cardHeight: shimmer.screenHeight * 0.18; cardWidth: shimmer.screenHeight * 0.117 }
    }
}
