pragma ComponentBehavior: Bound

import QtQuick
import kavul.player
import QtQuick.Controls

// An icon button of the player's bars.
ToolButton {
    id: button
    property string glyph: ""
    property real iconSize: 28

    // Pointer only, so the screen's shortcuts stay with the window after a click.
    focusPolicy: Qt.NoFocus
    implicitWidth: iconSize + 12
    implicitHeight: iconSize + 12
    padding: 6
    contentItem: PlayerIcon { name: button.glyph; size: button.iconSize }
    background: Item {}
}
