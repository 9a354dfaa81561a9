pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A row that leads somewhere: its title, an optional trailing text and a "next" arrow.
// While `active` is false it is shown as usual and ignores taps.
ItemDelegate {
    id: row

    property string title: ""
    property string trailing: ""
    property string trailingIcon: "\u203A"
    property bool active: true

    signal activated()

    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (row.active) row.activated()

    Accessible.name: row.title
    Accessible.role: Accessible.Button
    Accessible.description: row.trailing

    contentItem: RowLayout {
        Label {
            text: row.title
            Layout.fillWidth: true
            color: Theme.current.onSurface
        }
        Label {
            objectName: "trailingText"
            visible: row.trailing !== ""
            text: row.trailing
            font.pixelSize: 12
            color: "grey"
        }
        Label {
            text: row.trailingIcon
            font.pixelSize: 20
            color: Theme.current.onSurface
        }
    }
}
