import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// MediaCardV for a result of the search across servers: the second caption line names the
// server, and a tap calls tapAction with the item before the detail page opens.
Item {
    id: card
    objectName: "mediaCardS"

    property var media
    property real imageHeight: width / 0.65
    // Called with the item before the detail page opens (required).
    property var tapAction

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

    MediaContentS {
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
        onClicked: MediaCard.openSearchResult(card.media, card.tapAction)
    }
}
