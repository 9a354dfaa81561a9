pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.components
import kavul.setting

// "/setting": the general switches and the way to the other settings pages, the theme
// colour dialog and the erase-cache confirmation.
SettingPage {
    id: page
    objectName: "settingView"
    titleKey: "Setting"

    readonly property bool mpvEnabled: page.controller.playSetting.enableMPV

    function showThemeModeDialog() {
        themeDialog.open()
    }

    SettingCard {
        SettingSwitchRow {
            objectName: "darkModeRow"
            title: qsTr("Dark_mode")
            value: page.controller.isDarkMode
            onSwitched: v => page.controller.setDarkMode(v)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "themeColorRow"
            title: qsTr("Theme_color")
            onActivated: page.showThemeModeDialog()
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "languageRow"
            title: qsTr("Language")
            // The labels are the stored values.
            labels: ["English", "Chinese"]
            currentIndex: page.controller.lang === "English" ? 0 : (page.controller.lang === "Chinese" || page.controller.lang === "" ? 1 : -1)
            onPicked: index => page.controller.setLang(labels[index])
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "largeScreenRow"
            title: qsTr("Large_screen_mode")
            value: page.controller.isLargeScreen
            onSwitched: v => page.controller.setLargeScreen(v)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "dragAndDropRow"
            title: qsTr("DragAndDrop_sort")
            value: page.controller.serverSetting.dragAndDropSort
            onSwitched: v => page.controller.serverSetting.dragAndDropSort = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "serverSettingRow"
            title: qsTr("Server_setting")
            onActivated: Router.toNamed(Routes.serverSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "librarySettingRow"
            title: qsTr("Library_setting")
            onActivated: Router.toNamed(Routes.librarySetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "enableMpvRow"
            title: qsTr("Enable_mpv")
            value: page.mpvEnabled
            onSwitched: v => page.controller.playSetting.enableMPV = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "mpvPlayerRow"
            title: qsTr("MPV_player")
            active: page.mpvEnabled
            onActivated: Router.toNamed(Routes.mpvSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "platformPlayerRow"
            title: qsTr("Platform_player")
            onActivated: Router.toNamed(Routes.playerSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "syncSettingRow"
            title: qsTr("Sync_setting")
            onActivated: Router.toNamed(Routes.syncSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "autoSyncRow"
            title: qsTr("Auto_sync")
            value: page.controller.autoSync
            onSwitched: v => page.controller.setAutoSync(v)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "resetSettingRow"
            title: qsTr("Reset_setting")
            onActivated: Router.toNamed(Routes.resetSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "eraseCacheRow"
            title: qsTr("Erase_cache")
            trailing: page.controller.cacheSize === "" ? qsTr("None") : page.controller.cacheSize
            trailingIcon: "\u267B"
            onActivated: eraseDialog.open()
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNavRow {
            objectName: "aboutRow"
            title: qsTr("About")
            onActivated: Router.toNamed(Routes.about)
        }
    }

    Dialog {
        id: themeDialog
        objectName: "themeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        font: Theme.font
        title: qsTr("Theme_color")
        Overlay.modal: ModalScrim {}
        // One surface with four round corners: the title stands on the dialog's own
        // background instead of a square-cornered band of the style's dialog colour.
        background: Rectangle { objectName: "themeDialogBackground"; radius: 20; color: Theme.current.surface }
        header: Label {
            objectName: "themeDialogTitle"
            text: themeDialog.title
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.bold: true
            font.pixelSize: 16
            color: Theme.current.onSurface
        }

        contentItem: ListView {
            id: colours
            objectName: "themeColorList"
            implicitWidth: 600
            implicitHeight: Math.min(300, contentHeight)
            clip: true
            model: page.controller.themeColors
            delegate: Item {
                id: entry
                required property int index
                required property color modelData
                objectName: "themeColor_" + index
                Accessible.role: Accessible.ListItem
                Accessible.name: qsTr("Theme_color") + " " + (index + 1)
                Accessible.selected: index === page.controller.themeColor
                width: colours.width
                height: 46
                Rectangle {
                    objectName: "frame"
                    anchors.fill: parent
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    radius: 20
                    color: entry.index === page.controller.themeColor
                           ? Qt.rgba(entry.modelData.r, entry.modelData.g, entry.modelData.b, 0.5) : "transparent"
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 10
                        radius: 20
                        color: entry.modelData
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        themeDialog.close()
                        page.controller.setThemeColor(entry.index)
                    }
                }
            }
        }
    }

    Dialog {
        id: eraseDialog
        objectName: "eraseCacheDialog"
        font: Theme.font
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("Are_you_sure_to_erase_cache")
        Overlay.modal: ModalScrim {}
        footer: DialogButtonBox {
            alignment: Qt.AlignHCenter
            Button {
                objectName: "eraseYesButton"
                text: qsTr("Yes")
                flat: true
                onClicked: page.controller.clearCache().then(function () {
                    eraseDialog.close()
                    Router.offNamed(Routes.home)
                })
            }
            Button {
                objectName: "eraseNoButton"
                text: qsTr("No")
                flat: true
                onClicked: eraseDialog.close()
            }
        }
    }
}
