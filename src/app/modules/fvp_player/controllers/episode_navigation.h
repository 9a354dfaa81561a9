#pragma once

// Episode neighbours and the near-the-end rule of the second player.

#include "models/emby_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace episodenav {

// The item after (direction "next") or before (any other direction) the first item whose Id
// is `id`; none when the list is empty, the id is not in it, or there is no such neighbour.
std::optional<EmbyItem> findNextOrPreviousMediaId(const std::vector<EmbyItem> &episodes, const QString &id,
                                                  const QString &direction);

// Whether the next episode should start: whole seconds left (durations truncated) at most
// `thresholdSeconds` (180 when absent), for a known, non-zero duration. Microseconds.
bool nearEnd(qint64 duration, qint64 position, std::optional<double> thresholdSeconds);

} // namespace episodenav
