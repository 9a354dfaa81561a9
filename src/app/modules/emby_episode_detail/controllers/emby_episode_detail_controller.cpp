#include "emby_episode_detail_controller.h"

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

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyEpisodeDetail, "kavul.emby_episode_detail")

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void notify(const QString &titleKey, const QString &message)
{
    kv::Overlays::instance().showSnackbar({.title = kv::tr(titleKey), .message = message});
}

QVariantList selectList(const std::vector<Select> &options)
{
    QVariantList out;
    for (const auto &option : options)
        out.append(QVariant::fromValue(option));
    return out;
}

// A position handed back by a player: milliseconds as a number, or a chrono duration.
bool isNonZeroPosition(const QVariant &position)
{
    if (!position.isValid() || position.isNull())
        return false;
    if (position.metaType() == QMetaType::fromType<std::chrono::milliseconds>())
        return position.value<std::chrono::milliseconds>().count() != 0;
    if (position.metaType() == QMetaType::fromType<std::chrono::microseconds>())
        return position.value<std::chrono::microseconds>().count() != 0;
    bool ok = false;
    const double value = position.toDouble(&ok);
    return ok && value != 0;
}

std::optional<EmbyItem> itemFrom(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<EmbyItem>())
        return value.value<EmbyItem>();
    return std::nullopt;
}

} // namespace

EmbyEpisodeDetailController::EmbyEpisodeDetailController(QString id, QObject *parent)
    : kv::Service(parent)
    , m_id(std::move(id))
{
    auto &registry = kv::Registry::instance();
    m_prefs = registry.find<PrefsService>();
    m_embyApi = registry.tryFind<EmbyAPI>();
    m_playApi = registry.tryFind<PlayAPI>();

    QPointer<EmbyEpisodeDetailController> self(this);
    m_backAction = QVariant::fromValue(kv::Callback([self](const QVariantList &args) {
        if (self)
            self->updateDataWhenBack(args.value(0));
    }));
}

EmbyEpisodeDetailController::~EmbyEpisodeDetailController() = default;

void EmbyEpisodeDetailController::onInit()
{
    kv::Route *route = kv::Router::instance().current();
    const QVariantMap parameters = route ? route->parameters() : QVariantMap();
    const QVariantMap arguments = route ? route->arguments() : QVariantMap();

    if (auto media = itemFrom(arguments.value(routes::arg::media)))
        setItem(std::move(*media));

    // Read before any load, so the first answer already sees the copies.
    m_playSetting = PlaySetting::deserialize(m_prefs->playSetting());
    m_mpvSetting = MpvSetting::deserialize(m_prefs->mpvSetting());
    m_librarySetting = LibrarySetting::deserialize(m_prefs->librarySetting());
    Q_EMIT playSettingChanged();
    Q_EMIT mpvSettingChanged();

    auto &registry = kv::Registry::instance();
    m_homeController = registry.tryFind<EmbyHomeController>();
    m_favorites = registry.tryFind<EmbyFavoriteController>();

    if (!parameters.contains(routes::param::id))
        return;
    const QString id = parameters.value(routes::param::id).toString();
    if (id != m_id) {
        m_id = id;
        Q_EMIT idChanged();
    }
    const std::optional<Server> server = m_prefs->server();
    if (!server) {
        qCDebug(lcEmbyEpisodeDetail) << "no current server: nothing is loaded";
        return;
    }
    m_server = server;
    if (m_playApi)
        m_playApi->setBaseURL(*server);
    if (m_embyApi)
        m_embyApi->setBaseURL(*server);

    m_mirrors = {ServerMirror::fromServer(*server)};
    for (const auto &mirror : server->mirrors.value_or(std::vector<ServerMirror>()))
        m_mirrors.push_back(mirror);
    Q_EMIT mirrorsChanged();
    Q_EMIT siteChanged();
    const auto firstDefault = std::find_if(m_mirrors.begin(), m_mirrors.end(),
                                           [](const ServerMirror &m) { return m.isDefault.value_or(false); });
    if (firstDefault != m_mirrors.end())
        setMirrorIndex(int(firstDefault - m_mirrors.begin()));

    fetchData(true);
}

