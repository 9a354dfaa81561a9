/*
 * Judges whether a playing episode is near its end, finds an item's neighbour in a list, unpacks
 * an episode list from a route argument and sends the session reports. The three reports go
 * through one coroutine, send(), which is told which PlayAPI member to call, so the missing
 * client, the conversion to ticks and the errors are handled in one place.
 */
#include "playback_reporter.h"

#include "api/play_api.h"

#include <QJSValue>

#include <exception>

Q_LOGGING_CATEGORY(lcPlayback, "kavul.playback")

namespace playback {

bool nearEnd(const JumpRule &rule, microseconds duration, microseconds position)
{
    if (!rule.isEpisode || !rule.enableJumpToNext.value_or(false))
        return false;
    if (duration.count() <= 0)
        return false;
    // Both times are cut to whole seconds before the subtraction: 1000.9 s and 820.1 s give 1000 -
    // 820 = 180, which meets the default threshold although 180.8 s are left. A position past the
    // end gives a negative rest and also counts as near.
    const qint64 durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const qint64 positionSeconds = std::chrono::duration_cast<std::chrono::seconds>(position).count();
    return double(durationSeconds - positionSeconds) <= rule.jumpToNextThreshold.value_or(180.0);
}

std::optional<EmbyItem> findNextOrPreviousMediaId(const std::vector<EmbyItem> &items, const QString &id,
                                                  const QString &direction)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An item without an Id differs from any string, so it is passed over.
        if (items[i].Id != id)
            continue;
        if (direction == QLatin1String("next"))
            return i + 1 < items.size() ? std::optional(items[i + 1]) : std::nullopt;
        return i > 0 ? std::optional(items[i - 1]) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::vector<EmbyItem>> episodesFromArgument(const QVariant &argument)
{
    const QVariant value = argument.metaType() == QMetaType::fromType<QJSValue>()
                               ? argument.value<QJSValue>().toVariant()
                               : argument;
    if (value.metaType() == QMetaType::fromType<std::vector<EmbyItem>>())
        return value.value<std::vector<EmbyItem>>();
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    std::vector<EmbyItem> items;
    for (const QVariant &entry : value.toList()) {
        // Entries of another type are dropped, so a list without a single EmbyItem gives an empty
        // list, not none; PlaybackSession::takeEpisodes then treats it as given and fetches
        // nothing.
        if (entry.metaType() == QMetaType::fromType<EmbyItem>())
            items.push_back(entry.value<EmbyItem>());
    }
    return items;
}

namespace {

// The ids and the guarded pointer are taken by value because they must live in the coroutine's
// frame across the await; `what` is only a pointer, so callers pass string literals.
QCoro::Task<bool> send(QPointer<PlayAPI> api, const char *what, QCoro::Task<> (PlayAPI::*request)(QString, qint64, QString, QString),
                       PlaybackIds ids, microseconds position)
{
    if (!api) {
        qCWarning(lcPlayback) << what << "report not sent: no playback client";
        co_return false;
    }
    try {
        co_await (api.data()->*request)(ids.mediaId, ticksOf(position), ids.playSessionId, ids.mediaSourceId);
        co_return true;
    } catch (const std::exception &error) {
        qCWarning(lcPlayback).noquote() << what << "report failed:" << error.what();
    }
    co_return false;
}

} // namespace

QCoro::Task<> PlaybackReporter::start(PlaybackIds ids, microseconds position)
{
    co_await send(m_api, "start", &PlayAPI::positionStart, std::move(ids), position);
}

QCoro::Task<> PlaybackReporter::progress(PlaybackIds ids, microseconds position)
{
    co_await send(m_api, "progress", &PlayAPI::positionBack, std::move(ids), position);
}

QCoro::Task<bool> PlaybackReporter::stop(PlaybackIds ids, microseconds position)
{
    // The false here looks the same to the caller as a report that failed.
    if (position.count() == 0)
        co_return false;
    co_return co_await send(m_api, "stop", &PlayAPI::positionStop, std::move(ids), position);
}

} // namespace playback
