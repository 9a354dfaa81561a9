import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.emby_episode_detail

// "/emby-episode-detail": registers this episode's controller under the route's id (or
// shares the one a lower page for the same id registered) and shows the page body for it.
Page {
    id: page
    objectName: "embyEpisodeDetailView"

    readonly property string itemId: route ? route.parameter("id") : ""
    readonly property var controller: registration.controller

    EpisodeDetailRegistration {
        id: registration
        tag: page.itemId
    }

    EmbyEpisodeDesktop {
        anchors.fill: parent
        controller: page.controller
    }
}
