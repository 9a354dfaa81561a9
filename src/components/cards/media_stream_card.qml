pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// One stream of a media source: its type's icon, then a line per reported field.
Rectangle {
    id: card
    objectName: "mediaStreamCard"

    // A MediaStream.
    property mediaStream stream


    implicitWidth: Math.min(300, column.implicitWidth + 24)
    implicitHeight: column.implicitHeight + 24
    radius: 8
    border.width: 1
    border.color: "grey"
    color: Theme.current.surfaceVariant

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 0

        Text {
            objectName: "typeIcon"
            font.family: Glyphs.family
            font.pixelSize: 24
            text: DetailInfo.typeIcon(card.stream.Type)
            color: Theme.current.primary
        }
        Item { width: 1; height: 6 }
        Repeater {
            model: DetailInfo.streamLines(card.stream)
            Label {
                required property string modelData
                objectName: "streamLine"
                width: Math.min(implicitWidth, 276)
                text: modelData
                font.pixelSize: 11
                font.bold: true
                elide: Text.ElideRight
                color: Theme.current.onSurface
            }
        }
    }
}