void EmbyEpisodeDetailController::onClose()
{
    if (!m_favorites)
        return;
    const std::optional<bool> loaded = m_item.UserData ? m_item.UserData->IsFavorite : std::nullopt;
    if (loaded == m_isFavorite)
        return;
    // Runs right after the close; this controller may be gone by then.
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
    try {
        if (isFirst)
            setApiState(APIState::loading);
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(id);
        if (!self)
            co_return;
        if (!loaded || !loaded->Id) {
            setApiState(APIState::failure);
            Q_EMIT dataLoaded();
            co_return;
        }
        setItem(std::move(*loaded));
        setIsFavorite(m_item.UserData && m_item.UserData->IsFavorite.value_or(false));
        setIsPlayed(m_item.UserData && m_item.UserData->Played.value_or(false));

        if (isFirst) {
            co_await fetchEpisodes();
            if (!self)
                co_return;
            co_await fetchPlayURL();
            if (!self)
                co_return;
        }

        const std::vector<Select> versions = sources();
        const std::optional<QString> preferred = m_librarySetting.preferredVersion;
        if (!versions.empty() && preferred) {
            for (int i = 0; i < int(versions.size()); ++i) {
                if (versions[size_t(i)].title.toLower().contains(*preferred)) {
                    setIndex(&m_mediaSourceIndex, i, &EmbyEpisodeDetailController::mediaSourceIndexChanged);
                    setIndex(&m_audioIndex, 0, &EmbyEpisodeDetailController::audioIndexChanged);
                    updateSubtitleIndex();
                    updatePlayUrl();
                }
            }
        }
        requireChosenSource();
        updateSubtitleIndex();
        setApiState(APIState::success);

        const MediaSource *source = chosenSource();
        if (probe && source && source->Container == QStringLiteral("strm") && m_playbackInfo
            && !m_playbackInfo->MediaSources.empty()) {
            if (m_mediaSourceIndex >= int(m_playbackInfo->MediaSources.size()))
                throw std::out_of_range("the chosen version is not in the playback information");
            if (!m_playApi)
                throw std::runtime_error("no playback client");
            const QString sourceId = m_playbackInfo->MediaSources[size_t(m_mediaSourceIndex)].Id;
            std::optional<PlaybackInfo> probed = co_await m_playApi->getStrmInfo(id, sourceId);
            if (!self)
                co_return;
            setPlaybackInfo(probed);
            const int index = m_mediaSourceIndex;
            if (probed && index < int(probed->MediaSources.size())
                && !probed->MediaSources[size_t(index)].MediaStreams.empty()) {
                load(false, false);
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcEmbyEpisodeDetail).noquote() << "episode detail:" << errorText(error);
        if (self) {
            setApiState(APIState::failure);
            notify(QStringLiteral("Get_episode_detail_failed"), errorText(error));
        }
    }
    if (self)
        Q_EMIT dataLoaded();
}

QCoro::Task<> EmbyEpisodeDetailController::fetchEpisodes()
{
    QPointer<EmbyEpisodeDetailController> self(this);
    if (!m_embyApi)
        throw std::runtime_error("no library client");
    std::vector<EmbyItem> episodes =
        co_await m_embyApi->getEpisodes(m_item.SeasonId.value_or(QString()), m_item.SeriesId.value_or(QString()));
    if (!self)
        co_return;
    int index = 0;
    for (int i = 0; i < int(episodes.size()); ++i) {
        if (m_item.Id && episodes[size_t(i)].Id == m_item.Id) {
            index = i;
            break;
        }
    }
    m_episodes.setItems(std::move(episodes));
    setEpisodeIndex(index);
}

QCoro::Task<> EmbyEpisodeDetailController::fetchPlayURL()
{
    QPointer<EmbyEpisodeDetailController> self(this);
    const QString itemId = m_item.Id.value_or(QString());
    try {
        if (!m_playApi)
            throw std::runtime_error("no playback client");
        std::optional<PlaybackInfo> info = co_await m_playApi->getPlaybackInfo(itemId);
        if (!self)
            co_return;
        setPlaybackInfo(std::move(info));
        updatePlayUrl();
    } catch (const std::exception &error) {
        qCDebug(lcEmbyEpisodeDetail).noquote() << "fetch url failed " + errorText(error) + QLatin1Char(' ') + itemId;
    }
}

// ---- choices ----

void EmbyEpisodeDetailController::updatePlayUrl()
{
    QString url;
    if (m_playbackInfo && m_mirrorIndex >= 0 && m_mirrorIndex < int(m_mirrors.size()))
        url = PlayAPI::markPlayUrl(m_playbackInfo, m_mirrors[size_t(m_mirrorIndex)], m_mediaSourceIndex);
    if (url != m_playUrl) {
        m_playUrl = url;
        Q_EMIT playUrlChanged();
    }
}

void EmbyEpisodeDetailController::updateSubtitleIndex()
{
    const std::vector<Select> options = subtitles();
    const std::optional<QString> preferred = m_librarySetting.preferredSubtitle;
    if (options.empty() || !preferred)
        return;
    const QString query = *preferred == QStringLiteral("chinese") ? QStringLiteral("chinese simplified") : *preferred;
    for (int i = 0; i < int(options.size()); ++i) {
        if (options[size_t(i)].title.toLower().contains(query))
            setIndex(&m_subtitleIndex, i, &EmbyEpisodeDetailController::subtitleIndexChanged);
    }
}

void EmbyEpisodeDetailController::setMediaSourceIndex(int index)
{
    setIndex(&m_mediaSourceIndex, index, &EmbyEpisodeDetailController::mediaSourceIndexChanged);
    setIndex(&m_audioIndex, 0, &EmbyEpisodeDetailController::audioIndexChanged);
    updateSubtitleIndex();
    updatePlayUrl();
}

void EmbyEpisodeDetailController::setAudioIndex(int index)
{
    setIndex(&m_audioIndex, index, &EmbyEpisodeDetailController::audioIndexChanged);
}

void EmbyEpisodeDetailController::setSubtitleIndex(int index)
{
    setIndex(&m_subtitleIndex, index, &EmbyEpisodeDetailController::subtitleIndexChanged);
}

void EmbyEpisodeDetailController::setMirrorIndex(int index)
{
    setIndex(&m_mirrorIndex, index, &EmbyEpisodeDetailController::mirrorIndexChanged);
    updatePlayUrl();
}

void EmbyEpisodeDetailController::selectEpisodes(int index)
{
    setEpisodeIndex(std::max(index, 0));
}

void EmbyEpisodeDetailController::changeEpisode(EmbyItem episode)
{
    const QString id = episode.Id.value_or(QString());
    if (id != m_id) {
        m_id = id;
        Q_EMIT idChanged();
    }
    setItem(std::move(episode));
    fetchData(true);
}

void EmbyEpisodeDetailController::changeEpisode(const QVariant &episode)
{
    if (auto item = itemFrom(episode))
        changeEpisode(std::move(*item));
    else
        qCWarning(lcEmbyEpisodeDetail) << "changeEpisode needs an item, got" << episode.metaType().name();
}

void EmbyEpisodeDetailController::savePlaySetting(PlaySetting setting)
{
    m_playSetting = std::move(setting);
    Q_EMIT playSettingChanged();
}

void EmbyEpisodeDetailController::saveMpvSetting(MpvSetting setting)
{
    m_mpvSetting = std::move(setting);
    Q_EMIT mpvSettingChanged();
}

void EmbyEpisodeDetailController::savePlaySetting(const QVariant &setting)
{
    if (setting.metaType() == QMetaType::fromType<PlaySetting>())
        savePlaySetting(setting.value<PlaySetting>());
}

void EmbyEpisodeDetailController::saveMpvSetting(const QVariant &setting)
{
    if (setting.metaType() == QMetaType::fromType<MpvSetting>())
        saveMpvSetting(setting.value<MpvSetting>());
}

// ---- flags and reloads ----

QCoro::Task<> EmbyEpisodeDetailController::toggleFavorite()
{
    QPointer<EmbyEpisodeDetailController> self(this);
    const bool value = !m_isFavorite;
    setIsFavorite(value);
    try {
        if (m_embyApi)
            co_await m_embyApi->toggleFavorite(m_id, value);
    } catch (const std::exception &error) {
        // Not reported: the flag stays flipped.
        qCDebug(lcEmbyEpisodeDetail).noquote() << "favourite:" << errorText(error);
    }
}

QCoro::Task<> EmbyEpisodeDetailController::togglePlayed()
{
    QPointer<EmbyEpisodeDetailController> self(this);
    const bool value = !m_isPlayed;
    setIsPlayed(value);
    try {
        if (m_embyApi)
            co_await m_embyApi->togglePlayed(m_id, value);
    } catch (const std::exception &error) {
        qCDebug(lcEmbyEpisodeDetail).noquote() << "played:" << errorText(error);
    }
    if (!self)
        co_return;
    co_await updateData();
    if (self && m_homeController)
        m_homeController->fetchResumes();
}

QCoro::Task<> EmbyEpisodeDetailController::updateData()
{
    QPointer<EmbyEpisodeDetailController> self(this);
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(m_id);
        if (!self)
            co_return;
        const bool hadPercentage = m_item.UserData && m_item.UserData->PlayedPercentage;
        const bool hasPercentage = loaded && loaded->UserData && loaded->UserData->PlayedPercentage;
        if (m_homeController && (hasPercentage || hadPercentage))
            m_homeController->fetchResumes();
        if (loaded && loaded->Id) {
            setItem(std::move(*loaded));
            co_await fetchEpisodes();
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        qCWarning(lcEmbyEpisodeDetail).noquote() << "reload:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_movie_detail_failed"), errorText(error));
    }
    if (self)
        Q_EMIT updated();
}

