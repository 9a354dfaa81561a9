pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The episode page's detail line: the name, the community rating with a star, the official
// rating in a small box, the years and, for videos, the run time.
RowLayout {
    id: line
    objectName: "embyEpisodeContent"

    property embyItem media

    readonly property bool hasRating: media !== undefined && media.hasCommunityRating
    readonly property bool hasOfficial: media !== undefined && media.hasOfficialRating
    readonly property bool isVideo: media !== undefined && media.MediaType === "Video"

    spacing: 10

    Label {
        objectName: "name"
        text: line.media && line.media.Name ? line.media.Name : ""
        font.pixelSize: 14
        font.bold: true
        color: Theme.current.onSurface
    }

    RowLayout {
        objectName: "rating"
        visible: line.hasRating
        spacing: 2
        Text {
            font.family: Glyphs.family
            font.pixelSize: 16
            text: "\ue838" // star
            color: "#FFFFC107"
        }
        Label {
            objectName: "ratingText"
            text: line.hasRating ? Number(line.media.CommunityRating).toFixed(1) : ""
            font.pixelSize: 14
            font.bold: true
            color: Theme.current.onSurface
        }
    }

    Rectangle {
        objectName: "officialRating"
        visible: line.hasOfficial
        implicitWidth: official.implicitWidth + 8
        implicitHeight: official.implicitHeight + 2
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: "grey"
        Label {
            id: official
            anchors.centerIn: parent
            text: line.hasOfficial ? line.media.OfficialRating : ""
            font.pixelSize: 13
            color: Theme.current.onSurface
        }
    }

    Label {
        objectName: "years"
        text: line.media ? DisplayText.yearArea(line.media) : ""
        font.pixelSize: 14
        color: Theme.current.onSurface
    }

    Label {
        objectName: "runTime"
        visible: line.isVideo
        text: DisplayText.tickToTime(line.media && line.media.RunTimeTicks !== undefined ? line.media.RunTimeTicks : 0)
        font.pixelSize: 14
        color: Theme.current.onSurface
    }
}
