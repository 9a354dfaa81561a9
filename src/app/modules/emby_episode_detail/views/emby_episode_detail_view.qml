pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.emby_episode_detail

// "/emby-episode-detail": the page body for the controller its binding registered under
// the episode's id.
Page {
    id: page
    objectName: "embyEpisodeDetailView"

    required property EmbyEpisodeDetailController controller

    EmbyEpisodeDesktop {
        anchors.fill: parent
        episodeController: page.controller
    }
}
