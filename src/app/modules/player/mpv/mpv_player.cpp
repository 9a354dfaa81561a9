/*
 * Drives a libmpv core through the function table that mpvlib::api() returns. A thread of its own
 * blocks in wait_event, copies each event it handles into Qt values and queues them to the owner's
 * thread, where the cached state changes and signals are emitted. Requests go the other way as
 * asynchronous commands or property sets: each has a numbered Pending, and the reply with that
 * number resumes the waiting coroutine. Cached values of properties with a set still unanswered
 * are shielded from change events, then read afresh after the last reply. The fields, the pending
 * map and the waiter lists have no lock, so the public methods belong on the owner's thread.
 */
#include "mpv_player.h"
#include "mpv_library.h"


#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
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

// Guards g_defaults; the constructor copies the options under it and works on the copy, so the
// lock is not held while libmpv is called.
std::mutex g_defaultsLock;

// How long the log lines of a failed open may trail its end event.
constexpr std::chrono::milliseconds kLogLag{250};
MpvOptions g_defaults;

// Sent to libmpv as the user data of each observation. Events are told apart by property name in
// handleProperty(), so these numbers only need to be distinct.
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

// A new row needs a branch of the same name in handleProperty(), and a format that eventValue()
// reads: flag, double or node. With another format the value would arrive as an invalid QVariant.
// Text such as "sub-text" is observed as a node for that reason.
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

// Copies a node and everything below it, recursing through arrays and maps, so the result outlives
// the engine's memory. Formats without a case here, the empty one included, give an invalid
// QVariant.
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

// Reads the data only after checking the format, because a property without a value comes with no
// data to point at. libmpv stores a flag as an int, hence the cast to int and not to bool.
QVariant eventValue(const mpv_event_property &property)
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
    // The nodes hold bare pointers into these containers. They are std::lists because adding to
    // one leaves its other elements where they are, so pointers handed out earlier stay valid
    // while nested values are built.
    std::list<QByteArray> texts;
    std::list<std::vector<mpv_node>> values;
    std::list<std::vector<char *>> keys;
    std::list<mpv_node_list> lists;

    // The returned node is valid only as long as this builder lives and its containers are left
    // alone.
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
            // The reference survives the nested build() calls, which add further vectors to the
            // same std::list.
            auto &items = values.emplace_back();
            for (const QVariant &v : value.toList())
                items.push_back(build(v));
            auto &list = lists.emplace_back();
            list.num = int(items.size());
            // Taken only after every item is in: a vector that grows moves its items, and an
            // earlier pointer would dangle.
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
                // The key's bytes are stored in `texts` first and the pointer is taken from the
                // stored copy. Keys and items are pushed in step, so names[i] belongs to items[i].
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
        // Strings come here, and so does any type without a case above, such as an unsigned
        // integer, in the form QVariant::toString() gives it.
        default:
            node.format = MPV_FORMAT_STRING;
            node.u.string = texts.emplace_back(value.toString().toUtf8()).data();
            break;
        }
        return node;
    }
};

// Keeps the entries of one type, in the engine's order, behind the two fixed choices. A file with
// a single audio track of id 1 gives the ids "auto", "no", "1", so that track sits at index 2.
QList<MpvTrack> tracksOf(const QVariantList &list, const QString &type)
{
    QList<MpvTrack> tracks{MpvTrack::automatic(), MpvTrack::off()};
    for (const QVariant &entry : list) {
        const QVariantMap track = entry.toMap();
        if (track.value(QStringLiteral("type")).toString() != type)
            continue;
        const bool external = track.value(QStringLiteral("external")).toBool();
        tracks.append({QString::number(track.value(QStringLiteral("id")).toLongLong()),
                       track.value(QStringLiteral("title")).toString(), track.value(QStringLiteral("lang")).toString(),
                       track.value(QStringLiteral("codec")).toString(),
                       external ? track.value(QStringLiteral("external-filename")).toString() : QString()});
    }
    return tracks;
}

} // namespace

