import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A title and a switch. A row that is not `changeable` shows its value in the disabled
// style and ignores taps.
ItemDelegate {
    id: row

    property string title: ""
    property bool value: false
    property bool changeable: true

    signal switched(bool value)

    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (changeable) row.switched(!row.value)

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
            onToggled: {
                const value = toggle.checked
                // The shown state comes from the record alone.
                toggle.checked = Qt.binding(function () { return row.value })
                row.switched(value)
            }
        }
    }
}
