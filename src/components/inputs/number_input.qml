pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// A numeric stepper: minus, the value with one decimal, plus. The value starts from
// `value` and afterwards changes only by the buttons; each press moves it by `step`,
// rounds it to one decimal and keeps it so: sums of 0.1 drift (1.0 - 10 * 0.1 is not 0),
// which would leave a button enabled at its bound. A step is not clamped: a value that is
// not a whole number of steps from a bound passes it by less than a step, then the button
// on that side is disabled. changed() receives each new value. The part takes the keyboard focus as a whole
// (the buttons stay pointer-only): Left or Minus steps down, Right or Plus steps up, with
// the buttons' bounds.
Item {
    id: input

    property real value: 0
    // The widest the part may be.
    property real maxWidth: 160
    property real step: 1
    property real min: 0
    property real max: 100
    // The current value, rounded to one decimal.
    property real current: 0

    signal changed(real value)

    function roundTo(v) {
        return Number(Number(v).toFixed(1))
    }

    function stepBy(delta) {
        current = roundTo(current + delta)
        changed(current)
    }

    function decrease() {
        if (current > min)
            stepBy(-step)
    }

    function increase() {
        if (current < max)
            stepBy(step)
    }

    Component.onCompleted: current = value

    activeFocusOnTab: true
    // Its name is the row's; the value is what the middle shows.
    Accessible.role: Accessible.SpinBox
    Accessible.focusable: true
    Accessible.description: valueText.text
    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Left:
        case Qt.Key_Minus:
            input.decrease()
            break
        case Qt.Key_Right:
        case Qt.Key_Plus:
            input.increase()
            break
        default:
            return
        }
        event.accepted = true
    }

    implicitWidth: maxWidth
    implicitHeight: 30
    width: Math.min(implicitWidth, maxWidth)
    height: 30

    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: Theme.current.primary
        visible: input.activeFocus
    }

    RowLayout {
        anchors.fill: parent
        spacing: 4

        ToolButton {
            objectName: "minusButton"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            padding: 0
            enabled: input.current > input.min
            focusPolicy: Qt.NoFocus
            Accessible.name: "-"
            contentItem: Glyph { name: "remove"; size: 18; opacity: parent.enabled ? 1 : 0.38 }
            onClicked: input.decrease()
        }
        Label {
            id: valueText
            objectName: "valueText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: input.current.toFixed(1)
        }
        ToolButton {
            objectName: "plusButton"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            padding: 0
            enabled: input.current < input.max
            focusPolicy: Qt.NoFocus
            Accessible.name: "+"
            contentItem: Glyph { name: "add"; size: 18; opacity: parent.enabled ? 1 : 0.38 }
            onClicked: input.increase()
        }
    }
}
