#include "emby_media_detail_controller.h"

#include "controllers/emby_favorite_controller.h"
#include "controllers/emby_home_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/callback.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "util/media_util.h"

#include <QTimer>

#include <chrono>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyMediaDetail, "kavul.emby_media_detail")

namespace {

void notify(const QString &titleKey, const QString &message)
{
    kv::Overlays::instance().showSnackbar({.title = kv::tr(titleKey), .message = message});
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Whether a position handed back by a player is present and not zero.
bool nonZeroPosition(const QVariant &position)
{
    if (!position.isValid() || position.isNull())
        return false;
    if (position.metaType() == QMetaType::fromType<std::chrono::milliseconds>())
        return position.value<std::chrono::milliseconds>().count() != 0;
    if (position.metaType() == QMetaType::fromType<std::chrono::microseconds>())
        return position.value<std::chrono::microseconds>().count() != 0;
    if (position.metaType() == QMetaType::fromType<std::chrono::seconds>())
        return position.value<std::chrono::seconds>().count() != 0;
    bool ok = false;
    const double value = position.toDouble(&ok);
    return ok && value != 0.0;
}

QVariantMap mirrorMap(const ServerMirror &mirror)
{
    auto opt = [](const auto &v) { return v ? QVariant(*v) : QVariant(); };
    return {{QStringLiteral("id"), opt(mirror.id)},
            {QStringLiteral("remark"), opt(mirror.remark)},
            {QStringLiteral("scheme"), opt(mirror.scheme)},
            {QStringLiteral("host"), opt(mirror.host)},
            {QStringLiteral("port"), opt(mirror.port)},
            {QStringLiteral("isVisible"), opt(mirror.isVisible)},
            {QStringLiteral("isDefault"), opt(mirror.isDefault)}};
}

QVariantList selectList(const std::vector<Select> &options)
{
    QVariantList out;
    for (const auto &option : options)
        out << QVariant::fromValue(option);
    return out;
}

} // namespace

EmbyMediaDetailController::EmbyMediaDetailController(QString id, QObject *parent)
    : kv::Service(parent)
    , m_id(std::move(id))
{
    auto &registry = kv::Registry::instance();
    m_prefs = registry.tryFind<PrefsService>();
    m_embyApi = registry.tryFind<EmbyAPI>();
    m_playApi = registry.tryFind<PlayAPI>();

    QPointer<EmbyMediaDetailController> self(this);
    m_backAction = QVariant::fromValue(kv::Callback([self](const QVariantList &args) {
        if (self)
            self->updateDataWhenBack(args.isEmpty() ? QVariant() : args.first());
    }));
}

EmbyMediaDetailController::~EmbyMediaDetailController() = default;

void EmbyMediaDetailController::onInit()
{
    if (kv::Route *route = kv::Router::instance().current()) {
        const QVariant media = route->argument(routes::arg::media);
        if (media.metaType() == QMetaType::fromType<EmbyItem>())
            setItem(media.value<EmbyItem>());
    }

    auto &registry = kv::Registry::instance();
    m_homeController = registry.tryFind<EmbyHomeController>();
    m_favorites = registry.tryFind<EmbyFavoriteController>();

    if (!m_prefs) {
        qCWarning(lcEmbyMediaDetail) << "no settings service; nothing is loaded";
        return;
    }
    m_playSetting = PlaySetting::deserialize(m_prefs->playSetting());
    m_mpvSetting = MpvSetting::deserialize(m_prefs->mpvSetting());
    m_librarySetting = LibrarySetting::deserialize(m_prefs->librarySetting());
    Q_EMIT playSettingChanged();
    Q_EMIT mpvSettingChanged();

    m_server = m_prefs->server();
    if (!m_server)
        return;
    if (m_playApi)
        m_playApi->setBaseURL(*m_server);
    if (m_embyApi)
        m_embyApi->setBaseURL(*m_server);

    m_mirrors = {ServerMirror::fromServer(*m_server)};
    for (const auto &mirror : m_server->mirrors.value_or(std::vector<ServerMirror>{}))
        m_mirrors.push_back(mirror);
    Q_EMIT mirrorsChanged();
    Q_EMIT mirrorIndexChanged();
    for (size_t i = 0; i < m_mirrors.size(); ++i) {
        if (m_mirrors[i].isDefault.value_or(false)) {
            setMirrorIndex(int(i));
            break;
        }
    }

    fetchData(true);
    fetchSimilar();
}

void EmbyMediaDetailController::onClose()
{
    if (!m_favorites)
        return;
    const std::optional<bool> loaded = m_item.UserData ? m_item.UserData->IsFavorite : std::nullopt;
    if (loaded && *loaded == m_isFavorite)
        return;
    // Run right after the close, against the favourites controller only: this one is
    // about to be deleted.
    QPointer<EmbyFavoriteController> favorites = m_favorites;
    const QString id = m_id;
    const QString action = m_isFavorite ? QStringLiteral("add") : QStringLiteral("remove");
    const QString type = m_item.Type.value_or(QString());
    const EmbyItem item = m_item;
    QTimer::singleShot(0, favorites.data(), [favorites, id, action, type, item] {
        if (favorites)
            favorites->updateData(id, action, type, item);
    });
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
    if (isFirst)
        setApiState(APIState::loading);
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(m_id);
        if (!self)
            co_return;
        if (!loaded || !loaded->Id) {
            setApiState(APIState::failure);
        } else {
            setItem(*loaded);
            setIsFavorite(loaded->UserData ? loaded->UserData->IsFavorite.value_or(false) : false);
            setIsPlayed(loaded->UserData ? loaded->UserData->Played.value_or(false) : false);

            const bool isSeries = loaded->Type.value_or(QString()) == QLatin1String("Series");
            if (!isSeries) {
                const QString preferred = m_librarySetting.preferredVersion.value_or(QString());
                if (!loaded->MediaSources.empty() && m_librarySetting.preferredVersion) {
                    for (size_t i = 0; i < loaded->MediaSources.size(); ++i) {
                        const QString name = loaded->MediaSources[i].Name.value_or(QString()).toLower();
                        if (name.contains(preferred)) {
                            setIndex(&m_mediaSourceIndex, int(i), &EmbyMediaDetailController::mediaSourceIndexChanged);
                            setIndex(&m_audioIndex, 0, &EmbyMediaDetailController::audioIndexChanged);
                            Q_EMIT streamsChanged();
                            updateSubtitleIndex();
                            updatePlayUrl();
                        }
                    }
                }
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

            const auto &sources = m_item.MediaSources;
            if (!sources.empty() && (m_mediaSourceIndex < 0 || size_t(m_mediaSourceIndex) >= sources.size()))
                throw std::out_of_range("the chosen version is not among the item's sources");
            setApiState(APIState::success);

            const MediaSource *chosen = chosenSource();
            if (probe && chosen && chosen->Container.value_or(QString()) == QLatin1String("strm") && m_playbackInfo
                && !m_playbackInfo->MediaSources.empty()) {
                if (size_t(m_mediaSourceIndex) >= m_playbackInfo->MediaSources.size())
                    throw std::out_of_range("the chosen version is not among the playback sources");
                if (!m_playApi)
                    throw std::runtime_error("no playback client");
                const QString sourceId = m_playbackInfo->MediaSources[size_t(m_mediaSourceIndex)].Id;
                std::optional<PlaybackInfo> opened = co_await m_playApi->getStrmInfo(m_id, sourceId);
                if (!self)
                    co_return;
                setPlaybackInfo(opened);
                if (opened && size_t(m_mediaSourceIndex) < opened->MediaSources.size()
                    && !opened->MediaSources[size_t(m_mediaSourceIndex)].MediaStreams.empty())
                    load(false, false);
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "media detail" << m_id << ":" << errorText(error);
        if (self) {
            setApiState(APIState::failure);
            notify(QStringLiteral("Get_media_detail_failed"), errorText(error));
        }
    }
    if (self) {
        Q_EMIT rebuildRequested();
        Q_EMIT dataLoaded();
    }
}

QCoro::Task<> EmbyMediaDetailController::fetchPlayURL(QString itemId)
{
    QPointer<EmbyMediaDetailController> self(this);
    try {
        if (!m_playApi)
            throw std::runtime_error("no playback client");
        std::optional<PlaybackInfo> info = co_await m_playApi->getPlaybackInfo(itemId);
        if (!self)
            co_return;
        setPlaybackInfo(std::move(info));
        updatePlayUrl();
    } catch (const std::exception &error) {
        qCDebug(lcEmbyMediaDetail).noquote()
            << "fetch url failed" << errorText(error) << (self ? self->m_item.Id.value_or(QString()) : QString());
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
        m_similar.setItems(std::move(page.items));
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
        std::vector<EmbyItem> items = co_await m_embyApi->getNextUp(m_id);
        if (!self)
            co_return;
        m_nextUps.setItems(std::move(items));
        Q_EMIT selectedMediaChanged();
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
        std::vector<EmbyItem> items = co_await m_embyApi->getSeasons(m_item.Id.value_or(QString()));
        if (!self)
            co_return;
        m_seasons.setItems(std::move(items));
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "seasons:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_seasons_failed"), errorText(error));
    }
}

// ---- toggles and reloads ----

QCoro::Task<> EmbyMediaDetailController::toggleFavorite()
{
    const bool value = !m_isFavorite;
    setIsFavorite(value);
    Q_EMIT rebuildRequested();
    if (!m_embyApi)
        co_return;
    try {
        co_await m_embyApi->toggleFavorite(m_id, value);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "favourite:" << errorText(error);
    }
}

QCoro::Task<> EmbyMediaDetailController::togglePlayed()
{
    QPointer<EmbyMediaDetailController> self(this);
    const bool value = !m_isPlayed;
    setIsPlayed(value);
    Q_EMIT rebuildRequested();
    QPointer<EmbyHomeController> home = m_homeController;
    try {
        if (m_embyApi)
            co_await m_embyApi->togglePlayed(m_id, value);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "played:" << errorText(error);
    }
    if (self)
        co_await updateData();
    if (home)
        home->fetchResumes();
}

QCoro::Task<> EmbyMediaDetailController::updateData()
{
    QPointer<EmbyMediaDetailController> self(this);
    QPointer<EmbyHomeController> home = m_homeController;
    const bool hadPercentage = m_item.UserData && m_item.UserData->PlayedPercentage;
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(m_id);
        const bool hasPercentage = loaded && loaded->UserData && loaded->UserData->PlayedPercentage;
        if (home && (hasPercentage || hadPercentage))
            home->fetchResumes();
        if (!self)
            co_return;
        if (loaded && loaded->Id)
            setItem(std::move(*loaded));
    } catch (const std::exception &error) {
        qCWarning(lcEmbyMediaDetail).noquote() << "reload of" << m_id << ":" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_movie_detail_failed"), errorText(error));
    }
    if (self) {
        Q_EMIT rebuildRequested();
        Q_EMIT updated();
    }
}

