pragma ComponentBehavior: Bound
import QtQuick
import kavul.route_names
import kavul.setting

// "/mpv-setting": the libmpv player's record. Each change replaces the record through
// copyWith and saves at once.
PlayerOptionsPage {
    id: page
    objectName: "mpvSettingView"
    titleKey: "MPV_setting"
    setting: page.controller.mpvSetting

    groups: [
        { key: "Gesture", rows: page.gestureRows },
        { key: "Player", rows: [
            { kind: "link", name: "subtitleSetting", title: "Subtitle_setting", route: Routes.subtitleSetting },
            { kind: "switch", name: "hardwareAcceleration", title: "Hardware_acceleration",
              field: "enableHardwareAcceleration" },
            { kind: "switch", name: "alwaysPortrait", title: "Always_portrait", field: "alwaysPortrait" },
            page.speedVisibleRow,
            page.skipRows,
            { kind: "number", name: "bufferSize", title: "Player_buffer_size", unit: "MB", field: "playerbufferSize",
              min: 32, max: 512, divisions: 10, step: 10 },
            page.fitRow,
            { kind: "number", name: "videoRate", title: "Video_rate", field: "playRate",
              min: 1, max: 5, divisions: 40, showDecimal: true, step: 0.1, width: 110 },
            { kind: "number", name: "audioVolume", title: "Audio_volume", field: "volume",
              min: 10, max: 100, divisions: 90, showDecimal: true, isInt: true, step: 10, width: 118 },
        ] },
        { key: "Advanced", rows: [
            { kind: "switch", name: "gpuNext", title: "Enable_gpunext", field: "enableGpuNext" },
            { kind: "switch", name: "libass", title: "Enable_libass", field: "enableLibass" },
            { kind: "select", name: "libassFont", title: "Libass_font", field: "libassFont", fixed: true,
              options: [{ label: "pingfang-medium", value: "pingfang-medium.ttf" },
                        { label: "pingfang-normal", value: "pingfang-normal.ttf" },
                        { label: "pingfang-strong", value: "pingfang-strong.ttf" }] },
        ] },
    ]
}