QCoro::Task<> EmbyEpisodeDetailController::updateDataWhenBack(QVariant position)
{
    if (isNonZeroPosition(position))
        co_await updateData();
}

QCoro::QmlTask EmbyEpisodeDetailController::fetchDataAsync()
{
    return fetchData(true);
}

QCoro::QmlTask EmbyEpisodeDetailController::toggleFavoriteAsync()
{
    return toggleFavorite();
}

QCoro::QmlTask EmbyEpisodeDetailController::togglePlayedAsync()
{
    return togglePlayed();
}

// ---- derived values ----

const MediaSource *EmbyEpisodeDetailController::chosenSource() const
{
    if (m_mediaSourceIndex < 0 || m_mediaSourceIndex >= int(m_item.MediaSources.size()))
        return nullptr;
    return &m_item.MediaSources[size_t(m_mediaSourceIndex)];
}

void EmbyEpisodeDetailController::requireChosenSource() const
{
    if (!m_item.MediaSources.empty() && !chosenSource())
        throw std::out_of_range("version " + std::to_string(m_mediaSourceIndex) + " of "
                                + std::to_string(m_item.MediaSources.size()) + " is out of range");
}

std::vector<Select> EmbyEpisodeDetailController::sources() const
{
    return getMediaSource(m_item.MediaSources);
}

