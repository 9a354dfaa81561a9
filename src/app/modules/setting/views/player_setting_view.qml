pragma ComponentBehavior: Bound
import QtQuick
import kavul.setting

// "/player-setting": the second player's record. Each change replaces the record through
// copyWith and saves at once.
PlayerOptionsPage {
    id: page
    objectName: "playerSettingView"
    titleKey: "Player_setting"
    setting: page.controller.playSetting

    groups: [
        { key: "Gesture", rows: page.gestureRows },
        { key: "Player", rows: [
            { kind: "switch", name: "alwaysPortrait", title: "Always_portrait", field: "alwaysPortrait" },
            { kind: "switch", name: "alwaysLandscape", title: "Always_landscape", field: "alwaysLandscape" },
            page.speedVisibleRow,
            page.fitRow,
            { kind: "stepper", name: "videoRate", title: "Video_rate", field: "playRate",
              min: 0, max: 2, step: 0.1, width: 106 },
            { kind: "stepper", name: "audioVolume", title: "Audio_volume", field: "volume",
              min: 0, max: 1, step: 0.1, width: 106 },
            page.skipRows,
        ] },
        { key: "Advanced", rows: [
            { kind: "number", name: "subtitleFontsize", title: "Subtitle_fontsize", field: "subtitleFontsize",
              min: 16, max: 80, divisions: 64, step: 1 },
        ] },
    ]
}
