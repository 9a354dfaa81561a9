pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// A labelled dropdown over Select options ({title, subtitle, value}); enabled only with
// more than one option. changed() receives the index of the first option whose value
// equals the picked one. It shows the option at selectedIndex, whatever was last picked in
// its list: the page's choice is the one that plays.
Item {
    id: select

    property string label: ""
    property int selectedIndex: 0
    property var options: []
    // The width of an option's text column in the open list, plus 24.
    property real menuWidth: 200

    signal changed(int index)

    readonly property var selectedOption: options && selectedIndex >= 0 && selectedIndex < options.length
                                          ? options[selectedIndex] : null

    function pick(index) {
        const picked = options[index]
        if (!picked)
            return
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === picked.value) {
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
            currentIndex: select.selectedIndex
            enabled: select.options && select.options.length > 1
            implicitHeight: Math.max(40, header.implicitHeight + 12)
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
                readonly property var option: select.selectedOption
                Label {
                    objectName: "headerTitle"
                    width: header.width - header.leftPadding - header.rightPadding
                    text: header.option ? header.option.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: box.enabled ? Theme.current.onSurface : "grey"
                }
                Label {
                    width: header.width - header.leftPadding - header.rightPadding
                    visible: !!(header.option && header.option.subtitle)
                    text: header.option && header.option.subtitle ? header.option.subtitle : ""
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    color: "grey"
                }
            }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property var modelData
                readonly property bool chosen: select.selectedOption !== null
                                               && modelData.value === select.selectedOption.value
                width: Math.max(box.width, select.menuWidth)
                contentItem: Column {
                    width: select.menuWidth - 24
                    Label {
                        width: select.menuWidth - 24
                        text: row.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.chosen ? Theme.current.primary : Theme.current.onSurfaceVariant
                    }
                    Label {
                        width: select.menuWidth - 24
                        visible: !!row.modelData.subtitle
                        text: row.modelData.subtitle ? row.modelData.subtitle : ""
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        color: "grey"
                    }
                }
            }
        }
    }
}
