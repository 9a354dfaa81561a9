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
    // -1: not shown.
    readonly property int unplayed: MediaCard.unplayedCount(media)
    readonly property real playedFraction: MediaCard.playedFraction(media)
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
        visible: cover.unplayed >= 0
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
        visible: cover.playedFraction >= 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        value: visible ? cover.playedFraction : 0
    }
}
