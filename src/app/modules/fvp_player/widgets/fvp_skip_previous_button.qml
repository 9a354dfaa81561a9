import QtQuick
import kavul.player_panels

PanelIconButton {
    objectName: "skipPreviousButton"
    property var onPressedAction: null
    iconName: "skip_previous"
    iconSize: 24
    onClicked: if (typeof onPressedAction === "function") onPressedAction()
}
