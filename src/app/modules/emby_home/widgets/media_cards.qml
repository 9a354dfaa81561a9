pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// The continue-playing row: landscape cards that carry the row's actions, so a long press
// offers to remove an item. Built only with a non-empty list.
TitledCardRow {
    id: row
    objectName: "mediaCards"

    property var actions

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
