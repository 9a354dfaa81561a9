pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.core
import kavul.setting

// "/subtitle-setting": size, background and weight of the libmpv player's subtitles.
SettingPage {
    id: page
    objectName: "subtitleSettingView"
    titleKey: "Subtitle_setting"

    readonly property MpvSettingObject setting: page.controller.mpvSetting

    SettingCard {
        SettingNumberRow {
            name: "subtitleFontsize"
            large: page.large
            title: qsTr("Subtitle_fontsize")
            value: page.setting.subtitleFontsize
            min: 16
            max: 80
            divisions: 64
            step: 1
            onChanged: v => page.setting.subtitleFontsize = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "subtitleBackgroundRow"
            title: qsTr("Subtitle_background")
            value: page.setting.subtitleBackground
            onSwitched: v => page.setting.subtitleBackground = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "subtitleFontBoldRow"
            title: qsTr("Subtitle_fontbold")
            value: page.setting.subtitleFontBold
            onSwitched: v => page.setting.subtitleFontBold = v
        }
    }
}
