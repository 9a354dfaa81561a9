import QtQuick
import kavul.player
import QtQuick.Controls

// An icon button of the player's bars.
ToolButton {
    id: button
    property string glyph: ""
    property real iconSize: 28

    implicitWidth: iconSize + 12
    implicitHeight: iconSize + 12
    padding: 6
    contentItem: PlayerIcon { name: button.glyph; size: button.iconSize }
    background: Item {}
}
