#include "emby_episode_detail_controller.h"


#include "api/emby_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "util/media_util.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyEpisodeDetail, "kavul.emby_episode_detail")

namespace {

QCoro::Task<ItemList> withoutClient()
{
    throw std::runtime_error("no library client");
    co_return {};
}

} // namespace

EmbyEpisodeDetailController::EmbyEpisodeDetailController(QString id, std::optional<EmbyItem> media, bool idGiven,
                                                         QObject *parent)
    : EmbyDetailController(std::move(id), &lcEmbyEpisodeDetail, parent)
    , m_idGiven(idGiven)
{
    if (media) {
        m_card = media;
        setItem(std::move(*media));
    }
    // The page needs the settings service: without one this throws.
    m_prefs = kv::Registry::instance().find<PrefsService>();
}

EmbyEpisodeDetailController::~EmbyEpisodeDetailController() = default;

void EmbyEpisodeDetailController::onInit()
{
    // Read before any load, so the first answer already sees the copies.
    readSettings();
    findItemCache();

    if (!m_idGiven)
        return;
    if (!bindServer()) {
        qCDebug(lcEmbyEpisodeDetail) << "no current server: nothing is loaded";
        return;
    }
    fetchData(true);
}

// ---- loading ----

QCoro::Task<> EmbyEpisodeDetailController::fetchData(bool isFirst)
{
    return load(isFirst, true);
}

// A reload after a .strm probe that found streams does not probe again, which bounds the
// chain to one probe and one reload per load.
QCoro::Task<> EmbyEpisodeDetailController::load(bool isFirst, bool probe)
{
    QPointer<EmbyEpisodeDetailController> self(this);
    const QString id = m_id;
    // The season's list and the playback info follow from the episode's answer; the card the
    // page was opened from tells its season and series, so both are asked beside it, and an
    // answer that names another season, series or id drops them and asks again.
    std::optional<EpisodesRequest> episodes;
    std::optional<QCoro::Task<std::optional<PlaybackInfo>>> playback;
    try {
        if (isFirst)
            setApiState(APIState::loading);
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        QCoro::Task<std::optional<EmbyItem>> media = m_embyApi->getMedia(id);
        if (const EmbyItem *card = isFirst ? cardItem() : nullptr) {
            if (card->SeasonId && card->SeriesId)
                episodes = askEpisodes(*card);
            playback = askPlaybackInfo(id);
        }
        std::optional<EmbyItem> loaded = co_await media;
        if (!self)
            co_return;
        if (!loaded || !loaded->Id) {
            setApiState(APIState::failure);
            co_return;
        }
        setItem(std::move(*loaded));
        takeFlags(m_item);

        if (isFirst) {
            if (!episodes || episodes->seasonId != m_item.SeasonId.value_or(QString())
                || episodes->seriesId != m_item.SeriesId.value_or(QString()))
                episodes = askEpisodes(m_item);
            const QString itemId = m_item.Id.value_or(QString());
            if (itemId != id)
                playback.reset();
            if (!playback)
                playback = askPlaybackInfo(itemId);
            co_await takeEpisodes(std::move(episodes->request));
            if (!self)
                co_return;
            if (playback)
                co_await takePlayURL(std::move(*playback), itemId);
            else
                co_await fetchPlayURL(itemId);
            if (!self)
                co_return;
        }

        choosePreferredVersion();
        requireChosenSource();
        updateSubtitleIndex();
        setApiState(APIState::success);

        if (probe) {
            const bool reload = co_await probeStrm(id);
            if (!self)
                co_return;
            if (reload)
                load(false, false);
        }
    } catch (const std::exception &error) {
        qCWarning(lcEmbyEpisodeDetail).noquote() << "episode detail:" << errorText(error);
        if (self) {
            setApiState(APIState::failure);
            notify(QStringLiteral("Get_episode_detail_failed"), errorText(error));
        }
    }
}

EmbyEpisodeDetailController::EpisodesRequest EmbyEpisodeDetailController::askEpisodes(const EmbyItem &episode)
{
    QString seasonId = episode.SeasonId.value_or(QString());
    QString seriesId = episode.SeriesId.value_or(QString());
    QCoro::Task<ItemList> request =
        m_embyApi ? m_embyApi->getEpisodes(seasonId, seriesId) : withoutClient();
    return {std::move(seasonId), std::move(seriesId), std::move(request)};
}

QCoro::Task<> EmbyEpisodeDetailController::fetchEpisodes()
{
    co_await takeEpisodes(askEpisodes(m_item).request);
}

QCoro::Task<> EmbyEpisodeDetailController::takeEpisodes(QCoro::Task<ItemList> request)
{
    QPointer<EmbyEpisodeDetailController> self(this);
    ItemList episodes = co_await request;
    if (!self)
        co_return;
    // The season keeps the episodes that could be read.
    if (episodes.lost)
        notify(QStringLiteral("Get_episode_detail_failed"), episodes.lost.error);
    int index = 0;
    for (int i = 0; i < int(episodes.size()); ++i) {
        if (m_item.Id && episodes[size_t(i)].Id == m_item.Id) {
            index = i;
            break;
        }
    }
    if (m_items)
        m_items->remember(episodes);
    // The index first: the season row takes it when the list fills and it is built.
    setEpisodeIndex(index);
    m_episodes.setItems(std::move(episodes));
}

QCoro::Task<> EmbyEpisodeDetailController::fetchPlayURL()
{
    return fetchPlayURL(m_item.Id.value_or(QString()));
}

QCoro::Task<> EmbyEpisodeDetailController::reloaded()
{
    return fetchEpisodes();
}

// ---- episodes ----

void EmbyEpisodeDetailController::selectEpisodes(int index)
{
    setEpisodeIndex(std::max(index, 0));
}

void EmbyEpisodeDetailController::changeEpisode(EmbyItem episode)
{
    // Another episode's versions are its own: its load picks one as a first open does (the
    // preferred version, else the first), never the position chosen for this episode.
    setIndex(&m_mediaSourceIndex, 0, &EmbyDetailController::mediaSourceIndexChanged);
    setId(episode.Id.value_or(QString()));
    m_card = episode;
    setItem(std::move(episode));
    fetchData(true);
}

QCoro::QmlTask EmbyEpisodeDetailController::fetchDataAsync()
{
    return fetchData(true);
}

// ---- derived values ----

SelectedMedia EmbyEpisodeDetailController::selectedMedia() const
{
    SelectedMedia media = getSelectedMedia(m_item);
    media.title = m_item.Name;
    media.mediaSourceIndex = m_mediaSourceIndex;
    media.audioIndex = m_audioIndex;
    media.subtitleIndex = m_subtitleIndex;
    return media;
}

bool EmbyEpisodeDetailController::isLargeScreen() const
{
    return m_prefs->isLargeScreen();
}

void EmbyEpisodeDetailController::setEpisodeIndex(int index)
{
    if (index == m_episodeIndex)
        return;
    m_episodeIndex = index;
    Q_EMIT episodeIndexChanged();
}
