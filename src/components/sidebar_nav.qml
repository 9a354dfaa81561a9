pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.components

// The side navigation of a server's pages: Home, Search, Favorite. A choice replaces the
// current page, so moving between the three never deepens the navigation stack.
Pane {
    id: nav

    // 0 Home, 1 Search, 2 Favorite.
    property int selectedIndex: 0
    // The server whose pages are shown; handed to "/emby-home".
    property var server

    readonly property var entries: [
        { key: "Home", glyph: "home" },
        { key: "Search", glyph: "search" },
        { key: "Favorite", glyph: "favorite_border" }
    ]

    function choose(index) {
        if (index === selectedIndex || index < 0 || index > 2)
            return
        if (index === 0)
            Router.offNamed(Routes.embyHome, {}, { server: nav.server })
        else if (index === 1)
            Router.offNamed(Routes.embySearch)
        else
            Router.offNamed(Routes.embyFavorite)
    }

    padding: 8
    implicitWidth: 80
    background: Rectangle { color: Theme.current.surface }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Repeater {
            model: nav.entries

            delegate: ItemDelegate {
                id: entry
                required property int index
                required property var modelData
                readonly property bool selected: index === nav.selectedIndex
                objectName: "nav" + modelData.key
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                padding: 4
                onClicked: nav.choose(index)

                contentItem: ColumnLayout {
                    spacing: 4
                    Rectangle {
                        objectName: "indicator"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 56
                        implicitHeight: 32
                        radius: 16
                        color: entry.selected ? Theme.current.primary : "transparent"
                        Glyph {
                            anchors.centerIn: parent
                            name: entry.modelData.glyph
                            color: entry.selected ? Theme.current.onPrimary : Theme.current.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr(entry.modelData.key)
                        font.pixelSize: 12
                        color: entry.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                }
                background: Item {}
            }
        }
    }
}
