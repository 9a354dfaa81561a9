pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// A title and the settings' switch. A row that is not `changeable` shows its value in the
// disabled style and ignores taps.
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
        SettingSwitch {
            objectName: "switch"
            value: row.value
            enabled: row.changeable
            focusPolicy: Qt.NoFocus
            Accessible.name: row.title
            onSwitched: v => row.switched(v)
        }
    }
}
