pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A title and a dropdown over [{label, value}]; it shows the entry whose value equals
// `value` (none when no entry does). A pick reports that entry's value; an empty pick is
// ignored. A row that is not `changeable` is drawn disabled and does not open.
Item {
    id: row

    property string title: ""
    property var options: []
    property var value
    property bool changeable: true

    signal picked(var value)

    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return -1
    }

    Layout.fillWidth: true
    implicitHeight: Math.max(56, box.implicitHeight + 12)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Label {
            text: row.title
            Layout.fillWidth: true
            color: Theme.current.onSurface
        }
        ComboBox {
            id: box
            objectName: "dropdown"
            Layout.preferredWidth: 200
            model: row.options
            textRole: "label"
            currentIndex: row.selectedIndex
            enabled: row.changeable
            Accessible.name: row.title
            displayText: row.selectedIndex >= 0 ? row.options[row.selectedIndex].label : ""
            onActivated: index => {
                const entry = row.options[index]
                currentIndex = Qt.binding(function () { return row.selectedIndex })
                if (entry === undefined || entry.value === undefined || entry.value === null || entry.value === "")
                    return
                row.picked(entry.value)
            }
        }
    }
}
