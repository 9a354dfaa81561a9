pragma ComponentBehavior: Bound

import QtQuick
import kavul.components
import kavul.player_panels

// One Material icon of the player's bars, white, `size` pixels square.
Text {
    property string name: ""
    property real size: 24

    text: PlayerIcons.of(name)
    font.family: PlayerIcons.family
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: "white"
    renderType: Text.QtRendering
}
