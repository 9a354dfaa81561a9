pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.core
import kavul.components
import kavul.emby_mine

// The user page: four rows leading to the library, password and mirror pages and to the
// server information dialog.
Page {
    id: page
    objectName: "embyMineView"

    required property EmbyMineController controller
    // The current server as the information dialog last read it.
    property server info

    background: Rectangle { color: Theme.current.surface }

    header: MineAppBar { title: qsTr("Mine") }

    component Row: ItemDelegate {
        id: row
        property string key
        Layout.fillWidth: true
        Accessible.name: qsTr(row.key)
        contentItem: RowLayout {
            Label { text: qsTr(row.key); Layout.fillWidth: true; color: Theme.current.onSurface }
            Label { text: "\u203A"; font.pixelSize: 20; color: Theme.current.onSurface }
        }
    }

    // One line of the information dialog: the caption, the server's value.
    component InfoRow: RowLayout {
        id: infoRow
        property string key
        property string field
        property string value
        Layout.fillWidth: true
        Label { text: qsTr(infoRow.key); Layout.fillWidth: true }
        Label { objectName: "info_" + infoRow.field; text: infoRow.value }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        Pane {
            width: parent.width
            ColumnLayout {
                width: parent.width
                spacing: 0
                Row { objectName: "librarySettingRow"; key: "Library_setting"; onClicked: Router.toNamed(Routes.embyLibrarySetting) }
                SettingDivider { Layout.fillWidth: true }
                Row { objectName: "changePasswordRow"; key: "Change_password"; onClicked: Router.toNamed(Routes.embyChangePassword) }
                SettingDivider { Layout.fillWidth: true }
                Row {
                    objectName: "serverRow"
                    key: "Server"
                    onClicked: {
                        page.info = page.controller.serverInfo()
                        infoDialog.open()
                    }
                }
                SettingDivider { Layout.fillWidth: true }
                Row { objectName: "mirrorRow"; key: "Mirror_setting"; onClicked: Router.toNamed(Routes.embyMirror) }
            }
        }
    }

    Dialog {
        id: infoDialog
        objectName: "serverInfoDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        width: Math.min(page.width - 40, 400)
        header: Label {
            text: page.info.name
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            padding: 12
        }
        contentItem: ColumnLayout {
            InfoRow { key: "ID"; field: "id"; value: page.info.id }
            InfoRow { key: "Scheme"; field: "scheme"; value: page.info.scheme }
            InfoRow { key: "Host"; field: "host"; value: page.info.host }
            InfoRow { key: "Port"; field: "port"; value: page.info.hasport ? String(page.info.port) : "" }
            InfoRow { key: "Username"; field: "username"; value: page.info.username }
            InfoRow { key: "Version"; field: "version"; value: page.info.version }
        }
    }
}
