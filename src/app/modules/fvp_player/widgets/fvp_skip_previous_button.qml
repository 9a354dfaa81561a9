pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipPreviousButton"
    iconName: "skip_previous"
    iconSize: 24
    Accessible.name: qsTr("Previous_episode")
}