QCoro::Task<> EmbyMediaDetailController::updateDataWhenBack(QVariant position)
{
    if (nonZeroPosition(position))
        co_await updateData();
}

// ---- choices ----

const MediaSource *EmbyMediaDetailController::chosenSource() const
{
    const auto &sources = m_item.MediaSources;
    if (m_mediaSourceIndex < 0 || size_t(m_mediaSourceIndex) >= sources.size())
        return nullptr;
    return &sources[size_t(m_mediaSourceIndex)];
}

void EmbyMediaDetailController::updatePlayUrl()
{
    QString url;
    if (m_mirrorIndex >= 0 && size_t(m_mirrorIndex) < m_mirrors.size())
        url = PlayAPI::markPlayUrl(m_playbackInfo, m_mirrors[size_t(m_mirrorIndex)], m_mediaSourceIndex);
    if (url == m_playUrl)
        return;
    m_playUrl = url;
    Q_EMIT playUrlChanged();
}

void EmbyMediaDetailController::updateSubtitleIndex()
{
    const std::vector<Select> options = subtitles();
    if (options.empty() || !m_librarySetting.preferredSubtitle)
        return;
    const QString preferred = *m_librarySetting.preferredSubtitle;
    const QString search = preferred == QLatin1String("chinese") ? QStringLiteral("chinese simplified") : preferred;
    for (const Select &option : options) {
        if (option.title.toLower().contains(search))
            setIndex(&m_subtitleIndex, option.value.toInt(), &EmbyMediaDetailController::subtitleIndexChanged);
    }
}

