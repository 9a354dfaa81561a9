pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.setting

// "/reset-setting": each row returns part of the stored state to its defaults, behind a
// confirmation.
SettingPage {
    id: page
    objectName: "resetSettingView"
    titleKey: "Reset_setting"

    // The row waiting for "Yes"; -1 for none.
    property int pendingRow: -1

    // The reset of one row's part of the stored state.
    function reset(part) {
        if (part === "servers")
            return page.controller.resetServers()
        if (part === "all")
            return page.controller.resetEverything()
        return page.controller.resetSettingOf(part)
    }

    // Asks first; "Yes" runs the row's reset and closes the dialog once it has ended.
    function showDialog(row) {
        pendingRow = row
        confirm.open()
    }

    SettingCard {
        Repeater {
            id: resets
            model: ListModel {
                id: resetRows
                ListElement { key: "Reset_server_setting"; name: "resetServerSettingRow"; part: "serverSetting" }
                ListElement { key: "Reset_library_setting"; name: "resetLibrarySettingRow"; part: "librarySetting" }
                ListElement { key: "Reset_mpv_player_setting"; name: "resetMpvSettingRow"; part: "mpvSetting" }
                ListElement { key: "Reset_platform_player_setting"; name: "resetPlaySettingRow"; part: "playSetting" }
                ListElement { key: "Reset_server"; name: "resetServerRow"; part: "servers" }
                ListElement { key: "Reset_all_setting"; name: "resetAllRow"; part: "all" }
            }
            delegate: ColumnLayout {
                id: resetRow
                required property string key
                required property string name
                required property int index
                Layout.fillWidth: true
                spacing: 0
                SettingDivider { visible: resetRow.index > 0; Layout.fillWidth: true }
                SettingNavRow {
                    objectName: resetRow.name
                    title: qsTr(resetRow.key)
                    trailingIcon: "\u21BB"
                    onActivated: page.showDialog(resetRow.index)
                }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "resetDialog"
        font: Theme.font
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        title: qsTr("Are_you_sure_to_reset")
        onClosed: page.pendingRow = -1
        footer: DialogButtonBox {
            alignment: Qt.AlignHCenter
            Button {
                objectName: "resetYesButton"
                text: qsTr("Yes")
                flat: true
                onClicked: {
                    if (page.pendingRow < 0) {
                        confirm.close()
                        return
                    }
                    page.reset(resetRows.get(page.pendingRow).part).then(function () { confirm.close() })
                }
            }
            Button {
                objectName: "resetNoButton"
                text: qsTr("No")
                flat: true
                onClicked: confirm.close()
            }
        }
    }
}
