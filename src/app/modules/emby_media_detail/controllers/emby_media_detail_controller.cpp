#include "emby_media_detail_controller.h"


#include "api/emby_api.h"
#include "service/prefs_service.h"
#include "util/media_util.h"

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyMediaDetail, "kavul.emby_media_detail")

EmbyMediaDetailController::EmbyMediaDetailController(QString id, std::optional<EmbyItem> media, QObject *parent)
    : EmbyDetailController(std::move(id), &lcEmbyMediaDetail, parent)
{
    if (media)
        setItem(std::move(*media));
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

QCoro::Task<> EmbyMediaDetailController::load(bool isFirst, bool probe)
{
    QPointer<EmbyMediaDetailController> self(this);
    const QString id = m_id;
    if (isFirst)
        setApiState(APIState::loading);
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(id);
        if (!self)
            co_return;
        if (!loaded || !loaded->Id) {
            setApiState(APIState::failure);
        } else {
            setItem(*loaded);
            takeFlags(*loaded);

            const bool isSeries = loaded->Type.value_or(QString()) == QLatin1String("Series");
            if (!isSeries) {
                choosePreferredVersion();
                updateSubtitleIndex();
                co_await fetchPlayURL(loaded->Id.value_or(QString()));
                if (!self)
                    co_return;
            } else if (isFirst) {
                co_await fetchSeasons();
                if (!self)
                    co_return;
                co_await fetchNextups();
                if (!self)
                    co_return;
                if (!nextUps().empty()) {
                    co_await fetchPlayURL(nextUps().front().Id.value_or(QString()));
                    if (!self)
                        co_return;
                }
            }

            requireChosenSource();
            setApiState(APIState::success);

            if (probe) {
                const bool reload = co_await probeStrm(id);
                if (!self)
                    co_return;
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
    Q_EMIT selectedMediaChanged();
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        ItemList items = co_await m_embyApi->getNextUp(m_id);
        if (!self)
            co_return;
        const LostEntries lost = items.lost;
        if (m_items)
            m_items->remember(items);
        m_nextUps.setItems(std::move(items));
        Q_EMIT selectedMediaChanged();
        if (lost)
            notify(QStringLiteral("Get_next_ups_failed"), lost.error);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "next up:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_next_ups_failed"), errorText(error));
    }
}

QCoro::Task<> EmbyMediaDetailController::fetchSeasons()
{
    QPointer<EmbyMediaDetailController> self(this);
    m_seasons.clear();
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        ItemList items = co_await m_embyApi->getSeasons(m_item.Id.value_or(QString()));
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
    fetchData(true);
    fetchSimilar();
}

// ---- derived values ----

std::optional<SelectedMedia> EmbyMediaDetailController::selectedMedia() const
{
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
    if (m_item.Type.value_or(QString()) == QLatin1String("Series") && m_item.SeriesName)
        return *m_item.SeriesName;
    return m_item.Name.value_or(QString());
}
