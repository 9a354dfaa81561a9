pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A landscape card: episodes, the continue-playing row. A played mark, the played bar with
// round ends, a highlighted caption for the current episode. With `actions` given, a long
// press asks whether to remove the item from the continue-playing row (removeConfirmed on
// "Yes"; the home page removes it). What the card shows comes from `media`; a list's
// delegate gives its model's roles of the same names instead (ItemListModel).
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
    property list<string> actions
    // The image's address before the card's width is put in.
    property string landscapeImage: MediaCard.landscapeAddress(media)
    property string landscapeTitle: MediaCard.landscapeTitle(media)
    property string landscapeSubtitle: { void Tr.locale; return MediaCard.landscapeSubtitle(media) }
    // -1: no bar.
    property real playedFraction: MediaCard.playedFraction(media)
    property bool played: MediaCard.played(media)

    readonly property bool hasActions: actions.length > 0

    signal episodeTapped(embyItem episode)
    signal removeConfirmed(embyItem media)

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
            url: ImageUrl.format(card.landscapeImage, Math.floor(card.width))
        }

        ProgressStrip {
            objectName: "progress"
            visible: card.playedFraction >= 0
            value: Math.max(0, card.playedFraction)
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
            visible: card.played
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 3
            anchors.rightMargin: 3
            font.family: Glyphs.family
            font.pixelSize: 24
            text: MediaIcons.checkCircle
            color: Theme.current.primaryContainer
        }

        HoverVeil {
            anchors.fill: parent
            shown: hover.hovered
        }
    }

    MediaContentH {
        id: caption
        objectName: "caption"
        anchors.top: imageArea.bottom
        width: card.width
        title: card.landscapeTitle
        subtitle: card.landscapeSubtitle
        highlighted: card.highlighted
    }

    // Pointer handlers, so a long press also works inside the scrolling rows.
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    function open() {
        if (!MediaCard.openLandscape(card.media, card.episodeInPlace))
            card.episodeTapped(card.media)
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.landscapeTitle + (card.landscapeSubtitle !== "" ? ", " + card.landscapeSubtitle : "")
    Accessible.onPressAction: card.open()
    activeFocusOnTab: true

    TapHandler {
        objectName: "tapArea"
        // The release that ends a long press still reports a tap.
        property bool held: false
        onPressedChanged: {
            if (pressed)
                held = false
        }
        onTapped: {
            if (!held)
                card.open()
        }
        onLongPressed: {
            held = true
            if (card.hasActions)
                card.askRemove()
        }
    }
}
