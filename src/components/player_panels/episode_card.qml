pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// One episode of the drawer: thumbnail (with a check mark when played), "IndexNumber. Name"
// and its run time; primary background when current.
Rectangle {
    id: card
    objectName: "episodeCard"

    property embyItem episode
    property real thumbWidth: 160
    property real thumbHeight: 90
    property bool current: false

    signal tapped(embyItem episode)

    readonly property bool played: episode.UserData.Played
    readonly property string heading: (episode.hasIndexNumber ? String(episode.IndexNumber) : "") + ". " + episode.Name

    Accessible.role: Accessible.ListItem
    Accessible.name: heading
    Accessible.selected: current
    Accessible.onPressAction: card.tapped(card.episode)
    activeFocusOnTab: true

    radius: 8
    color: current ? Theme.current.primary : "transparent"
    implicitHeight: thumbHeight + 12
    implicitWidth: 300

    Row {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 10
        Item {
            width: card.thumbWidth
            height: card.thumbHeight
            NetworkImgLayer {
                anchors.fill: parent
                url: card.episode.ImagesCustom.primary
            }
            Text {
                objectName: "playedMark"
                visible: card.played
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                text: PlayerIcons.of("check_circle")
                font.family: PlayerIcons.family
                font.pixelSize: 18
                color: Theme.current.primaryContainer
            }
        }
        Column {
            width: parent.width - card.thumbWidth - 10
            spacing: 4
            Text {
                objectName: "episodeHeading"
                width: parent.width
                text: card.heading
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Normal
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                objectName: "episodeRuntime"
                text: DisplayText.tickToTimeWithSeconds(card.episode.RunTimeTicks)
                color: "grey"
                font.pixelSize: 13
            }
        }
    }
    TapHandler {
        onTapped: card.tapped(card.episode)
    }
}
