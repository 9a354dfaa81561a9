pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// A portrait card of one library item with the name and the year below the poster. A tap
// opens the item's page.
PortraitMediaCard {
    id: card
    objectName: "mediaCardV"

    property string yearText: { void Tr.locale; return MediaCard.yearText(card.media) }

    onTapped: MediaCard.openPortrait(card.media)

    MediaContentV {
        objectName: "caption"
        width: card.width
        media: card.media
        yearText: card.yearText
    }
}
