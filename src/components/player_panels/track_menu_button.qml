pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.player_panels

// A pop-up menu of the entries of `rows` (a TrackMenuModel). The selected entry
// (value === selectedValue) has the primary colour. A pick emits picked(value); with
// pickSelected false, picking the selected row does nothing.
PanelIconButton {
    id: button

    property TrackMenuModel rows: null
    property int selectedValue: -1
    property bool pickSelected: false
    signal picked(int value)

    readonly property bool menuOpen: menu.opened
    tipAllowed: !menu.visible

    iconSize: 20
    onClicked: menu.open()

    function pick(value) {
        menu.close()
        if (!pickSelected && value === selectedValue)
            return
        picked(value)
    }

    PopupPressGuard { popup: menu }

    Menu {
        id: menu
        // A press beside it closes it through the guard.
        closePolicy: Popup.CloseOnEscape
        objectName: "trackMenu"
        y: button.height
        Repeater {
            model: button.rows
            delegate: MenuItem {
                id: row
                objectName: "trackRow"
                required property string label
                required property string title
                required property int value
                readonly property bool selected: value === button.selectedValue
                height: 48
                Accessible.name: row.label
                Accessible.description: row.title
                Accessible.selected: row.selected
                contentItem: Column {
                    spacing: 2
                    Label {
                        objectName: "rowLabel"
                        width: parent.width
                        text: row.label
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                    Label {
                        objectName: "rowTitle"
                        width: parent.width
                        visible: row.title !== ""
                        text: row.title
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "grey"
                    }
                }
                onTriggered: button.pick(row.value)
            }
        }
    }
}
