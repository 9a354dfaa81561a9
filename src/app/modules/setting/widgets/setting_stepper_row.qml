pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// A title with a stepper at its end: the large-screen form of a slider row.
Item {
    id: row

    property string title: ""
    property real value: 0
    property real step: 1
    property real min: 0
    property real max: 100
    property real inputWidth: 128
    // The stepper, which takes the keyboard focus of the row.
    readonly property alias input: stepper

    signal changed(real value)

    Layout.fillWidth: true
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Label {
            text: row.title
            Layout.fillWidth: true
            color: Theme.current.onSurface
        }
        NumberInput {
            id: stepper
            objectName: "stepper"
            value: row.value
            step: row.step
            min: row.min
            max: row.max
            maxWidth: row.inputWidth
            Accessible.name: row.title
            onChanged: v => row.changed(v)
        }
    }
}
