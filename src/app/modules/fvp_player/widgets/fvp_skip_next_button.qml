import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipNextButton"
    property var onPressedAction: null
    iconName: "skip_next"
    iconSize: 24
    onClicked: if (typeof onPressedAction === "function") onPressedAction()
}
