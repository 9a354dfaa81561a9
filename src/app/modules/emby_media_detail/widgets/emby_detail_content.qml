pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The detail line: rating, official rating, years and, for videos, the run time.
Row {
    id: line
    objectName: "embyDetailContent"

    property embyItem media

    readonly property bool hasRating: media !== undefined && media.hasCommunityRating
    readonly property bool hasOfficial: media !== undefined && media.hasOfficialRating

    spacing: 8

    Row {
        visible: line.hasRating
        spacing: 2
        Text {
            font.family: Glyphs.family
            font.pixelSize: 16
            text: "\ue838" // star
            color: "#FFFFC107"
        }
        Label {
            objectName: "rating"
            text: MediaCard.ratingText(line.media)
            font.pixelSize: 14
            font.bold: true
        }
    }
    Rectangle {
        visible: line.hasOfficial
        width: official.implicitWidth + 8
        height: official.implicitHeight + 2
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: "grey"
        Label {
            id: official
            objectName: "officialRating"
            anchors.centerIn: parent
            text: line.hasOfficial ? line.media.OfficialRating : ""
            font.pixelSize: 13
        }
    }
    Label {
        objectName: "years"
        text: line.media ? DisplayText.yearArea(line.media) : ""
        font.pixelSize: 14
    }
    Label {
        objectName: "runTime"
        visible: line.media !== undefined && line.media.MediaType === "Video"
        text: line.media && line.media.RunTimeTicks ? DisplayText.tickToTime(line.media.RunTimeTicks)
                                                    : DisplayText.tickToTime(0)
        font.pixelSize: 14
    }
}
