pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The side navigation of a server's pages: Home, Search, Favorite. A choice replaces the
// current page, so moving between the three never deepens the navigation stack.
Pane {
    id: nav

    // 0 Home, 1 Search, 2 Favorite.
    property int selectedIndex: 0
    // The server whose pages are shown; handed to "/emby-home".
    property server server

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
            model: ListModel {
                ListElement { key: "Home"; glyph: "home" }
                ListElement { key: "Search"; glyph: "search" }
                ListElement { key: "Favorite"; glyph: "favorite_border" }
            }

            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string key
                required property string glyph
                readonly property bool selected: index === nav.selectedIndex
                objectName: "nav" + key
                Layout.fillWidth: true
                hoverEnabled: true
                padding: 4
                Accessible.role: Accessible.PageTab
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr(entry.key)
                Accessible.selected: entry.selected
                onClicked: nav.choose(index)

                contentItem: ColumnLayout {
                    spacing: 4
                    Rectangle {
                        objectName: "indicator"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 56
                        implicitHeight: 32
                        radius: 16
                        // The hovered entry's pill shows in the on-surface colour; the chosen
                        // one's a shade lighter or darker than its primary.
                        color: entry.selected ? (entry.hovered ? Qt.tint(Theme.current.primary, Qt.rgba(Theme.current.onPrimary.r, Theme.current.onPrimary.g, Theme.current.onPrimary.b, 0.12))
                                                               : Theme.current.primary)
                                              : entry.hovered ? Qt.rgba(Theme.current.onSurface.r, Theme.current.onSurface.g, Theme.current.onSurface.b, 0.12)
                                                              : "transparent"
                        Glyph {
                            anchors.centerIn: parent
                            name: entry.glyph
                            color: entry.selected ? Theme.current.onPrimary : Theme.current.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr(entry.key)
                        font.pixelSize: 12
                        color: entry.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                }
                background: Item {}
            }
        }
    }
}
