pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// A skeleton list entry: a 96 × 72 box and two or three text lines beside it.
Item {
    id: placeholder
    objectName: "contentPlaceholder"

    enum ContentLineType { TwoLines, ThreeLines }
    property int lineType: ContentPlaceholder.TwoLines

    readonly property int lineCount: lineType === ContentPlaceholder.ThreeLines ? 3 : 2

    implicitWidth: 320
    implicitHeight: 72

    ShimmerBox {
        id: thumb
        objectName: "thumb"
        x: 16
        width: 96
        height: 72
        radius: 12
    }

    Column {
        objectName: "lines"
        x: thumb.x + thumb.width + 12
        width: Math.max(100, placeholder.width - x - 16)
        spacing: 8

        Repeater {
            model: placeholder.lineCount
            delegate: ShimmerBox {
                required property int index
                objectName: "line"
                width: index === placeholder.lineCount - 1 ? 100 : parent.width
                height: 10
            }
        }
    }
}
