/*
 * Plays one stream through QMediaPlayer and mirrors the player's state into a single value that
 * listeners and QML read. Player signals update that value, mostly through refresh(), and then
 * notify() tells the listeners. initialize() sets the source and waits for loadEnded, which the
 * signal handlers or dispose() emit. The player counts in milliseconds and the value in
 * microseconds, so times are converted wherever they cross. External subtitles are downloaded
 * separately and matched to the value's position. After dispose() the player is gone, and commands
 * to it return early.
 */
#include "video_player_controller.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVideoSink>

#include <qcoro/qcorosignal.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcVideoPlayer, "kavul.fvp.engine")

namespace {

// Subtitle files are small; anything larger is not a subtitle.
constexpr qint64 kMaxSubtitleBytes = 8 * 1024 * 1024;

} // namespace

// The starting volume and speed are read by hand, because no change signal reports values the
// player already has.
VideoPlayerController::VideoPlayerController(QUrl url, QHash<QString, QString> headers, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_player(std::make_unique<QMediaPlayer>())
    , m_audio(std::make_unique<QAudioOutput>())
{
    m_player->setAudioOutput(m_audio.get());
    m_value.volume = m_audio->volume();
    m_value.playbackSpeed = m_player->playbackRate();
    connectPlayer();
}

VideoPlayerController::~VideoPlayerController()
{
    dispose();
}

// Wires the player's signals to the value. m_loading tells whether a status or error belongs to a
// load in progress; whichever handler sees the end first clears it, so loadEnded is emitted once
// per load.
void VideoPlayerController::connectPlayer()
{
    QMediaPlayer *player = m_player.get();
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            if (m_loading) {
                m_loading = false;
                m_value.isInitialized = true;
                refresh();
                // Listeners are told before loadEnded, so whoever resumes from initialize() finds
                // the value already up to date.
                notify();
                Q_EMIT loadEnded(true);
                return;
            }
            break;
        // A failed load may show up as this status or as errorOccurred. The one that comes second
        // finds m_loading cleared and only refreshes the value.
        case QMediaPlayer::InvalidMedia:
            if (m_loading) {
                m_loading = false;
                refresh();
                notify();
                Q_EMIT loadEnded(false);
                return;
            }
            break;
        case QMediaPlayer::EndOfMedia:
            // Set before the refresh() below, which would otherwise overwrite the end position
            // with the player's own.
            m_value.isCompleted = true;
            m_value.position = m_value.duration;
            break;
        default:
            break;
        }
        refresh();
        notify();
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error == QMediaPlayer::NoError)
            return;
        qCWarning(lcVideoPlayer) << "engine error" << error << text;
        // A missing text is replaced by the error's number, so the description is not left empty.
        m_value.errorDescription = text.isEmpty() ? QStringLiteral("error %1").arg(int(error)) : text;
        if (m_loading) {
            m_loading = false;
            notify();
            Q_EMIT loadEnded(false);
            return;
        }
        notify();
    });
    connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // After the end the backend rewinds; the value keeps the end until the next play or seek.
        if (m_value.isCompleted)
            return;
        m_value.position = ms * 1000;
        // The subtitle is brought in line first, so listeners see a text that fits the new
        // position.
        updateSubtitle();
        notify();
    });
    connect(player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        m_value.duration = ms * 1000;
        notify();
    });
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this] {
        refresh();
        notify();
    });
    connect(player, &QMediaPlayer::bufferProgressChanged, this, [this] {
        refresh();
        notify();
    });
    connect(player, &QMediaPlayer::playbackRateChanged, this, [this](qreal rate) {
        m_value.playbackSpeed = rate;
        notify();
    });
    connect(player, &QMediaPlayer::metaDataChanged, this, [this] {
        refresh();
        notify();
    });
    connect(player, &QMediaPlayer::tracksChanged, this, [this] {
        // The stream's tracks are known now: apply the choices made before.
        if (!m_wantedAudio.isEmpty())
            setActiveAudioTracks(m_wantedAudio);
        // setActiveSubtitleTracks() discards the external file, so the stored choice must not be
        // repeated while one is selected.
        if (!m_wantedSubtitle.isEmpty() && m_subtitleUrl.isEmpty())
            setActiveSubtitleTracks(m_wantedSubtitle);
        refresh();
        notify();
    });
    connect(m_audio.get(), &QAudioOutput::volumeChanged, this, [this](float volume) {
        m_value.volume = double(volume);
        notify();
    });
}

