import QtQuick
import kavul.components

// MediaCardV for a result of the search across servers: the second caption line names the
// server, and a tap calls tapAction with the item before the detail page opens.
PortraitMediaCard {
    id: card
    objectName: "mediaCardS"

    // Called with the item before the detail page opens (required).
    property var tapAction

    onTapped: MediaCard.openSearchResult(card.media, card.tapAction)

    MediaContentS {
        objectName: "caption"
        width: card.width
        media: card.media
    }
}
