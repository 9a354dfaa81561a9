pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipPreviousButton"
    property var pressedAction: null
    iconName: "skip_previous"
    iconSize: 24
    onClicked: if (typeof pressedAction === "function") pressedAction()
}
