/*
 * Loads the detail page of a film or series and keeps its rows and playback choice current. onInit
 * needs the settings and a bound server before it starts two independent loads, one for the item
 * and one for similar titles. load asks for the item and, when the card already tells the type,
 * for the data that type needs at the same time; the take functions then fill the rows in a fixed
 * order. Each row reports its own failure, while a failure of the item itself fails the page.
 * Coroutines that resume after the controller is gone stop at their self check.
 */
#include "emby_media_detail_controller.h"


#include "api/emby_api.h"
#include "api/play_api.h"
#include "service/prefs_service.h"
#include "util/media_util.h"

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyMediaDetail, "kavul.emby_media_detail")

EmbyMediaDetailController::EmbyMediaDetailController(QString id, std::optional<EmbyItem> media, QObject *parent)
    : EmbyDetailController(std::move(id), &lcEmbyMediaDetail, parent)
{
    if (media) {
        // The copy has to come first, because the next line moves the item out of media.
        m_card = media;
        setItem(std::move(*media));
    }
}

EmbyMediaDetailController::~EmbyMediaDetailController() = default;

void EmbyMediaDetailController::onInit()
{
    findItemCache();

    if (!m_prefs) {
        qCWarning(lcEmbyMediaDetail) << "no settings service; nothing is loaded";
        return;
    }
    readSettings();
    if (!bindServer())
        return;

    // Neither task is awaited, so both loads run side by side and a failure in one does not hold
    // up the other.
    fetchData(true);
    fetchSimilar();
}

// ---- loading ----

QCoro::Task<> EmbyMediaDetailController::fetchData(bool isFirst)
{
    // A reload started by a probe does not probe again, so a source that stays "strm" on
    // the server cannot start an endless chain of reloads.
    co_await load(isFirst, true);
}

namespace {

bool isSeries(const EmbyItem &item)
{
    // An item without a type counts as not being a series and takes the film path.
    return item.Type.value_or(QString()) == QLatin1String("Series");
}

QCoro::Task<ItemList> withoutClient()
{
    throw std::runtime_error("no library client");
    // Never reached, but it makes this function a coroutine. The exception is therefore kept in
    // the task and raised at the co_await, where the callers handle it; without this line it would
    // be thrown at the call itself.
    co_return {};
}

} // namespace

// A series' next-up episodes, or the error that asking raised.
struct EmbyMediaDetailController::NextUpAnswer
{
    ItemList items;
    // Carried as a value so that load can fill the seasons first and then pass the error to
    // takeNextUps, which reports it without failing the page.
    std::exception_ptr error;
    // For the first item; unset when the list is empty or there is no playback client.
    std::optional<QCoro::Task<std::optional<PlaybackInfo>>> playback;
};

// A series' rows as asked: its seasons, its next-up episodes, and the first next-up
// episode's playback info, asked as soon as the next-up list is in.
struct EmbyMediaDetailController::SeriesRequests
{
    // Compared with the id of the loaded item, to tell whether these rows belong to it.
    QString seriesId;
    QCoro::Task<ItemList> seasons;
    QCoro::Task<NextUpAnswer> nextUps;
};

// QCoro tasks start running when they are created, so both requests are under way before either is
// awaited.
EmbyMediaDetailController::SeriesRequests EmbyMediaDetailController::askSeriesRows(QString seriesId)
{
    if (!m_embyApi)
        return {seriesId, withoutClient(), askNextUps(seriesId)};
    return {seriesId, m_embyApi->getSeasons(seriesId), askNextUps(seriesId)};
}

QCoro::Task<EmbyMediaDetailController::NextUpAnswer> EmbyMediaDetailController::askNextUps(QString seriesId)
{
    QPointer<EmbyMediaDetailController> self(this);
    NextUpAnswer answer;
    try {
        // A named task: GCC 12 destroys a temporary of a conditional inside co_await twice.
        QCoro::Task<ItemList> request = m_embyApi ? m_embyApi->getNextUp(seriesId) : withoutClient();
        answer.items = co_await request;
    } catch (...) {
        // Catching everything here keeps the task itself from failing; the caller looks at
        // answer.error instead.
        answer.error = std::current_exception();
        co_return answer;
    }
    // A closed page asks for nothing more.
    if (self && !answer.items.empty())
        answer.playback = askPlaybackInfo(answer.items.front().Id.value_or(QString()));
    co_return answer;
}

