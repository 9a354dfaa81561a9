pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The item's primary image, a quarter of the screen wide, with the unplayed count, the
// rating and the played share over it.
Item {
    id: cover
    objectName: "embyDetailPrimaryCover"

    property embyItem media

    readonly property real coverWidth: (Window.window ? Window.window.width : 800) / 4
    // Numbers, or undefined for none: MediaCard's values, which no typed property holds.
    readonly property var unplayed: MediaCard.unplayedCount(media)
    readonly property var playedFraction: MediaCard.playedFraction(media)
    readonly property string rating: MediaCard.ratingText(media)

    width: coverWidth
    height: coverWidth / 0.7

    NetworkImgLayer {
        objectName: "image"
        anchors.fill: parent
        url: cover.media && cover.media.ImagesCustom
             ? ImageUrl.format(cover.media.ImagesCustom.primary, Math.floor(cover.coverWidth)) : ""
    }
    PBadge {
        objectName: "unplayedBadge"
        visible: cover.unplayed !== undefined && cover.unplayed !== null
        text: visible ? String(cover.unplayed) : ""
        atTop: 6
        atRight: 6
        type: "primary"
    }
    PBadge {
        objectName: "ratingBadge"
        visible: cover.media.hasCommunityRating
        text: cover.rating
        atBottom: 6
        atLeft: 6
        type: "gray"
    }
    ProgressStrip {
        objectName: "playedBar"
        visible: cover.playedFraction !== undefined && cover.playedFraction !== null
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        value: visible ? cover.playedFraction : 0
    }
}
