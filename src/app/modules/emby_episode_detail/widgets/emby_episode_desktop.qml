pragma ComponentBehavior: Bound
import QtQuick
import kavul.framework
import kavul.route_names
import kavul.components
import kavul.emby_episode_detail

// The episode page body: the detail frame with the series name as title, a cover that
// opens the series, the episode's own detail line, and the row of the season's episodes.
EmbyDetailPage {
    id: desktop
    objectName: "embyEpisodeDesktop"

    required property EmbyEpisodeDetailController episodeController

    controller: episodeController
    title: desktop.item.SeriesName
    failureMessage: qsTr("Get_episode_detail_failed")
    onRefreshRequested: desktop.episodeController.fetchDataAsync()
    detailLine: EmbyEpisodeContent { media: desktop.item }
    playRowShown: desktop.item.hasId
    playButtonShown: desktop.episodeController.sources.count > 0
    episodes: desktop.episodeController.episodes

    onCoverTapped: {
        if (desktop.item.SeriesId !== "")
            Router.toNamed(Routes.embyMediaDetail(desktop.item.SeriesId), {}, {}, false)
    }

    ListCardHhPositioned {
        objectName: "seasonRow"
        visible: desktop.episodeController.episodes.count > 0
        width: parent.width
        title: qsTr("All_episodes_of_season")
        items: desktop.episodeController.episodes
        currentIndex: desktop.episodeController.episodeIndex
        onMoved: i => desktop.episodeController.selectEpisodes(i)
        onEpisodeTapped: episode => desktop.episodeController.changeEpisode(episode)
    }
}