// With isFirst false this is a quiet reload: no loading state is shown, the card is not consulted,
// and a series keeps its present rows. probe decides whether probeStrm runs at the end.
QCoro::Task<> EmbyMediaDetailController::load(bool isFirst, bool probe)
{
    QPointer<EmbyMediaDetailController> self(this);
    // The handler at the end logs the id before it checks self, so it needs a copy that outlives
    // the controller.
    const QString id = m_id;
    if (isFirst)
        setApiState(APIState::loading);
    // What the item's type decides is asked beside the item when the card tells the type; an
    // answer of another type drops it and asks again.
    std::optional<QCoro::Task<std::optional<PlaybackInfo>>> filmPlayback;
    std::optional<SeriesRequests> seriesRows;
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        QCoro::Task<std::optional<EmbyItem>> media = m_embyApi->getMedia(id);
        const EmbyItem *card = isFirst ? cardItem() : nullptr;
        // The card's type is only a guess at what the server will answer. It lets the second
        // request start early, and the result is checked against the loaded item before it is
        // used.
        if (card && card->Type) {
            if (isSeries(*card))
                seriesRows = askSeriesRows(id);
            else
                filmPlayback = askPlaybackInfo(id);
        }
        std::optional<EmbyItem> loaded = co_await media;
        if (!self)
            co_return;
        // An answer without an item or without an id fails the page silently; only exceptions also
        // show a notification.
        if (!loaded || !loaded->Id) {
            setApiState(APIState::failure);
        } else {
            setItem(*loaded);
            takeFlags(*loaded);
            const QString loadedId = *loaded->Id;

            if (!isSeries(*loaded)) {
                choosePreferredVersion();
                updateSubtitleIndex();
                // The early answer counts only for the id it was asked for. If 7 was requested and
                // the item comes back with id 8, playback is asked again for 8. The same happens
                // when the card gave no type or said series.
                if (filmPlayback && loadedId == id)
                    co_await takePlayURL(std::move(*filmPlayback), loadedId);
                else
                    co_await fetchPlayURL(loadedId);
                if (!self)
                    co_return;
            } else if (isFirst) {
                // Covers a card that was missing, had no type or named another type, as well as an
                // item that came back under another id.
                if (!seriesRows || seriesRows->seriesId != loadedId)
                    seriesRows = askSeriesRows(loadedId);
                // The requests are already running, so awaiting them in turn only fixes the order
                // in which the results are shown. takeSeasons handles its own errors, so failed
                // seasons do not stop the next-up row.
                co_await takeSeasons(std::move(seriesRows->seasons));
                if (!self)
                    co_return;
                NextUpAnswer nextUps = co_await seriesRows->nextUps;
                if (!self)
                    co_return;
                takeNextUps(std::move(nextUps.items), nextUps.error);
                // The local nextUps hides the member function of that name, and its items were
                // moved away by the call above, so the episode is read through this->nextUps().
                if (!nextUps.error && !this->nextUps().empty()) {
                    const QString episodeId = this->nextUps().front().Id.value_or(QString());
                    if (nextUps.playback)
                        co_await takePlayURL(std::move(*nextUps.playback), episodeId);
                    else
                        co_await fetchPlayURL(episodeId);
                    if (!self)
                        co_return;
                }
            }

            requireChosenSource();
            // Set before the probe, so the page is already usable while probeStrm is waiting.
            setApiState(APIState::success);

            if (probe) {
                const bool reload = co_await probeStrm(id);
                if (!self)
                    co_return;
                // Not awaited: the reload carries on by itself and leaves the page's content up
                // until its answer arrives.
                if (reload)
                    load(false, false);
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "media detail" << id << ":" << errorText(error);
        if (self) {
            setApiState(APIState::failure);
            notify(QStringLiteral("Get_media_detail_failed"), errorText(error));
        }
    }
}

// Clears the row first, so a refresh does not leave old titles standing if the request fails.
// Errors are notified but leave the page's state alone.
QCoro::Task<> EmbyMediaDetailController::fetchSimilar()
{
    QPointer<EmbyMediaDetailController> self(this);
    m_similar.clear();
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        ItemsPage page = co_await m_embyApi->getSimilar(m_id);
        if (!self)
            co_return;
        // remember has to see the items before setItems takes them by move.
        if (m_items)
            m_items->remember(page.items);
        m_similar.setItems(std::move(page.items));
        if (page.lost)
            notify(QStringLiteral("Get_similar_failed"), page.lost.error);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "similar items:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_similar_failed"), errorText(error));
    }
}

