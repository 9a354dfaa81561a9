import QtQuick
import QtQuick.Controls
import kavul.components

// The screen side of the keyboard views: it owns both focus indexes and records what the
// views report, and what reaches a handler above them.
FocusScope {
    id: root
    width: 1280
    height: 720

    property int gridIndex: 0
    property int listIndex: 0
    property int cells: 10
    property int columns: 4
    property int rowsInList: 3
    property var reports: []
    property var taps: []
    property var above: []

    function reset() {
        reports = []
        taps = []
        above = []
    }

    Keys.onPressed: event => above.push("press " + event.key + (event.isAutoRepeat ? " repeat" : ""))
    Keys.onReleased: event => above.push("release " + event.key)

    Button {
        id: upButton
        objectName: "upButton"
        text: "settings"
    }

    KeyboardGridView {
        id: grid
        objectName: "grid"
        y: 60
        width: 800
        height: 400
        crossAxisCount: root.columns
        model: root.cells
        focusIndex: root.gridIndex
        upFocusItem: upButton
        delegate: Text { text: "cell " + index }
        onFocusIndexRequested: index => {
            root.reports.push(index)
            root.gridIndex = index
        }
        onTapped: index => root.taps.push(index)
    }

    KeyboardListView {
        id: list
        objectName: "list"
        x: 900
        y: 60
        width: 300
        height: 60
        model: root.rowsInList
        focusIndex: root.listIndex
        upFocusItem: upButton
        delegate: Rectangle {
            height: 45
            color: "transparent"
            Text { text: "row " + index }
        }
        onFocusIndexRequested: index => {
            root.reports.push(index)
            root.listIndex = index
        }
        onTapped: index => root.taps.push(index)
    }
}
