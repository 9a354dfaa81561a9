pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.player_panels

// A pop-up menu of track rows ({label, title, value}). The rows are read when the menu opens.
// The selected row (value === selectedValue) has the primary colour. A pick emits
// picked(value); with pickSelected false, picking the selected row does nothing.
PanelIconButton {
    id: button

    property var rows: []
    property var selectedValue: -1
    property bool pickSelected: false
    signal picked(int value)

    property var shownRows: []
    readonly property bool menuOpen: menu.opened
    tipAllowed: !menu.visible

    iconSize: 20
    onClicked: {
        shownRows = rows ? Array.prototype.slice.call(rows) : []
        menu.open()
    }

    function pick(value) {
        menu.close()
        if (!pickSelected && value === selectedValue)
            return
        picked(value)
    }

    Menu {
        id: menu
        objectName: "trackMenu"
        y: button.height
        Repeater {
            model: button.shownRows
            delegate: MenuItem {
                id: row
                objectName: "trackRow"
                required property var modelData
                readonly property bool selected: modelData.value === button.selectedValue
                height: 48
                contentItem: Column {
                    spacing: 2
                    Label {
                        objectName: "rowLabel"
                        width: parent.width
                        text: row.modelData.label
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                    Label {
                        objectName: "rowTitle"
                        width: parent.width
                        visible: (row.modelData.title || "") !== ""
                        text: row.modelData.title || ""
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "grey"
                    }
                }
                onTriggered: button.pick(row.modelData.value)
            }
        }
    }
}
