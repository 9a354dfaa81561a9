import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// A portrait card of one library item: the poster with the unplayed-count and rating
// badges and the played bar, then the name and the year. A tap opens the item's page.
Item {
    id: card
    objectName: "mediaCardV"

    property var media
    // The height of the image; the card adds its caption below.
    property real imageHeight: width / 0.65

    readonly property var unplayed: MediaCard.unplayedCount(media)
    readonly property var playedFraction: MediaCard.playedFraction(media)
    readonly property string rating: MediaCard.ratingText(media)

    implicitWidth: 120
    implicitHeight: imageArea.height + caption.implicitHeight

    Item {
        id: imageArea
        objectName: "imageArea"
        width: card.width
        height: card.imageHeight

        NetworkImgLayer {
            objectName: "cover"
            anchors.fill: parent
            url: MediaCard.portraitImage(card.media, card.width)
        }

        PBadge {
            objectName: "unplayedBadge"
            visible: card.unplayed !== undefined
            text: card.unplayed !== undefined ? String(card.unplayed) : ""
            type: "primary"
            atTop: 6
            atRight: 6
        }

        PBadge {
            objectName: "ratingBadge"
            visible: card.rating !== ""
            text: card.rating
            type: "gray"
            atBottom: 6
            atLeft: 6
        }

        ProgressStrip {
            objectName: "progress"
            visible: card.playedFraction !== undefined
            value: card.playedFraction !== undefined ? card.playedFraction : 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    MediaContentV {
        id: caption
        objectName: "caption"
        anchors.top: imageArea.bottom
        width: card.width
        media: card.media
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: MediaCard.openPortrait(card.media)
    }
}
