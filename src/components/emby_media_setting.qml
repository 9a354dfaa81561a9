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

    function secondsTitle(key) {
        return qsTr(key) + " (" + qsTr("Second") + ")"
    }

    // Rows: section ("mpv" or "play"), field (a property of the section's object), title,
    // kind ("switch", "slider", "number"), bounds, slider divisions, number step and width.
    // What an unset field shows comes from the object.
    readonly property var rows: {
        void Tr.locale
        const threshold = { kind: "slider", min: 10, max: 300, divisions: 29, step: 10, inputWidth: 128 }
        const out = [
            { section: "mpv", field: "enableGpuNext", title: qsTr("Enable_gpunext"), kind: "switch" },
            { section: "mpv", field: "enableHardwareAcceleration", title: qsTr("Hardware_acceleration"), kind: "switch" },
            { section: "mpv", field: "enableLibass", title: qsTr("Enable_libass"), kind: "switch" },
            { section: "mpv", field: "playerbufferSize", title: qsTr("Player_buffer_size") + " (" + qsTr("MB") + ")",
              kind: "slider", min: 32, max: 512, divisions: 10, step: 10, inputWidth: 128 },
        ]
        if (episode) {
            out.push({ section: "mpv", field: "enableJumpToNext", title: qsTr("Enable_skip_end"), kind: "switch" })
            out.push(Object.assign({ section: "mpv", field: "jumpToNextThreshold", title: secondsTitle("Skip_end_threshold") }, threshold))
            out.push({ section: "mpv", field: "enableSkipOpening", title: qsTr("Enable_skip_opening"), kind: "switch" })
            out.push(Object.assign({ section: "mpv", field: "skipOpeningThreshold", title: secondsTitle("Skip_opening_threshold") }, threshold))
        }
        out.push({ section: "play", field: "playRate", title: qsTr("Video_rate"), kind: "number",
                   min: 0, max: 2, step: 0.1, inputWidth: 106 })
        if (episode) {
            out.push({ section: "play", field: "enableJumpToNext", title: qsTr("Enable_skip_end"), kind: "switch" })
            out.push(Object.assign({ section: "play", field: "jumpToNextThreshold", title: secondsTitle("Skip_end_threshold") }, threshold))
            out.push({ section: "play", field: "enableSkipOpening", title: qsTr("Enable_skip_opening"), kind: "switch" })
            out.push(Object.assign({ section: "play", field: "skipOpeningThreshold", title: secondsTitle("Skip_opening_threshold") }, threshold))
        }
        return out
    }

    function recordOf(section) {
        return section === "mpv" ? mpvSetting : playSetting
    }

    function shown(row) {
        const v = recordOf(row.section)[row.field]
        if (v === undefined)
            console.error("EmbyMediaSetting: no field", row.field, "in the", row.section, "record")
        return v
    }

    function change(row, value) {
        recordOf(row.section)[row.field] = value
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

        Repeater {
            model: dialog.rows.filter(r => r.section === "mpv")
            delegate: rowDelegate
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

        Repeater {
            model: dialog.rows.filter(r => r.section === "play")
            delegate: rowDelegate
        }
    }

    Component {
        id: rowDelegate

        Column {
            id: holder
            required property var modelData
            required property int index
            readonly property var row: modelData
            objectName: row.section + "_" + row.field
            width: body.width

            SettingDivider {
                visible: holder.index > 0
                dark: dialog.isDarkMode
            }

            // A switch row.
            RowLayout {
                visible: holder.row.kind === "switch"
                width: parent.width
                height: visible ? 48 : 0
                Label {
                    Layout.leftMargin: 16
                    Layout.fillWidth: true
                    text: holder.row.title
                    color: Theme.current.onSurface
                }
                Switch {
                    objectName: "switch"
                    Layout.rightMargin: 8
                    checked: holder.row.kind === "switch" && dialog.shown(holder.row) === true
                    onToggled: dialog.change(holder.row, checked)
                }
            }

            // A slider row, or its large-screen form.
            SettingProgressbar {
                objectName: "progressbar"
                visible: holder.row.kind === "slider" && !dialog.isLargeScreen
                width: parent.width
                height: visible ? implicitHeight : 0
                title: holder.row.title
                value: holder.row.kind === "slider" ? dialog.shown(holder.row) : 0
                min: holder.row.min === undefined ? 0 : holder.row.min
                max: holder.row.max === undefined ? 1 : holder.row.max
                divisions: holder.row.divisions === undefined ? 1 : holder.row.divisions
                showDecimal: false
                isInt: false
                onChanged: value => dialog.change(holder.row, value)
            }

            // A number row: the rate always, the slider rows in large-screen mode.
            RowLayout {
                visible: holder.row.kind === "number" || (holder.row.kind === "slider" && dialog.isLargeScreen)
                width: parent.width
                height: visible ? 40 : 0
                Label {
                    Layout.leftMargin: 16
                    Layout.fillWidth: true
                    text: holder.row.title
                    font.pixelSize: 16
                    color: Theme.current.onSurface
                }
                Loader {
                    // Made only when shown: the input takes its value once, when it starts.
                    active: parent.visible
                    Layout.rightMargin: 8
                    sourceComponent: NumberInput {
                        objectName: "numberInput"
                        // The sheet may outlive its page by a moment; the copies then go first.
                        value: dialog ? dialog.shown(holder.row) : 0
                        maxWidth: holder.row.inputWidth
                        step: holder.row.step
                        min: holder.row.min
                        max: holder.row.max
                        onChanged: value => dialog.change(holder.row, value)
                    }
                }
            }
        }
    }
}
