/*
 * Finds an episode's neighbour in a list and decides when playback is close enough to its end.
 */
#include "episode_navigation.h"

namespace episodenav {

std::optional<EmbyItem> findNextOrPreviousMediaId(const std::vector<EmbyItem> &episodes, const QString &id,
                                                  const QString &direction)
{
    for (size_t i = 0; i < episodes.size(); ++i) {
        if (episodes[i].Id != id)
            continue;
        if (direction == QLatin1String("next"))
            return i + 1 < episodes.size() ? std::optional(episodes[i + 1]) : std::nullopt;
        return i > 0 ? std::optional(episodes[i - 1]) : std::nullopt;
    }
    return std::nullopt;
}

bool nearEnd(qint64 duration, qint64 position, std::optional<double> thresholdSeconds)
{
    if (duration <= 0)
        return false;
    // Each value is cut to whole seconds before subtracting: 600.9 s long at 420.1 s gives 600 -
    // 420 = 180, which meets the default limit although 180.8 s remain.
    const qint64 left = duration / 1'000'000 - position / 1'000'000;
    return double(left) <= thresholdSeconds.value_or(180.0);
}

} // namespace episodenav
