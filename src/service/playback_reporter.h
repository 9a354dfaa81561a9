#pragma once

// What both players share about a playing item: the session reports to the server (start,
// progress, stop), the rule that moves on to the next episode near the end, and the search
// of an episode's neighbour in its season.

#include "models/emby_item.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

#include "api/play_api.h"

Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

namespace playback {

using std::chrono::microseconds;

// The 3 s period of the progress reports.
inline constexpr std::chrono::milliseconds kProgressInterval{3000};

// Ticks of 100 ns: microseconds times 10.
constexpr qint64 ticksOf(microseconds position)
{
    return position.count() * 10;
}

// The three ids every report carries.
struct PlaybackIds
{
    QString mediaId;
    QString playSessionId;
    QString mediaSourceId;

    friend bool operator==(const PlaybackIds &, const PlaybackIds &) = default;
};

// When the player moves on to the next episode.
struct JumpRule
{
    bool isEpisode{false};                        // the opened SelectedMedia's type is "Episode"
    std::optional<bool> enableJumpToNext;         // absent counts as off
    std::optional<double> jumpToNextThreshold;    // seconds; absent counts as 180
};

// The rule of a settings record with the optional fields enableJumpToNext and
// jumpToNextThreshold (either player's record); no record gives the defaults.
template <typename Setting>
JumpRule jumpRuleOf(bool isEpisode, const std::optional<Setting> &setting)
{
    JumpRule rule;
    rule.isEpisode = isEpisode;
    if (setting) {
        rule.enableJumpToNext = setting->enableJumpToNext;
        rule.jumpToNextThreshold = setting->jumpToNextThreshold;
    }
    return rule;
}

// True when the rule allows the jump and the whole seconds left (duration minus position,
// both truncated) are at most the threshold. A zero (unknown) duration never jumps.
bool nearEnd(const JumpRule &rule, microseconds duration, microseconds position);

// The neighbour of the first item whose Id equals `id`: direction "next" gives the item
// after it, any other direction the item before it; none at either end, for an empty list
// or when no item has that id.
std::optional<EmbyItem> findNextOrPreviousMediaId(const std::vector<EmbyItem> &items, const QString &id,
                                                  const QString &direction);

// The episode list of a route argument: a QVariantList of EmbyItem values or a
// std::vector<EmbyItem>, also held in a QJSValue; none for null, undefined or anything else.
std::optional<std::vector<EmbyItem>> episodesFromArgument(const QVariant &argument);

// Sends the reports through PlayAPI. A report that fails (no client, a client never bound,
// no answer) is logged and lost; none of these throw.
class PlaybackReporter
{
public:
    explicit PlaybackReporter(PlayAPI *api = nullptr)
        : m_api(api)
    {
    }

    void setApi(PlayAPI *api) { m_api = api; }
    PlayAPI *api() const { return m_api; }

    // "/emby/Sessions/Playing" with the position (0 when none is given).
    QCoro::Task<> start(PlaybackIds ids, microseconds position = microseconds{0});
    // "/emby/Sessions/Playing/Progress" (event "timeupdate").
    QCoro::Task<> progress(PlaybackIds ids, microseconds position);
    // "/emby/Sessions/Playing/Stopped" (event "pause"); nothing is sent at position zero.
    // True when the report was sent.
    QCoro::Task<bool> stop(PlaybackIds ids, microseconds position);

private:
    QPointer<PlayAPI> m_api;
};

} // namespace playback
