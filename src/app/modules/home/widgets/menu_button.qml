pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The "more" button of a server row: a popup menu with Edit and Delete. The menu closes
// before the chosen entry's action runs.
ToolButton {
    id: button

    property color color: Theme.current.surface

    signal edit()
    signal remove()

    // A menu entry: its icon, then its text.
    component Entry: MenuItem {
        id: entry
        property string glyph
        contentItem: Row {
            spacing: 12
            Glyph {
                objectName: "menuIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: entry.glyph
                size: 20
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                color: Theme.current.onSurface
            }
        }
    }

    objectName: "menuButton"
    Accessible.name: qsTr("More")
    focusPolicy: Qt.TabFocus
    contentItem: Glyph { name: "more_vert" }
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "serverMenu"
        y: button.height
        background: Rectangle {
            implicitWidth: 160
            color: button.color
            radius: 4
            border.color: Theme.current.outlineVariant
        }

        Entry {
            objectName: "menuEdit"
            height: 48
            text: qsTr("Edit")
            glyph: "edit"
            onTriggered: {
                menu.close()
                button.edit()
            }
        }
        Entry {
            objectName: "menuDelete"
            height: 48
            text: qsTr("Delete")
            glyph: "delete"
            onTriggered: {
                menu.close()
                button.remove()
            }
        }
    }
}