// Asks three sources in turn: the stream's metadata, the metadata of the active video track (the
// first when none is active), and the size the sink has seen. The result is an invalid size if
// none of them knows.
QSize VideoPlayerController::videoSize() const
{
    if (!m_player)
        return {};
    QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (!size.isValid() || size.isEmpty()) {
        const auto tracks = m_player->videoTracks();
        const int active = std::max(0, m_player->activeVideoTrack());
        if (active < tracks.size())
            size = tracks[active].value(QMediaMetaData::Resolution).toSize();
    }
    if ((!size.isValid() || size.isEmpty()) && m_player->videoSink())
        size = m_player->videoSink()->videoSize();
    return size.isValid() ? size : QSize();
}

// Copies the player's current state into the value without announcing it; callers follow with
// notify(). Duration and size are replaced only by usable answers, so a moment without metadata
// does not wipe what was known.
void VideoPlayerController::refresh()
{
    if (!m_player)
        return;
    m_value.isPlaying = m_player->playbackState() == QMediaPlayer::PlayingState;
    const auto status = m_player->mediaStatus();
    // Buffering media counts as buffering only until its buffer is full.
    m_value.isBuffering = status == QMediaPlayer::StalledMedia
                          || (status == QMediaPlayer::BufferingMedia && m_player->bufferProgress() < 1.0f);
    // Once completed, the position stays at the end even if the player has moved back.
    if (!m_value.isCompleted)
        m_value.position = m_player->position() * 1000;
    if (m_player->duration() > 0)
        m_value.duration = m_player->duration() * 1000;
    const QSize size = videoSize();
    if (size.isValid() && !size.isEmpty())
        m_value.size = size;
    m_value.buffered.clear();
    for (const auto &interval : m_player->bufferedTimeRange().intervals())
        m_value.buffered.push_back({interval.start() * 1000, interval.end() * 1000});
}

void VideoPlayerController::notify()
{
    // A listener may remove itself (or others) while it runs.
    const std::map<int, Listener> listeners = m_listeners;
    // A listener may delete the controller, so this is checked before each further call and before
    // the signal.
    QPointer<VideoPlayerController> self(this);
    for (const auto &[id, listener] : listeners) {
        if (!self)
            return;
        // The loop runs over a copy; a listener removed by an earlier one in the same round is not
        // called.
        if (m_listeners.count(id))
            listener();
    }
    if (self)
        Q_EMIT valueChanged();
}

// Loads the stream, again if it was loaded before, and completes when the load has ended. There
// are three ways to the result: the temporary connection catches an end during setSource(), the
// status check catches media that is loaded already, and otherwise the coroutine waits for the
// signal.
QCoro::Task<bool> VideoPlayerController::initialize()
{
    if (m_disposed)
        co_return false;
    if (m_url.isEmpty() || !m_url.isValid()) {
        m_value.errorDescription = QStringLiteral("no stream address");
        notify();
        co_return false;
    }
    QPointer<VideoPlayerController> self(this);
    // Unloading the previous stream first: its status changes are not this load's.
    if (!m_player->source().isEmpty())
        m_player->setSource(QUrl());
    m_loading = true;
    m_value.isCompleted = false;
    m_value.errorDescription.clear();
    bool ended = false;
    bool result = false;
    // A load may end before the wait below starts (an address the backend refuses at once).
    auto early = connect(this, &VideoPlayerController::loadEnded, this, [&](bool ok) {
        ended = true;
        result = ok;
    });
    m_player->setSource(m_url);
    // If the status handler has already dealt with the load, m_loading is false and this is
    // skipped. Otherwise it does the handler's work, without emitting loadEnded since nothing is
    // waiting yet.
    if (m_player->mediaStatus() == QMediaPlayer::LoadedMedia && m_loading) {
        m_loading = false;
        m_value.isInitialized = true;
        refresh();
        ended = true;
        result = true;
        notify();
    }
    if (!ended) {
        // The temporary lambda writes to this coroutine's locals, so it is disconnected on both
        // paths before they can go away.
        disconnect(early);
        result = co_await qCoro(this, &VideoPlayerController::loadEnded);
        // The controller may have been deleted or disposed during the wait, so the guard is tested
        // before any member is read.
        if (!self || m_disposed)
            co_return false;
    } else {
        disconnect(early);
    }
    co_return result;
}

