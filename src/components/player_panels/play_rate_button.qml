pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.player_panels

// The rate stepper: minus, the shown value with one decimal, plus, on a rounded dark-grey
// panel. The shown value is taken from `value` once; then only the buttons change it. Each
// press moves it by `step`, rounds it to one decimal and emits stepped with it.
Rectangle {
    id: stepper
    objectName: "playRateButton"

    property real value: 1.0
    property real step: 0.1
    property real min: 1.0
    property real max: 5.0
    property real textSize: 16
    property real iconSize: 18

    property real shown: 1.0

    signal stepped(real rate)

    Component.onCompleted: shown = value

    function roundTo(v) { return Number(v.toFixed(1)) }
    function press(delta) {
        shown = roundTo(shown + delta)
        stepped(shown)
    }

    radius: 8
    color: "#CC424242"
    implicitWidth: column.implicitWidth + 12
    implicitHeight: column.implicitHeight + 12

    Column {
        id: column
        anchors.centerIn: parent
        PanelIconButton {
            objectName: "rateMinus"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "remove"
            Accessible.name: qsTr("Play_rate") + " -"
            iconSize: stepper.iconSize
            enabled: stepper.shown > stepper.min
            onClicked: stepper.press(-stepper.step)
        }
        Text {
            objectName: "rateValue"
            anchors.horizontalCenter: parent.horizontalCenter
            text: stepper.shown.toFixed(1)
            color: "white"
            font.pixelSize: stepper.textSize
        }
        PanelIconButton {
            objectName: "ratePlus"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "add"
            Accessible.name: qsTr("Play_rate") + " +"
            iconSize: stepper.iconSize
            enabled: stepper.shown < stepper.max
            onClicked: stepper.press(stepper.step)
        }
    }
}
