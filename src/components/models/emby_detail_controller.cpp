/*
 * Keeps the state behind a library item's detail page: the item, the chosen version, audio,
 * subtitle and mirror, the favourite and played flags, and the play URL made from them. Setters
 * store a value and emit signals, and connections made in the constructor rebuild the selector
 * rows from those signals. Stream choices are clamped to the chosen version, and updatePlayUrl()
 * recomputes the URL after a change of version, mirror or fetched playback info. Requests are
 * coroutines that can outlive the controller, so after a wait they test a QPointer or work on
 * local copies. An ItemCache, when there is one, supplies a known item early and carries changes
 * to other pages.
 */
#include "components/models/emby_detail_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/callback.h"
#include "service/item_cache.h"
#include "service/prefs_service.h"
#include "util/image_url.h"
#include "util/media_util.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace {

// Whether a position handed back by a player is present and not zero.
bool nonZeroPosition(const QVariant &position)
{
    if (!position.isValid() || position.isNull())
        return false;
    // Durations are recognised by their exact type and compared by count. Anything else has to
    // convert to a number, so the text "12" counts as a position and text that is no number does
    // not.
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

// A mirror's row: its remark, and its position as the value.
std::vector<Select> mirrorRows(const std::vector<ServerMirror> &mirrors)
{
    std::vector<Select> rows;
    rows.reserve(mirrors.size());
    for (size_t i = 0; i < mirrors.size(); ++i)
        rows.push_back({.title = mirrors[i].remark.value_or(QString()), .value = QString::number(i)});
    return rows;
}

// `index` when it names one of `count` options, else the first.
int inRange(int index, size_t count)
{
    // The sign is tested before the cast, which would turn -1 into a huge number. inRange(5, 3)
    // gives 0, and so does an empty list, where 0 names no option.
    return index >= 0 && size_t(index) < count ? index : 0;
}

} // namespace

EmbyDetailController::EmbyDetailController(QString id, LogCategory log, QObject *parent)
    : kv::Service(parent)
    , m_log(log)
    , m_id(std::move(id))
{
    auto &registry = kv::Registry::instance();
    // Each of these may be absent, which is why the pointers are tested before many of their uses.
    m_prefs = registry.tryFind<PrefsService>();
    m_embyApi = registry.tryFind<EmbyAPI>();
    m_playApi = registry.tryFind<PlayAPI>();
    if (m_prefs)
        connect(m_prefs, &PrefsService::isLargeScreenChanged, this, &EmbyDetailController::isLargeScreenChanged);
    // The selectors' rows follow the state they are made of before any view hears of it.
    connect(this, &EmbyDetailController::mirrorsChanged, this,
            [this] { m_mirrorOptions.setRows(mirrorRows(m_mirrors)); });
    // Slots run in the order they were connected, so these constructor connections run ahead of
    // those made later.
    connect(this, &EmbyDetailController::itemChanged, this, [this] { m_sourceOptions.setRows(sources()); });
    connect(this, &EmbyDetailController::streamsChanged, this, [this] {
        m_audioOptions.setRows(audios());
        m_subtitleOptions.setRows(subtitles());
    });

    // The callback may be called after this controller is gone, so it holds a QPointer and not a
    // bare this. An empty argument list gives an invalid QVariant, which counts as no position.
    QPointer<EmbyDetailController> self(this);
    m_backCallback = kv::Callback([self](const QVariantList &args) {
        if (self)
            self->updateDataWhenBack(args.value(0));
    });
}

EmbyDetailController::~EmbyDetailController() = default;

bool EmbyDetailController::isLargeScreen() const
{
    return m_prefs && m_prefs->isLargeScreen();
}

void EmbyDetailController::onClose()
{
    if (!m_items)
        return;
    // Only a flag that differs from the loaded item is reported. An item without a loaded flag has
    // an empty optional, which equals neither true nor false, so it is reported too.
    const std::optional<bool> loaded = m_item.UserData ? m_item.UserData->IsFavorite : std::nullopt;
    if (loaded == m_isFavorite)
        return;
    // Told on the next turn of the event loop: this controller is about to be deleted, and
    // the pages that observe the cache should not change while the router pops this one.
    QPointer<ItemCache> items = m_items;
    // Holds copies, because the members no longer exist when the timer fires.
    FavoriteChange change{m_id, m_item.Type.value_or(QString()), m_isFavorite, m_item, std::nullopt};
    QTimer::singleShot(0, items.data(), [items, change] {
        if (items)
            items->reportFavorite(change);
    });
}

