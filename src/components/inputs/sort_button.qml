pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The current sort option with its direction; a press opens the list of options. A pick
// reports its index (also the current one); the screen decides what changes. Option titles
// are shown as they are. An index outside the options shows the first option.
ToolButton {
    id: button
    objectName: "sortButton"

    property int currentIndex: 0
    // "Ascending" or "Descending".
    property string order: "Descending"
    property SortOptionModel options: null

    signal picked(int index)

    readonly property int optionCount: options ? options.count : 0
    readonly property int shownIndex: currentIndex >= 0 && currentIndex < optionCount ? currentIndex : 0
    readonly property string shownTitle: optionCount > 0 ? options.get(shownIndex).title : ""
    readonly property string orderText: qsTr(order)
    readonly property string orderArrow: order === "Descending" ? MediaIcons.arrowDownward : MediaIcons.arrowUpward

    function pick(index) {
        menu.close()
        picked(index)
    }

    Accessible.name: qsTr("Sort_field") + ": " + shownTitle + ", " + orderText

    contentItem: RowLayout {
        spacing: 4
        Text {
            font.family: Glyphs.family
            font.pixelSize: 20
            text: Glyphs.of("sort")
            color: Theme.current.onSurface
        }
        Label {
            objectName: "currentTitle"
            text: button.shownTitle
            color: Theme.current.onSurface
        }
        Text {
            objectName: "orderArrow"
            font.family: Glyphs.family
            font.pixelSize: 18
            text: button.orderArrow
            color: Theme.current.onSurface
        }
    }

    onClicked: menu.open()

    // The menu holds the keyboard focus while open, so Escape closes it; the focus then
    // goes back where it was.
    FocusReturn { popup: menu }

    Popup {
        id: menu
        objectName: "sortMenu"
        focus: true
        y: button.height
        // Kept inside the window, also for a button at its right edge.
        margins: 8
        width: 240
        height: 400
        padding: 0
        background: Rectangle {
            radius: 12
            color: Theme.current.surface
            border.color: Theme.current.outlineVariant
        }

        ListView {
            id: list
            objectName: "sortItems"
            anchors.fill: parent
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            clip: true
            model: button.options
            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string title
                readonly property bool current: index === button.shownIndex
                objectName: "sortItem" + index
                width: list.width
                height: 48
                text: title
                Accessible.name: current ? title + ", " + button.orderText : title
                onClicked: button.pick(index)
                contentItem: RowLayout {
                    spacing: 8
                    Text {
                        objectName: "check"
                        Layout.preferredWidth: 24
                        font.family: Glyphs.family
                        font.pixelSize: 20
                        text: entry.current ? Glyphs.of("check") : ""
                        color: Theme.current.primary
                    }
                    Label {
                        objectName: "title"
                        text: entry.title
                        color: entry.current ? Theme.current.primary : Theme.current.onSurface
                    }
                    Text {
                        objectName: "arrow"
                        visible: entry.current
                        font.family: Glyphs.family
                        font.pixelSize: 18
                        text: button.orderArrow
                        color: Theme.current.primary
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
