pragma ComponentBehavior: Bound

import QtQuick
import kavul.components
import kavul.core
import kavul.player_panels

// The episode button: shown only for an episode; opens the drawer of `episodes` with the
// card of `currentId` marked. picked gives the tapped episode (the player sets its title and
// switches to it).
Item {
    id: root
    objectName: "episodeButton"

    property bool isEpisode: false
    property ItemListModel episodes: null
    property string currentId: ""
    property real iconSize: 22

    signal picked(embyItem episode)

    implicitWidth: isEpisode ? button.implicitWidth : 0
    implicitHeight: isEpisode ? button.implicitHeight : 0
    visible: isEpisode

    function open() { drawer.open() }

    PanelIconButton {
        id: button
        objectName: "episodeIcon"
        visible: root.isEpisode
        iconName: "video_library"
        iconSize: root.iconSize
        Accessible.name: qsTr("All_episodes_of_season")
        onClicked: drawer.open()
    }
    PopupPressGuard { popup: drawer }
    EpisodeDrawer {
        id: drawer
        episodes: root.episodes
        currentId: root.currentId
        onPicked: episode => root.picked(episode)
    }
}