std::vector<Select> EmbyEpisodeDetailController::audios() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Audio")) : std::vector<Select>();
}

std::vector<Select> EmbyEpisodeDetailController::subtitles() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Subtitle")) : std::vector<Select>();
}

QVariantList EmbyEpisodeDetailController::sourcesList() const
{
    return selectList(sources());
}

QVariantList EmbyEpisodeDetailController::audiosList() const
{
    return selectList(audios());
}

QVariantList EmbyEpisodeDetailController::subtitlesList() const
{
    return selectList(subtitles());
}

SelectedMedia EmbyEpisodeDetailController::selectedMedia() const
{
    SelectedMedia media = getSelectedMedia(m_item);
    media.title = m_item.Name;
    media.mediaSourceIndex = m_mediaSourceIndex;
    media.audioIndex = m_audioIndex;
    media.subtitleIndex = m_subtitleIndex;
    return media;
}

QVariant EmbyEpisodeDetailController::playbackInfoValue() const
{
    return m_playbackInfo ? QVariant::fromValue(*m_playbackInfo) : QVariant();
}

QVariantList EmbyEpisodeDetailController::mirrorsList() const
{
    QVariantList out;
    for (const auto &mirror : m_mirrors) {
        out.append(QVariantMap{
            {QStringLiteral("id"), mirror.id.value_or(QString())},
            {QStringLiteral("remark"), mirror.remark.value_or(QString())},
            {QStringLiteral("scheme"), mirror.scheme.value_or(QString())},
            {QStringLiteral("host"), mirror.host.value_or(QString())},
            {QStringLiteral("port"), mirror.port ? QVariant(*mirror.port) : QVariant()},
            {QStringLiteral("isVisible"), mirror.isVisible.value_or(false)},
            {QStringLiteral("isDefault"), mirror.isDefault.value_or(false)},
        });
    }
    return out;
}

QVariant EmbyEpisodeDetailController::siteValue() const
{
    if (m_mirrorIndex < 0 || m_mirrorIndex >= int(m_mirrors.size()))
        return QVariant();
    return QVariant::fromValue(m_mirrors[size_t(m_mirrorIndex)]);
}

bool EmbyEpisodeDetailController::isLargeScreen() const
{
    return m_prefs->isLargeScreen();
}

EmbyHomeController *EmbyEpisodeDetailController::homeController() const
{
    return m_homeController.data();
}

// ---- setters ----

void EmbyEpisodeDetailController::setItem(EmbyItem item)
{
    m_item = std::move(item);
    Q_EMIT itemChanged();
    Q_EMIT streamsChanged();
    Q_EMIT selectedMediaChanged();
}

void EmbyEpisodeDetailController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}

void EmbyEpisodeDetailController::setIsFavorite(bool value)
{
    if (value == m_isFavorite)
        return;
    m_isFavorite = value;
    Q_EMIT isFavoriteChanged();
}

void EmbyEpisodeDetailController::setIsPlayed(bool value)
{
    if (value == m_isPlayed)
        return;
    m_isPlayed = value;
    Q_EMIT isPlayedChanged();
}

void EmbyEpisodeDetailController::setIndex(int *field, int value, void (EmbyEpisodeDetailController::*changed)())
{
    if (*field == value)
        return;
    *field = value;
    (this->*changed)();
    if (field == &m_mediaSourceIndex)
        Q_EMIT streamsChanged();
    if (field == &m_mirrorIndex)
        Q_EMIT siteChanged();
    else
        Q_EMIT selectedMediaChanged();
}

void EmbyEpisodeDetailController::setPlaybackInfo(std::optional<PlaybackInfo> info)
{
    m_playbackInfo = std::move(info);
    Q_EMIT playbackInfoChanged();
}

void EmbyEpisodeDetailController::setEpisodeIndex(int index)
{
    if (index == m_episodeIndex)
        return;
    m_episodeIndex = index;
    Q_EMIT episodeIndexChanged();
}