QString mpvlib::maskCredentials(QString text)
{
    // A key of a query (api_key=...), of a header line (X-Emby-Token: ...) or of an option
    // list; the value runs to the next separator.
    static const QRegularExpression credential(
        QStringLiteral("((?:^|[^A-Za-z0-9_-]|%3F|%26)(?:api_key|apikey|x-emby-token|x-emby-authorization|"
                       "x-mediabrowser-token|accesstoken|access_token|token|password|authorization)(?:=|%3D|:\\s*)\"?)"
                       "(?:(?!%26)[^&#\\s,;'\"\\]])+"),
        QRegularExpression::CaseInsensitiveOption);
    // Group 1 holds the character before the key, the key, its separator and an opening quote, and
    // is put back; only the value is lost. "?api_key=abc&x=1" becomes "?api_key=***&x=1", since
    // the value stops at "&". The character before the key must not be a letter, digit, "_" or
    // "-", so "mytoken=abc" stays as it is.
    text.replace(credential, QStringLiteral("\\1***"));
    return text;
}

namespace {

} // namespace

// One awaited answer: a coroutine awaits the promise's future and then reads `error`, where 0 or
// more means success. It is shared between the coroutine and the map or list it waits in, so
// either may let go first.
struct MpvPlayer::Pending
{
    QPromise<void> promise;
    int error{0};
    bool done{false};

    Pending() { promise.start(); }
    // Only the first call counts; a timeout that fires after the real answer changes nothing. The
    // code is stored before the promise finishes, so the resumed coroutine finds it in place.
    void finish(int code)
    {
        if (done)
            return;
        done = true;
        error = code;
        promise.finish();
    }
};

// Replaces the whole list and reaches only players constructed afterwards, as each takes its copy
// in the constructor.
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
    m_mpv = &mpvlib::api();
    mpv_handle *raw = m_mpv->create();
    if (!raw)
        throw std::runtime_error("libmpv could not create a player");
    m_handle = MpvHandle(raw, [api = m_mpv](mpv_handle *h) { api->terminate_destroy(h); });

    MpvOptions all;
    {
        std::lock_guard lock(g_defaultsLock);
        all = g_defaults;
    }
    // Order decides, because a later set of the same option replaces an earlier one: the built-in
    // values prepended below come first, then the process-wide defaults, then the caller's. A
    // caller's "keep-open" "no" therefore wins over the "yes" below.
    all += options;
    // The engine's own defaults that the player relies on: stay on the last frame at the end
    // (so completion is seen), check the certificates of https streams, and never hand a
    // stream address to the web-video helper, whose command line other users can read.
    // The built-in scripts (statistics overlay, console, profile switching) answer keys that
    // never reach an embedded player; each would hold a scripting thread and its heap.
    all.prepend({"ytdl", "no"});
    all.prepend({"load-stats-overlay", "no"});
    all.prepend({"load-osd-console", "no"});
    all.prepend({"load-auto-profiles", "no"});
    all.prepend({"tls-verify", "yes"});
    all.prepend({"keep-open", "yes"});
    // Keeps the core running with no file loaded, as it is between construction and the first
    // open().
    all.prepend({"idle", "yes"});
    for (const auto &[name, value] : all) {
        // A refused option is logged and skipped, so one that this libmpv does not know does not
        // prevent the player from starting.
        const int error = m_mpv->set_option_string(raw, name.constData(), value.constData());
        if (error < 0)
            qCWarning(lcMpv) << "option" << name << "refused:" << m_mpv->error_string(error);
    }
    if (!logLevel.isEmpty())
        m_mpv->request_log_messages(raw, logLevel.constData());
    // libmpv also reports the current value of each property once after it is observed, which
    // gives the fields here their first values.
    for (const auto &observed : kObserved)
        m_mpv->observe_property(raw, observed.id, observed.name, observed.format);
    const int started = m_mpv->initialize(raw);
    if (started < 0) {
        m_handle.reset();
        throw std::runtime_error(std::string("libmpv could not start: ") + m_mpv->error_string(started));
    }
    // Started last, when the handle is set and nothing below can throw: an exception with the
    // thread running would destroy a joinable std::thread and end the process.
    m_events = std::thread([this] { runEvents(); });
}

