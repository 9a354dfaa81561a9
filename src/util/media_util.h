#pragma once

// Option rows of the version, audio and subtitle selectors, their size and bitrate texts,
// and the first choice of a detail page.

#include "models/emby_item.h"
#include "models/media_source.h"
#include "models/playback.h"

#include <QString>

#include <optional>
#include <vector>

// One row per source: its name, then "Bitrate: <bitrate> Size: <size>" in the current locale.
std::vector<Select> getMediaSource(const std::vector<MediaSource> &sources);

// One row per stream whose "Type" is exactly `type` ("Audio", "Subtitle"); the value counts
// among those streams only.
std::vector<Select> getMediaStreams(const std::vector<MediaStream> &streams, const QString &type);

// Bytes in steps of 1024 with two decimals ("1.50 KB"); absent, zero or negative give "0 B".
QString displaySize(std::optional<qint64> bytes);

// Bits per second in steps of 1000 up to "Tbps" ("8.00 Mbps"); absent, zero or negative give "0 bps".
QString displayBitrate(std::optional<qint64> bitsPerSecond);

// The item with its resume position, the first source and the first audio and subtitle streams.
SelectedMedia getSelectedMedia(const EmbyItem &item);
