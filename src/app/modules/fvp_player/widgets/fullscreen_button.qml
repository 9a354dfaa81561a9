pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

// Exit-full-screen icon while `isFullscreen`, full-screen otherwise.
PanelIconButton {
    objectName: "fullscreenButton"
    property bool isFullscreen: false
    property var pressedAction: null
    iconName: isFullscreen ? "fullscreen_exit" : "fullscreen"
    iconSize: 24
    onClicked: if (typeof pressedAction === "function") pressedAction()
}
