pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// One settings row that edits a number with a slider: the title above, the slider and the
// value text below. The row keeps no value of its own: it shows `value` and reports each
// value the slider gives (at every step of a drag) through changed(); the caller stores
// it, which brings the new value back here. A slider value is reported as its division's
// exact value (1.7, not 1.7000000000000002).
Item {
    id: row

    property string title: ""
    property real value: 0
    property real min: 0
    property real max: 1
    // Report whole numbers only (halves rounded away from zero).
    property bool isInt: false
    // The value text with its fraction ("50.0", "1.5") instead of its whole part.
    property bool showDecimal: false
    property int divisions: 1

    signal changed(real value)

    // The truncated whole part, as the slider's label shows it.
    readonly property string labelText: row.wholeText(row.value)
    readonly property string valueText: row.showDecimal ? row.decimalText(row.value) : row.labelText

    function wholeText(v) {
        return String(Math.trunc(v))
    }

    // The shortest text that reads back as the same double, always with a fraction.
    function decimalText(v) {
        const text = String(v)
        return Number.isInteger(v) ? text + ".0" : text
    }

    function roundAway(v) {
        return v < 0 ? -Math.round(-v) : Math.round(v)
    }

    // What a slider value is reported as.
    function reported(v) {
        return row.isInt ? row.roundAway(v) : v
    }

    function report(v) {
        row.changed(row.reported(v))
    }

    // The slider's value on its division: min + n steps, without the drift of n * step.
    function onDivision(v) {
        if (row.divisions <= 0 || row.max === row.min)
            return v
        const n = Math.round((v - row.min) / (row.max - row.min) * row.divisions)
        const exact = row.min + n * (row.max - row.min) / row.divisions
        return Math.min(row.max, Math.max(row.min, Number(exact.toPrecision(12))))
    }

    // The slider's thumb: a narrow upright bar of constant size.
    component CustomThumbShape: Rectangle {
        // The slider theme gives no thumb colour here, so Material blue 500.
        property color thumbColor: "#FF2196F3"

        function getPreferredSize(isEnabled, isDiscrete) {
            return Qt.size(8, 30)
        }

        implicitWidth: 8
        implicitHeight: 30
        width: 8
        height: 30
        radius: 4
        color: thumbColor
    }

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4

        Label {
            objectName: "titleText"
            text: row.title
            font.pixelSize: 16
            color: Theme.current.onSurface
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Slider {
                id: slider
                objectName: "slider"
                Layout.fillWidth: true
                from: row.min
                to: row.max
                stepSize: row.divisions > 0 ? (row.max - row.min) / row.divisions : 0
                snapMode: Slider.SnapAlways
                Accessible.name: row.title
                value: row.value
                // Only the pointer moves it: no focus, no arrow keys.
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                onMoved: row.report(row.onDivision(slider.value))

                background: Rectangle {
                    objectName: "track"
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 10
                    radius: 5
                    color: Qt.rgba(Theme.current.primary.r, Theme.current.primary.g, Theme.current.primary.b, 0.24)
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 5
                        color: Theme.current.primary
                    }
                }

                handle: CustomThumbShape {
                    objectName: "thumb"
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                }

                ToolTip {
                    objectName: "sliderLabel"
                    parent: slider.handle
                    visible: slider.pressed
                    text: row.labelText
                }
            }

            // One width for every row's value, whatever it reads, so the tracks of a page
            // are equally long and keep their length during a drag.
            Label {
                id: valueLabel
                objectName: "valueText"
                Layout.preferredWidth: Math.max(valueWidth.advanceWidth, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: row.valueText
                color: Theme.current.onSurface
                TextMetrics {
                    id: valueWidth
                    font: valueLabel.font
                    text: "000.00"
                }
            }
        }
    }
}
