#include "mpv_player.h"

#include <mpv/client.h>

#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <clocale>
#include <list>
#include <vector>
#include <cmath>
#include <mutex>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcMpv, "kavul.mpv")

namespace {

std::mutex g_defaultsLock;
MpvOptions g_defaults;

enum ObservedId : quint64 {
    kPause = 1,
    kTimePos,
    kDuration,
    kPausedForCache,
    kCoreIdle,
    kCacheTime,
    kTrackList,
    kVideoParams,
    kEofReached,
    kVolume,
    kSpeed,
    kSubText,
    kMute,
};

struct Observed
{
    ObservedId id;
    const char *name;
    mpv_format format;
};

constexpr Observed kObserved[] = {
    {kPause, "pause", MPV_FORMAT_FLAG},
    {kTimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {kDuration, "duration", MPV_FORMAT_DOUBLE},
    {kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {kCoreIdle, "core-idle", MPV_FORMAT_FLAG},
    {kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {kTrackList, "track-list", MPV_FORMAT_NODE},
    {kVideoParams, "video-out-params", MPV_FORMAT_NODE},
    {kEofReached, "eof-reached", MPV_FORMAT_FLAG},
    {kVolume, "volume", MPV_FORMAT_DOUBLE},
    {kSpeed, "speed", MPV_FORMAT_DOUBLE},
    {kSubText, "sub-text", MPV_FORMAT_NODE},
    {kMute, "mute", MPV_FORMAT_FLAG},
};

QVariant fromNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(fromNode(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

QVariant propertyValue(const mpv_event_property &property)
{
    switch (property.format) {
    case MPV_FORMAT_FLAG:
        return bool(*static_cast<int *>(property.data));
    case MPV_FORMAT_DOUBLE:
        return *static_cast<double *>(property.data);
    case MPV_FORMAT_NODE:
        return fromNode(*static_cast<mpv_node *>(property.data));
    default:
        return {}; // unavailable
    }
}

// A QVariant as an mpv node; `keep` owns the texts the node points at.
struct NodeBuilder
{
    std::list<QByteArray> texts;
    std::list<std::vector<mpv_node>> values;
    std::list<std::vector<char *>> keys;
    std::list<mpv_node_list> lists;

    mpv_node build(const QVariant &value)
    {
        mpv_node node{};
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = value.toBool() ? 1 : 0;
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            node.format = MPV_FORMAT_INT64;
            node.u.int64 = value.toLongLong();
            break;
        case QMetaType::Double:
            node.format = MPV_FORMAT_DOUBLE;
            node.u.double_ = value.toDouble();
            break;
        case QMetaType::QVariantList: {
            auto &items = values.emplace_back();
            for (const QVariant &v : value.toList())
                items.push_back(build(v));
            auto &list = lists.emplace_back();
            list.num = int(items.size());
            list.values = items.data();
            list.keys = nullptr;
            node.format = MPV_FORMAT_NODE_ARRAY;
            node.u.list = &list;
            break;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            auto &items = values.emplace_back();
            auto &names = keys.emplace_back();
            for (auto it = map.begin(); it != map.end(); ++it) {
                names.push_back(texts.emplace_back(it.key().toUtf8()).data());
                items.push_back(build(it.value()));
            }
            auto &list = lists.emplace_back();
            list.num = int(items.size());
            list.values = items.data();
            list.keys = names.data();
            node.format = MPV_FORMAT_NODE_MAP;
            node.u.list = &list;
            break;
        }
        default:
            node.format = MPV_FORMAT_STRING;
            node.u.string = texts.emplace_back(value.toString().toUtf8()).data();
            break;
        }
        return node;
    }
};

QList<MpvTrack> tracksOf(const QVariantList &list, const QString &type)
{
    QList<MpvTrack> tracks{MpvTrack::automatic(), MpvTrack::off()};
    for (const QVariant &entry : list) {
        const QVariantMap track = entry.toMap();
        if (track.value(QStringLiteral("type")).toString() != type)
            continue;
        tracks.append({QString::number(track.value(QStringLiteral("id")).toLongLong()),
                       track.value(QStringLiteral("title")).toString(), track.value(QStringLiteral("lang")).toString(),
                       track.value(QStringLiteral("codec")).toString()});
    }
    return tracks;
}

} // namespace

struct MpvPlayer::Pending
{
    QPromise<void> promise;
    int error{0};
    bool done{false};

    Pending() { promise.start(); }
    void finish(int code)
    {
        if (done)
            return;
        done = true;
        error = code;
        promise.finish();
    }
};

void MpvPlayer::setDefaultOptions(MpvOptions options)
{
    std::lock_guard lock(g_defaultsLock);
    g_defaults = std::move(options);
}

MpvPlayer::MpvPlayer(const MpvOptions &options, const QByteArray &logLevel, QObject *parent)
    : QObject(parent)
{
    // libmpv refuses to start under a locale whose decimal separator is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *raw = mpv_create();
    if (!raw)
        throw std::runtime_error("libmpv could not create a player");
    m_handle = MpvHandle(raw, [](mpv_handle *h) { mpv_terminate_destroy(h); });

    MpvOptions all;
    {
        std::lock_guard lock(g_defaultsLock);
        all = g_defaults;
    }
    all += options;
    // The engine's own defaults that the player relies on: stay on the last frame at the end
    // (so completion is seen), and check the certificates of https streams.
    all.prepend({"tls-verify", "yes"});
    all.prepend({"keep-open", "yes"});
    all.prepend({"idle", "yes"});
    for (const auto &[name, value] : all) {
        const int error = mpv_set_option_string(raw, name.constData(), value.constData());
        if (error < 0)
            qCWarning(lcMpv) << "option" << name << "refused:" << mpv_error_string(error);
    }
    if (!logLevel.isEmpty())
        mpv_request_log_messages(raw, logLevel.constData());
    for (const auto &observed : kObserved)
        mpv_observe_property(raw, observed.id, observed.name, observed.format);
    const int started = mpv_initialize(raw);
    if (started < 0) {
        m_handle.reset();
        throw std::runtime_error(std::string("libmpv could not start: ") + mpv_error_string(started));
    }
    m_events = std::thread([this] { runEvents(); });
}

MpvPlayer::~MpvPlayer()
{
    m_quit = true;
    if (m_handle)
        mpv_wakeup(m_handle.get());
    if (m_events.joinable())
        m_events.join();
    if (m_handle) {
        // A video renderer may still hold the core for a moment: stop playing now.
        const char *stop[] = {"stop", nullptr};
        mpv_command(m_handle.get(), stop);
    }
    for (auto &[id, pending] : m_pending)
        pending->finish(MPV_ERROR_GENERIC);
    for (auto &waiter : m_bufferedWaiters)
        waiter->finish(MPV_ERROR_GENERIC);
    m_handle.reset();
}

// The event thread: copies each event into Qt values and hands it to the owner's thread.
void MpvPlayer::runEvents()
{
    mpv_handle *h = m_handle.get();
    while (!m_quit) {
        mpv_event *event = mpv_wait_event(h, -1);
        if (m_quit || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            QByteArray name(property->name);
            QVariant value = propertyValue(*property);
            QMetaObject::invokeMethod(
                this, [this, name, value] { handleProperty(name, value); }, Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
        case MPV_EVENT_SET_PROPERTY_REPLY: {
            const quint64 id = event->reply_userdata;
            const int error = event->error;
            QMetaObject::invokeMethod(this, [this, id, error] { handleReply(id, error); }, Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            const QString prefix = QString::fromUtf8(message->prefix);
            const QString level = QString::fromUtf8(message->level);
            const QString text = QString::fromUtf8(message->text).trimmed();
            const bool isError = message->log_level <= MPV_LOG_LEVEL_ERROR;
            QMetaObject::invokeMethod(
                this,
                [this, prefix, level, text, isError] {
                    Q_EMIT logMessage(prefix, level, text);
                    if (isError)
                        Q_EMIT errorOccurred(prefix + QStringLiteral(": ") + text);
                },
                Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString text = QString::fromUtf8(mpv_error_string(end->error));
                QMetaObject::invokeMethod(this, [this, text] { Q_EMIT errorOccurred(text); }, Qt::QueuedConnection);
            }
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            QMetaObject::invokeMethod(this, [this] { Q_EMIT fileLoaded(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
}

void MpvPlayer::handleProperty(const QByteArray &name, const QVariant &value)
{
    if (m_inFlight.value(name) > 0)
        return;
    if (name == "pause") {
        const bool playing = value.isValid() && !value.toBool();
        if (playing != m_playing) {
            m_playing = playing;
            Q_EMIT playingChanged();
            Q_EMIT bufferingChanged();
        }
    } else if (name == "time-pos") {
        m_position = value.isValid() ? value.toDouble() : 0.0;
        Q_EMIT positionChanged();
    } else if (name == "duration") {
        m_duration = value.isValid() ? value.toDouble() : 0.0;
        Q_EMIT durationChanged();
    } else if (name == "paused-for-cache") {
        m_pausedForCache = value.toBool();
        Q_EMIT bufferingChanged();
    } else if (name == "core-idle") {
        m_coreIdle = !value.isValid() || value.toBool();
        Q_EMIT bufferingChanged();
    } else if (name == "demuxer-cache-time") {
        if (!value.isValid())
            return;
        const auto waiters = std::exchange(m_bufferedWaiters, {});
        for (const auto &waiter : waiters)
            waiter->finish(0);
        Q_EMIT bufferedTimeChanged(value.toDouble());
    } else if (name == "track-list") {
        const QVariantList list = value.toList();
        QList<MpvTrack> audio = tracksOf(list, QStringLiteral("audio"));
        QList<MpvTrack> subtitles = tracksOf(list, QStringLiteral("sub"));
        if (m_haveTracks && audio == m_audioTracks && subtitles == m_subtitleTracks)
            return;
        m_haveTracks = true;
        m_audioTracks = std::move(audio);
        m_subtitleTracks = std::move(subtitles);
        Q_EMIT tracksChanged(m_audioTracks, m_subtitleTracks);
    } else if (name == "video-out-params") {
        const QVariantMap params = value.toMap();
        if (params.isEmpty() || params == m_videoParams)
            return;
        m_videoParams = params;
        Q_EMIT videoParamsChanged(m_videoParams);
    } else if (name == "eof-reached") {
        const bool completed = value.toBool();
        if (completed != m_completed) {
            m_completed = completed;
            Q_EMIT completedChanged(completed);
            Q_EMIT bufferingChanged();
        }
    } else if (name == "volume") {
        if (value.isValid()) {
            m_volume = value.toDouble();
            Q_EMIT volumeChanged();
        }
    } else if (name == "mute") {
        if (value.isValid() && value.toBool() != m_muted) {
            m_muted = value.toBool();
            Q_EMIT mutedChanged();
        }
    } else if (name == "sub-text") {
        const QString text = value.toString();
        if (text != m_subtitleText) {
            m_subtitleText = text;
            Q_EMIT subtitleTextChanged();
        }
    } else if (name == "speed") {
        if (value.isValid()) {
            m_rate = value.toDouble();
            Q_EMIT rateChanged();
        }
    }
}

void MpvPlayer::handleReply(quint64 id, int error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    auto pending = it->second;
    m_pending.erase(it);
    pending->finish(error);
}

QCoro::Task<int> MpvPlayer::command(QVariantList args)
{
    auto pending = std::make_shared<Pending>();
    QFuture<void> future = pending->promise.future();
    const quint64 id = m_nextReply++;
    NodeBuilder builder;
    mpv_node node = builder.build(args);
    const int queued = mpv_command_node_async(m_handle.get(), id, &node);
    if (queued < 0)
        co_return queued;
    m_pending.emplace(id, pending);
    co_await future;
    co_return pending->error;
}

QCoro::Task<int> MpvPlayer::setProperty(QByteArray name, QVariant value)
{
    auto pending = std::make_shared<Pending>();
    QFuture<void> future = pending->promise.future();
    const quint64 id = m_nextReply++;
    NodeBuilder builder;
    mpv_node node = builder.build(value);
    const int queued = mpv_set_property_async(m_handle.get(), id, name.constData(), MPV_FORMAT_NODE, &node);
    if (queued < 0)
        co_return queued;
    m_pending.emplace(id, pending);
    QPointer<MpvPlayer> self(this);
    ++m_inFlight[name];
    co_await future;
    if (self && --m_inFlight[name] <= 0) {
        m_inFlight.remove(name);
        // The engine's value now, for the property kept here.
        if (name == "pause" || name == "volume" || name == "speed")
            refresh(name);
    }
    co_return pending->error;
}

std::chrono::microseconds MpvPlayer::position() const
{
    return std::chrono::microseconds(qint64(std::llround(m_position * 1e6)));
}

std::chrono::microseconds MpvPlayer::duration() const
{
    return std::chrono::microseconds(qint64(std::llround(m_duration * 1e6)));
}

QCoro::Task<> MpvPlayer::open(QString url, bool play, std::optional<double> start,
                              QList<std::pair<QString, QString>> headers)
{
    QPointer<MpvPlayer> self(this);
    const int paused = co_await setProperty(QByteArray("pause"), !play);
    if (!self)
        co_return;
    if (paused < 0)
        qCWarning(lcMpv) << "pause refused:" << mpv_error_string(paused);
    QVariantMap fileOptions;
    if (start)
        fileOptions.insert(QStringLiteral("start"), QString::number(*start, 'f', 3));
    if (!headers.isEmpty()) {
        QStringList fields;
        for (const auto &[name, value] : headers)
            fields << name + QStringLiteral(": ") + value;
        // One header per entry; an entry may not hold the list separator.
        fileOptions.insert(QStringLiteral("http-header-fields"), fields.join(QLatin1Char(',')));
    }
    m_completed = false;
    const QVariantList load{QStringLiteral("loadfile"), url, QStringLiteral("replace"), QVariant(fileOptions)};
    const int loaded = co_await command(load);
    if (!self)
        co_return;
    if (loaded < 0)
        qCWarning(lcMpv).noquote() << "the engine refused to load the stream:" << mpv_error_string(loaded);
}

void MpvPlayer::expectPlaying(bool playing)
{
    // Kept at once, so that a toggle right after another one toggles back.
    if (playing != m_playing) {
        m_playing = playing;
        Q_EMIT playingChanged();
        Q_EMIT bufferingChanged();
    }
}

QCoro::Task<> MpvPlayer::play()
{
    expectPlaying(true);
    co_await setProperty(QByteArray("pause"), false);
}

QCoro::Task<> MpvPlayer::pause()
{
    expectPlaying(false);
    co_await setProperty(QByteArray("pause"), true);
}

QCoro::Task<> MpvPlayer::playOrPause()
{
    const bool pause = m_playing;
    expectPlaying(!pause);
    co_await setProperty(QByteArray("pause"), pause);
}

QCoro::Task<> MpvPlayer::seek(std::chrono::microseconds position)
{
    const QVariantList args{QStringLiteral("seek"), QString::number(double(position.count()) / 1e6, 'f', 3),
                            QStringLiteral("absolute")};
    co_await command(args);
}

void MpvPlayer::setVolume(double volume)
{
    // Kept at once, so that steps in quick succession add up.
    if (volume != m_volume) {
        m_volume = volume;
        Q_EMIT volumeChanged();
    }
    setProperty(QByteArray("volume"), volume);
}

void MpvPlayer::setRate(double rate)
{
    setProperty(QByteArray("speed"), rate);
}

void MpvPlayer::setAudioTrack(const MpvTrack &track)
{
    setProperty(QByteArray("aid"), track.id);
}

void MpvPlayer::setSubtitleTrack(const MpvTrack &track)
{
    setProperty(QByteArray("sid"), track.id);
}

void MpvPlayer::setAudioTrackAt(int index)
{
    if (index >= 0 && index < m_audioTracks.size())
        setAudioTrack(m_audioTracks[index]);
}

void MpvPlayer::setSubtitleTrackAt(int index)
{
    if (index >= 0 && index < m_subtitleTracks.size())
        setSubtitleTrack(m_subtitleTracks[index]);
}

QCoro::Task<bool> MpvPlayer::nextBufferedTime(std::chrono::milliseconds timeout)
{
    auto waiter = std::make_shared<Pending>();
    QFuture<void> future = waiter->promise.future();
    m_bufferedWaiters.append(waiter);
    QTimer::singleShot(timeout, this, [this, waiter] {
        m_bufferedWaiters.removeOne(waiter);
        waiter->finish(MPV_ERROR_GENERIC);
    });
    co_await future;
    co_return waiter->error == 0;
}

std::optional<QString> MpvPlayer::propertyText(const char *name) const
{
    if (!m_handle)
        return std::nullopt;
    char *text = mpv_get_property_string(m_handle.get(), name);
    if (!text)
        return std::nullopt;
    QString value = QString::fromUtf8(text);
    mpv_free(text);
    return value;
}

bool MpvPlayer::setPropertyText(const char *name, const QString &value)
{
    if (!m_handle)
        return false;
    return mpv_set_property_string(m_handle.get(), name, value.toUtf8().constData()) >= 0;
}

void MpvPlayer::togglePause()
{
    playOrPause();
}

void MpvPlayer::seekBy(double seconds)
{
    command({QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("relative")});
}

void MpvPlayer::seekTo(double seconds)
{
    seek(std::chrono::microseconds(qint64(seconds * 1e6)));
}

void MpvPlayer::changeVolume(double delta)
{
    setVolume(std::clamp(m_volume + delta, 0.0, 100.0));
}

void MpvPlayer::toggleMute()
{
    setProperty(QByteArray("mute"), !m_muted);
}

void MpvPlayer::refresh(const QByteArray &name)
{
    if (!m_handle)
        return;
    if (name == "pause") {
        int paused = 0;
        if (mpv_get_property(m_handle.get(), "pause", MPV_FORMAT_FLAG, &paused) >= 0)
            handleProperty(name, bool(paused));
    } else if (name == "volume") {
        double volume = 0;
        if (mpv_get_property(m_handle.get(), "volume", MPV_FORMAT_DOUBLE, &volume) >= 0)
            handleProperty(name, volume);
    } else if (name == "speed") {
        double speed = 1;
        if (mpv_get_property(m_handle.get(), "speed", MPV_FORMAT_DOUBLE, &speed) >= 0)
            handleProperty(name, speed);
    }
}