// ---- setup ----

std::optional<EmbyItem> EmbyDetailController::itemFrom(const QVariant &value)
{
    // Only an exact EmbyItem is accepted; other values give no item instead of a
    // default-constructed one.
    if (value.metaType() == QMetaType::fromType<EmbyItem>())
        return value.value<EmbyItem>();
    return std::nullopt;
}

void EmbyDetailController::findItemCache()
{
    m_items = m_prefs ? m_prefs->items() : nullptr;
    // An item another page loaded shows at once, until the page's own load replaces it.
    if (m_items && !m_id.isEmpty()) {
        if (std::optional<EmbyItem> known = m_items->item(m_id)) {
            setItem(std::move(*known));
            // Reads m_item, because the cached copy was moved from in the line above.
            takeFlags(m_item);
        }
    }
}

void EmbyDetailController::readSettings()
{
    // Needs m_prefs to be set, as does bindServer(); neither tests it.
    m_playSetting.setRecord(PlaySetting::deserialize(m_prefs->playSetting()));
    m_mpvSetting.setRecord(MpvSetting::deserialize(m_prefs->mpvSetting()));
    m_librarySetting = LibrarySetting::deserialize(m_prefs->librarySetting());
    Q_EMIT playSettingChanged();
    Q_EMIT mpvSettingChanged();
}

bool EmbyDetailController::bindServer()
{
    m_server = m_prefs->server();
    // Without a server the clients and the mirror list keep what they had.
    if (!m_server)
        return false;
    if (m_playApi)
        m_playApi->setBaseURL(*m_server);
    if (m_embyApi)
        m_embyApi->setBaseURL(*m_server);

    // The server itself is always mirror 0, so the list is not empty after binding and the
    // server's own mirrors start at index 1.
    m_mirrors = {ServerMirror::fromServer(*m_server)};
    for (const auto &mirror : m_server->mirrors.value_or(std::vector<ServerMirror>{}))
        m_mirrors.push_back(mirror);
    // Sent before the default is chosen, so the selector has its rows when the index changes.
    // Without a default mirror the index stays as it was.
    Q_EMIT mirrorsChanged();
    Q_EMIT siteChanged();
    const auto firstDefault = std::find_if(m_mirrors.begin(), m_mirrors.end(),
                                           [](const ServerMirror &m) { return m.isDefault.value_or(false); });
    if (firstDefault != m_mirrors.end())
        setMirrorIndex(int(firstDefault - m_mirrors.begin()));
    return true;
}

// ---- loading ----

void EmbyDetailController::takeFlags(const EmbyItem &item)
{
    // Missing user data counts as not favourite and not played.
    setIsFavorite(item.UserData && item.UserData->IsFavorite.value_or(false));
    setIsPlayed(item.UserData && item.UserData->Played.value_or(false));
}

void EmbyDetailController::choosePreferredVersion()
{
    if (!m_librarySetting.preferredVersion)
        return;
    const QString &preferred = *m_librarySetting.preferredVersion;
    // A copy of the rows, since each match below changes the index and emits signals. The titles
    // are lower-cased, so the preference matches only in lower case, and the last match stays: for
    // "4k" among "1080p", "4K" and "4K HDR" the index ends at 2.
    const std::vector<Select> versions = sources();
    for (size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].title.toLower().contains(preferred))
            setMediaSourceIndex(int(i));
    }
}

void EmbyDetailController::requireChosenSource() const
{
    // An item without any versions passes. With 2 versions, index 2 throws, since the valid ones
    // are 0 and 1.
    if (!m_item.MediaSources.empty() && !chosenSource())
        throw std::out_of_range("version " + std::to_string(m_mediaSourceIndex) + " of "
                                + std::to_string(m_item.MediaSources.size()) + " is out of range");
}

void EmbyDetailController::keepStreamsInRange()
{
    // Without a chosen version there is nothing to measure the indexes against, so they are kept.
    if (!chosenSource())
        return;
    setIndex(&m_audioIndex, inRange(m_audioIndex, audios().size()), &EmbyDetailController::audioIndexChanged);
    setIndex(&m_subtitleIndex, inRange(m_subtitleIndex, subtitles().size()),
             &EmbyDetailController::subtitleIndexChanged);
}