void VideoPlayerController::play()
{
    if (!m_player)
        return;
    // Playing after the end starts over. The flag is cleared before the position is set, because
    // the position handler ignores changes while it is true.
    if (m_value.isCompleted) {
        m_value.isCompleted = false;
        m_player->setPosition(0);
    }
    m_player->play();
}

void VideoPlayerController::pause()
{
    if (!m_player)
        return;
    // A finished stream stays where it ended.
    if (m_value.isCompleted) {
        m_value.isPlaying = false;
        notify();
        return;
    }
    m_player->pause();
}

// Ignored before the first successful load. The target is published at once, without waiting for
// the player to confirm it.
void VideoPlayerController::seekTo(qint64 position)
{
    if (!m_player || !m_value.isInitialized)
        return;
    // With a duration of 60000000, a request for 75000000 becomes 60000000, sent to the player as
    // 60000 ms. While the duration is unknown (0), every seek goes to the start.
    const qint64 target = std::clamp<qint64>(position, 0, std::max<qint64>(m_value.duration, 0));
    m_value.isCompleted = false;
    m_value.position = target;
    m_player->setPosition(target / 1000);
    updateSubtitle();
    notify();
}

void VideoPlayerController::setVolume(double volume)
{
    if (!m_audio)
        return;
    // The value is not touched here; it follows when the audio output reports its change.
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

void VideoPlayerController::setPlaybackSpeed(double speed)
{
    // Written as a negation so that NaN is refused along with zero and negative speeds.
    if (!m_player || !(speed > 0))
        return;
    m_player->setPlaybackRate(speed);
}

int VideoPlayerController::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void VideoPlayerController::removeListener(int id)
{
    m_listeners.erase(id);
}

// The property is only stored and announced; the player is not told. subtitleFontSize() reads its
// entry from here.
void VideoPlayerController::setEngineProperty(const QString &key, const QString &value)
{
    m_properties.insert(key, value);
    Q_EMIT enginePropertiesChanged();
}

double VideoPlayerController::subtitleFontSize() const
{
    bool ok = false;
    const double size = m_properties.value(QStringLiteral("subtitle.font.size")).toDouble(&ok);
    // A missing, unreadable, zero or negative size gives 32, while "28" gives 28.
    return ok && size > 0 ? size : 32.0;
}

void VideoPlayerController::setExternalSubtitle(const QUrl &url)
{
    if (m_disposed)
        return;
    // The new address is stored before the old download is aborted. Aborting makes the old reply
    // finish, and its handler drops the result on seeing that a different address is now wanted.
    m_subtitleUrl = url;
    m_cues.clear();
    // Takes the old file's text off the screen now instead of when the new file arrives.
    updateSubtitle();
    if (m_subtitleReply)
        m_subtitleReply->abort();
    // The stream's own track is turned off so that two sets of subtitles do not show together.
    if (m_player)
        m_player->setActiveSubtitleTrack(-1);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcVideoPlayer) << "external subtitle without an http address";
        Q_EMIT externalSubtitleLoaded(-1);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // In milliseconds: a transfer that stalls for 30 seconds is aborted and ends as a failure.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    m_subtitleReply = reply;
    // The limit is checked while data arrives, not after it. The abort leads to the finished
    // handler with an error, so an oversized file is reported as -1.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxSubtitleBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // Scheduled before the early returns, so the reply is freed on each path.
        reply->deleteLater();
        if (url != m_subtitleUrl || m_disposed)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcVideoPlayer) << "external subtitle failed:" << reply->error();
            Q_EMIT externalSubtitleLoaded(-1);
            return;
        }
        m_cues = subtitles::parse(reply->readAll());
        updateSubtitle();
        // A file that was fetched but held no readable cue reports 0, unlike the -1 of a failed
        // download.
        Q_EMIT externalSubtitleLoaded(int(m_cues.size()));
    });
}

