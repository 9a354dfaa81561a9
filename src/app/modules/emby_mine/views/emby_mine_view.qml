pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.components
import kavul.emby_mine

// The user page: four rows leading to the library, password and mirror pages and to the
// server information dialog.
Page {
    id: page
    objectName: "embyMineView"

    required property EmbyMineController controller
    property var info: ({})

    background: Rectangle { color: Theme.current.surface }

    header: MineAppBar { title: qsTr("Mine") }

    component Row: ItemDelegate {
        id: row
        property string key
        Layout.fillWidth: true
        contentItem: RowLayout {
            Label { text: qsTr(row.key); Layout.fillWidth: true; color: Theme.current.onSurface }
            Label { text: "\u203A"; font.pixelSize: 20; color: Theme.current.onSurface }
        }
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
        width: Math.min(page.width - 40, 400)
        header: Label {
            text: page.info.name || ""
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            padding: 12
        }
        contentItem: ColumnLayout {
            Repeater {
                model: [["ID", "id"], ["Scheme", "scheme"], ["Host", "host"], ["Port", "port"],
                    ["Username", "username"], ["Version", "version"]]
                RowLayout {
                    id: infoRow
                    required property var modelData
                    Layout.fillWidth: true
                    Label { text: qsTr(infoRow.modelData[0]); Layout.fillWidth: true }
                    Label { objectName: "info_" + infoRow.modelData[1]; text: page.info[infoRow.modelData[1]] || "" }
                }
            }
        }
    }
}
