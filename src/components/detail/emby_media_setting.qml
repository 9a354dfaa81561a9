pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The per-title player options of a detail page: the libmpv section edits the page's
// MpvSetting copy, the player section its PlaySetting copy. It keeps no state: a control
// assigns the field on the page's object, which replaces the copy through copyWith (never
// the stored record) and brings the new value back here. Episodes get the skip rows as well.
Flickable {
    id: dialog
    objectName: "embyMediaSetting"

    // The page's copies.
    required property PlaySettingObject playSetting
    required property MpvSettingObject mpvSetting
    property bool isDarkMode: false
    // The item's Type.
    property string type: ""
    // Number inputs in place of sliders.
    property bool isLargeScreen: false

    readonly property bool episode: type === "Episode"

    // One option, named after its section and field ("mpv_enableGpuNext"): a switch
    // ("switch"), a slider that is a number input in large-screen mode ("slider"), or a
    // number input ("number"). A divider stands above all but a section's first row.
    component OptionRow: Column {
        id: option

        property string kind: "switch"
        property string title: ""
        property bool first: false
        property bool large: false
        property bool dark: false
        property bool checked: false
        property real value: 0
        property real min: 0
        property real max: 1
        property int divisions: 1
        property real step: 1
        property real inputWidth: 128

        signal switched(bool checked)
        signal changed(real value)

        readonly property bool numberShown: kind === "number" || (kind === "slider" && large)

        width: parent ? parent.width : 0

        SettingDivider {
            visible: !option.first
            dark: option.dark
        }

        RowLayout {
            visible: option.kind === "switch"
            width: parent.width
            height: visible ? 48 : 0
            Label {
                Layout.leftMargin: 16
                Layout.fillWidth: true
                text: option.title
                color: Theme.current.onSurface
            }
            SettingSwitch {
                objectName: "switch"
                Layout.rightMargin: 8
                value: option.checked
                Accessible.name: option.title
                onSwitched: v => option.switched(v)
            }
        }

        SettingProgressbar {
            objectName: "progressbar"
            visible: option.kind === "slider" && !option.large
            width: parent.width
            height: visible ? implicitHeight : 0
            title: option.title
            value: option.value
            min: option.min
            max: option.max
            divisions: option.divisions
            showDecimal: false
            isInt: false
            onChanged: value => option.changed(value)
        }

        RowLayout {
            visible: option.numberShown
            width: parent.width
            height: visible ? 40 : 0
            Label {
                Layout.leftMargin: 16
                Layout.fillWidth: true
                text: option.title
                font.pixelSize: 16
                color: Theme.current.onSurface
            }
            // Made only when shown (a Repeater of 0 or 1: a Loader cannot make bound
            // components on Qt 6.4): the input takes its value once, when it starts.
            Repeater {
                model: option.numberShown ? 1 : 0
                NumberInput {
                    objectName: "numberInput"
                    Layout.rightMargin: 8
                    value: option.value
                    maxWidth: option.inputWidth
                    Accessible.name: option.title
                    step: option.step
                    min: option.min
                    max: option.max
                    onChanged: value => option.changed(value)
                }
            }
        }
    }

    // The skip rows' thresholds, in seconds.
    component Threshold: OptionRow {
        kind: "slider"
        min: 10
        max: 300
        divisions: 29
        step: 10
    }

    // Skipping the end and the opening, with their thresholds, of either player's copy.
    component SkipRows: Column {
        id: skip

        required property PlayerSettingObject setting
        // "mpv" or "play", the start of the rows' names.
        property string section: ""
        property bool large: false
        property bool dark: false

        width: parent ? parent.width : 0

        OptionRow {
            objectName: skip.section + "_enableJumpToNext"
            dark: skip.dark
            title: qsTr("Enable_skip_end")
            checked: skip.setting.enableJumpToNext
            onSwitched: v => skip.setting.enableJumpToNext = v
        }
        Threshold {
            objectName: skip.section + "_jumpToNextThreshold"
            large: skip.large
            dark: skip.dark
            title: qsTr("Skip_end_threshold") + " (" + qsTr("Second") + ")"
            value: skip.setting.jumpToNextThreshold
            onChanged: v => skip.setting.jumpToNextThreshold = v
        }
        OptionRow {
            objectName: skip.section + "_enableSkipOpening"
            dark: skip.dark
            title: qsTr("Enable_skip_opening")
            checked: skip.setting.enableSkipOpening
            onSwitched: v => skip.setting.enableSkipOpening = v
        }
        Threshold {
            objectName: skip.section + "_skipOpeningThreshold"
            large: skip.large
            dark: skip.dark
            title: qsTr("Skip_opening_threshold") + " (" + qsTr("Second") + ")"
            value: skip.setting.skipOpeningThreshold
            onChanged: v => skip.setting.skipOpeningThreshold = v
        }
    }

    implicitHeight: body.implicitHeight
    contentWidth: width
    contentHeight: body.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: body
        width: dialog.width

        Label {
            objectName: "mpvHeader"
            leftPadding: 16
            topPadding: 12
            bottomPadding: 6
            text: qsTr("MPV_setting")
            font.pixelSize: 18
            font.bold: true
            color: Theme.current.onSurface
        }

        OptionRow {
            objectName: "mpv_enableGpuNext"
            first: true
            dark: dialog.isDarkMode
            title: qsTr("Enable_gpunext")
            checked: dialog.mpvSetting.enableGpuNext
            onSwitched: v => dialog.mpvSetting.enableGpuNext = v
        }
        OptionRow {
            objectName: "mpv_enableHardwareAcceleration"
            dark: dialog.isDarkMode
            title: qsTr("Hardware_acceleration")
            checked: dialog.mpvSetting.enableHardwareAcceleration
            onSwitched: v => dialog.mpvSetting.enableHardwareAcceleration = v
        }
        OptionRow {
            objectName: "mpv_enableLibass"
            dark: dialog.isDarkMode
            title: qsTr("Enable_libass")
            checked: dialog.mpvSetting.enableLibass
            onSwitched: v => dialog.mpvSetting.enableLibass = v
        }
        OptionRow {
            objectName: "mpv_playerbufferSize"
            kind: "slider"
            large: dialog.isLargeScreen
            dark: dialog.isDarkMode
            title: qsTr("Player_buffer_size") + " (" + qsTr("MB") + ")"
            value: dialog.mpvSetting.playerbufferSize
            min: 32
            max: 512
            divisions: 10
            step: 10
            onChanged: v => dialog.mpvSetting.playerbufferSize = v
        }
        // Made for an episode only.
        Repeater {
            model: dialog.episode ? 1 : 0
            SkipRows {
                setting: dialog.mpvSetting
                section: "mpv"
                large: dialog.isLargeScreen
                dark: dialog.isDarkMode
            }
        }

        Label {
            objectName: "playHeader"
            leftPadding: 16
            topPadding: 12
            bottomPadding: 6
            text: qsTr("Player_setting")
            font.pixelSize: 18
            font.bold: true
            color: Theme.current.onSurface
        }

        OptionRow {
            objectName: "play_playRate"
            kind: "number"
            first: true
            large: dialog.isLargeScreen
            dark: dialog.isDarkMode
            title: qsTr("Video_rate")
            value: dialog.playSetting.playRate
            min: 0
            max: 2
            step: 0.1
            inputWidth: 106
            onChanged: v => dialog.playSetting.playRate = v
        }
        // Made for an episode only.
        Repeater {
            model: dialog.episode ? 1 : 0
            SkipRows {
                setting: dialog.playSetting
                section: "play"
                large: dialog.isLargeScreen
                dark: dialog.isDarkMode
            }
        }
    }
}
