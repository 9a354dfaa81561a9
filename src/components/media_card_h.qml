pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A landscape card: episodes, the continue-playing row. A played mark, the played bar with
// round ends, a highlighted caption for the current episode. With `actions` given, a long
// press asks whether to remove the item from the continue-playing row (removeConfirmed on
// "Yes"; the home page removes it).
Item {
    id: card
    objectName: "mediaCardH"

    property embyItem media
    property bool highlighted: false
    property real imageHeight: width * 9 / 16
    // True where the page shows a tapped episode itself (episodeTapped) in place of opening
    // the episode page.
    property bool episodeInPlace: false
    // Action names; the continue-playing row passes ["remove"].
    property var actions

    readonly property var playedFraction: MediaCard.playedFraction(media)
    readonly property bool hasActions: actions !== undefined && actions !== null

    signal episodeTapped(var episode)
    signal removeConfirmed(var media)

    implicitWidth: 312
    implicitHeight: imageArea.height + caption.implicitHeight

    function askRemove() {
        Overlays.openDialog(Qt.resolvedUrl("remove_resume_dialog.qml"), { boxWidth: card.width / 2 })
            .then(function (answer) {
                if (answer === true)
                    card.removeConfirmed(card.media)
            })
    }

    Item {
        id: imageArea
        objectName: "imageArea"
        width: card.width
        height: card.imageHeight

        NetworkImgLayer {
            objectName: "cover"
            anchors.fill: parent
            url: MediaCard.landscapeImage(card.media, card.width)
        }

        ProgressStrip {
            objectName: "progress"
            visible: card.playedFraction !== undefined
            value: card.playedFraction !== undefined ? card.playedFraction : 0
            cornerRadius: 15
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 6
        }

        Text {
            objectName: "playedMark"
            visible: MediaCard.played(card.media)
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 3
            anchors.rightMargin: 3
            font.family: Glyphs.family
            font.pixelSize: 24
            text: MediaIcons.checkCircle
            color: Theme.current.primaryContainer
        }
    }

    MediaContentH {
        id: caption
        objectName: "caption"
        anchors.top: imageArea.bottom
        width: card.width
        media: card.media
        highlighted: card.highlighted
    }

    // Pointer handlers, so a long press also works inside the scrolling rows.
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        objectName: "tapArea"
        // The release that ends a long press still reports a tap.
        property bool held: false
        onPressedChanged: {
            if (pressed)
                held = false
        }
        onTapped: {
            if (!held && !MediaCard.openLandscape(card.media, card.episodeInPlace))
                card.episodeTapped(card.media)
        }
        onLongPressed: {
            held = true
            if (card.hasActions)
                card.askRemove()
        }
    }
}
