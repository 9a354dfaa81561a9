pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// "/server-setting": how the server list shows its servers and how a home page loads.
SettingPage {
    id: page
    objectName: "serverSettingView"
    titleKey: "Server_setting"

    readonly property var setting: controller.serverSetting

    SettingCard {
        SettingSelectRow {
            objectName: "iconTypeRow"
            title: qsTr("Icon_type")
            options: [{ label: qsTr("avatarFirst"), value: 0 }, { label: qsTr("logoFirst"), value: 1 },
                { label: qsTr("defaults"), value: 2 }]
            value: page.setting.iconType ?? 0
            onPicked: v => page.controller.changeServerSetting({ iconType: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "iconSize"
            large: page.large
            title: qsTr("Icon_size")
            value: page.setting.iconSize ?? 60
            min: 50
            max: 100
            divisions: 25
            step: 2
            inputWidth: 118
            onChanged: v => page.controller.changeServerSetting({ iconSize: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "showTypeRow"
            title: qsTr("Show_type")
            options: [{ label: qsTr("grid"), value: 0 }, { label: qsTr("list"), value: 1 }]
            value: page.setting.showType ?? 0
            onPicked: v => page.controller.changeServerSetting({ showType: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "usernameVisibleRow"
            title: qsTr("Username_visible")
            value: page.setting.displayUsername ?? true
            onSwitched: v => page.controller.changeServerSetting({ displayUsername: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "homeDataCacheRow"
            title: qsTr("Enable_homedata_cache")
            value: page.setting.enableHomeDataCache ?? true
            onSwitched: v => page.controller.changeServerSetting({ enableHomeDataCache: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "homeShimmerRow"
            title: qsTr("Enable_home_shimmer")
            value: page.setting.enableHomeShimmer ?? true
            onSwitched: v => page.controller.changeServerSetting({ enableHomeShimmer: v })
        }
    }
}