void EmbyMediaDetailController::setMediaSourceIndex(int index)
{
    setIndex(&m_mediaSourceIndex, index, &EmbyMediaDetailController::mediaSourceIndexChanged);
    setIndex(&m_audioIndex, 0, &EmbyMediaDetailController::audioIndexChanged);
    Q_EMIT streamsChanged();
    updateSubtitleIndex();
    updatePlayUrl();
}

void EmbyMediaDetailController::setAudioIndex(int index)
{
    setIndex(&m_audioIndex, index, &EmbyMediaDetailController::audioIndexChanged);
}

void EmbyMediaDetailController::setSubtitleIndex(int index)
{
    setIndex(&m_subtitleIndex, index, &EmbyMediaDetailController::subtitleIndexChanged);
}

void EmbyMediaDetailController::setMirrorIndex(int index)
{
    setIndex(&m_mirrorIndex, index, &EmbyMediaDetailController::mirrorIndexChanged);
    updatePlayUrl();
}

void EmbyMediaDetailController::savePlaySetting(PlaySetting setting)
{
    m_playSetting = std::move(setting);
    Q_EMIT playSettingChanged();
}

void EmbyMediaDetailController::saveMpvSetting(MpvSetting setting)
{
    m_mpvSetting = std::move(setting);
    Q_EMIT mpvSettingChanged();
}

