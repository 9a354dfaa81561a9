pragma ComponentBehavior: Bound

import QtQuick
import kavul.player
import kavul.framework

// Skip to the episode before the current one; nothing for a film.
Item {
    id: box
    required property PlayerController controller
    readonly property bool shown: controller.isEpisode

    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    BarButton {
        id: button
        objectName: "previousButton"
        visible: box.shown
        glyph: "skip_previous"
        Accessible.name: qsTr("Previous_episode")
        iconSize: 28
        onClicked: box.controller.playPrevious()
    }
}