QCoro::Task<bool> EmbyDetailController::probeStrm(QString itemId)
{
    // Applies only to a version whose container is strm and whose playback info is already loaded;
    // in other cases the answer is false without a request.
    const MediaSource *source = chosenSource();
    if (!source || source->Container != QLatin1String("strm") || !m_playbackInfo
        || m_playbackInfo->MediaSources.empty())
        co_return false;
    // The cast is sound because chosenSource() has ruled out a negative index. The playback
    // sources are a separate list and may be shorter than the item's, hence the second check.
    const size_t index = size_t(m_mediaSourceIndex);
    if (index >= m_playbackInfo->MediaSources.size())
        throw std::out_of_range("the chosen version is not among the playback sources");
    if (!m_playApi)
        throw std::runtime_error("no playback client");
    QPointer<EmbyDetailController> self(this);
    // Copied before the wait, during which m_playbackInfo may be replaced.
    const QString sourceId = m_playbackInfo->MediaSources[index].Id;
    std::optional<PlaybackInfo> opened = co_await m_playApi->getStrmInfo(itemId, sourceId);
    if (!self)
        co_return false;
    // Passed as a copy, since the result is read again below. The index is the one chosen when the
    // request began, even if the user has picked another version since. The play URL is not
    // recomputed here.
    setPlaybackInfo(opened);
    co_return opened && index < opened->MediaSources.size() && !opened->MediaSources[index].MediaStreams.empty();
}

QCoro::Task<> EmbyDetailController::fetchPlayURL(QString itemId)
{
    // Asking and taking are separate steps, so a caller can start the request early, load other
    // things, and await it later through takePlayURL().
    std::optional<QCoro::Task<std::optional<PlaybackInfo>>> request = askPlaybackInfo(itemId);
    if (!request) {
        qCDebug(m_log).noquote() << "fetch url failed no playback client" << itemId;
        co_return;
    }
    co_await takePlayURL(std::move(*request), std::move(itemId));
}

QCoro::Task<> EmbyDetailController::takePlayURL(QCoro::Task<std::optional<PlaybackInfo>> request, QString itemId)
{
    QPointer<EmbyDetailController> self(this);
    // Copied because the catch block can run after the controller is gone.
    const LogCategory log = m_log;
    try {
        std::optional<PlaybackInfo> info = co_await request;
        // Covers a page closed during the request; setPlaybackInfo() and updatePlayUrl() touch
        // members.
        if (!self)
            co_return;
        setPlaybackInfo(std::move(info));
        updatePlayUrl();
    } catch (const std::exception &error) {
        // A failure is only logged, and the playback info and URL loaded before stay in place.
        qCDebug(log).noquote() << "fetch url failed" << errorText(error) << itemId;
    }
}

std::optional<QCoro::Task<std::optional<PlaybackInfo>>> EmbyDetailController::askPlaybackInfo(const QString &itemId)
{
    if (!m_playApi)
        return std::nullopt;
    return m_playApi->getPlaybackInfo(itemId);
}

const EmbyItem *EmbyDetailController::cardItem() const
{
    // The card is used only when its id is this page's id. The pointer leads into m_card and is
    // valid only until that changes.
    return m_card && m_card->Id && *m_card->Id == m_id ? &*m_card : nullptr;
}

// ---- toggles and reloads ----

QCoro::Task<> EmbyDetailController::toggleFavorite()
{
    const bool value = !m_isFavorite;
    // The flag flips before the request so that the page answers at once; without a client the
    // change stays local.
    setIsFavorite(value);
    if (!m_embyApi)
        co_return;
    const LogCategory log = m_log;
    try {
        co_await m_embyApi->toggleFavorite(m_id, value);
    } catch (const std::exception &error) {
        // Not reported: the flag stays flipped.
        qCWarning(log).noquote() << "favourite:" << errorText(error);
    }
}

QCoro::Task<> EmbyDetailController::togglePlayed()
{
    QPointer<EmbyDetailController> self(this);
    const bool value = !m_isPlayed;
    setIsPlayed(value);
    // Taken before the wait, so the cache can still be told if the controller is deleted
    // meanwhile.
    QPointer<ItemCache> items = m_items;
    const QString id = m_id;
    const LogCategory log = m_log;
    try {
        if (m_embyApi)
            co_await m_embyApi->togglePlayed(m_id, value);
    } catch (const std::exception &error) {
        qCWarning(log).noquote() << "played:" << errorText(error);
    }
    // The reload also follows a failed request, since the exception has been caught above.
    if (self)
        co_await updateData();
    if (items)
        items->reportPlayState(id);
}

