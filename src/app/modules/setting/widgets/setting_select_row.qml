pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A title and a dropdown over `labels`; it shows the entry at `currentIndex` (none when
// that is outside the labels). A pick reports the entry's index; the page turns it into its
// value. A row that is not `changeable` is drawn disabled and does not open.
Item {
    id: row

    property string title: ""
    property list<string> labels
    property int currentIndex: -1
    property bool changeable: true

    signal picked(int index)

    readonly property int selectedIndex: currentIndex >= 0 && currentIndex < labels.length ? currentIndex : -1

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
            model: row.labels
            currentIndex: row.selectedIndex
            enabled: row.changeable
            Accessible.name: row.title
            displayText: row.selectedIndex >= 0 ? row.labels[row.selectedIndex] : ""
            onActivated: index => {
                currentIndex = Qt.binding(function () { return row.selectedIndex })
                if (index >= 0 && index < row.labels.length)
                    row.picked(index)
            }
        }
    }
}
