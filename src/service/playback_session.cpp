/*
 * Holds the season's episodes, passes the session reports on to its PlaybackReporter and owns the
 * timer of the repeating tick. A given list and a fetched one both end in setEpisodes(), which
 * signals the change, and neighbour() searches whatever list is held then. The schedule sends
 * nothing itself: the function given to startSchedule() decides what a tick does.
 */
#include "playback_session.h"

#include "api/emby_api.h"

namespace playback {

PlaybackSession::PlaybackSession(PlayAPI *playApi, EmbyAPI *embyApi, QObject *parent)
    : QObject(parent)
    , m_reporter(playApi)
    , m_embyApi(embyApi)
{
}

PlaybackSession::~PlaybackSession() = default;

void PlaybackSession::setEpisodes(std::vector<EmbyItem> episodes)
{
    m_episodes = std::move(episodes);
    Q_EMIT episodesChanged();
}

void PlaybackSession::takeEpisodes(std::optional<std::vector<EmbyItem>> given, const QString &seasonId)
{
    if (given) {
        setEpisodes(std::move(*given));
        return;
    }
    // With `this` as context the call is dropped if the session is destroyed first.
    QTimer::singleShot(0, this, [this, seasonId] { fetchEpisodes(seasonId); });
}

QCoro::Task<> PlaybackSession::fetchEpisodes(QString seasonId)
{
    if (!m_embyApi)
        co_return;
    // The session can be deleted during the await. The guard lives in the coroutine's frame, not
    // in the session, so it can still be read afterwards; without it setEpisodes() could write to
    // a destroyed object.
    QPointer<PlaybackSession> self(this);
    std::vector<EmbyItem> episodes = co_await m_embyApi->getEpisodes(seasonId, seasonId);
    if (self)
        setEpisodes(std::move(episodes));
}

std::optional<EmbyItem> PlaybackSession::neighbour(const QString &currentId, Step step) const
{
    const auto found = findNextOrPreviousMediaId(m_episodes, currentId,
                                                 step == Step::Next ? QStringLiteral("next") : QString());
    if (found && step == Step::Previous)
        qCDebug(lcPlayback).noquote() << "previous " + found->Id.value_or(QString()) + QLatin1Char(' ')
                                             + found->OriginalTitle.value_or(QString());
    return found;
}

QCoro::Task<> PlaybackSession::reportStart(PlaybackIds ids, std::chrono::microseconds position)
{
    co_await m_reporter.start(std::move(ids), position);
}

QCoro::Task<> PlaybackSession::reportProgress(PlaybackIds ids, std::chrono::microseconds position)
{
    co_await m_reporter.progress(std::move(ids), position);
}

QCoro::Task<> PlaybackSession::reportStop(PlaybackIds ids, std::chrono::microseconds position)
{
    co_await m_reporter.stop(std::move(ids), position);
}

void PlaybackSession::startSchedule(std::function<void()> tick)
{
    // Assigning over a running timer would destroy it on the spot, even inside its own timeout
    // when the tick restarts the schedule; stopSchedule() defers the deletion.
    stopSchedule();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(kProgressInterval);
    connect(m_timer.get(), &QTimer::timeout, this, std::move(tick));
    m_timer->start();
}

void PlaybackSession::stopSchedule()
{
    if (!m_timer)
        return;
    // Stopped at once so that no tick fires before the deferred deletion. The release below leaves
    // m_timer null, so scheduleActive() is false and a second call does nothing.
    m_timer->stop();
    // The tick may be the caller: the timer goes once control is back in the event loop.
    m_timer.release()->deleteLater();
}

} // namespace playback
