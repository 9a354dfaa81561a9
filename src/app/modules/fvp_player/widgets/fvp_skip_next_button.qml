pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipNextButton"
    iconName: "skip_next"
    iconSize: 24
    Accessible.name: qsTr("Next_episode")
}