QCoro::Task<> EmbyDetailController::updateData()
{
    QPointer<EmbyDetailController> self(this);
    QPointer<ItemCache> items = m_items;
    const QString id = m_id;
    const LogCategory log = m_log;
    // Noted before the reload so that a position that disappears is reported too: an item going
    // from 40 percent to none still counts, one with none before and after does not.
    const bool hadPercentage = m_item.UserData && m_item.UserData->PlayedPercentage;
    try {
        if (!m_embyApi)
            throw std::runtime_error("no library client");
        std::optional<EmbyItem> loaded = co_await m_embyApi->getMedia(m_id);
        const bool hasPercentage = loaded && loaded->UserData && loaded->UserData->PlayedPercentage;
        // Comes before the test of self, because other pages need the news even when this one has
        // closed.
        if (items && (hasPercentage || hadPercentage))
            items->reportPlayState(id);
        if (!self)
            co_return;
        // An answer without an id is ignored and the current item stays.
        if (loaded && loaded->Id) {
            setItem(std::move(*loaded));
            co_await reloaded();
        }
    } catch (const std::exception &error) {
        qCWarning(log).noquote() << "reload:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_movie_detail_failed"), errorText(error));
    }
}

QCoro::Task<> EmbyDetailController::reloaded()
{
    // Does nothing here. updateData() awaits it after setItem(), so m_item already holds the new
    // item by then.
    co_return;
}

QCoro::Task<> EmbyDetailController::updateDataWhenBack(QVariant position)
{
    // Coming back without a position means nothing was played, so no request is sent.
    if (nonZeroPosition(position))
        co_await updateData();
}

QCoro::QmlTask EmbyDetailController::toggleFavoriteAsync()
{
    return toggleFavorite();
}

QCoro::QmlTask EmbyDetailController::togglePlayedAsync()
{
    return togglePlayed();
}

// ---- choices ----

void EmbyDetailController::updatePlayUrl()
{
    // Stays empty when the mirror index names no mirror. The signal is sent only for a different
    // URL, so calling this after any change costs little.
    QString url;
    if (m_mirrorIndex >= 0 && size_t(m_mirrorIndex) < m_mirrors.size())
        url = PlayAPI::markPlayUrl(m_playbackInfo, m_mirrors[size_t(m_mirrorIndex)], m_mediaSourceIndex);
    if (url == m_playUrl)
        return;
    m_playUrl = url;
    Q_EMIT playUrlChanged();
}

void EmbyDetailController::updateSubtitleIndex()
{
    const std::vector<Select> options = subtitles();
    if (options.empty() || !m_librarySetting.preferredSubtitle)
        return;
    const QString &preferred = *m_librarySetting.preferredSubtitle;
    // The general choice "chinese" is narrowed to titles with "chinese simplified"; other
    // preferences are searched for as they are. As with versions, the last matching title stays
    // chosen.
    const QString search = preferred == QLatin1String("chinese") ? QStringLiteral("chinese simplified") : preferred;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].title.toLower().contains(search))
            setIndex(&m_subtitleIndex, int(i), &EmbyDetailController::subtitleIndexChanged);
    }
}

void EmbyDetailController::setMediaSourceIndex(int index)
{
    setIndex(&m_mediaSourceIndex, index, &EmbyDetailController::mediaSourceIndexChanged);
    // Stream indexes belong to one version, so audio starts over. The preferred subtitle is looked
    // for next and the clamp follows: if none matches, index 4 on a version with 2 subtitles
    // becomes 0. The URL comes last, from the final version.
    setIndex(&m_audioIndex, 0, &EmbyDetailController::audioIndexChanged);
    Q_EMIT streamsChanged();
    updateSubtitleIndex();
    keepStreamsInRange();
    updatePlayUrl();
}

void EmbyDetailController::setAudioIndex(int index)
{
    setIndex(&m_audioIndex, index, &EmbyDetailController::audioIndexChanged);
    keepStreamsInRange();
}

void EmbyDetailController::setSubtitleIndex(int index)
{
    setIndex(&m_subtitleIndex, index, &EmbyDetailController::subtitleIndexChanged);
    // An index past the end falls back to the first subtitle.
    keepStreamsInRange();
}

