/*
 * Runs one player screen, from the route's arguments to the last report sent to the server.
 * start() reads the request and settings, fetches playback information if the request brings none,
 * and hands over to doPlay(), which builds an engine and opens it; onInitialized() then selects
 * tracks, seeks and starts the periodic reports. Track picks open the same engine again, while an
 * episode switch or a refresh replaces it, and these paths meet in onInitialized(). They share
 * m_positionSeconds as the resume point and m_ids as the identity used in the reports. Coroutines
 * can resume after the screen has closed, so they check a QPointer to this object, and often
 * m_closed, before they go on.
 */
#include "fvp_player_controller.h"

#include "platform/window_mode.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "components/inputs/play_request.h"
#include "router/callback.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "util/address.h"
#include "util/media_util.h"

#include <QLocale>

#include <cmath>


using fvp::TrackSelect;
using fvp::VideoInfo;

Q_LOGGING_CATEGORY(lcFvpPlayer, "kavul.fvp.player")

namespace {

using namespace std::chrono;

// 32 gives "32.0", 16.5 "16.5": the shortest text that reads back, with a decimal point.
QString propertyNumber(std::optional<double> value)
{
    // A missing value becomes the text "null", not an empty string.
    if (!value)
        return QStringLiteral("null");
    QString text = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    // Infinity and NaN stay as they are, and so does a text with an exponent such as "1e+20",
    // which would be malformed with ".0" behind it.
    if (std::isfinite(*value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

FvpPlayerController::FvpPlayerController(PrefsService *prefs, PlayAPI *playApi, EmbyAPI *embyApi,
                                         QVariantMap arguments, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_arguments(std::move(arguments))
    , m_playApi(playApi)
    , m_embyApi(embyApi)
    , m_session(playApi, embyApi)
{
    // The list model holds what QML shows, the session holds the episodes themselves. With this
    // object as the connection's context, the lambda is not called once the controller is gone.
    connect(&m_session, &playback::PlaybackSession::episodesChanged, this,
            [this] { m_episodeModel.setItems(m_session.episodes()); });
}

FvpPlayerController::~FvpPlayerController()
{
    // Members are destroyed before QObject deletes its children, so the engine is shut down here
    // while the state its listener uses still exists. onClose() leaves m_engine set, so after a
    // close this can be a second dispose() on the same engine.
    if (m_engine)
        m_engine->dispose();
}

// ---- start-up ----

void FvpPlayerController::onInit()
{
    // The returned task is dropped on purpose: the coroutine runs at once up to its first real
    // wait and goes on from the event loop, so onInit() does not block. Failures surface through
    // errorText, not here.
    start(m_arguments);
}

QCoro::Task<> FvpPlayerController::start(QVariantMap arguments)
{
    // The screen can close during a co_await, which destroys this object while the coroutine frame
    // lives on. After each wait, self has to be tested before a member is touched.
    QPointer<FvpPlayerController> self(this);
    // A desktop window keeps its orientation and system overlays; nothing to ask for here.
    if (m_prefs)
        m_playerSetting = PlaySetting::deserialize(m_prefs->playSetting());
    const PlayRequest request = PlayRequest::fromArguments(arguments);
    // A setting passed with the route wins over the stored one read just above.
    if (request.playerSetting)
        m_playerSetting = request.playerSetting;

    if (!request.media) {
        qCDebug(lcFvpPlayer) << "opened without an item";
        co_return;
    }
    m_media = request.media;
    Q_EMIT mediaChanged();
    setTitle(m_media->title.value_or(QString()));
    const PlaySetting &ps = *m_playerSetting;
    // The fallbacks equal the fields' initial values, so a missing setting leaves the default in
    // place and emits no signal.
    setVideoFit(ps.videoFit.value_or(1));
    setPlayRate(ps.playRate.value_or(1.0));
    setVolumeValue(ps.volume.value_or(0.5));
    // The track indexes are only stored here. The engine hears of them in onInitialized(), once
    // the stream is open.
    m_audioIndex = m_media->audioIndex;
    Q_EMIT audioIndexChanged();
    m_subtitleIndex = m_media->subtitleIndex;
    Q_EMIT subtitleIndexChanged();

    if (isEpisode())
        m_session.takeEpisodes(request.episodes, m_media->seasonId.value_or(QString()));

    // Called at close only when it can be called.
    m_onBack = request.onBack;
    if (request.site)
        m_site = *request.site;

    try {
        if (request.playBackinfo) {
            m_playBackinfo = request.playBackinfo;
        } else if (m_playApi) {
            // The client as the detail page below left it; it is pointed at the current
            // server only afterwards.
            auto answer = co_await m_playApi->getPlaybackInfo(m_media->id.value_or(QString()));
            if (!self)
                co_return;
            m_playBackinfo = std::move(answer);
        }
        if (m_prefs && m_playApi) {
            if (const auto server = m_prefs->server())
                m_playApi->setBaseURL(*server);
        }

        // A saved position wins over skipping the opening; the skip applies only to an episode
        // that would start at exactly zero. With a threshold of 90.7 the cast drops the fraction
        // and playback starts at 90 s, while a saved 125.4 s is kept and stored as 125.
        microseconds startAt = duration_cast<microseconds>(m_media->position);
        if (isEpisode() && ps.enableSkipOpening.value_or(false) && startAt.count() == 0)
            startAt = seconds(qint64(ps.skipOpeningThreshold.value_or(0)));
        // Must be set before doPlay(), because onInitialized() decides from this number whether to
        // seek.
        setPositionSeconds(int(duration_cast<seconds>(startAt).count()));

        co_await setupOrientation();
        if (!self)
            co_return;
        co_await doPlay();
    } catch (const std::exception &error) {
        qCWarning(lcFvpPlayer) << "start-up failed:" << error.what();
        // self is tested first because m_closed is itself a member and cannot be read after
        // destruction. A screen that is closing gets no error text.
        if (self && !m_closed)
            setErrorText(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> FvpPlayerController::setupOrientation()
{
    // A desktop window has no preferred orientations.
    co_return;
}

const PlayMediaSource *FvpPlayerController::chosenSource() const
{
    // Returns a pointer into m_playBackinfo, so it must not be kept across an assignment to that
    // field. With two sources, indexes 0 and 1 give a source, while -1 and 2 give null.
    if (!m_playBackinfo || !m_media)
        return nullptr;
    const int index = m_media->mediaSourceIndex;
    if (index < 0 || size_t(index) >= m_playBackinfo->MediaSources.size())
        return nullptr;
    return &m_playBackinfo->MediaSources[size_t(index)];
}

ServerMirror FvpPlayerController::playSite() const
{
    // The mirror from the route comes first, then the current server, then a default ServerMirror
    // when neither is known.
    if (m_site)
        return *m_site;
    if (m_prefs) {
        if (const auto server = m_prefs->server())
            return ServerMirror::fromServer(*server);
    }
    return {};
}

void FvpPlayerController::setSourceIds(const PlaybackInfo &info, int sourceIndex)
{
    // An index out of range keeps the previous mediaSourceId, while the play session id is
    // replaced in either case. Both go out with the start, progress and stop reports.
    if (sourceIndex >= 0 && size_t(sourceIndex) < info.MediaSources.size()) {
        m_ids.mediaSourceId = info.MediaSources[size_t(sourceIndex)].Id;
        Q_EMIT mediaSourceIdChanged();
    }
    m_ids.playSessionId = info.PlaySessionId;
    Q_EMIT playSessionIdChanged();
}

QCoro::Task<> FvpPlayerController::doPlay()
{
    if (!m_media)
        co_return;
    // The ids have to be in place before the engine opens, since the start report sent from
    // onInitialized() uses them.
    if (m_playBackinfo) {
        setSourceIds(*m_playBackinfo, m_media->mediaSourceIndex);
        m_videoInfo = getVideoInfo();
        Q_EMIT videoInfoChanged();
    }
    setMediaId(m_media->id.value_or(QString()));

    const QString url = PlayAPI::markPlayUrl(m_playBackinfo, playSite(), m_media->mediaSourceIndex);
    replaceEngine(new GstVideoEngine(QUrl(url), {{QStringLiteral("user-agent"), QStringLiteral("kavul")}},
                                            this));
    setStarted(true);
    if (!m_playBackinfo) {
        qCWarning(lcFvpPlayer) << "no playback information for" << m_ids.mediaId;
        co_return;
    }
    setupAudio();
    setupSubtitle();
    // Speed and volume are set before the listener is attached. listener() copies the engine's
    // volume into m_volume, so in the other order a change notice could overwrite the user's
    // volume with the engine's default.
    m_engine->setPlaybackSpeed(m_playRate);
    m_engine->setVolume(m_volume);
    attachListener();

    co_await openNewEngine(m_engine);
}

// A newly built engine opens with the settings' subtitle size, then runs.
QCoro::Task<> FvpPlayerController::openNewEngine(QPointer<GstVideoEngine> engine)
{
    // False also covers an engine that was deleted or disposed of during the wait, so past this
    // check the pointer can be used.
    const bool ok = co_await opened(engine);
    if (!ok)
        co_return;
    // Set before onInitialized() calls play(). Without a stored size the engine receives the text
    // "null".
    engine->setEngineProperty(QStringLiteral("subtitle.font.size"),
                              propertyNumber(m_playerSetting ? m_playerSetting->subtitleFontsize : std::nullopt));
    co_await onInitialized(engine);
}

QCoro::Task<> FvpPlayerController::initializeAndRun(QPointer<GstVideoEngine> engine)
{
    // opened() calls into the engine at once without a test of its own, so a null pointer has to
    // stop here.
    if (!engine)
        co_return;
    const bool ok = co_await opened(engine);
    if (!ok)
        co_return;
    co_await onInitialized(engine);
}

QCoro::Task<bool> FvpPlayerController::opened(QPointer<GstVideoEngine> engine)
{
    QPointer<FvpPlayerController> self(this);
    const bool ok = co_await engine->initialize();
    // While the stream was opening, the screen may have closed or replaceEngine() may have
    // disposed of this engine. The result then concerns nobody and is dropped without an error
    // text.
    if (!self || !engine || engine->isDisposed() || m_closed)
        co_return false;
    if (!ok && engine == m_engine) {
        // A refused connection or certificate, a missing file: what the engine says.
        const QString reason = engine->errorDescription();
        qCWarning(lcFvpPlayer).noquote() << "the stream cannot be opened:" << reason;
        setErrorText(reason.isEmpty() ? QStringLiteral("the stream cannot be opened") : reason);
    }
    co_return ok;
}

QCoro::QmlTask FvpPlayerController::refresh()
{
    return reopen();
}

QCoro::Task<> FvpPlayerController::reopen()
{
    // m_positionSeconds is left untouched, so the new engine resumes at the last reported second
    // instead of the beginning.
    if (m_closed)
        co_return;
    setErrorText(QString());
    if (!m_engine) {
        co_await start(m_arguments);
        co_return;
    }
    // The video area goes with the engine that failed and is built anew for the new one.
    const QUrl url = m_engine->dataSource();
    // URL and headers are copied out before replaceEngine() disposes of the engine that holds
    // them.
    const QHash<QString, QString> headers = m_engine->httpHeaders();
    detachListener();
    cancelRecordTimer();
    setStarted(false);
    replaceEngine(new GstVideoEngine(url, headers, this));
    m_engine->setPlaybackSpeed(m_playRate);
    m_engine->setVolume(m_volume);
    setStarted(true);
    attachListener();
    co_await openNewEngine(m_engine);
}

QCoro::Task<> FvpPlayerController::onInitialized(QPointer<GstVideoEngine> engine)
{
    // Runs after every successful opening, for a new engine as well as for a track change, so
    // everything that depends on an open stream belongs here.
    engine->play();
    const QSize size = engine->size();
    m_videoWidth = size.width();
    m_videoHeight = size.height();
    Q_EMIT videoSizeChanged();

    // The index counts subtitle streams only. With three of them, 0 to 2 select one, while -1 or 3
    // leaves the engine's own choice alone. An external subtitle is loaded from its URL, an
    // embedded one is picked by index.
    if (!m_subtitleSelects.empty() && m_subtitleIndex >= 0 && size_t(m_subtitleIndex) < m_subtitleSelects.size()) {
        const TrackSelect &track = m_subtitleSelects[size_t(m_subtitleIndex)];
        if (track.isExternal)
            engine->setExternalSubtitle(QUrl(track.url));
        else
            engine->setActiveSubtitleTracks({m_subtitleIndex});
    }
    if (!m_audioSelects.empty())
        engine->setActiveAudioTracks({m_audioIndex});

    // jumpToNext() measures the end of the episode against this stored value.
    m_duration = microseconds(engine->duration());
    Q_EMIT durationChanged();
    // Set at the first successful opening and not cleared afterwards, so the signal is sent once
    // for the whole life of the screen.
    if (!m_initialized) {
        m_initialized = true;
        Q_EMIT initializedChanged();
    }
    // The stream has been opened anew, so its next ending may be reported again.
    m_completionReported = false;

    // At second 0 there is nothing to seek to and the start is reported at position zero. A stored
    // 125 seeks to 125000000 µs and reports that position. The report is not awaited, so a slow
    // server does not hold up playback.
    if (m_positionSeconds < 1) {
        startRecordPosition();
    } else {
        const microseconds resume = seconds(m_positionSeconds);
        engine->seekTo(resume.count());
        startRecordPosition(resume);
    }

    // A tick while paused or buffering does nothing, so neither a report nor a jump comes from a
    // standing picture. The inner callback runs only after the progress report has returned and
    // the controller has been found still alive and open.
    m_session.startSchedule([this] {
        if (m_engine && m_engine->isPlaying() && !m_engine->isBuffering())
            updateRecordPosition([this](microseconds position) { jumpToNext(position); });
    });
    co_return;
}

// ---- engine ----

void FvpPlayerController::replaceEngine(GstVideoEngine *engine)
{
    // The listener goes first, because its id is valid only for the old engine. deleteLater() puts
    // the deletion off until control is back in the event loop, so a call still running on the old
    // engine can return.
    if (m_engine) {
        detachListener();
        m_engine->dispose();
        m_engine->deleteLater();
    }
    m_engine = engine;
    Q_EMIT engineControllerChanged();
}

void FvpPlayerController::attachListener()
{
    // An id of 0 means no listener, so a second call without a detach in between adds nothing and
    // no change is handled twice.
    if (!m_engine || m_listenerId)
        return;
    m_listenerId = m_engine->addListener([this] { listener(); });
}

void FvpPlayerController::detachListener()
{
    // Has to run while m_engine is still the engine that gave out the id; after m_engine is
    // reassigned the id would be applied to the wrong one.
    if (m_engine && m_listenerId)
        m_engine->removeListener(m_listenerId);
    m_listenerId = 0;
}

void FvpPlayerController::listener()
{
    if (!m_engine)
        return;
    // The engine is the source of the volume: a change made on it directly reaches the screen
    // through this line.
    setVolumeValue(m_engine->volume());
    if (!m_engine->isCompleted()) {
        m_completionReported = false;
        return;
    }
    // The value stays completed over several changes; one stop report per ending.
    if (m_completionReported)
        return;
    // The flag is set before pause(), so if pausing notifies the listener again, that nested call
    // ends at the test above. It is cleared once the engine no longer counts as completed, for
    // example after a seek back.
    m_completionReported = true;
    const microseconds position(m_engine->position());
    m_engine->pause();
    stopRecordPosition(position);
}

void FvpPlayerController::cancelRecordTimer()
{
    m_session.stopSchedule();
}

// ---- streams ----

std::vector<TrackSelect> FvpPlayerController::trackSelects(const QString &type) const
{
    std::vector<TrackSelect> selects;
    const PlayMediaSource *source = chosenSource();
    if (!source)
        return selects;
    // Subtitles come from the current server, whatever mirror the stream uses.
    QString address;
    if (m_prefs) {
        if (const auto server = m_prefs->server())
            address = addressOf(server->scheme.value_or(QString()), server->host.value_or(QString()), server->port);
    }
    // Counts only streams of the requested type. For Video, Audio, Audio, Subtitle the audio
    // entries get 0 and 1 and the subtitle gets 0, not their places 1, 2 and 3 in the source.
    int index = 0;
    for (const MediaStream &stream : source->MediaStreams) {
        if (stream.Type != type)
            continue;
        TrackSelect select;
        select.displayTitle = stream.DisplayTitle.value_or(QString());
        select.title = stream.Title.value_or(QString());
        select.index = index++;
        select.isExternal = stream.IsExternal.value_or(false);
        if (type == QLatin1String("Subtitle") && stream.DeliveryUrl)
            select.url = address + *stream.DeliveryUrl;
        selects.push_back(std::move(select));
    }
    return selects;
}

namespace {

// Each row carries the index within its type, the same number that selectAudioTrack() and
// selectSubtitle() take.
std::vector<TrackMenuRow> menuRows(const std::vector<TrackSelect> &selects)
{
    std::vector<TrackMenuRow> rows;
    rows.reserve(selects.size());
    for (const TrackSelect &select : selects)
        rows.push_back({select.displayTitle, select.title, select.index});
    return rows;
}

} // namespace

void FvpPlayerController::setupAudio()
{
    // Built from the chosen source, so this has to be called again whenever m_playBackinfo
    // changes, or the menu keeps offering the previous item's tracks.
    m_audioSelects = trackSelects(QStringLiteral("Audio"));
    m_audioMenu.setRows(menuRows(m_audioSelects));
    Q_EMIT audioSelectsChanged();
}

void FvpPlayerController::setupSubtitle()
{
    m_subtitleSelects = trackSelects(QStringLiteral("Subtitle"));
    m_subtitleMenu.setRows(menuRows(m_subtitleSelects));
    Q_EMIT subtitleSelectsChanged();
}

VideoInfo FvpPlayerController::getVideoInfo() const
{
    MediaInfoTexts texts;
    // Without a chosen source the texts keep their default values. The result below is filled by
    // position, so its order must follow the fields of VideoInfo.
    if (const PlayMediaSource *source = chosenSource())
        texts = getMediaInfoTexts(source->MediaStreams);
    return {texts.videoCodec, texts.videoBitrate, texts.videoSize, texts.audioCodec, texts.audioSampleRate};
}

QCoro::Task<> FvpPlayerController::reinitialize()
{
    QPointer<FvpPlayerController> self(this);
    QPointer<GstVideoEngine> engine = m_engine;
    if (!engine)
        co_return;
    // Opens the engine already in use a second time instead of building a new one. The schedule
    // stops so that no progress is reported during the reopening; onInitialized() starts it again.
    engine->pause();
    detachListener();
    cancelRecordTimer();
    attachListener();
    // Playback goes on at positionSeconds, the second of the last progress report.
    co_await initializeAndRun(engine);
}

QCoro::Task<> FvpPlayerController::selectAudioTrack(int index)
{
    // Only the number is stored here. The reopening applies it, because onInitialized() reads
    // m_audioIndex when it activates the tracks.
    m_audioIndex = index;
    Q_EMIT audioIndexChanged();
    co_await reinitialize();
}

QCoro::Task<> FvpPlayerController::selectSubtitle(int index)
{
    m_subtitleIndex = index;
    Q_EMIT subtitleIndexChanged();
    co_await reinitialize();
}

// ---- episodes ----

QCoro::Task<> FvpPlayerController::switchMedia(QString id)
{
    // The old episode is paused and cut off from listener and schedule before the first wait.
    // Otherwise a tick during the request could report the old episode or trigger another jump.
    QPointer<FvpPlayerController> self(this);
    if (m_engine)
        m_engine->pause();
    detachListener();
    cancelRecordTimer();
    setStarted(false);
    setErrorText(QString());

    if (!m_playApi)
        co_return;
    auto info = co_await m_playApi->getPlaybackInfo(id);
    if (!self || m_closed)
        co_return;
    m_playBackinfo = std::move(info);
    // The source picked for the first item carries over to the next episode, and is 0 when no item
    // was set.
    const int sourceIndex = m_media ? m_media->mediaSourceIndex : 0;
    if (m_playBackinfo) {
        const auto &sources = m_playBackinfo->MediaSources;
        if (sources.empty() || sourceIndex < 0 || size_t(sourceIndex) >= sources.size()) {
            // Nothing to open: the switch ends here, paused, with the spinner shown.
            qCWarning(lcFvpPlayer) << "no source to play for" << id;
            co_return;
        }
        setSourceIds(*m_playBackinfo, 0);
        setupAudio();
        setupSubtitle();
    }
    setMediaId(id);
    const QString url = PlayAPI::markPlayUrl(m_playBackinfo, playSite(), sourceIndex);

    // The episode starts at zero or just past its opening; a position saved for it is not looked
    // up here. With skipping on, a threshold of 95.8 gives 95, and a missing one gives 180.
    int start = 0;
    if (m_playerSetting && m_playerSetting->enableSkipOpening.value_or(false))
        start = int(m_playerSetting->skipOpeningThreshold.value_or(180.0));
    setPositionSeconds(start);

    replaceEngine(new GstVideoEngine(QUrl(url), {}, this));
    // The rate shown by the stepper is the rate the new stream plays at, and the volume the
    // user set stays: the engine's own default is full volume.
    m_engine->setPlaybackSpeed(m_playRate);
    m_engine->setVolume(m_volume);
    setStarted(true);
    attachListener();
    co_await initializeAndRun(m_engine);
}

void FvpPlayerController::playNext()
{
    // At the end of the list, or when the current id has no neighbour, nothing is returned and
    // playback stays as it is.
    if (const auto next = m_session.neighbour(m_ids.mediaId, playback::PlaybackSession::Step::Next))
        pickEpisode(*next);
}

void FvpPlayerController::playPrevious()
{
    if (const auto previous = m_session.neighbour(m_ids.mediaId, playback::PlaybackSession::Step::Previous))
        pickEpisode(*previous);
}

void FvpPlayerController::pickEpisode(const EmbyItem &episode)
{
    // switchMedia() leaves the title alone, so it is set here, before the new stream is requested.
    setTitle(episode.Name.value_or(QString()));
    switchMedia(episode.Id.value_or(QString()));
}

// Reached from the schedule by way of updateRecordPosition(). The rule comes from the settings and
// from whether the item is an episode, and nearEnd() decides whether this position is close enough
// to the end.
void FvpPlayerController::jumpToNext(microseconds position)
{
    // The duration stored at the last initialisation, not the engine's current one.
    if (playback::nearEnd(playback::jumpRuleOf(isEpisode(), m_playerSetting), m_duration, position))
        playNext();
}

// ---- reports ----

QCoro::Task<> FvpPlayerController::startRecordPosition(std::optional<microseconds> position)
{
    co_await m_session.reportStart(m_ids, position.value_or(microseconds{0}));
}

QCoro::Task<> FvpPlayerController::updateRecordPosition(std::function<void(microseconds)> callback)
{
    // Without a client nothing is stored or reported, and no jump follows.
    if (!m_engine || !m_engine->isPlaying() || !m_session.api())
        co_return;
    QPointer<FvpPlayerController> self(this);
    // Read once before the wait, so the report and the callback work with the same position even
    // though playback moves on meanwhile.
    const microseconds position(m_engine->position());
    // Whole seconds, rounded down: 61.9 s is stored as 61. A later reopening resumes at this
    // number, and onClose() reports it.
    setPositionSeconds(int(duration_cast<seconds>(position).count()));
    co_await m_session.reportProgress(m_ids, position);
    if (!self || m_closed)
        co_return;
    if (callback)
        callback(position);
}

QCoro::Task<> FvpPlayerController::stopRecordPosition(microseconds position)
{
    co_await m_session.reportStop(m_ids, position);
}

// ---- close ----

void FvpPlayerController::onClose()
{
    // Set before anything else, so coroutines that resume during the shutdown see it and stop.
    m_closed = true;
    // Taken from the last stored second, not from the engine, so it can lie a little behind the
    // picture.
    const microseconds position = seconds(m_positionSeconds);
    cancelRecordTimer();
    if (m_engine) {
        detachListener();
        m_engine->dispose();
    }
    // This object goes once the route has gone: the report and the callback get what they need.
    QPointer<PlayAPI> api = m_playApi;
    const playback::PlaybackIds ids = m_ids;
    const kv::Callback onBack = m_onBack;
    // Runs from the event loop, after onClose() has returned. The lambda works on its own copies
    // and reportClose() is static, so neither needs this controller to exist any longer.
    QTimer::singleShot(0, [=] { reportClose(api, ids, position, onBack); });
}

QCoro::Task<> FvpPlayerController::reportClose(QPointer<PlayAPI> api, playback::PlaybackIds ids, microseconds position,
                                               kv::Callback onBack)
{
    playback::PlaybackReporter reporter(api);
    // Awaited before the callback, so the page below hears of the close only after the stop report
    // has finished.
    co_await reporter.stop(std::move(ids), position);
    // The callback takes milliseconds: second 125 arrives as 125000.
    const qint64 ms = duration_cast<milliseconds>(position).count();
    if (onBack)
        onBack({ms});
}

// ---- state ----

void FvpPlayerController::toggleFullscreen()
{
    m_isFullscreen = !m_isFullscreen;
    Q_EMIT isFullscreenChanged();
    windowmode::setFullScreen(m_isFullscreen);
}

QCoro::QmlTask FvpPlayerController::selectAudioTrackAsync(int index)
{
    return selectAudioTrack(index);
}

QCoro::QmlTask FvpPlayerController::selectSubtitleAsync(int index)
{
    return selectSubtitle(index);
}

QCoro::QmlTask FvpPlayerController::switchMediaAsync(const QString &id)
{
    return switchMedia(id);
}

void FvpPlayerController::setTitle(const QString &title)
{
    // The setters return early on an equal value, which keeps a two-way QML binding from
    // signalling back and forth.
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void FvpPlayerController::setVideoFit(int fit)
{
    if (m_videoFit == fit)
        return;
    m_videoFit = fit;
    Q_EMIT videoFitChanged();
}

void FvpPlayerController::setPlayRate(double rate)
{
    // Stores the rate for the screen and for engines built later. The engine in use is not told
    // from here.
    if (qFuzzyCompare(m_playRate, rate))
        return;
    m_playRate = rate;
    Q_EMIT playRateChanged();
}

void FvpPlayerController::setVolumeValue(double volume)
{
    // qFuzzyCompare() is relative and does not work against 0, which is a valid volume (muted).
    // Adding 1 moves the range 0 to 1 up to 1 to 2, where the comparison holds.
    if (qFuzzyCompare(m_volume + 1.0, volume + 1.0))
        return;
    m_volume = volume;
    Q_EMIT volumeChanged();
}

void FvpPlayerController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void FvpPlayerController::setStarted(bool started)
{
    if (m_started == started)
        return;
    m_started = started;
    Q_EMIT startedChanged();
}

void FvpPlayerController::setPositionSeconds(int seconds)
{
    if (m_positionSeconds == seconds)
        return;
    m_positionSeconds = seconds;
    Q_EMIT positionSecondsChanged();
}

void FvpPlayerController::setMediaId(const QString &id)
{
    // Signals even when the id is unchanged, unlike the setters above.
    m_ids.mediaId = id;
    Q_EMIT mediaIdChanged();
    // A new key makes the screen build a new video view.
    m_videoKey = id;
    Q_EMIT videoKeyChanged();
}

bool FvpPlayerController::isEpisode() const
{
    // Also false before a request has set m_media, so the episode-only steps are skipped until
    // then.
    return m_media && m_media->type == QStringLiteral("Episode");
}
