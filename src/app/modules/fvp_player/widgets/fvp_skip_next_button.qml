pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipNextButton"
    property var pressedAction: null
    iconName: "skip_next"
    iconSize: 24
    onClicked: if (typeof pressedAction === "function") pressedAction()
}
