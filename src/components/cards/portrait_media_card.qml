pragma ComponentBehavior: Bound
import QtQuick
import kavul.core
import kavul.components

// A portrait card of one library item: the poster with the unplayed-count and rating
// badges and the played bar, and below it the caption the card is given. The card types
// differ only in their caption and their tap, so each supplies those two. What the card
// shows comes from `media`; a list's delegate gives its model's roles of the same names
// instead (ItemListModel), so nothing is worked out again per card.
Item {
    id: card

    property embyItem media
    // The poster's address before the card's width is put in.
    property string portraitImage: media.ImagesCustom.primary
    // -1: no badge, no bar.
    property int unplayedCount: MediaCard.unplayedCount(media)
    property real playedFraction: MediaCard.playedFraction(media)
    property string rating: MediaCard.ratingText(media)
    // The height of the image; the card adds its caption below.
    property real imageHeight: width / 0.65
    // The caption's item, laid under the image at the card's width.
    default property alias caption: captionSlot.data

    signal tapped()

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
            url: ImageUrl.format(card.portraitImage, Math.floor(card.width))
        }

        PBadge {
            objectName: "unplayedBadge"
            visible: card.unplayedCount >= 0
            text: visible ? String(card.unplayedCount) : ""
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
            visible: card.playedFraction >= 0
            value: Math.max(0, card.playedFraction)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }

        HoverVeil {
            anchors.fill: parent
            shown: hover.hovered
        }
    }

    Item {
        id: captionSlot
        anchors.top: imageArea.bottom
        width: card.width
        height: childrenRect.height
    }

    HoverHandler { id: hover }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.media.Name
    Accessible.onPressAction: card.tapped()
    activeFocusOnTab: true
}
