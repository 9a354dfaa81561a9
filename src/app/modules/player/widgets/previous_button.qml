import QtQuick
import kavul.player
import kavul.framework

// Skip to the episode before the current one; nothing for a film.
Item {
    id: box
    readonly property var controller: Services.find("PlayerController")
    readonly property bool shown: controller !== null && controller.isEpisode

    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    BarButton {
        id: button
        objectName: "previousButton"
        visible: box.shown
        glyph: "skip_previous"
        iconSize: 28
        onClicked: box.controller.playPrevious()
    }
}
