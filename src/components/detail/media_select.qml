pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// A labelled dropdown over a SelectOptionModel (rows of title, subtitle and value); enabled
// only with more than one row. changed() receives the index of the first row whose value
// equals the picked one. It shows the row at selectedIndex, whatever was last picked in its
// list: the page's choice is the one that plays.
Item {
    id: select

    property string label: ""
    property int selectedIndex: 0
    required property SelectOptionModel options
    // The width of the open list: its text column plus 24. The list spans the whole row,
    // label included, so a long name is cut no sooner than the row itself would cut it.
    property real menuWidth: width

    signal changed(int index)

    readonly property int count: options ? options.count : 0
    readonly property bool hasSelection: selectedIndex >= 0 && selectedIndex < count
    readonly property string selectedTitle: hasSelection ? options.titles[selectedIndex] : ""
    readonly property string selectedSubtitle: hasSelection ? options.subtitles[selectedIndex] : ""
    readonly property string selectedValue: hasSelection ? options.values[selectedIndex] : ""

    function pick(index) {
        if (index < 0 || index >= count)
            return
        const values = options.values
        for (let i = 0; i < values.length; ++i) {
            if (values[i] === values[index]) {
                changed(i)
                return
            }
        }
    }

    // The label column's width; choosers stacked together pass one width for all.
    property real labelWidth: Math.max(50, labelImplicitWidth)
    readonly property real labelImplicitWidth: labelText.implicitWidth

    implicitWidth: 240
    implicitHeight: Math.max(box.implicitHeight, labelText.implicitHeight)

    RowLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            id: labelText
            objectName: "label"
            visible: select.label !== ""
            Layout.preferredWidth: select.labelWidth
            text: select.label
            elide: Text.ElideRight
        }

        ComboBox {
            id: box
            objectName: "dropdown"
            Layout.fillWidth: true
            model: select.options
            textRole: "title"
            valueRole: "value"
            currentIndex: select.selectedIndex
            enabled: select.count > 1
            implicitHeight: Math.max(40, header.implicitHeight + 12)
            Accessible.role: Accessible.ComboBox
            Accessible.name: select.label !== "" ? select.label + ": " + select.selectedTitle : select.selectedTitle
            // The list opens under the label as well, from the row's left edge.
            Binding {
                target: box.popup
                property: "x"
                value: -box.x
            }
            Binding {
                target: box.popup
                property: "width"
                value: select.menuWidth
            }
            onActivated: index => {
                select.pick(index)
                // The pick set the box's own index; it follows the page's choice again.
                box.currentIndex = Qt.binding(() => select.selectedIndex)
            }

            contentItem: Column {
                id: header
                leftPadding: 12
                rightPadding: box.indicator ? box.indicator.width : 0
                topPadding: 6
                bottomPadding: 6
                Label {
                    objectName: "headerTitle"
                    width: header.width - header.leftPadding - header.rightPadding
                    text: select.selectedTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: box.enabled ? Theme.current.onSurface : "grey"
                }
                Label {
                    width: header.width - header.leftPadding - header.rightPadding
                    visible: select.selectedSubtitle !== ""
                    text: select.selectedSubtitle
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    color: "grey"
                }
            }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string title
                required property string subtitle
                required property string value
                readonly property bool chosen: select.hasSelection && value === select.selectedValue
                width: ListView.view ? ListView.view.width : select.menuWidth
                leftPadding: 12
                rightPadding: 12
                Accessible.role: Accessible.ListItem
                Accessible.name: subtitle !== "" ? title + ", " + subtitle : title
                contentItem: Column {
                    Label {
                        objectName: "optionTitle"
                        width: row.availableWidth
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.chosen ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                    Label {
                        objectName: "optionSubtitle"
                        width: row.availableWidth
                        visible: row.subtitle !== ""
                        text: row.subtitle
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        color: "grey"
                    }
                }
            }
        }
    }
}
