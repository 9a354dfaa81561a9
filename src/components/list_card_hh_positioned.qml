pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A titled row of landscape cards that opens with the card at currentIndex at its leading
// edge and highlighted; its arrows move one card at a time and report the new index. Every
// card gets tapAction (onTap).
Column {
    id: row
    objectName: "listCardHhPositioned"

    property string title: ""
    property int currentIndex: 0
    property var items
    // Called with the new index (onIndexChanged).
    property var indexChangedAction
    // Called with a card's item (onTap).
    property var tapAction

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

    ScrollableWrapperPositioned {
        id: wrapper
        objectName: "wrapper"
        width: row.width
        height: sizer.implicitHeight
        listView: list
        initialIndex: row.currentIndex
        lastIndex: row.itemCount - 1
        duration: 300
        indexChangedAction: row.indexChangedAction

        MediaCardH {
            id: sizer
            visible: false
            enabled: false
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
                required property int index
                width: row.cardWidth
                imageHeight: row.imageHeight
                media: model.item !== undefined ? model.item : model.modelData
                highlighted: index === row.currentIndex
                tapAction: row.tapAction
            }
            Component.onCompleted: positionViewAtIndex(row.currentIndex, ListView.Beginning)
        }
    }
}
