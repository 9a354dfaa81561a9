pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.components
import kavul.core
import kavul.player_panels

// The drawer of the season's episodes: a third of the window wide, full height, black at
// 85 %, at the right edge. A tap on a card closes it and emits picked with the episode.
Popup {
    id: drawer
    objectName: "episodeDrawer"

    property ItemListModel episodes: null
    property string currentId: ""

    signal picked(embyItem episode)

    parent: Overlay.overlay
    readonly property real areaWidth: parent ? parent.width : 800
    x: areaWidth - width
    y: 0
    width: areaWidth / 3
    height: parent ? parent.height : 600
    padding: 0
    // Holds the keys while open, so Escape closes it before it reaches the player.
    focus: true
    // A press beside it closes it through the episode button's guard.
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Qt.rgba(0, 0, 0, 0.85) }
    enter: Transition { NumberAnimation { property: "x"; from: drawer.areaWidth; to: drawer.areaWidth - drawer.width; duration: 100 } }

    ListView {
        id: list
        objectName: "episodeList"
        anchors.fill: parent
        clip: true
        model: drawer.episodes
        delegate: EpisodeCard {
            required property embyItem item
            required property string itemId
            width: list.width
            episode: item
            thumbWidth: drawer.areaWidth / 7
            thumbHeight: thumbWidth * 9 / 16
            current: itemId === drawer.currentId
            onTapped: episode => {
                drawer.close()
                drawer.picked(episode)
            }
        }
    }
}
