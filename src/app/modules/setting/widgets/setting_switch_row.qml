pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A title and a switch. A row that is not `changeable` shows its value in the disabled
// style and ignores taps. The switch is drawn from the theme: the thumb in on-primary on a
// primary track while on, in on-surface-variant (on-surface when the scheme has none)
// while off.
ItemDelegate {
    id: row

    property string title: ""
    property bool value: false
    property bool changeable: true

    signal switched(bool value)

    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (changeable) row.switched(!row.value)

    Accessible.name: row.title
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: row.value

    contentItem: RowLayout {
        Label {
            text: row.title
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.current.onSurface
        }
        Switch {
            id: toggle
            objectName: "switch"
            checked: row.value
            enabled: row.changeable
            focusPolicy: Qt.NoFocus
            Accessible.name: row.title
            indicator: Rectangle {
                objectName: "track"
                implicitWidth: 52
                implicitHeight: 32
                x: toggle.leftPadding + (toggle.availableWidth - width) / 2
                y: toggle.topPadding + (toggle.availableHeight - height) / 2
                radius: height / 2
                color: toggle.checked ? Theme.current.primary : Theme.current.surfaceVariant
                border.width: toggle.checked ? 0 : 2
                border.color: Theme.current.outline
                opacity: toggle.enabled ? 1 : 0.38

                Rectangle {
                    objectName: "thumb"
                    width: toggle.checked || toggle.down ? 24 : 16
                    height: width
                    radius: width / 2
                    x: (parent.height - width) / 2 + toggle.visualPosition * (parent.width - parent.height)
                    y: (parent.height - height) / 2
                    color: toggle.checked ? Theme.current.onPrimary
                                          : Theme.current.onSurfaceVariant.valid ? Theme.current.onSurfaceVariant
                                                                                 : Theme.current.onSurface
                    Behavior on x {
                        enabled: !toggle.pressed
                        NumberAnimation { duration: 150 }
                    }
                }
            }
            onToggled: {
                const value = toggle.checked
                // The shown state comes from the record alone.
                toggle.checked = Qt.binding(function () { return row.value })
                row.switched(value)
            }
        }
    }
}
