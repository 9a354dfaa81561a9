pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// "/subtitle-setting": size, background and weight of the libmpv player's subtitles.
SettingPage {
    id: page
    objectName: "subtitleSettingView"
    titleKey: "Subtitle_setting"

    readonly property var setting: controller.mpvSetting

    SettingCard {
        SettingNumberRow {
            name: "subtitleFontsize"
            large: page.large
            title: qsTr("Subtitle_fontsize")
            value: page.setting.subtitleFontsize ?? 32
            min: 16
            max: 80
            divisions: 64
            step: 1
            onChanged: v => page.controller.changeMpvSetting({ subtitleFontsize: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "subtitleBackgroundRow"
            title: qsTr("Subtitle_background")
            value: page.setting.subtitleBackground ?? false
            onSwitched: v => page.controller.changeMpvSetting({ subtitleBackground: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "subtitleFontBoldRow"
            title: qsTr("Subtitle_fontbold")
            value: page.setting.subtitleFontBold ?? false
            onSwitched: v => page.controller.changeMpvSetting({ subtitleFontBold: v })
        }
    }
}
