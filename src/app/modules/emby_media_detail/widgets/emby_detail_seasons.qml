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

    // An ItemListModel (or array) of seasons, not empty.
    property var seasons
    property string title: ""

    readonly property real cardWidth: ScreenHelper.getPortionAuto()
    readonly property real cardHeight: cardWidth / 0.65
    readonly property int count: !seasons ? 0 : (seasons.count !== undefined ? seasons.count : seasons.length)
    readonly property embyItem first: count === 0 ? EmptyRecords.item() : (seasons.get ? seasons.get(0) : seasons[0])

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
                required property var item
                media: item
                imageWidth: section.cardWidth
                imageHeight: section.cardHeight
            }
        }
    }
}