void EmbyDetailController::setMirrorIndex(int index)
{
    setIndex(&m_mirrorIndex, index, &EmbyDetailController::mirrorIndexChanged);
    updatePlayUrl();
}

void EmbyDetailController::savePlaySetting(PlaySetting setting)
{
    m_playSetting.setRecord(setting);
    Q_EMIT playSettingChanged();
}

void EmbyDetailController::saveMpvSetting(MpvSetting setting)
{
    m_mpvSetting.setRecord(setting);
    Q_EMIT mpvSettingChanged();
}

// ---- derived values ----

const MediaSource *EmbyDetailController::chosenSource() const
{
    // The pointer leads into m_item, so it must not be kept across setItem() or a co_await.
    const auto &sources = m_item.MediaSources;
    if (m_mediaSourceIndex < 0 || size_t(m_mediaSourceIndex) >= sources.size())
        return nullptr;
    return &sources[size_t(m_mediaSourceIndex)];
}

std::vector<Select> EmbyDetailController::sources() const
{
    return getMediaSource(m_item.MediaSources);
}

std::vector<Select> EmbyDetailController::audios() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Audio")) : std::vector<Select>{};
}

std::vector<Select> EmbyDetailController::subtitles() const
{
    const MediaSource *source = chosenSource();
    return source ? getMediaStreams(source->MediaStreams, QStringLiteral("Subtitle")) : std::vector<Select>{};
}

PlaySite EmbyDetailController::site() const
{
    // Without a valid mirror the result is an empty site.
    if (m_mirrorIndex < 0 || size_t(m_mirrorIndex) >= m_mirrors.size())
        return {};
    return {m_mirrors[size_t(m_mirrorIndex)]};
}

QString EmbyDetailController::imageOrigin() const
{
    // The leading :: picks the free function; the bare name would find this method.
    return m_server ? ::imageOrigin(*m_server) : QString();
}

// ---- state ----

QString EmbyDetailController::errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void EmbyDetailController::notify(const QString &titleKey, const QString &message)
{
    kv::Overlays::instance().showSnackbar({.title = kv::tr(titleKey), .message = message});
}

void EmbyDetailController::setId(QString id)
{
    if (id == m_id)
        return;
    // Changes the id alone; the item and the flags stay until something loads them again.
    m_id = std::move(id);
    Q_EMIT idChanged();
}

void EmbyDetailController::setItem(EmbyItem item)
{
    if (item == m_item)
        return;
    m_item = std::move(item);
    // The cache is updated before the signals, so a listener that looks there finds the new item.
    if (m_items)
        m_items->remember(m_item);
    // Works on the new item, so the audio and subtitle indexes fit it before itemChanged is sent.
    // The version index is not clamped here.
    keepStreamsInRange();
    Q_EMIT itemChanged();
    Q_EMIT streamsChanged();
    Q_EMIT selectedMediaChanged();
}

void EmbyDetailController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}

void EmbyDetailController::setIsFavorite(bool value)
{
    if (value == m_isFavorite)
        return;
    m_isFavorite = value;
    Q_EMIT isFavoriteChanged();
}

void EmbyDetailController::setIsPlayed(bool value)
{
    if (value == m_isPlayed)
        return;
    m_isPlayed = value;
    Q_EMIT isPlayedChanged();
}

// Shared setter for the index fields: the field's address tells which one it is and so which
// further signals follow. The value is stored first, so handlers read the new one.
void EmbyDetailController::setIndex(int *field, int value, void (EmbyDetailController::*changed)())
{
    if (*field == value)
        return;
    *field = value;
    Q_EMIT(this->*changed)();
    if (field == &m_mediaSourceIndex)
        Q_EMIT streamsChanged();
    // A mirror changes where the media comes from, not which media is selected, so it announces
    // the site instead.
    if (field == &m_mirrorIndex)
        Q_EMIT siteChanged();
    else
        Q_EMIT selectedMediaChanged();
}

void EmbyDetailController::setPlaybackInfo(std::optional<PlaybackInfo> info)
{
    // Passing no info clears what was stored, and announces it only if there was something to
    // clear.
    if (info == m_playbackInfo)
        return;
    m_playbackInfo = std::move(info);
    Q_EMIT playbackInfoChanged();
}