// The order matters: the event thread must have ended before the handle goes, and the waiting
// coroutines are finished while their lists still exist.
MpvPlayer::~MpvPlayer()
{
    m_quit = true;
    // The event thread waits without a time limit, so m_quit alone would go unnoticed until some
    // event happened to arrive; the wakeup makes wait_event return at once.
    if (m_handle)
        m_mpv->wakeup(m_handle.get());
    if (m_events.joinable())
        m_events.join();
    if (m_handle) {
        // A video renderer may still hold the core for a moment: stop playing now.
        const char *stop[] = {"stop", nullptr};
        m_mpv->command(m_handle.get(), stop);
    }
    // No reply can arrive any more, and a coroutine left unfinished would wait for good. They get
    // an error code, which waitIn() turns into false.
    for (auto &[id, pending] : m_pending)
        pending->finish(MPV_ERROR_GENERIC);
    for (auto &waiter : m_bufferedWaiters)
        waiter->finish(MPV_ERROR_GENERIC);
    for (auto &waiter : m_loadWaiters)
        waiter->finish(MPV_ERROR_GENERIC);
    // Gives up this player's share only. The core is shut down by the deleter from the constructor
    // when the last MpvHandle is gone.
    m_handle.reset();
}

// The event thread: copies each event into Qt values and hands it to the owner's thread.
void MpvPlayer::runEvents()
{
    // A raw pointer is enough, as the destructor joins this thread before it resets m_handle.
    mpv_handle *h = m_handle.get();
    while (!m_quit) {
        mpv_event *event = m_mpv->wait_event(h, -1);
        if (m_quit || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        switch (event->event_id) {
        // libmpv reuses the event's memory at the next wait_event, so name and value are copied
        // before the lambda is queued; no pointer into the event may be captured.
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            QByteArray name(property->name);
            QVariant value = eventValue(*property);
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
            const QString text = mpvlib::maskCredentials(QString::fromUtf8(message->text).trimmed());
            // libmpv numbers graver levels lower, so this takes in fatal messages as well as
            // errors.
            const bool isError = message->log_level <= MPV_LOG_LEVEL_ERROR;
            QMetaObject::invokeMethod(
                this,
                [this, prefix, level, text, isError] {
                    Q_EMIT logMessage(prefix, level, text);
                    if (isError) {
                        const QString line = prefix + QStringLiteral(": ") + text;
                        // The first lines of a failure say why (a refused certificate), the
                        // last ones only that it failed.
                        if (m_errorLines.size() < 4)
                            m_errorLines << line;
                        Q_EMIT errorOccurred(line);
                    }
                },
                Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString text = QString::fromUtf8(m_mpv->error_string(end->error));
                QMetaObject::invokeMethod(
                    this,
                    [this, text] {
                        // An error after the file has loaded is reported here and goes no further;
                        // openFailed and the load waiters concern only a file that has not loaded
                        // yet.
                        Q_EMIT errorOccurred(text);
                        if (m_fileLoaded)
                            return;
                        // libmpv hands out its log lines apart from its events: the lines
                        // that say why may still be on their way.
                        QTimer::singleShot(kLogLag, this, [this, text, opening = m_opening] {
                            // The timer remembers the open() it belongs to. If another open() has
                            // moved m_opening from 1 to 2 within the delay, the failure of number
                            // 1 must not fail the waiters of number 2.
                            if (opening != m_opening || m_fileLoaded)
                                return;
                            // With logged lines a and b the result reads "reason (a; b)"; with
                            // none it is the engine's reason alone.
                            m_openError = m_errorLines.isEmpty()
                                              ? text
                                              : text + QStringLiteral(" (") + m_errorLines.join(QStringLiteral("; "))
                                                    + QLatin1Char(')');
                            for (const auto &waiter : std::exchange(m_loadWaiters, {}))
                                waiter->finish(MPV_ERROR_LOADING_FAILED);
                            Q_EMIT openFailed(m_openError);
                        });
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Set before the waiters finish and the signal goes out, so that a fileReady()
                    // called from either returns true at once.
                    m_fileLoaded = true;
                    for (const auto &waiter : std::exchange(m_loadWaiters, {}))
                        waiter->finish(0);
                    Q_EMIT fileLoaded();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
}

// Every value of an observed property enters here, from change events and from refresh() and
// refreshTracks(), so the comparing, clamping and signalling is done in one place. Values that
// arrive while a set of that property is unanswered are dropped; setProperty() makes up for it
// with refresh().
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
        // A start past the end is reported as given until the engine has moved to the end,
        // and may come before the duration's own event.
        if (m_duration <= 0 && m_handle) {
            // Asked for directly, so that the clamp below works on the first position already: a
            // start at 200 s in a file of 100 s shows 100, not 200.
            double duration = 0;
            if (m_mpv->get_property(m_handle.get(), "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0) {
                m_duration = duration;
                Q_EMIT durationChanged();
            }
        }
        const double position = value.isValid() ? std::max(0.0, value.toDouble()) : 0.0;
        // With no known duration, as in a live stream, the position is kept unclamped apart from
        // its lower bound of 0.
        m_position = m_duration > 0 ? std::min(position, m_duration) : position;
        Q_EMIT positionChanged();
    } else if (name == "duration") {
        m_duration = value.isValid() ? value.toDouble() : 0.0;
        Q_EMIT durationChanged();
        if (m_duration > 0 && m_position > m_duration) {
            m_position = m_duration;
            Q_EMIT positionChanged();
        }
    } else if (name == "paused-for-cache") {
        m_pausedForCache = value.toBool();
        Q_EMIT bufferingChanged();
    } else if (name == "core-idle") {
        // An unavailable value counts as idle, matching the field's initial value. buffering()
        // lets it count only while playing and not completed, so a paused or finished player does
        // not show as buffering.
        m_coreIdle = !value.isValid() || value.toBool();
        Q_EMIT bufferingChanged();
    } else if (name == "demuxer-cache-time") {
        if (!value.isValid())
            return;
        // Any valid value satisfies all who wait at this moment; the list is emptied first, so a
        // later nextBufferedTime() waits for a newer value.
        const auto waiters = std::exchange(m_bufferedWaiters, {});
        for (const auto &waiter : waiters)
            waiter->finish(0);
        Q_EMIT bufferedTimeChanged(value.toDouble());
    } else if (name == "track-list") {
        const QVariantList list = value.toList();
        QList<MpvTrack> audio = tracksOf(list, QStringLiteral("audio"));
        QList<MpvTrack> subtitles = tracksOf(list, QStringLiteral("sub"));
        // refreshTracks() may have read the same list shortly before the engine's own event brings
        // it; the second one stops here.
        if (m_haveTracks && audio == m_audioTracks && subtitles == m_subtitleTracks)
            return;
        m_haveTracks = true;
        m_audioTracks = std::move(audio);
        m_subtitleTracks = std::move(subtitles);
        Q_EMIT tracksChanged(m_audioTracks, m_subtitleTracks);
    } else if (name == "video-out-params") {
        const QVariantMap params = value.toMap();
        // An empty map means there is no video output at the moment; the last real parameters are
        // kept.
        if (params.isEmpty() || params == m_videoParams)
            return;
        m_videoParams = params;
        Q_EMIT videoParamsChanged(m_videoParams);
    } else if (name == "eof-reached") {
        const bool completed = value.toBool();
        if (completed != m_completed) {
            m_completed = completed;
            Q_EMIT completedChanged(completed);
            // buffering() depends on m_completed too, so its readers must be told as well.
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
        // An unavailable value turns into an empty text, which clears the line shown.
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
    // An id that is not in the map is ignored. The entry is removed before it is finished, so each
    // request is answered once.
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    auto pending = it->second;
    m_pending.erase(it);
    pending->finish(error);
}

// Gives the engine's error code, negative on failure, whether the command was refused on queueing
// or in its reply. `args` is a list for the positional form or a map for the named one.
QCoro::Task<int> MpvPlayer::command(QVariant args)
{
    auto pending = std::make_shared<Pending>();
    QFuture<void> future = pending->promise.future();
    const quint64 id = m_nextReply++;
    NodeBuilder builder;
    mpv_node node = builder.build(args);
    const int queued = m_mpv->command_node_async(m_handle.get(), id, &node);
    if (queued < 0)
        co_return queued;
    // Adding it after the call is early enough: the event thread only queues handleReply() to this
    // thread, which cannot run it before this coroutine suspends.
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
    const int queued = m_mpv->set_property_async(m_handle.get(), id, name.constData(), MPV_FORMAT_NODE, &node);
    if (queued < 0)
        co_return queued;
    m_pending.emplace(id, pending);
    QPointer<MpvPlayer> self(this);
    // Counted only once the set is queued, because a refused one gets no reply that would count it
    // down again.
    ++m_inFlight[name];
    co_await future;
    // Of two quick volume sets, 60 then 65, the first reply brings the count from 2 to 1 and
    // nothing is read; the second brings it to 0 and the engine's 65 is taken over. The player may
    // have been destroyed during the wait, hence the check of `self` before any member is touched.
    if (self && --m_inFlight[name] <= 0) {
        m_inFlight.remove(name);
        // The engine's value now, for the property kept here.
        if (name == "pause" || name == "volume" || name == "speed" || name == "mute")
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
    // Settled before the load command, so the new file starts in the wanted state and does not
    // play briefly before being paused.
    const int paused = co_await setProperty(QByteArray("pause"), !play);
    if (!self)
        co_return;
    if (paused < 0)
        qCWarning(lcMpv) << "pause refused:" << m_mpv->error_string(paused);
    QVariantMap fileOptions;
    // Fixed notation with three decimals, 12.5 becoming "12.500", keeps large values free of an
    // exponent.
    if (start)
        fileOptions.insert(QStringLiteral("start"), QString::number(*start, 'f', 3));
    if (!headers.isEmpty()) {
        QStringList fields;
        for (const auto &[name, value] : headers)
            fields << name + QStringLiteral(": ") + value;
        // One header per entry; an entry may not hold the list separator.
        fileOptions.insert(QStringLiteral("http-header-fields"), fields.join(QLatin1Char(',')));
    }
    // Cleared before the command is sent, so the new file's events cannot be overwritten by this
    // reset. It happens after the first wait, so a fileReady() meant for this file has to come
    // after open() has completed.
    m_completed = false;
    ++m_opening;
    m_fileLoaded = false;
    m_errorLines.clear();
    m_openError.clear();
    const int loaded = co_await command(loadCommand(url, QStringLiteral("replace"), fileOptions));
    if (!self)
        co_return;
    // This covers only a refusal of the command itself. A stream that cannot be opened fails
    // later, through the end-of-file event in runEvents().
    if (loaded < 0) {
        m_openError = QStringLiteral("the engine refused to load the stream: ")
                      + QString::fromUtf8(m_mpv->error_string(loaded));
        qCWarning(lcMpv).noquote() << m_openError;
        for (const auto &waiter : std::exchange(m_loadWaiters, {}))
            waiter->finish(loaded);
        Q_EMIT openFailed(m_openError);
    }
}

QVariantMap MpvPlayer::loadCommand(const QString &url, const QString &flags, const QVariantMap &options)
{
    QVariantMap command{{QStringLiteral("name"), QStringLiteral("loadfile")},
                        {QStringLiteral("url"), url},
                        {QStringLiteral("flags"), flags}};
    if (!options.isEmpty())
        command.insert(QStringLiteral("options"), options);
    return command;
}

QCoro::Task<bool> MpvPlayer::addSubtitle(QString url, QString title)
{
    // "auto": added without being selected, so the track choice stays the caller's.
    QVariantList args{QStringLiteral("sub-add"), url, QStringLiteral("auto")};
    if (!title.isEmpty())
        args << title;
    const int added = co_await command(args);
    if (added < 0)
        qCWarning(lcMpv).noquote() << "subtitle refused:" << mpvlib::maskCredentials(url)
                                   << QString::fromUtf8(m_mpv->error_string(added));
    co_return added >= 0;
}

// Answers at once when the outcome of the last open() is known, otherwise joins the waiters that
// the loaded and end-of-file events finish.
QCoro::Task<bool> MpvPlayer::fileReady(std::chrono::milliseconds timeout)
{
    if (m_fileLoaded)
        co_return true;
    if (!m_openError.isEmpty())
        co_return false;
    co_return co_await waitIn(m_loadWaiters, timeout);
}

// `waiters` must be a member of this player: the timer keeps a reference to it beyond this call.
// With `this` as its context the timer does not fire once the player is gone.
QCoro::Task<bool> MpvPlayer::waitIn(QList<std::shared_ptr<Pending>> &waiters, std::chrono::milliseconds timeout)
{
    auto waiter = std::make_shared<Pending>();
    QFuture<void> future = waiter->promise.future();
    waiters.append(waiter);
    QTimer::singleShot(timeout, this, [&waiters, waiter] {
        waiters.removeOne(waiter);
        waiter->finish(MPV_ERROR_GENERIC);
    });
    co_await future;
    co_return waiter->error == 0;
}

void MpvPlayer::refreshTracks()
{
    if (!m_handle)
        return;
    const QVariant list = propertyValue("track-list");
    if (list.isValid())
        handleProperty(QByteArrayLiteral("track-list"), list);
}

// Callers follow this with a set of "pause"; its reply reads the engine's real state, which
// corrects the guess if the engine refused.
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
    // Read before expectPlaying() turns it round: while playing, `pause` is true, the kept state
    // becomes false and the engine is told to pause.
    const bool pause = m_playing;
    expectPlaying(!pause);
    co_await setProperty(QByteArray("pause"), pause);
}

QCoro::Task<> MpvPlayer::seek(std::chrono::microseconds position)
{
    // The engine takes seconds as text, rounded here to milliseconds: 1234567 µs becomes "1.235".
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
    // The task is not awaited; a QCoro task starts running when called, so the set is queued by
    // the time this returns.
    setProperty(QByteArray("volume"), volume);
}

void MpvPlayer::setRate(double rate)
{
    // Unlike the volume, m_rate is left alone here and follows with refresh() after the reply.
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

// The index counts the two fixed entries: 0 is automatic, 1 is off, real tracks start at 2. Before
// the first track list arrives only index 0 exists; an index outside the list is ignored.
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
    co_return co_await waitIn(m_bufferedWaiters, timeout);
}

std::optional<QString> MpvPlayer::propertyText(const char *name) const
{
    if (!m_handle)
        return std::nullopt;
    char *text = m_mpv->get_property_string(m_handle.get(), name);
    if (!text)
        return std::nullopt;
    QString value = QString::fromUtf8(text);
    // The text belongs to libmpv and must go back through its own free, after the copy above.
    m_mpv->free(text);
    return value;
}

QVariant MpvPlayer::propertyValue(const char *name) const
{
    if (!m_handle)
        return {};
    mpv_node node{};
    if (m_mpv->get_property(m_handle.get(), name, MPV_FORMAT_NODE, &node) < 0)
        return {};
    QVariant value = fromNode(node);
    // Releases what the engine allocated inside the node; fromNode() has copied it all by then.
    m_mpv->free_node_contents(&node);
    return value;
}

bool MpvPlayer::setPropertyText(const char *name, const QString &value)
{
    if (!m_handle)
        return false;
    return m_mpv->set_property_string(m_handle.get(), name, value.toUtf8().constData()) >= 0;
}

void MpvPlayer::togglePause()
{
    playOrPause();
}

void MpvPlayer::seekBy(double seconds)
{
    command(QVariantList{QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("relative")});
}

void MpvPlayer::seekTo(double seconds)
{
    seek(std::chrono::microseconds(qint64(seconds * 1e6)));
}

void MpvPlayer::changeVolume(double delta)
{
    // The engine is asked for no more than 100 and no less than 0 from here: 98 plus 5 gives 100.
    // setVolume() itself passes on any value.
    setVolume(std::clamp(m_volume + delta, 0.0, 100.0));
}

void MpvPlayer::toggleMute()
{
    setProperty(QByteArray("mute"), !m_muted);
}

// Reads in the format the property is observed with and goes through handleProperty(), so the
// signals are the same as for an event. It takes effect only when no set of `name` is in flight; a
// failed read leaves the kept value.
void MpvPlayer::refresh(const QByteArray &name)
{
    if (!m_handle)
        return;
    if (name == "pause") {
        int paused = 0;
        if (m_mpv->get_property(m_handle.get(), "pause", MPV_FORMAT_FLAG, &paused) >= 0)
            handleProperty(name, bool(paused));
    } else if (name == "volume") {
        double volume = 0;
        if (m_mpv->get_property(m_handle.get(), "volume", MPV_FORMAT_DOUBLE, &volume) >= 0)
            handleProperty(name, volume);
    } else if (name == "mute") {
        int muted = 0;
        if (m_mpv->get_property(m_handle.get(), "mute", MPV_FORMAT_FLAG, &muted) >= 0)
            handleProperty(name, bool(muted));
    } else if (name == "speed") {
        double speed = 1;
        if (m_mpv->get_property(m_handle.get(), "speed", MPV_FORMAT_DOUBLE, &speed) >= 0)
            handleProperty(name, speed);
    }
}