void VideoPlayerController::setActiveSubtitleTracks(const QList<int> &indexes)
{
    // Remembered even when it cannot be applied yet; the tracksChanged handler repeats a non-empty
    // choice once the tracks are known.
    m_wantedSubtitle = indexes;
    if (!m_subtitleUrl.isEmpty()) {
        // Cleared before the abort, so the finished handler sees another address and stays silent
        // instead of reporting a failure.
        m_subtitleUrl.clear();
        m_cues.clear();
        if (m_subtitleReply)
            m_subtitleReply->abort();
        updateSubtitle();
    }
    if (!m_player)
        return;
    if (indexes.isEmpty()) {
        m_player->setActiveSubtitleTrack(-1);
        return;
    }
    const int index = indexes.first();
    if (index >= 0 && index < m_player->subtitleTracks().size())
        m_player->setActiveSubtitleTrack(index);
}

void VideoPlayerController::setActiveAudioTracks(const QList<int> &indexes)
{
    m_wantedAudio = indexes;
    if (!m_player)
        return;
    if (indexes.isEmpty()) {
        m_player->setActiveAudioTrack(-1);
        return;
    }
    const int index = indexes.first();
    // A track already active is left alone, which matters because this also runs each time the
    // track list changes.
    if (index >= 0 && index < m_player->audioTracks().size() && index != m_player->activeAudioTrack())
        m_player->setActiveAudioTrack(index);
}

int VideoPlayerController::activeAudioTrack() const
{
    return m_player ? m_player->activeAudioTrack() : -1;
}

int VideoPlayerController::activeSubtitleTrack() const
{
    return m_player ? m_player->activeSubtitleTrack() : -1;
}

int VideoPlayerController::audioTrackCount() const
{
    return m_player ? int(m_player->audioTracks().size()) : 0;
}

int VideoPlayerController::subtitleTrackCount() const
{
    return m_player ? int(m_player->subtitleTracks().size()) : 0;
}

// Runs once; the destructor's call after an explicit one returns at the top. The value stays
// readable afterwards.
void VideoPlayerController::dispose()
{
    if (m_disposed)
        return;
    // Set before the abort below, so the finished handler returns without parsing or reporting
    // anything.
    m_disposed = true;
    m_listeners.clear();
    if (m_subtitleReply)
        m_subtitleReply->abort();
    if (m_player) {
        // Disconnected before stop(), whose state changes would otherwise run the handlers during
        // the teardown.
        m_player->disconnect(this);
        m_audio->disconnect(this);
        m_player->stop();
        m_player->setVideoOutput(static_cast<QObject *>(nullptr));
    }
    // The player goes before the audio output it was given.
    m_player.reset();
    m_audio.reset();
    m_value.isPlaying = false;
    // Wakes an initialize() that is still waiting, which then returns false. It comes last, when
    // the teardown is complete.
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadEnded(false);
    }
}

void VideoPlayerController::attachVideoOutput(QObject *videoOutput)
{
    if (!m_player || m_videoOutput == videoOutput)
        return;
    m_videoOutput = videoOutput;
    m_player->setVideoOutput(videoOutput);
}

// Runs on each position change, so the signal is emitted only when the text really differs.
// Without cues the text becomes empty, which clears the last line shown.
void VideoPlayerController::updateSubtitle()
{
    const QString text = m_cues.empty() ? QString() : subtitles::textAt(m_cues, m_value.position);
    if (text == m_subtitleText)
        return;
    m_subtitleText = text;
    Q_EMIT subtitleTextChanged();
}
