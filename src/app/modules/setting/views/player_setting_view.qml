import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// "/player-setting": the second player's record. Each change replaces the record through
// copyWith and saves at once.
SettingPage {
    id: page
    objectName: "playerSettingView"
    titleKey: "Player_setting"

    readonly property var setting: controller.playSetting
    readonly property var fits: ["fill", "contain", "cover", "fitWidth", "fitHeight"]
    readonly property string secondsSuffix: " (" + qsTr("Second") + ")"

    function change(changes) {
        controller.changePlaySetting(changes)
    }

    SettingGroupTitle { key: "Gesture" }
    SettingCard {
        SettingSwitchRow {
            objectName: "seekGestureRow"
            title: qsTr("Seek_gesture")
            value: page.setting.enableSeekGesture ?? false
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
        SettingSwitchRow {
            objectName: "alwaysPortraitRow"
            title: qsTr("Always_portrait")
            value: page.setting.alwaysPortrait ?? false
            onSwitched: v => page.change({ alwaysPortrait: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "alwaysLandscapeRow"
            title: qsTr("Always_landscape")
            value: page.setting.alwaysLandscape ?? false
            onSwitched: v => page.change({ alwaysLandscape: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingSwitchRow {
            objectName: "speedVisibleRow"
            title: qsTr("Internet_speed_visible")
            value: page.setting.speedChipVisible ?? true
            changeable: false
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
        SettingStepperRow {
            objectName: "videoRateRow"
            title: qsTr("Video_rate")
            value: page.setting.playRate ?? 1.0
            min: 0
            max: 2
            step: 0.1
            inputWidth: 106
            onChanged: v => page.change({ playRate: v })
        }
        SettingDivider { Layout.fillWidth: true }
        SettingStepperRow {
            objectName: "audioVolumeRow"
            title: qsTr("Audio_volume")
            value: page.setting.volume ?? 0.5
            min: 0
            max: 1
            step: 0.1
            inputWidth: 106
            onChanged: v => page.change({ volume: v })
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
    }

    SettingGroupTitle { key: "Advanced" }
    SettingCard {
        SettingNumberRow {
            name: "subtitleFontsize"
            large: page.large
            title: qsTr("Subtitle_fontsize")
            value: page.setting.subtitleFontsize ?? 16
            min: 16
            max: 80
            divisions: 64
            step: 1
            onChanged: v => page.change({ subtitleFontsize: v })
        }
    }
}
