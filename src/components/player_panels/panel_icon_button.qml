pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import QtQuick.Controls

// A flat icon button of the player bars: a white glyph, no focus, hover or press colour.
AbstractButton {
    id: button

    property string iconName: ""
    property real iconSize: 24
    property color iconColor: "white"
    property string tip: ""
    // False while the button's own menu is open: the tip would stand over the menu.
    property bool tipAllowed: true

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    contentItem: Text {
        objectName: "icon"
        text: PlayerIcons.of(button.iconName)
        font.family: PlayerIcons.family
        font.pixelSize: button.iconSize
        color: button.enabled ? button.iconColor : "grey"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {}

    // What the button does, as a screen reader says it; the tip says the same where there is one.
    Accessible.name: tip

    ToolTip.visible: tip !== "" && hovered && tipAllowed
    ToolTip.text: tip
    ToolTip.delay: 500
}
