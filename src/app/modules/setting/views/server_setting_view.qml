pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.core
import kavul.setting

// "/server-setting": how the server list shows its servers and how a home page loads.
SettingPage {
    id: page
    objectName: "serverSettingView"
    titleKey: "Server_setting"

    readonly property ServerSettingObject setting: page.controller.serverSetting

    SettingCard {
        SettingSelectRow {
            objectName: "iconTypeRow"
            title: qsTr("Icon_type")
            labels: [qsTr("avatarFirst"), qsTr("logoFirst"), qsTr("defaults")]
            currentIndex: page.setting.iconType
            onPicked: index => page.setting.iconType = index
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "iconSize"
            large: page.large
            title: qsTr("Icon_size")
            value: page.setting.iconSize
            min: 50
            max: 100
            divisions: 25
            step: 2
            inputWidth: 118
            onChanged: v => page.setting.iconSize = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "showTypeRow"
            title: qsTr("Show_type")
            labels: [qsTr("grid"), qsTr("list")]
            currentIndex: page.setting.showType
            onPicked: index => page.setting.showType = index
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "usernameVisibleRow"
            title: qsTr("Username_visible")
            value: page.setting.displayUsername
            onSwitched: v => page.setting.displayUsername = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "homeDataCacheRow"
            title: qsTr("Enable_homedata_cache")
            value: page.setting.enableHomeDataCache
            onSwitched: v => page.setting.enableHomeDataCache = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "homeShimmerRow"
            title: qsTr("Enable_home_shimmer")
            value: page.setting.enableHomeShimmer
            onSwitched: v => page.setting.enableHomeShimmer = v
        }
    }
}
