pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.components
import kavul.setting

// A number option: a slider row, or in large-screen mode a stepper row with the same title,
// value and bounds. The slider row is named `name` + "Row", the stepper row `name` +
// "StepperRow".
ColumnLayout {
    id: option

    property string name: ""
    property bool large: false
    property string title: ""
    property real value: 0
    property real min: 0
    property real max: 1
    // The slider's.
    property int divisions: 1
    property bool showDecimal: false
    property bool isInt: false
    // The stepper's.
    property real step: 1
    property real inputWidth: 128

    signal changed(real value)

    Layout.fillWidth: true
    spacing: 0

    SettingProgressbar {
        objectName: option.name + "Row"
        visible: !option.large
        Layout.fillWidth: true
        title: option.title
        value: option.value
        min: option.min
        max: option.max
        divisions: option.divisions
        showDecimal: option.showDecimal
        isInt: option.isInt
        onChanged: v => option.changed(v)
    }
    SettingStepperRow {
        objectName: option.name + "StepperRow"
        visible: option.large
        title: option.title
        value: option.value
        min: option.min
        max: option.max
        step: option.step
        inputWidth: option.inputWidth
        onChanged: v => option.changed(v)
    }
}
