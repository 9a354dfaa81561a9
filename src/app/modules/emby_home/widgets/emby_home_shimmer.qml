pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// The home page while its data loads: three skeleton rows sized by the window's height.
Column {
    id: shimmer
    objectName: "embyHomeShimmer"

    readonly property real windowHeight: Window.window ? Window.window.height : 720

    Repeater {
        model: 3
        delegate: Column {
            width: shimmer.width
            Item { width: 1; height: 10 }
            ShimmerList {
                width: shimmer.width
                cardHeight: shimmer.windowHeight * 0.18
                cardWidth: shimmer.windowHeight * 0.117
            }
        }
    }
}
