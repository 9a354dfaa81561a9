pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A season's picture with its unplayed count and name; a tap opens the season page.
Item {
    id: card
    objectName: "embyDetailSeasonCard"

    // The season's EmbyItem.
    property embyItem media
    property real imageWidth: 100
    property real imageHeight: 150

    // -1: no badge.
    readonly property int unplayed: MediaCard.unplayedCount(media)

    width: imageWidth
    implicitHeight: imageHeight + 4 + name.implicitHeight

    NetworkImgLayer {
        id: image
        width: card.imageWidth
        height: card.imageHeight
        url: card.media && card.media.ImagesCustom
             ? ImageUrl.format(card.media.ImagesCustom.primary, Math.floor(card.imageWidth)) : ""
        PBadge {
            visible: card.unplayed >= 0
            text: visible ? String(card.unplayed) : ""
            atTop: 6
            atRight: 6
            type: "primary"
        }
        HoverVeil {
            anchors.fill: parent
            shown: hover.hovered
        }
    }
    HoverHandler { id: hover }
    Label {
        id: name
        objectName: "name"
        y: image.height + 4
        width: card.imageWidth
        horizontalAlignment: Text.AlignHCenter
        text: card.media.Name
        font.pixelSize: 14
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.media.Name

    activeFocusOnTab: card.enabled
    Accessible.onPressAction: if (card.enabled) card.open()

    function open() {
        Router.toNamed(Routes.embySeason, { id: card.media.Id }, { media: card.media })
    }

    MouseArea {
        anchors.fill: parent
        enabled: card.enabled
        onClicked: card.open()
    }
}