QCoro::Task<> EmbyMediaDetailController::fetchNextups()
{
    QPointer<EmbyMediaDetailController> self(this);
    m_nextUps.clear();
    // For a series the selected media is the first next-up episode, so emptying the row changes it
    // too.
    Q_EMIT selectedMediaChanged();
    ItemList items;
    std::exception_ptr error;
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        items = co_await m_embyApi->getNextUp(m_id);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        takeNextUps(std::move(items), error);
}

void EmbyMediaDetailController::takeNextUps(ItemList items, std::exception_ptr error)
{
    // Clears again because load calls this without going through fetchNextups. The signal is sent
    // once for the emptied row and once more when the new first episode is in place.
    m_nextUps.clear();
    Q_EMIT selectedMediaChanged();
    try {
        // Rethrowing sends a failed request through the same handler as an error raised while the
        // row is filled.
        if (error)
            std::rethrow_exception(error);
        // Copied before items is moved. The notification follows setItems, so the entries that
        // could be read are shown even when others were lost.
        const LostEntries lost = items.lost;
        if (m_items)
            m_items->remember(items);
        m_nextUps.setItems(std::move(items));
        Q_EMIT selectedMediaChanged();
        if (lost)
            notify(QStringLiteral("Get_next_ups_failed"), lost.error);
    } catch (const std::exception &e) {
        qCWarning(lcEmbyMediaDetail).noquote() << "next up:" << errorText(e);
        notify(QStringLiteral("Get_next_ups_failed"), errorText(e));
    }
}

QCoro::Task<> EmbyMediaDetailController::fetchSeasons()
{
    m_seasons.clear();
    // Checked here because there would be no client to create the task that takeSeasons awaits.
    if (!m_embyApi) {
        qCWarning(lcEmbyMediaDetail).noquote() << "seasons: no library client";
        notify(QStringLiteral("Get_seasons_failed"), QStringLiteral("no library client"));
        co_return;
    }
    co_await takeSeasons(m_embyApi->getSeasons(m_item.Id.value_or(QString())));
}

// Takes a request that is already running, so load can start it early and fetchSeasons can start
// it on the spot. Errors derived from std::exception end here.
QCoro::Task<> EmbyMediaDetailController::takeSeasons(QCoro::Task<ItemList> request)
{
    QPointer<EmbyMediaDetailController> self(this);
    m_seasons.clear();
    try {
        ItemList items = co_await request;
        if (!self)
            co_return;
        const LostEntries lost = items.lost;
        if (m_items)
            m_items->remember(items);
        m_seasons.setItems(std::move(items));
        if (lost)
            notify(QStringLiteral("Get_seasons_failed"), lost.error);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "seasons:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_seasons_failed"), errorText(error));
    }
}

// ---- QML forms ----

void EmbyMediaDetailController::refresh()
{
    // Passing true brings back the loading state and, for a series, fetches seasons and next-up
    // episodes again.
    fetchData(true);
    fetchSimilar();
}

// ---- derived values ----

std::optional<SelectedMedia> EmbyMediaDetailController::selectedMedia() const
{
    // A series is played through its first next-up episode; without one there is nothing to
    // select. The source, audio and subtitle indices are the controller's current choices and
    // replace those set by getSelectedMedia.
    SelectedMedia media;
    if (m_item.Type.value_or(QString()) == QLatin1String("Series")) {
        if (nextUps().empty())
            return std::nullopt;
        const EmbyItem &episode = nextUps().front();
        media = getSelectedMedia(episode);
        media.title = episode.Name;
    } else {
        media = getSelectedMedia(m_item);
    }
    media.mediaSourceIndex = m_mediaSourceIndex;
    media.audioIndex = m_audioIndex;
    media.subtitleIndex = m_subtitleIndex;
    return media;
}

QString EmbyMediaDetailController::castTitle() const
{
    // A series without SeriesName falls back to its Name like any other item, and a missing Name
    // gives an empty title.
    if (m_item.Type.value_or(QString()) == QLatin1String("Series") && m_item.SeriesName)
        return *m_item.SeriesName;
    return m_item.Name.value_or(QString());
}
