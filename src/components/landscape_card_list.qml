pragma ComponentBehavior: Bound
import QtQuick
import kavul.components

// The horizontal list of landscape cards inside the card rows; `cardHeight` is the height
// of one card (an unseen copy of the first one), which the row takes for the list.
ListView {
    id: list
    objectName: "list"

    property real cardWidth
    property real imageHeight
    // The first of the items, for the height.
    property var firstItem
    // The card drawn highlighted; -1 for none.
    property int highlightedIndex: -1
    // Given to every card: whether a tapped episode stays on the page (episodeTapped).
    property bool episodeInPlace: false
    // Given to every card: its long-press actions (none when unset).
    property var actions
    // A card's episodeTapped and removeConfirmed.
    signal episodeTapped(var episode)
    signal removeConfirmed(var media)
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

    delegate: MediaCardH {
        required property int index
        required property var model
        width: list.cardWidth
        imageHeight: list.imageHeight
        media: model.item !== undefined ? model.item : model.modelData
        highlighted: index === list.highlightedIndex
        episodeInPlace: list.episodeInPlace
        actions: list.actions
        onEpisodeTapped: episode => list.episodeTapped(episode)
        onRemoveConfirmed: media => list.removeConfirmed(media)
    }
}
