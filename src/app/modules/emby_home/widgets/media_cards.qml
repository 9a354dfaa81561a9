pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The continue-playing row: landscape cards that carry the row's actions, so a long press
// offers to remove an item. Built only with a non-empty list.
Column {
    id: row
    objectName: "mediaCards"

    property string title: ""
    property var items
    property var actions

    readonly property real cardWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.3
    readonly property real imageHeight: cardWidth * 9 / 16
    readonly property int itemCount: !items ? 0 : (items.count !== undefined ? items.count : items.length)
    readonly property var firstItem: itemCount === 0 ? undefined : (items.get ? items.get(0) : items[0])

    spacing: 4

    Label {
        objectName: "title"
        x: 12
        width: row.width - 24
        text: row.title
        font.bold: true
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }

    ScrollableWrapper {
        objectName: "wrapper"
        width: row.width
        height: sizer.implicitHeight + 2
        flickable: list
        step: 2 * row.cardWidth
        duration: 300

        MediaCardH {
            id: sizer
            visible: false
            enabled: false
            x: 12
            width: row.cardWidth
            imageHeight: row.imageHeight
            media: row.firstItem
        }

        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 12
            rightMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: row.items
            delegate: MediaCardH {
                // Model rows give their item role, arrays their entries.
                required property var model
                width: row.cardWidth
                imageHeight: row.imageHeight
                media: model.item !== undefined ? model.item : model.modelData
                actions: row.actions
            }
        }
    }
}
