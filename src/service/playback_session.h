#pragma once

// What both players do alike around the item they play: the season's episodes and the move
// to a neighbour, the session reports and their 3 s schedule, and the jump near the end.

#include "models/emby_item.h"
#include "service/playback_reporter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmbyAPI;
class PlayAPI;

namespace playback {

class PlaybackSession : public QObject
{
    Q_OBJECT

public:
    enum class Step { Next, Previous };

    PlaybackSession(PlayAPI *playApi, EmbyAPI *embyApi, QObject *parent = nullptr);
    ~PlaybackSession() override;

    // The season's episodes: those the play request brought, else the server's, asked for on
    // a later turn of the event loop.
    const std::vector<EmbyItem> &episodes() const { return m_episodes; }
    void setEpisodes(std::vector<EmbyItem> episodes);
    void takeEpisodes(std::optional<std::vector<EmbyItem>> given, const QString &seasonId);
    QCoro::Task<> fetchEpisodes(QString seasonId);
    // The episode before or after `currentId` in the list; none at either end or when the
    // list does not hold it.
    std::optional<EmbyItem> neighbour(const QString &currentId, Step step) const;

    PlaybackReporter &reporter() { return m_reporter; }
    PlayAPI *api() const { return m_reporter.api(); }
    QCoro::Task<> reportStart(PlaybackIds ids, std::chrono::microseconds position = {});
    QCoro::Task<> reportProgress(PlaybackIds ids, std::chrono::microseconds position);
    QCoro::Task<> reportStop(PlaybackIds ids, std::chrono::microseconds position);

    // `tick` runs every kProgressInterval until stopSchedule() (a new schedule replaces
    // the running one).
    void startSchedule(std::function<void()> tick);
    void stopSchedule();
    bool scheduleActive() const { return m_timer && m_timer->isActive(); }

signals:
    void episodesChanged();

private:
    PlaybackReporter m_reporter;
    QPointer<EmbyAPI> m_embyApi;
    std::vector<EmbyItem> m_episodes;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace playback
