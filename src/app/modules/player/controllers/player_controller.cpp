/*
 * Drives one playback page from its route arguments to the last stop report. start reads the
 * request and settings, obtains playback information, builds the engine in initPlayer and hands
 * over to doPlay, which opens the stream, adds external subtitles, subscribes to the engine and
 * begins reporting. switchMedia later opens another item on the same engine. These are coroutines
 * sharing m_player, m_media, m_ids and the track fields, and the page can close while they wait,
 * so they check again before going on. onClose tears the engine down and sends the final position
 * through a client of its own.
 */
#include "player_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "components/inputs/play_request.h"
#include "router/callback.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "util/address.h"
#include "util/media_util.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcPlayer, "kavul.player")

using namespace std::chrono;

namespace {

QString errorMessage(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Resumes the coroutine on a later turn of the event loop ("a task scheduled after").
QCoro::Task<> nextTurn()
{
    co_await QCoro::sleepFor(milliseconds(0));
}

// The fraction is dropped before scaling: 12.7 gives 12000000 microseconds, exactly 12 seconds.
microseconds secondsOf(double seconds)
{
    return microseconds(qint64(seconds) * 1000000);
}

} // namespace

PlayerController::PlayerController(PrefsService *prefs, PlayAPI *playApi, EmbyAPI *embyApi, QVariantMap arguments,
                                   QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_arguments(std::move(arguments))
    , m_playApi(playApi)
    , m_embyApi(embyApi)
    , m_session(playApi, embyApi)
{
    // The episode model is a mirror for QML, refilled from the session's list on each signal.
    connect(&m_session, &playback::PlaybackSession::episodesChanged, this,
            [this] { m_episodeModel.setItems(m_session.episodes()); });
}

PlayerController::~PlayerController()
{
    // Covers a controller destroyed without onClose; after a close both pointers are already null.
    // The video object goes before the player because it was built on the player's raw pointer.
    for (const auto &connection : std::as_const(m_listeners))
        disconnect(connection);
    m_session.stopSchedule();
    m_videoController.reset();
    m_player.reset();
}

void PlayerController::onInit()
{
    // Nobody waits for this task, so start turns failures in its guarded blocks into the error
    // text itself.
    start();
}

QCoro::Task<> PlayerController::start()
{
    // A QPointer becomes null when its object is destroyed. The local copy lives in the coroutine
    // and can be tested after a wait, when members may no longer exist.
    QPointer<PlayerController> self(this);
    // The play request of the route that made this controller.
    const PlayRequest request = PlayRequest::fromArguments(m_arguments);
    if (request.onBack)
        m_onBack = request.onBack;
    // Any failure before the guarded block below shows the error view too, rather than
    // leaving the screen on its spinner.
    try {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            m_originOrientation = size.width() >= size.height() ? Landscape : Portrait;
        }
        // The manual system-UI mode without overlays has no meaning on a desktop window.
        co_await nextTurn();
        // The order of the test matters: m_closed may be read only once self has shown that the
        // object still exists.
        if (!self || m_closed)
            co_return;

        m_playerSetting = MpvSetting::deserialize(m_prefs->mpvSetting());
        // The request's settings replace the saved ones as a whole; the two are not merged field
        // by field.
        if (request.mpvSetting)
            m_playerSetting = request.mpvSetting;
        if (m_playerSetting) {
            const MpvSetting &s = *m_playerSetting;
            // An absent field keeps the initial value.
            m_videoFit = s.videoFit.value_or(m_videoFit);
            m_playRate = s.playRate.value_or(m_playRate);
            m_volume = s.volume.value_or(m_volume);
            m_enableLibass = s.enableLibass.value_or(m_enableLibass);
            m_subtitleBackground = s.subtitleBackground.value_or(m_subtitleBackground);
            m_subtitleFontBold = s.subtitleFontBold.value_or(m_subtitleFontBold);
            m_subtitleFontsize = s.subtitleFontsize.value_or(m_subtitleFontsize);
            Q_EMIT videoFitChanged();
            Q_EMIT playRateChanged();
            Q_EMIT volumeChanged();
            Q_EMIT enableLibassChanged();
            Q_EMIT subtitleStyleChanged();
        }

        const bool haveMedia = request.media.has_value();
        if (haveMedia) {
            m_media = *request.media;
            setTitle(m_media.title.value_or(QString()));
            // Index and wanted position start out equal, both counting the source's own streams.
            // onTracks later moves the index past the engine's two leading entries, while the
            // wanted position keeps the source's count.
            m_audioTrackIndex = m_media.audioIndex;
            m_subtitleTrackIndex = m_media.subtitleIndex;
            m_audioWanted = m_media.audioIndex;
            m_subtitleWanted = m_media.subtitleIndex;
            Q_EMIT audioTrackIndexChanged();
            Q_EMIT subtitleTrackIndexChanged();
            if (isEpisode())
                m_session.takeEpisodes(request.episodes, m_media.seasonId.value_or(QString()));
        }

        Q_EMIT requestChanged();
        if (request.site)
            m_site = *request.site;

        // Playback information carried by the route saves a request to the server. Otherwise the
        // item's id is needed to ask for it, and a missing id ends in the error view.
        if (request.playBackinfo) {
            m_playBackinfo = request.playBackinfo;
            setSelects(m_media.mediaSourceIndex);
        } else {
            if (!haveMedia || !m_media.id)
                throw std::runtime_error("nothing to play: the play request has no item");
            if (!m_playApi)
                throw std::runtime_error("no playback client");
            // The client as the page below left it: it is pointed at the current server next.
            std::optional<PlaybackInfo> fetched = co_await m_playApi->getPlaybackInfo(*m_media.id);
            if (!self || m_closed)
                co_return;
            m_playBackinfo = std::move(fetched);
        }

        // Comes after the settings block so that the request's own switch wins, and before
        // initPlayer, which turns the value into engine options.
        if (request.enableLibass) {
            m_enableLibass = *request.enableLibass;
            Q_EMIT enableLibassChanged();
        }

        if (const std::optional<Server> server = m_prefs->server(); server && m_playApi)
            m_playApi->setBaseURL(*server);
    } catch (const std::exception &error) {
        // The controller may have gone during the wait that failed, so the log gets the error in
        // any case and the view only while self holds.
        qCWarning(lcPlayer).noquote() << "init failed" << errorMessage(error);
        if (self)
            setErrorText(errorMessage(error));
        co_return;
    }

    try {
        co_await setupOrientation();
        if (!self || m_closed)
            co_return;
        // Has to come before doPlay, which throws when there is no player.
        initPlayer();
        co_await doPlay();
    } catch (const std::exception &error) {
        qCWarning(lcPlayer).noquote() << "init failed" << errorMessage(error);
        if (self)
            setErrorText(errorMessage(error));
    }
}

// Without settings, or with alwaysPortrait absent, the result is landscape.
QCoro::Task<> PlayerController::setupOrientation()
{
    // Preferred orientations have no meaning on a desktop window; only the state is kept.
    const int orientation = m_playerSetting && m_playerSetting->alwaysPortrait.value_or(false) ? Portrait : Landscape;
    if (orientation != m_orientation) {
        m_orientation = orientation;
        Q_EMIT orientationChanged();
    }
    co_return;
}

// Returns the number of decoder threads, or 0 when the option should be left out: for an unknown
// size and for pictures with more pixels than 1920x1088. On 8 processors 1920x1080 gives 6; on 2
// processors 1280x720 gives min(4, 3) = 3.
int PlayerController::decoderThreads(qint64 width, qint64 height, int processors)
{
    if (width <= 0 || height <= 0)
        return 0;
    const qint64 pixels = width * height;
    int threads = 0;
    if (pixels <= 1280 * 720)
        threads = 4;
    else if (pixels <= 1920 * 1088)
        threads = 6;
    else
        return 0;
    // A processor count below 1 is taken as 1, so the cap is at least 2.
    return std::min(threads, std::max(processors, 1) + 1);
}

void PlayerController::initPlayer()
{
    const MpvSetting setting = m_playerSetting.value_or(MpvSetting{});
    // The setting is in MiB: the default 32 gives 32 * 1048576 = 33554432 bytes. It is cut to a
    // whole number first, so 32.5 counts as 32. The same figure bounds the data read ahead and the
    // data kept behind, each on its own.
    const qint64 buffer = qint64(setting.playerbufferSize.value_or(32.0)) * 0x100000;
    const QByteArray bufferText = QByteArray::number(buffer);
    const QByteArray subtitles = m_enableLibass ? "yes" : "no";
    const QStringList protocols{QStringLiteral("udp"),  QStringLiteral("rtp"),   QStringLiteral("tcp"),
                                QStringLiteral("tls"),  QStringLiteral("data"),  QStringLiteral("file"),
                                QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
    // The engine reads this option as key=value pairs separated by commas. The whitelist holds
    // commas itself, so the brackets are needed to keep it one value.
    const QString lavf = QStringList{QStringLiteral("seg_max_retry=5"), QStringLiteral("strict=experimental"),
                                     QStringLiteral("allowed_extensions=ALL"),
                                     QStringLiteral("protocol_whitelist=[") + protocols.join(QLatin1Char(','))
                                         + QLatin1Char(']')}
                             .join(QLatin1Char(','));
    // Both stay 0 when the chosen source is unknown, has no video stream or gives no size, and
    // decoderThreads then returns 0.
    qint64 width = 0, height = 0;
    if (const std::vector<MediaStream> *streams = chosenStreams()) {
        const auto video = std::find_if(streams->begin(), streams->end(),
                                        [](const MediaStream &stream) { return stream.Type == QLatin1String("Video"); });
        if (video != streams->end()) {
            width = video->Width.value_or(0);
            height = video->Height.value_or(0);
        }
    }
    const int threads = decoderThreads(width, height, QThread::idealThreadCount());
    MpvOptions options{
        {"vo", setting.enableGpuNext.value_or(false) ? "gpu-next" : "null"},
        {"demuxer-max-bytes", bufferText},
        {"demuxer-max-back-bytes", bufferText},
        {"sub-ass", subtitles},
        {"sub-visibility", subtitles},
        {"secondary-sub-visibility", subtitles},
        {"demuxer-lavf-o", lavf.toUtf8()},
    };
    if (threads > 0)
        options.push_back({"vd-lavc-threads", QByteArray::number(threads)});
    // The video object holds a pointer to the old player and so must go first.
    m_videoController.reset();
    m_player.reset();
    // The openFailed connection made below stays out of m_listeners: it lasts as long as this
    // player, and setupListener can clear its own connections without losing it.
    m_player = std::make_unique<MpvPlayer>(options, "debug");
    // A stream that cannot be opened (refused certificate, unreachable server) shows the
    // error view rather than a black screen.
    connect(m_player.get(), &MpvPlayer::openFailed, this, [this](const QString &reason) {
        if (m_closed)
            return;
        qCWarning(lcPlayer).noquote() << "init failed" << reason;
        setErrorText(reason);
    });
    m_videoController =
        std::make_unique<MpvVideo>(m_player.get(), setting.enableHardwareAcceleration.value_or(false));
    Q_EMIT playerChanged();
}

QCoro::Task<> PlayerController::doPlay()
{
    QPointer<PlayerController> self(this);
    // retry comes through here too, so the error of the attempt before is cleared first.
    setErrorText(QString());
    if (!m_player)
        throw std::runtime_error("the player was not created");
    if (m_playBackinfo) {
        const auto &sources = m_playBackinfo->MediaSources;
        const int index = m_media.mediaSourceIndex;
        // An index outside the sources keeps the media source id set before. The negative case is
        // tested ahead of the cast, which would turn -1 into a huge number.
        const QString sourceId =
            index >= 0 && std::size_t(index) < sources.size() ? sources[std::size_t(index)].Id : m_ids.mediaSourceId;
        setIds(sourceId, m_playBackinfo->PlaySessionId);
        m_videoInfo = getVideoInfo();
        Q_EMIT videoInfoChanged();
    }
    setMediaId(m_media.id.value_or(QString()));
    const QString url = PlayAPI::markPlayUrl(m_playBackinfo, currentSite(), m_media.mediaSourceIndex);

    microseconds start = duration_cast<microseconds>(m_media.position);
    // A saved position wins over skipping the opening. An episode at position 0 with a threshold
    // of 90 starts at 90 seconds; one at position 40 seconds starts there.
    if (isEpisode() && m_playerSetting && m_playerSetting->enableSkipOpening.value_or(false) && start.count() == 0)
        start = secondsOf(m_playerSetting->skipOpeningThreshold.value_or(0.0));
    m_lastStart = start;

    m_started = true;
    Q_EMIT startedChanged();

    // A view that can render sets up its renderer on its next frame; the engine needs it
    // before it opens the video.
    co_await m_videoController->waitForView();
    // self alone is not enough: onClose resets m_player while the controller still lives. The same
    // pair of tests follows the other waits of this method.
    if (!self || !m_player)
        co_return;
    const MpvHeaders headers{{QStringLiteral("user-agent"), QStringLiteral("kavul")}};
    expectNewTracks();
    // Opened without starting, so that external subtitles can be added before play is called
    // below. The start goes over in seconds: 90000000 microseconds become 90.0.
    co_await m_player->open(url, false, double(start.count()) / 1e6, headers);
    if (!self || !m_player)
        co_return;
    // The load is waited for: a stream that cannot be opened fails the start.
    const bool loaded = co_await m_player->fileReady();
    if (!self || !m_player)
        co_return;
    // Both conditions count: a load that is not ready but left no error text is let through, and
    // the start goes on.
    if (!loaded && !m_player->openError().isEmpty())
        throw std::runtime_error(m_player->openError().toStdString());
    co_await addExternalSubtitles();
    if (!self || !m_player)
        co_return;
    co_await m_player->play();
    if (!self || !m_player)
        co_return;
    // The engine has already reported its size and tracks by now, so setupListener also fetches
    // what was said before it subscribed.
    setupListener();
    m_player->setVolume(m_volume);
    m_player->setRate(m_playRate);
    // Tells a saved position from a skipped opening. Only the first is passed to the start report;
    // an episode begun at 0 with a 90 second skip is reported as starting at 0.
    const bool resumed = m_media.position.count() > 0;
    startRecordPosition(resumed ? std::optional(start) : std::nullopt);
    QTimer::singleShot(0, this, [this] {
        // A retry may find the schedule running, and a second one must not be started. The page
        // may also have closed since this timer was set.
        if (m_session.scheduleActive() || m_closed)
            return;
        m_session.startSchedule([this] { onTick(); });
    });
}

QCoro::Task<> PlayerController::retry()
{
    QPointer<PlayerController> self(this);
    try {
        // Runs the opening part alone: the request, the settings and the engine are those start
        // left behind.
        co_await doPlay();
    } catch (const std::exception &error) {
        qCWarning(lcPlayer).noquote() << "init failed" << errorMessage(error);
        if (self)
            setErrorText(errorMessage(error));
    }
}

QCoro::QmlTask PlayerController::refresh()
{
    return retry();
}

void PlayerController::setupListener()
{
    // Once per player: a second opening (the error view's refresh) must not subscribe twice.
    for (const auto &connection : std::as_const(m_listeners))
        disconnect(connection);
    m_listeners.clear();
    MpvPlayer *p = m_player.get();
    m_listeners << connect(p, &MpvPlayer::logMessage, this, [](const QString &, const QString &, const QString &) {});
    m_listeners << connect(p, &MpvPlayer::errorOccurred, this, [](const QString &text) {
        qCDebug(lcPlayer).noquote() << "player error====== " + text;
    });
    // Shared by the signal and by the catch-up call below, so both store and announce the
    // parameters alike.
    const auto takeVideoParams = [this](const QVariantMap &params) {
        qCDebug(lcPlayer).noquote() << "val " + params.value(QStringLiteral("primaries")).toString();
        m_videoParams = params;
        Q_EMIT videoParamsChanged();
    };
    m_listeners << connect(p, &MpvPlayer::videoParamsChanged, this, takeVideoParams);
    m_listeners << connect(p, &MpvPlayer::tracksChanged, this, &PlayerController::onTracks);
    m_listeners << connect(p, &MpvPlayer::completedChanged, this, [this](bool completed) {
        if (completed)
            onCompleted();
    });
    // What the engine reported before the listener existed: the picture's size comes while
    // the file loads paused, before playback starts.
    if (!p->videoParams().isEmpty() && p->videoParams() != m_videoParams)
        takeVideoParams(p->videoParams());
    if (p->audioTracks().size() > 1 || p->subtitleTracks().size() > 1)
        onTracks(p->audioTracks(), p->subtitleTracks());
}

// Called before a file is opened, so that the first full track list of that file moves the wanted
// positions into place again.
void PlayerController::expectNewTracks()
{
    m_audioShifted = false;
    m_subtitleShifted = false;
}

void PlayerController::onTracks(const QList<MpvTrack> &audio, QList<MpvTrack> subtitles)
{
    // Set while addExternalSubtitles adds files one by one. A partial list would use up the single
    // shift before all subtitles are present; that method calls here itself once the list is
    // complete.
    if (m_holdTracks)
        return;
    // The stored index counts "auto" and "no": the first full list of an item moves the
    // wanted stream position past them, once; later lists of the same item keep the index.
    auto choose = [](int &index, bool &shifted, int wanted, int count) {
        // The count includes the two leading entries, so fewer than 3 means there is no real track
        // yet. The stored index and the shift are left for a later list.
        if (count < 3)
            return 0;
        if (!shifted) {
            shifted = true;
            // With 4 entries, wanted 1 gives index 3, the second real track; wanted -1 gives 1,
            // still one of the leading entries; wanted 5 gives 7, which is past the end and
            // becomes 0.
            index = wanted + 2 > count ? 0 : wanted + 2;
        }
        return index >= 0 && index < count ? index : 0;
    };
    // Must come before the choice, because m_subtitleWanted counts in the source's order and not
    // in the engine's.
    subtitles = inSourceOrder(std::move(subtitles));
    m_audioTracks = audio;
    const int audioChoice = choose(m_audioTrackIndex, m_audioShifted, m_audioWanted, int(audio.size()));
    m_subtitleTracks = subtitles;
    const int subtitleChoice =
        choose(m_subtitleTrackIndex, m_subtitleShifted, m_subtitleWanted, int(subtitles.size()));
    updateMenus();
    Q_EMIT audioTrackIndexChanged();
    Q_EMIT subtitleTrackIndexChanged();
    applyTracks(audio, subtitles, audioChoice, subtitleChoice);
}

// The lists are taken by value: onTracks returns at the first wait here, and references to its
// lists would then dangle.
QCoro::Task<> PlayerController::applyTracks(QList<MpvTrack> audio, QList<MpvTrack> subtitles, int audioChoice,
                                            int subtitleChoice)
{
    QPointer<PlayerController> self(this);
    co_await nextTurn();
    if (!self || !m_player)
        co_return;
    // A wait that fails is ignored.
    co_await m_player->nextBufferedTime();
    if (!self || !m_player)
        co_return;
    // For an empty list the choice is 0, which fails this test, so no track is set.
    if (audioChoice < audio.size())
        m_player->setAudioTrack(audio[audioChoice]);
    if (subtitleChoice < subtitles.size())
        m_player->setSubtitleTrack(subtitles[subtitleChoice]);
}

// The pointer leads into m_playBackinfo and is good only until that is replaced, so it must not be
// kept across a wait. It is null without playback information or with an index outside the
// sources.
const std::vector<MediaStream> *PlayerController::chosenStreams() const
{
    const int index = m_media.mediaSourceIndex;
    if (!m_playBackinfo || index < 0 || std::size_t(index) >= m_playBackinfo->MediaSources.size())
        return nullptr;
    return &m_playBackinfo->MediaSources[std::size_t(index)].MediaStreams;
}

namespace {

// A subtitle's DeliveryUrl on the server the stream comes from, as the stream's own address
// is formed.
QString subtitleUrl(const QString &deliveryUrl, const ServerMirror &site)
{
    if (deliveryUrl.startsWith(QLatin1String("http")))
        return deliveryUrl;
    const QString origin = addressOf(site.scheme.value_or(QString()), site.host.value_or(QString()), site.port);
    // "/Videos/7/sub.srt" gets the origin and "/emby" in front, while "/Emby/Videos/7/sub.srt"
    // gets the origin alone, since the prefix is compared without regard to case.
    const bool prefixed = deliveryUrl.startsWith(QLatin1String("/emby/"), Qt::CaseInsensitive);
    return origin + (prefixed ? QString() : QStringLiteral("/emby")) + deliveryUrl;
}

// addExternalSubtitles and inSourceOrder share this test, so they agree on which streams were
// handed to the engine as separate files.
bool isExternalSubtitle(const MediaStream &stream)
{
    return stream.Type == QLatin1String("Subtitle") && stream.IsExternal.value_or(false) && stream.DeliveryUrl
           && !stream.DeliveryUrl->isEmpty();
}

} // namespace

QCoro::Task<> PlayerController::addExternalSubtitles()
{
    const std::vector<MediaStream> *streams = chosenStreams();
    // Addresses and titles are copied out before the first wait, because the streams may be
    // replaced while this method is suspended.
    QList<std::pair<QString, QString>> externals;
    if (streams) {
        for (const MediaStream &stream : *streams) {
            if (isExternalSubtitle(stream))
                externals.append({subtitleUrl(*stream.DeliveryUrl, currentSite()),
                                  stream.DisplayTitle.value_or(stream.Title.value_or(QString()))});
        }
    }
    if (externals.isEmpty())
        co_return;
    QPointer<PlayerController> self(this);
    m_holdTracks = true;
    // The engine adds subtitles to a loaded file only.
    const bool loaded = co_await m_player->fileReady();
    for (const auto &[url, title] : externals) {
        if (!loaded || !self || !m_player)
            break;
        co_await m_player->addSubtitle(url, title);
    }
    if (!self)
        co_return;
    // Released after a failed load as well; otherwise onTracks would go on ignoring the lists of
    // later files.
    m_holdTracks = false;
    if (!m_player)
        co_return;
    // Lists reported during the hold were dropped, so the complete ones are fetched and passed on
    // by hand.
    m_player->refreshTracks();
    onTracks(m_player->audioTracks(), m_player->subtitleTracks());
}

QList<MpvTrack> PlayerController::inSourceOrder(QList<MpvTrack> tracks) const
{
    const std::vector<MediaStream> *streams = chosenStreams();
    if (!streams || tracks.size() < 3
        || std::none_of(streams->begin(), streams->end(), [](const MediaStream &s) { return isExternalSubtitle(s); }))
        return tracks;
    // The engine lists the file's own subtitles first and added ones after them; the source
    // may interleave them.
    QList<MpvTrack> ordered = tracks.mid(0, 2);
    QList<MpvTrack> rest = tracks.mid(2);
    const ServerMirror site = currentSite();
    // Source A, external X, B: the engine lists its two leading entries, then A, B, X. A takes the
    // first embedded track, X is found by its address, and B takes the embedded track left, which
    // gives A, X, B after the leading entries.
    for (const MediaStream &stream : *streams) {
        if (stream.Type != QLatin1String("Subtitle"))
            continue;
        // Added tracks are recognised by address, so it has to be formed exactly as it was for
        // addSubtitle. Embedded tracks have no address and are matched by their order alone.
        const QString url = isExternalSubtitle(stream) ? subtitleUrl(*stream.DeliveryUrl, site) : QString();
        const auto it = std::find_if(rest.begin(), rest.end(), [&url](const MpvTrack &t) {
            return url.isEmpty() ? t.externalFile.isEmpty() : t.externalFile == url;
        });
        if (it == rest.end())
            continue;
        ordered.append(*it);
        rest.erase(it);
    }
    // Tracks that no stream claimed are put at the end, so reordering never loses one.
    return ordered + rest;
}

QCoro::Task<> PlayerController::onCompleted()
{
    qCDebug(lcPlayer) << "completed =======";
    // Read before the pause and kept as a value, so the stop report carries the place where
    // playback ended.
    const microseconds position = m_player ? m_player->position() : microseconds{0};
    if (m_player)
        m_player->pause();
    co_await stopRecordPosition(position);
}

// Entries keep the order of the source's streams. menuRows depends on this, pairing entry n with
// track n + 2. An index outside the sources gives an empty list.
std::vector<TrackSelect> PlayerController::getTrackSelects(const QString &type, int sourceIndex) const
{
    std::vector<TrackSelect> selects;
    if (!m_playBackinfo || sourceIndex < 0 || std::size_t(sourceIndex) >= m_playBackinfo->MediaSources.size())
        return selects;
    for (const MediaStream &stream : m_playBackinfo->MediaSources[std::size_t(sourceIndex)].MediaStreams) {
        if (stream.Type == type)
            selects.push_back({stream.DisplayTitle.value_or(QString()), stream.Title.value_or(QString())});
    }
    return selects;
}

VideoInfo PlayerController::getVideoInfo() const
{
    if (!m_playBackinfo)
        return {};
    MediaInfoTexts texts;
    if (const std::vector<MediaStream> *streams = chosenStreams())
        texts = getMediaInfoTexts(*streams);
    return {texts.videoCodec, texts.videoBitrate, texts.videoSize, texts.audioCodec, texts.audioSampleRate};
}

void PlayerController::selectAudioTrack(const MpvTrack &track)
{
    // Searched from the end, so the last of several equal ids wins; an unknown id changes nothing.
    // Index 3 stores a wanted position of 1, from which onTracks finds index 3 again in the next
    // file.
    for (int i = int(m_audioTracks.size()) - 1; i >= 0; --i) {
        if (m_audioTracks[i].id == track.id) {
            m_audioTrackIndex = i;
            m_audioWanted = i - 2;
            Q_EMIT audioTrackIndexChanged();
            return;
        }
    }
}

void PlayerController::selectSubtitle(const MpvTrack &track)
{
    // The list is already in source order, so i - 2 is a position among the source's subtitles.
    // Index 1 stores -1, which onTracks turns back into 1.
    for (int i = int(m_subtitleTracks.size()) - 1; i >= 0; --i) {
        if (m_subtitleTracks[i].id == track.id) {
            m_subtitleTrackIndex = i;
            m_subtitleWanted = i - 2;
            Q_EMIT subtitleTrackIndexChanged();
            return;
        }
    }
}

void PlayerController::pickAudioTrack(int index)
{
    if (index < 0 || index >= m_audioTracks.size())
        return;
    // Copied rather than referenced, because onTracks replaces the list whenever the engine
    // reports a new one.
    const MpvTrack track = m_audioTracks[index];
    if (m_player)
        m_player->setAudioTrack(track);
    selectAudioTrack(track);
}

void PlayerController::pickSubtitleTrack(int index)
{
    if (index < 0 || index >= m_subtitleTracks.size())
        return;
    const MpvTrack track = m_subtitleTracks[index];
    if (m_player)
        m_player->setSubtitleTrack(track);
    selectSubtitle(track);
}

void PlayerController::selectPlayRate(double rate)
{
    // Only stores and announces the rate. changePlayRate also hands it to the engine, and doPlay
    // applies the stored rate after opening.
    m_playRate = rate;
    Q_EMIT playRateChanged();
}

void PlayerController::changePlayRate(double rate)
{
    selectPlayRate(rate);
    if (m_player)
        m_player->setRate(rate);
}

QCoro::Task<> PlayerController::switchMedia(QString id)
{
    QPointer<PlayerController> self(this);
    // The video object and the player are created and dropped together, so this test also covers
    // the use of m_player below.
    if (m_videoController) {
        co_await m_player->pause();
        if (!self)
            co_return;
    }
    if (!m_playApi)
        co_return;
    std::optional<PlaybackInfo> info = co_await m_playApi->getPlaybackInfo(id);
    if (!self)
        co_return;
    // The source position chosen for the first item is used for later ones too. It is checked
    // against the new sources before any state is replaced.
    const int index = m_media.mediaSourceIndex;
    // Without playback information, or without the sources asked for, the player stays
    // paused on the item it had.
    if (!info || info->MediaSources.empty() || index < 0 || std::size_t(index) >= info->MediaSources.size()) {
        qCWarning(lcPlayer).noquote() << "no playable source for" << id;
        co_return;
    }
    m_playBackinfo = std::move(info);
    setIds(m_playBackinfo->MediaSources.front().Id, m_playBackinfo->PlaySessionId);
    setSelects(index);
    // playNext and playPrevious look for the neighbour of this id, so it has to move with the
    // item.
    setMediaId(id);
    const QString url = PlayAPI::markPlayUrl(m_playBackinfo, currentSite(), index);
    // Does not use m_media.position, which belongs to the item the page was opened with.
    microseconds start{0};
    if (m_playerSetting && m_playerSetting->enableSkipOpening.value_or(false))
        start = secondsOf(m_playerSetting->skipOpeningThreshold.value_or(180.0));
    m_lastStart = start;
    if (!m_player)
        co_return;
    // The listeners of setupListener are still connected, so track lists can arrive as soon as the
    // file opens; the shift has to be reset before that.
    expectNewTracks();
    co_await m_player->open(url, true, double(start.count()) / 1e6);
    if (!self || !m_player)
        co_return;
    co_await addExternalSubtitles();
    if (!self)
        co_return;
    co_await startRecordPosition();
}

void PlayerController::playEpisode(const EmbyItem &episode)
{
    setTitle(episode.Name.value_or(QString()));
    switchMedia(episode.Id.value_or(QString()));
}

void PlayerController::playNext()
{
    // Without a neighbour nothing happens and the current item stays.
    if (const auto next = m_session.neighbour(m_ids.mediaId, playback::PlaybackSession::Step::Next))
        playEpisode(*next);
}

void PlayerController::playPrevious()
{
    if (const auto previous = m_session.neighbour(m_ids.mediaId, playback::PlaybackSession::Step::Previous))
        playEpisode(*previous);
}

QCoro::Task<> PlayerController::startRecordPosition(std::optional<microseconds> position)
{
    co_await m_session.reportStart(m_ids, position.value_or(microseconds{0}));
}

QCoro::Task<> PlayerController::updateRecordPosition(PositionCallback callback)
{
    QPointer<PlayerController> self(this);
    if (!m_player || !m_player->playing())
        co_return;
    // Read once, so the report and the callback get the same position even though the callback
    // runs later.
    const microseconds position = m_player->position();
    co_await m_session.reportProgress(m_ids, position);
    // The callback onTick passes uses the controller, so it may run only while self holds.
    if (self && callback)
        callback(position);
}

QCoro::Task<> PlayerController::stopRecordPosition(microseconds position)
{
    co_await m_session.reportStop(m_ids, position);
}

void PlayerController::jumpToNext(microseconds position)
{
    const microseconds duration = m_player ? m_player->duration() : microseconds{0};
    if (playback::nearEnd(playback::jumpRuleOf(isEpisode(), m_playerSetting), duration, position))
        playNext();
}

void PlayerController::onTick()
{
    if (!m_player || !m_player->playing() || m_player->buffering())
        return;
    // The jump runs as a callback, after the progress report, because playNext leads to new values
    // in m_ids and the report belongs to the old item.
    updateRecordPosition([this](microseconds position) { jumpToNext(position); });
}

void PlayerController::onClose()
{
    // Set first, so that coroutines still waiting stop at their next check.
    m_closed = true;
    // The edge-to-edge system-UI mode and the preferred orientations have no meaning on a
    // desktop window.
    // No position without an engine: the stop report is skipped and onBack gets none.
    const bool hadPlayer = bool(m_player);
    // Has to be read before the engine is dropped below; both the stop report and onBack need it.
    const microseconds position = hadPlayer ? m_player->position() : microseconds{0};
    m_session.stopSchedule();
    for (const auto &connection : std::as_const(m_listeners))
        disconnect(connection);
    m_listeners.clear();
    m_videoController.reset();
    m_player.reset();
    Q_EMIT playerChanged();

    // The controller and the clients its route registered go away after this: the stop
    // report runs on a client of its own, bound to the same server.
    std::shared_ptr<PlayAPI> api;
    if (m_playApi && m_playApi->site()) {
        api = std::make_shared<PlayAPI>();
        api->onInit();
        api->setBaseURL(*m_playApi->site());
    }
    // Copied because the coroutine below may outlive the controller.
    const playback::PlaybackIds ids = m_ids;
    const kv::Callback onBack = m_onBack;
    // Captures nothing on purpose: captures live in the lambda object, which ends with onClose,
    // while parameters taken by value live in the coroutine itself. The shared pointer keeps the
    // client alive until the report is done.
    auto finish = [](std::shared_ptr<PlayAPI> api, playback::PlaybackIds ids, microseconds position,
                     kv::Callback onBack, QVariant handedBack) -> QCoro::Task<> {
        co_await nextTurn();
        playback::PlaybackReporter reporter(api.get());
        co_await reporter.stop(ids, position);
        if (onBack)
            onBack({handedBack});
    };
    // A position of 90.5 seconds is handed back as 90500 milliseconds; an invalid QVariant stands
    // for no engine.
    const QVariant handedBack = hadPlayer ? QVariant(qint64(duration_cast<milliseconds>(position).count())) : QVariant();
    // The returned task is dropped, but a QCoro coroutine still runs to its end without it.
    finish(std::move(api), ids, position, onBack, handedBack);
}

void PlayerController::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void PlayerController::setVideoFit(int fit)
{
    qCDebug(lcPlayer).noquote() << "boxfit_" + QString::number(fit);
    m_videoFit = fit;
    // Listeners are told even when the index stays.
    Q_EMIT videoFitChanged();
}

void PlayerController::setErrorText(const QString &text)
{
    // The same text twice is announced once. doPlay clears the text first, so a retry that fails
    // in the same way shows its error again.
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void PlayerController::setIds(const QString &mediaSourceId, const QString &playSessionId)
{
    m_ids.mediaSourceId = mediaSourceId;
    m_ids.playSessionId = playSessionId;
    Q_EMIT idsChanged();
}

void PlayerController::setMediaId(const QString &id)
{
    m_ids.mediaId = id;
    Q_EMIT mediaIdChanged();
}

void PlayerController::setSelects(int sourceIndex)
{
    m_subtitleSelects = getTrackSelects(QStringLiteral("Subtitle"), sourceIndex);
    m_audioSelects = getTrackSelects(QStringLiteral("Audio"), sourceIndex);
    updateMenus();
}

// Rows need both the engine's tracks and the source's titles, which arrive separately. setSelects
// and onTracks each call this, so the menus are rebuilt whichever half changes.
void PlayerController::updateMenus()
{
    m_audioMenu.setRows(menuRows(m_audioTracks, m_audioSelects));
    m_subtitleMenu.setRows(menuRows(m_subtitleTracks, m_subtitleSelects));
}

// Four tracks and one select give four rows: the two leading entries by id, the third with the
// select's titles, the fourth by its own title or, lacking one, its id. Without selects the tracks
// after the first two get no row. Each row carries its index in the track list.
std::vector<TrackMenuRow> PlayerController::menuRows(const QList<MpvTrack> &tracks,
                                                     const std::vector<TrackSelect> &selects)
{
    std::vector<TrackMenuRow> rows;
    for (int i = 0; i < tracks.size(); ++i) {
        const MpvTrack &track = tracks[i];
        if (i < 2) {
            rows.push_back({track.id, QString(), i});
        } else if (!selects.empty()) {
            const std::size_t stream = std::size_t(i - 2);
            if (stream < selects.size())
                rows.push_back({selects[stream].displayTitle, selects[stream].title, i});
            else
                rows.push_back({track.title.isEmpty() ? track.id : track.title, QString(), i});
        }
    }
    return rows;
}

ServerMirror PlayerController::currentSite() const
{
    // The site of the play request comes before the saved server; with neither, the result is an
    // empty record.
    if (m_site)
        return *m_site;
    if (const std::optional<Server> server = m_prefs->server())
        return ServerMirror::fromServer(*server);
    return {};
}

QSizeF PlayerController::videoSize() const
{
    // Missing values read as 0, so the size is 0 by 0 until the engine has reported its
    // parameters.
    return {m_videoParams.value(QStringLiteral("dw")).toDouble(), m_videoParams.value(QStringLiteral("dh")).toDouble()};
}

bool PlayerController::settingSubtitleBackground() const
{
    return m_playerSetting && m_playerSetting->subtitleBackground.value_or(false);
}

bool PlayerController::settingSubtitleFontBold() const
{
    return m_playerSetting && m_playerSetting->subtitleFontBold.value_or(false);
}

double PlayerController::settingSubtitleFontsize() const
{
    // Reads the settings themselves and not m_subtitleFontsize, so an absent size gives 32 here.
    return m_playerSetting ? m_playerSetting->subtitleFontsize.value_or(32.0) : 32.0;
}
