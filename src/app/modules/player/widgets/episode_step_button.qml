pragma ComponentBehavior: Bound

import QtQuick
import kavul.player
import kavul.framework

// Skip to the episode after (forward) or before the current one; nothing for a film.
Item {
    id: box
    required property PlayerController controller
    required property bool forward
    readonly property bool shown: controller.isEpisode

    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    BarButton {
        id: button
        objectName: box.forward ? "nextButton" : "previousButton"
        visible: box.shown
        glyph: box.forward ? "skip_next" : "skip_previous"
        Accessible.name: box.forward ? qsTr("Next_episode") : qsTr("Previous_episode")
        iconSize: 28
        onClicked: box.forward ? box.controller.playNext() : box.controller.playPrevious()
    }
}
