pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components

// MediaCardV for a result of the search across servers: the second caption line names the
// server, and a tap emits opening with the item before the detail page opens.
PortraitMediaCard {
    id: card
    objectName: "mediaCardS"

    // The page makes the item's server current here.
    signal opening(embyItem media)

    onTapped: {
        card.opening(card.media)
        MediaCard.openSearchResult(card.media)
    }

    MediaContentS {
        objectName: "caption"
        width: card.width
        media: card.media
    }
}
