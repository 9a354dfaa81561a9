/*
 * Turns media sources, streams and items into selector rows, display texts and a first selection.
 * Row values are positions written as text, counted from 0, and getSelectedMedia starts each index
 * at 0 to match. getMediaSource uses both formatters and getMediaInfoTexts the bitrate one; they
 * turn absent or non-positive numbers into a zero text instead of failing. Nothing is kept between
 * calls.
 */
#include "media_util.h"

#include "i18n/translations.h"

#include <algorithm>
#include <array>
#include <cmath>

std::vector<Select> getMediaSource(const std::vector<MediaSource> &sources)
{
    const QString bitrate = kv::tr(QStringLiteral("Bitrate"));
    const QString size = kv::tr(QStringLiteral("Size"));
    std::vector<Select> rows;
    rows.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto &source = sources[i];
        rows.push_back({.title = source.Name.value_or(QString()),
                        .subtitle = bitrate + QStringLiteral(": ") + displayBitrate(source.Bitrate) + QLatin1Char(' ')
                                    + size + QStringLiteral(": ") + displaySize(source.Size),
                        .value = QString::number(i)});
    }
    return rows;
}

std::vector<Select> getMediaStreams(const std::vector<MediaStream> &streams, const QString &type)
{
    std::vector<Select> rows;
    for (const auto &stream : streams) {
        if (stream.Type != type)
            continue;
        // rows.size() is read before the row is added, so it is the row's own position. For
        // streams Video, Audio, Subtitle, Audio and the type "Audio", the values are "0" and "1",
        // not the positions 1 and 3 in `streams`.
        rows.push_back({.title = stream.DisplayTitle.value_or(QString()),
                        .subtitle = stream.Title,
                        .value = QString::number(rows.size())});
    }
    return rows;
}

QString displaySize(std::optional<qint64> bytes)
{
    static constexpr std::array units{"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    if (!bytes)
        return QStringLiteral("0 B");
    const double n = double(*bytes);
    // The logarithm of 0 is minus infinity and that of a negative number is NaN. The isfinite test
    // catches both before the cast to int, which would be undefined for them. 1536 bytes give
    // about 1.06, so k is 1 and the text "1.50 KB".
    const double i = std::log(n) / std::log(1024.0);
    if (!std::isfinite(i))
        return QStringLiteral("0 B");
    const int k = std::min(int(std::floor(i)), int(units.size()) - 1);
    return QString::number(n / std::pow(1024.0, k), 'f', 2) + QLatin1Char(' ') + QLatin1String(units[std::size_t(k)]);
}

QString displayBitrate(std::optional<qint64> bitsPerSecond)
{
    static constexpr std::array units{"bps", "kbps", "Mbps", "Gbps", "Tbps"};
    if (!bitsPerSecond || *bitsPerSecond <= 0)
        return QStringLiteral("0 bps");
    const double b = double(*bitsPerSecond);
    // 8000000 gives about 2.3, so k is 2 and the text "8.00 Mbps". The cap keeps k inside the
    // table: 10^15 stays in the last unit as "1000.00 Tbps".
    const int k = std::min(int(std::floor(std::log(b) / std::log(1000.0))), int(units.size()) - 1);
    return QString::number(b / std::pow(1000.0, k), 'f', 2) + QLatin1Char(' ') + QLatin1String(units[std::size_t(k)]);
}

MediaInfoTexts getMediaInfoTexts(const std::vector<MediaStream> &streams)
{
    const auto number = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); };
    MediaInfoTexts texts;
    for (const MediaStream &stream : streams) {
        if (stream.Type == QLatin1String("Video")) {
            texts.videoCodec = stream.Codec.value_or(QString());
            texts.videoBitrate = displayBitrate(stream.BitRate.value_or(0));
            texts.videoSize = number(stream.Width) + QLatin1Char('x') + number(stream.Height);
        } else if (stream.Type == QLatin1String("Audio")) {
            texts.audioCodec = stream.Codec.value_or(QString());
            texts.audioSampleRate = number(stream.SampleRate) + QStringLiteral(" Hz");
        }
    }
    return texts;
}

SelectedMedia getSelectedMedia(const EmbyItem &item)
{
    // A tick is 100 ns, so 10000 make a millisecond: 6000000000 ticks become 600000 ms, ten
    // minutes. An item without user data starts at 0.
    const qint64 ticks = item.UserData ? item.UserData->PlaybackPositionTicks.value_or(0) : 0;
    return {.id = item.Id,
            .seasonId = item.SeasonId,
            .type = item.Type,
            .title = item.OriginalTitle,
            .position = std::chrono::milliseconds(ticks / 10000),
            .mediaSourceIndex = 0,
            .subtitleIndex = 0,
            .audioIndex = 0};
}
