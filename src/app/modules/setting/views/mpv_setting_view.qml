import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// "/mpv-setting": the libmpv player's record. Each change replaces the record through
// copyWith and saves at once.
SettingPage {
    id: page
    objectName: "mpvSettingView"
    titleKey: "MPV_setting"

    readonly property var setting: controller.mpvSetting
    readonly property var fits: ["fill", "contain", "cover", "fitWidth", "fitHeight"]
    readonly property var fonts: ["pingfang-medium.ttf", "pingfang-normal.ttf", "pingfang-strong.ttf"]
    readonly property string secondsSuffix: " (" + qsTr("Second") + ")"

    function change(changes) {
        controller.changeMpvSetting(changes)
    }

    SettingGroupTitle { key: "Gesture" }
    SettingCard {
        SettingSwitchRow {
            objectName: "seekGestureRow"
            title: qsTr("Seek_gesture")
            value: page.setting.enableSeekGesture ?? true
            onSwitched: v => page.change({ enableSeekGesture: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "speedupGestureRow"
            title: qsTr("Speedup_gesture")
            value: page.setting.enableLongpressSpeedup ?? false
            onSwitched: v => page.change({ enableLongpressSpeedup: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "doubleTapSeekRow"
            title: qsTr("Enable_seek_when_double_tap")
            value: page.setting.enableSeekOnDoubleTap ?? true
            onSwitched: v => page.change({ enableSeekOnDoubleTap: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "volumeGestureRow"
            title: qsTr("Volume_gesture")
            value: page.setting.enableVolumeGesture ?? true
            onSwitched: v => page.change({ enableVolumeGesture: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "brightnessGestureRow"
            title: qsTr("Brightness_gesture")
            value: page.setting.enableBrightnessGesture ?? true
            onSwitched: v => page.change({ enableBrightnessGesture: v })
        }
    }

    SettingGroupTitle { key: "Player" }
    SettingCard {
        SettingNavRow {
            objectName: "subtitleSettingRow"
            title: qsTr("Subtitle_setting")
            onActivated: Router.toNamed("/subtitle-setting")
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "hardwareAccelerationRow"
            title: qsTr("Hardware_acceleration")
            value: page.setting.enableHardwareAcceleration ?? false
            onSwitched: v => page.change({ enableHardwareAcceleration: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "alwaysPortraitRow"
            title: qsTr("Always_portrait")
            value: page.setting.alwaysPortrait ?? false
            onSwitched: v => page.change({ alwaysPortrait: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "speedVisibleRow"
            title: qsTr("Internet_speed_visible")
            value: page.setting.speedChipVisible ?? true
            changeable: false
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "skipEndRow"
            title: qsTr("Enable_skip_end")
            value: page.setting.enableJumpToNext ?? true
            onSwitched: v => page.change({ enableJumpToNext: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "skipEndThreshold"
            large: page.large
            title: qsTr("Skip_end_threshold") + page.secondsSuffix
            value: page.setting.jumpToNextThreshold ?? 180
            min: 10
            max: 300
            divisions: 29
            step: 10
            onChanged: v => page.change({ jumpToNextThreshold: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "skipOpeningRow"
            title: qsTr("Enable_skip_opening")
            value: page.setting.enableSkipOpening ?? true
            onSwitched: v => page.change({ enableSkipOpening: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "skipOpeningThreshold"
            large: page.large
            title: qsTr("Skip_opening_threshold") + page.secondsSuffix
            value: page.setting.skipOpeningThreshold ?? 180
            min: 10
            max: 300
            divisions: 29
            step: 10
            onChanged: v => page.change({ skipOpeningThreshold: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "bufferSize"
            large: page.large
            title: qsTr("Player_buffer_size") + " (" + qsTr("MB") + ")"
            value: page.setting.playerbufferSize ?? 32
            min: 32
            max: 512
            divisions: 10
            step: 10
            onChanged: v => page.change({ playerbufferSize: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "videoFitRow"
            title: qsTr("Video_fit")
            options: page.fits.map((key, i) => ({ label: qsTr(key), value: i }))
            value: page.setting.videoFit ?? 0
            onPicked: v => page.change({ videoFit: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "videoRate"
            large: page.large
            title: qsTr("Video_rate")
            value: page.setting.playRate ?? 1.0
            min: 1
            max: 5
            divisions: 40
            showDecimal: true
            step: 0.1
            inputWidth: 110
            onChanged: v => page.change({ playRate: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingNumberRow {
            name: "audioVolume"
            large: page.large
            title: qsTr("Audio_volume")
            value: page.setting.volume ?? 50
            min: 10
            max: 100
            divisions: 90
            showDecimal: true
            isInt: true
            step: 10
            inputWidth: 118
            onChanged: v => page.change({ volume: v })
        }
    }

    SettingGroupTitle { key: "Advanced" }
    SettingCard {
        SettingSwitchRow {
            objectName: "gpuNextRow"
            title: qsTr("Enable_gpunext")
            value: page.setting.enableGpuNext ?? false
            onSwitched: v => page.change({ enableGpuNext: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "libassRow"
            title: qsTr("Enable_libass")
            value: page.setting.enableLibass ?? false
            onSwitched: v => page.change({ enableLibass: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSelectRow {
            objectName: "libassFontRow"
            title: qsTr("Libass_font")
            options: page.fonts.map(name => ({ label: name.replace(/\.ttf$/, ""), value: name }))
            value: page.setting.libassFont
            changeable: false
        }
    }
}
