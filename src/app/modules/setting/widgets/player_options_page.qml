pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.setting

// A player's settings page drawn from a table: headed groups, each a card of rows with a
// divider between neighbours. A row names the field of `setting` that it shows and
// assigns; the field's fallback for an absent value comes from the record's table.
//
// A group's rows may hold lists of rows (the shared ones below), which stand in their place.
//
// Row keys: kind, name (the row's objectName is name + "Row"), title (a translation key),
// unit (a key shown in brackets after the title), field, fixed (shown in the disabled
// style, never assigned), and per kind:
//   "switch"
//   "select"   options [{label, value}]; translated: the labels are translation keys
//   "number"   a slider row, a stepper row in large-screen mode: min, max, divisions,
//              showDecimal, isInt, step, width
//   "stepper"  a stepper row in both modes: min, max, step, width
//   "link"     route, opened on top of this page
SettingPage {
    id: root

    // The record's object: a PlaySettingObject or an MpvSettingObject.
    required property QtObject setting
    // [{ key: heading key, rows: [...] }]
    property var groups: []

    // The rows both players' pages share.
    readonly property var gestureRows: [
        { kind: "switch", name: "seekGesture", title: "Seek_gesture", field: "enableSeekGesture" },
        { kind: "switch", name: "speedupGesture", title: "Speedup_gesture", field: "enableLongpressSpeedup" },
        { kind: "switch", name: "doubleTapSeek", title: "Enable_seek_when_double_tap", field: "enableSeekOnDoubleTap" },
        { kind: "switch", name: "volumeGesture", title: "Volume_gesture", field: "enableVolumeGesture" },
        { kind: "switch", name: "brightnessGesture", title: "Brightness_gesture", field: "enableBrightnessGesture" },
    ]
    readonly property var speedVisibleRow:
        ({ kind: "switch", name: "speedVisible", title: "Internet_speed_visible", field: "speedChipVisible", fixed: true })
    readonly property var fitRow: ({
        kind: "select", name: "videoFit", title: "Video_fit", field: "videoFit",
        options: [{ label: "fill", value: 0 }, { label: "contain", value: 1 }, { label: "cover", value: 2 },
                  { label: "fitWidth", value: 3 }, { label: "fitHeight", value: 4 }],
        translated: true
    })
    readonly property var skipRows: {
        const threshold = { kind: "number", unit: "Second", min: 10, max: 300, divisions: 29, step: 10 }
        return [
            { kind: "switch", name: "skipEnd", title: "Enable_skip_end", field: "enableJumpToNext" },
            Object.assign({ name: "skipEndThreshold", title: "Skip_end_threshold", field: "jumpToNextThreshold" }, threshold),
            { kind: "switch", name: "skipOpening", title: "Enable_skip_opening", field: "enableSkipOpening" },
            Object.assign({ name: "skipOpeningThreshold", title: "Skip_opening_threshold", field: "skipOpeningThreshold" },
                          threshold),
        ]
    }

    function flatten(rows) {
        const out = []
        for (const row of rows) {
            if (Array.isArray(row))
                out.push(...row)
            else
                out.push(row)
        }
        return out
    }

    Repeater {
        model: root.groups

        ColumnLayout {
            id: group
            required property var modelData

            Layout.fillWidth: true
            spacing: 8

            SettingGroupTitle { key: group.modelData.key }
            SettingCard {
                Repeater {
                    model: root.flatten(group.modelData.rows)

                    ColumnLayout {
                        id: option
                        required property var modelData
                        required property int index
                        readonly property var row: modelData
                        readonly property string title:
                            qsTr(row.title) + (row.unit ? " (" + qsTr(row.unit) + ")" : "")
                        readonly property var value: row.field ? root.setting[row.field] : undefined

                        function assign(value) {
                            root.setting[option.row.field] = value
                        }

                        Layout.fillWidth: true
                        spacing: 0

                        // A typed property is never undefined: a misspelt field is.
                        Component.onCompleted: {
                            if (row.field && root.setting[row.field] === undefined)
                                console.error("PlayerOptionsPage:", root.setting, "has no field", row.field)
                        }

                        SettingDivider {
                            Layout.fillWidth: true
                            visible: option.index > 0
                        }
                        // One of the row kinds; a Repeater of 0 or 1 makes only the one
                        // needed (a Loader cannot make bound components on Qt 6.4).
                        Repeater {
                            model: option.row.kind === "switch" ? 1 : 0
                            SettingSwitchRow {
                                objectName: option.row.name + "Row"
                                title: option.title
                                value: option.value
                                changeable: !option.row.fixed
                                onSwitched: v => option.assign(v)
                            }
                        }
                        Repeater {
                            model: option.row.kind === "select" ? 1 : 0
                            SettingSelectRow {
                                objectName: option.row.name + "Row"
                                title: option.title
                                options: option.row.translated
                                         ? option.row.options.map(o => ({ label: qsTr(o.label), value: o.value }))
                                         : option.row.options
                                value: option.value
                                changeable: !option.row.fixed
                                onPicked: v => option.assign(v)
                            }
                        }
                        Repeater {
                            model: option.row.kind === "number" ? 1 : 0
                            SettingNumberRow {
                                name: option.row.name
                                large: root.large
                                title: option.title
                                value: option.value
                                min: option.row.min
                                max: option.row.max
                                divisions: option.row.divisions
                                showDecimal: option.row.showDecimal ?? false
                                isInt: option.row.isInt ?? false
                                step: option.row.step
                                inputWidth: option.row.width ?? 128
                                onChanged: v => option.assign(v)
                            }
                        }
                        Repeater {
                            model: option.row.kind === "stepper" ? 1 : 0
                            SettingStepperRow {
                                objectName: option.row.name + "Row"
                                title: option.title
                                value: option.value
                                min: option.row.min
                                max: option.row.max
                                step: option.row.step
                                inputWidth: option.row.width ?? 128
                                onChanged: v => option.assign(v)
                            }
                        }
                        Repeater {
                            model: option.row.kind === "link" ? 1 : 0
                            SettingNavRow {
                                objectName: option.row.name + "Row"
                                title: option.title
                                onActivated: Router.toNamed(option.row.route)
                            }
                        }
                    }
                }
            }
        }
    }
}
