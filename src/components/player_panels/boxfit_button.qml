pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.player_panels

// The fit menu: the first five fits, labelled by their translated names. With alwaysPick
// false (the second player) a pick of the current fit does nothing.
PanelIconButton {
    id: button
    objectName: "boxfitButton"

    property int fit: PlayerFit.defaultFit
    property bool alwaysPick: false
    signal picked(int fit)
    readonly property bool menuOpen: menu.opened
    tipAllowed: !menu.visible

    iconName: "fit_screen"
    iconSize: 20
    tip: { void Tr.locale; return Tr.tr("Video_fit") }
    onClicked: menu.open()

    PopupPressGuard { popup: menu }

    Menu {
        id: menu
        // A press beside it closes it through the guard.
        closePolicy: Popup.CloseOnEscape
        objectName: "fitMenu"
        y: button.height
        Repeater {
            model: PlayerFit.offered
            delegate: MenuItem {
                id: row
                objectName: "fitRow"
                required property int index
                height: 48
                Accessible.name: rowLabel.text
                Accessible.selected: row.index === button.fit
                contentItem: Label {
                    id: rowLabel
                    objectName: "rowLabel"
                    text: { void Tr.locale; return Tr.tr(PlayerFit.names[row.index]) }
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                    color: row.index === button.fit ? Theme.current.primary : Theme.current.onSurfaceVariant
                }
                onTriggered: {
                    if (!button.alwaysPick && row.index === button.fit)
                        return
                    button.picked(row.index)
                }
            }
        }
    }
}
