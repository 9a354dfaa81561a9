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

    objectName: "menuButton"
    focusPolicy: Qt.NoFocus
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

        MenuItem {
            objectName: "menuEdit"
            height: 48
            text: qsTr("Edit")
            onTriggered: {
                menu.close()
                button.edit()
            }
        }
        MenuItem {
            objectName: "menuDelete"
            height: 48
            text: qsTr("Delete")
            onTriggered: {
                menu.close()
                button.remove()
            }
        }
    }
}
