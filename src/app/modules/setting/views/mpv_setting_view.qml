pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.core
import kavul.route_names
import kavul.setting

// "/mpv-setting": the libmpv player's record. Each change replaces the record through
// copyWith and saves at once.
SettingPage {
    id: page
    objectName: "mpvSettingView"
    titleKey: "MPV_setting"

    readonly property MpvSettingObject setting: page.controller.mpvSetting

    SettingGroupTitle { key: "Gesture" }
    SettingCard {
        PlayerGestureRows { setting: page.setting }
    }

    SettingGroupTitle { key: "Player" }
    SettingCard {
        SettingNavRow {
            objectName: "subtitleSettingRow"
            title: qsTr("Subtitle_setting")
            onActivated: Router.toNamed(Routes.subtitleSetting)
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "hardwareAccelerationRow"
            title: qsTr("Hardware_acceleration")
            value: page.setting.enableHardwareAcceleration
            onSwitched: v => page.setting.enableHardwareAcceleration = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "alwaysPortraitRow"
            title: qsTr("Always_portrait")
            value: page.setting.alwaysPortrait
            onSwitched: v => page.setting.alwaysPortrait = v
        }
        SettingDivider { Layout.fillWidth: true }
        PlayerSpeedVisibleRow { setting: page.setting }
        SettingDivider { Layout.fillWidth: true }
        PlayerSkipRows {
            setting: page.setting
            large: page.large
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "bufferSize"
            large: page.large
            title: qsTr("Player_buffer_size") + " (" + qsTr("MB") + ")"
            value: page.setting.playerbufferSize
            min: 32
            max: 512
            divisions: 10
            step: 10
            onChanged: v => page.setting.playerbufferSize = v
        }
        SettingDivider { Layout.fillWidth: true }
        PlayerFitRow { setting: page.setting }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "videoRate"
            large: page.large
            title: qsTr("Video_rate")
            value: page.setting.playRate
            min: 1
            max: 5
            divisions: 40
            showDecimal: true
            step: 0.1
            inputWidth: 110
            onChanged: v => page.setting.playRate = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "audioVolume"
            large: page.large
            title: qsTr("Audio_volume")
            value: page.setting.volume
            min: 10
            max: 100
            divisions: 90
            showDecimal: true
            isInt: true
            step: 10
            inputWidth: 118
            onChanged: v => page.setting.volume = v
        }
    }

    SettingGroupTitle { key: "Advanced" }
    SettingCard {
        SettingSwitchRow {
            objectName: "gpuNextRow"
            title: qsTr("Enable_gpunext")
            value: page.setting.enableGpuNext
            onSwitched: v => page.setting.enableGpuNext = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "libassRow"
            title: qsTr("Enable_libass")
            value: page.setting.enableLibass
            onSwitched: v => page.setting.enableLibass = v
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "libassFontRow"
            title: qsTr("Libass_font")
            labels: ["pingfang-medium", "pingfang-normal", "pingfang-strong"]
            // The file is the label's font.
            currentIndex: labels.indexOf(page.setting.libassFont.replace(/\.ttf$/, ""))
            changeable: false
        }
    }
}
