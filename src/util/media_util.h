#pragma once

// Option rows of the version, audio and subtitle selectors, their size and bitrate texts,
// the players' media information texts, and the first choice of a detail page.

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

// The five texts of the players' media information.
struct MediaInfoTexts
{
    QString videoCodec;
    QString videoBitrate;
    QString videoSize;
    QString audioCodec;
    QString audioSampleRate;

    friend bool operator==(const MediaInfoTexts &, const MediaInfoTexts &) = default;
};

// The media information of a source's streams: the last "Video" stream gives its codec, its
// bitrate (absent counts as 0) and "<Width>x<Height>", the last "Audio" stream its codec and
// "<SampleRate> Hz". An absent codec or number is written as ""; a type without a stream
// leaves its texts "".
MediaInfoTexts getMediaInfoTexts(const std::vector<MediaStream> &streams);

// The item with its resume position, the first source and the first audio and subtitle streams.
SelectedMedia getSelectedMedia(const EmbyItem &item);
