pragma ComponentBehavior: Bound
import QtQuick
import kavul.core
import kavul.components

// The horizontal list of landscape cards inside the card rows; `cardHeight` is the height
// of one card (an unseen copy of the first one), which the row takes for the list.
ListView {
    id: list
    objectName: "list"

    property real cardWidth
    property real imageHeight
    // The first of the items, for the height.
    property embyItem firstItem
    // The card drawn highlighted; -1 for none.
    property int highlightedIndex: -1
    // Given to every card: whether a tapped episode stays on the page (episodeTapped).
    property bool episodeInPlace: false
    // Given to every card: its long-press actions (none when unset).
    property list<string> actions
    // A card's episodeTapped and removeConfirmed.
    signal episodeTapped(embyItem episode)
    signal removeConfirmed(embyItem media)
    readonly property real cardHeight: sizer.implicitHeight

    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 12
    rightMargin: 12
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    MediaCardH {
        id: sizer
        visible: false
        enabled: false
        width: list.cardWidth
        imageHeight: list.imageHeight
        media: list.firstItem
    }

    // The list's model is an ItemListModel.
    delegate: MediaCardH {
        required property int index
        required property embyItem item
        required landscapeImage
        required landscapeTitle
        required landscapeSubtitle
        required playedFraction
        required played
        width: list.cardWidth
        imageHeight: list.imageHeight
        media: item
        highlighted: index === list.highlightedIndex
        episodeInPlace: list.episodeInPlace
        actions: list.actions
        onEpisodeTapped: episode => list.episodeTapped(episode)
        onRemoveConfirmed: media => list.removeConfirmed(media)
    }
}
