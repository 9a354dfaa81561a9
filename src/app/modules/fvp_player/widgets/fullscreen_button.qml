pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

// Exit-full-screen icon while `isFullscreen`, full-screen otherwise.
PanelIconButton {
    objectName: "fullscreenButton"
    property bool isFullscreen: false
    iconName: isFullscreen ? "fullscreen_exit" : "fullscreen"
    iconSize: 24
    Accessible.name: isFullscreen ? qsTr("Exit_fullscreen") : qsTr("Fullscreen")
}
