pragma ComponentBehavior: Bound
import QtQuick
import kavul.core
import kavul.components

// A portrait card of one library item: the poster with the unplayed-count and rating
// badges and the played bar, and below it the caption the card is given. The card types
// differ only in their caption and their tap, so each supplies those two.
Item {
    id: card

    property embyItem media
    // The height of the image; the card adds its caption below.
    property real imageHeight: width / 0.65
    // The caption's item, laid under the image at the card's width.
    default property alias caption: captionSlot.data

    signal tapped()

    readonly property var unplayed: MediaCard.unplayedCount(media)
    readonly property var playedFraction: MediaCard.playedFraction(media)
    readonly property string rating: MediaCard.ratingText(media)

    implicitWidth: 120
    implicitHeight: imageArea.height + captionSlot.childrenRect.height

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

    Item {
        id: captionSlot
        anchors.top: imageArea.bottom
        width: card.width
        height: childrenRect.height
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