void EmbyMediaDetailController::savePlaySetting(const QVariant &setting)
{
    if (setting.metaType() == QMetaType::fromType<PlaySetting>())
        savePlaySetting(setting.value<PlaySetting>());
    else
        qCWarning(lcEmbyMediaDetail) << "not a PlaySetting:" << setting.metaType().name();
}

void EmbyMediaDetailController::saveMpvSetting(const QVariant &setting)
{
    if (setting.metaType() == QMetaType::fromType<MpvSetting>())
        saveMpvSetting(setting.value<MpvSetting>());
    else
        qCWarning(lcEmbyMediaDetail) << "not an MpvSetting:" << setting.metaType().name();
}

// ---- QML forms ----

void EmbyMediaDetailController::refresh()
{
    fetchData(true);
    fetchSimilar();
}

QCoro::QmlTask EmbyMediaDetailController::toggleFavoriteAsync()
{
    return toggleFavorite();
}

QCoro::QmlTask EmbyMediaDetailController::togglePlayedAsync()
{
    return togglePlayed();
}

// ---- derived values ----

std::vector<Select> EmbyMediaDetailController::sources() const
{
    return getMediaSource(m_item.MediaSources);
}

std::vector<Select> EmbyMediaDetailController::audios() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Audio")) : std::vector<Select>{};
}

std::vector<Select> EmbyMediaDetailController::subtitles() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Subtitle")) : std::vector<Select>{};
}

QVariantList EmbyMediaDetailController::sourcesList() const
{
    return selectList(sources());
}

QVariantList EmbyMediaDetailController::audiosList() const
{
    return selectList(audios());
}

QVariantList EmbyMediaDetailController::subtitlesList() const
{
    return selectList(subtitles());
}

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

QVariant EmbyMediaDetailController::selectedMediaValue() const
{
    const std::optional<SelectedMedia> media = selectedMedia();
    return media ? QVariant::fromValue(*media) : QVariant::fromValue(nullptr);
}

QVariant EmbyMediaDetailController::playbackInfoValue() const
{
    return m_playbackInfo ? QVariant::fromValue(*m_playbackInfo) : QVariant::fromValue(nullptr);
}

QVariantList EmbyMediaDetailController::mirrorsList() const
{
    QVariantList out;
    for (const auto &mirror : m_mirrors)
        out << mirrorMap(mirror);
    return out;
}

QVariant EmbyMediaDetailController::siteValue() const
{
    if (m_mirrorIndex < 0 || size_t(m_mirrorIndex) >= m_mirrors.size())
        return QVariant::fromValue(nullptr);
    return QVariant::fromValue(m_mirrors[size_t(m_mirrorIndex)]);
}

QString EmbyMediaDetailController::castTitle() const
{
    if (m_item.Type.value_or(QString()) == QLatin1String("Series") && m_item.SeriesName)
        return *m_item.SeriesName;
    return m_item.Name.value_or(QString());
}

QVariant EmbyMediaDetailController::serverValue() const
{
    return m_server ? QVariant::fromValue(*m_server) : QVariant::fromValue(nullptr);
}

EmbyHomeController *EmbyMediaDetailController::homeController() const
{
    return m_homeController.data();
}

// ---- state ----

void EmbyMediaDetailController::setItem(EmbyItem item)
{
    if (item == m_item)
        return;
    m_item = std::move(item);
    Q_EMIT itemChanged();
    Q_EMIT streamsChanged();
    Q_EMIT selectedMediaChanged();
}

void EmbyMediaDetailController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}

void EmbyMediaDetailController::setIsFavorite(bool value)
{
    if (value == m_isFavorite)
        return;
    m_isFavorite = value;
    Q_EMIT isFavoriteChanged();
}

void EmbyMediaDetailController::setIsPlayed(bool value)
{
    if (value == m_isPlayed)
        return;
    m_isPlayed = value;
    Q_EMIT isPlayedChanged();
}

void EmbyMediaDetailController::setIndex(int *field, int value, void (EmbyMediaDetailController::*changed)())
{
    if (*field == value)
        return;
    *field = value;
    Q_EMIT(this->*changed)();
    if (field == &m_mediaSourceIndex)
        Q_EMIT streamsChanged();
    if (field != &m_mirrorIndex)
        Q_EMIT selectedMediaChanged();
}

void EmbyMediaDetailController::setPlaybackInfo(std::optional<PlaybackInfo> info)
{
    if (info == m_playbackInfo)
        return;
    m_playbackInfo = std::move(info);
    Q_EMIT playbackInfoChanged();
}
