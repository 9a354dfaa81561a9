pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_media_detail

// A titled horizontal row of season cards with hover arrows.
Column {
    id: section
    objectName: "embyDetailSeasons"

    // The seasons, not empty.
    required property ItemListModel seasons
    property string title: ""

    readonly property real cardWidth: ScreenHelper.getPortionAuto()
    readonly property real cardHeight: cardWidth / 0.65
    // The first season gives the row its height.
    readonly property embyItem first: seasons.count === 0 ? EmptyRecords.item() : seasons.get(0)

    spacing: 6

    Label {
        x: 12
        objectName: "title"
        text: section.title
        font.pixelSize: 16
        font.bold: true
        color: Theme.current.onSurface
    }
    ScrollableWrapper {
        width: section.width
        height: sizer.implicitHeight
        flickable: list
        step: 2 * section.cardWidth
        duration: 300

        EmbyDetailSeasonCard {
            id: sizer
            visible: false
            enabled: false
            media: section.first
            imageWidth: section.cardWidth
            imageHeight: section.cardHeight
        }
        ListView {
            id: list
            objectName: "seasonList"
            anchors.fill: parent
            leftMargin: 12
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: section.seasons
            delegate: EmbyDetailSeasonCard {
                required property embyItem item
                media: item
                imageWidth: section.cardWidth
                imageHeight: section.cardHeight
            }
        }
    }
}
