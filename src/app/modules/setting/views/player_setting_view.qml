pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.components
import kavul.core
import kavul.setting

// "/player-setting": the second player's record. Each change replaces the record through
// copyWith and saves at once.
SettingPage {
    id: page
    objectName: "playerSettingView"
    titleKey: "Player_setting"

    readonly property PlaySettingObject setting: page.controller.playSetting

    SettingGroupTitle { key: "Gesture" }
    SettingCard {
        PlayerGestureRows { setting: page.setting }
    }

    SettingGroupTitle { key: "Player" }
    SettingCard {
        SettingSwitchRow {
            objectName: "alwaysPortraitRow"
            title: qsTr("Always_portrait")
            value: page.setting.alwaysPortrait
            onSwitched: v => page.setting.alwaysPortrait = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "alwaysLandscapeRow"
            title: qsTr("Always_landscape")
            value: page.setting.alwaysLandscape
            onSwitched: v => page.setting.alwaysLandscape = v
        }
        SettingDivider { Layout.fillWidth: true }
        PlayerSpeedVisibleRow { setting: page.setting }
        SettingDivider { Layout.fillWidth: true }
        PlayerFitRow { setting: page.setting }
        SettingDivider { Layout.fillWidth: true }
        SettingStepperRow {
            objectName: "videoRateRow"
            title: qsTr("Video_rate")
            value: page.setting.playRate
            min: 0
            max: 2
            step: 0.1
            inputWidth: 106
            onChanged: v => page.setting.playRate = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingStepperRow {
            objectName: "audioVolumeRow"
            title: qsTr("Audio_volume")
            value: page.setting.volume
            min: 0
            max: 1
            step: 0.1
            inputWidth: 106
            onChanged: v => page.setting.volume = v
        }
        SettingDivider { Layout.fillWidth: true }
        PlayerSkipRows {
            setting: page.setting
            large: page.large
        }
    }

    SettingGroupTitle { key: "Advanced" }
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
    }
}
