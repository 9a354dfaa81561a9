/*
 * Asks the server how an item can be played, reports playback progress to it, and builds the
 * address to play from. Both info requests share fetchPlaybackInfo and differ only in their query,
 * and the three position calls fill a PlaybackData and share report. The session id and media
 * source id given to the position calls are passed on unchanged. markPlayUrl sends nothing: it
 * picks one media source and resolves its address against a mirror.
 */
#include "play_api.h"

#include "http/query.h"
#include "util/address.h"

namespace {
const QString kPost = QStringLiteral("POST");
}

PlayAPI::PlayAPI(AuthorizationSource authorization, QObject *parent)
    : EmbyClient(std::move(authorization), parent)
{
}

void PlayAPI::onInit()
{
    setUpLibraryClient();
}

// Posts the device profile as the body. An error status or a missing answer gives none, while an
// unreadable success answer throws, so callers must handle both. The parameters are taken by value
// so that they live in the coroutine across the wait.
QCoro::Task<std::optional<PlaybackInfo>> PlayAPI::fetchPlaybackInfo(QString itemId, kv::Query query)
{
    const QString path = QStringLiteral("/emby/Items/") + itemId + QStringLiteral("/PlaybackInfo");
    const QString what = QStringLiteral("POST ") + path;
    const kv::HttpResponse response = co_await request(kPost, path, std::move(query), deviceProfile());
    if (!response.ok()) {
        logFailure(what, response);
        co_return std::nullopt;
    }
    // The parse happens inside the try, so errors from jsonOf and from fromJson are both logged
    // with the request's name and then passed on to the awaiting caller.
    try {
        co_return PlaybackInfo::fromJson(jsonOf(response, what));
    } catch (const std::exception &error) {
        qCWarning(lcApi).noquote() << what << "gave an answer that cannot be read:" << error.what();
        throw;
    }
}

QCoro::Task<std::optional<PlaybackInfo>> PlayAPI::getPlaybackInfo(QString itemId)
{
    return fetchPlaybackInfo(itemId, {
                                         {QStringLiteral("StartTimeTicks"), QStringLiteral("0")},
                                         {QStringLiteral("UserId"), userId()},
                                         {QStringLiteral("AutoOpenLiveStream"), QStringLiteral("false")},
                                         {QStringLiteral("IsPlayback"), QStringLiteral("false")},
                                         {QStringLiteral("MaxStreamingBitrate"), QStringLiteral("600000000")},
                                     });
}

// Unlike getPlaybackInfo, this names one media source, sends AutoOpenLiveStream and IsPlayback as
// true, and sets no bitrate limit.
QCoro::Task<std::optional<PlaybackInfo>> PlayAPI::getStrmInfo(QString itemId, QString mediaSourceId)
{
    return fetchPlaybackInfo(itemId, {
                                         {QStringLiteral("StartTimeTicks"), QStringLiteral("0")},
                                         {QStringLiteral("UserId"), userId()},
                                         {QStringLiteral("MediaSourceId"), mediaSourceId},
                                         {QStringLiteral("AutoOpenLiveStream"), QStringLiteral("true")},
                                         {QStringLiteral("IsPlayback"), QStringLiteral("true")},
                                     });
}

// A report the server refuses, or that gets no answer, leaves only a debug line and the task
// completes normally. The exceptions of request, for a missing site or token, still reach the
// caller.
QCoro::Task<> PlayAPI::report(QString path, PlaybackData data)
{
    kv::Query none;
    std::optional<kv::Json> body = data.toJson();
    const kv::HttpResponse response = co_await request(kPost, path, std::move(none), std::move(body));
    if (!response.ok())
        qCDebug(lcApi).noquote() << "report" << path << "was not taken:" << statusTextOf(response);
}

// EventName is not set here and keeps the default of PlaybackData.
QCoro::Task<> PlayAPI::positionStart(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId)
{
    PlaybackData data;
    data.PositionTicks = positionTicks;
    data.PlaySessionId = playSessionId;
    data.MediaSourceId = mediaSourceId;
    data.ItemId = itemId;
    return report(QStringLiteral("/emby/Sessions/Playing"), std::move(data));
}

QCoro::Task<> PlayAPI::positionBack(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId)
{
    PlaybackData data;
    data.PositionTicks = positionTicks;
    data.PlaySessionId = playSessionId;
    data.MediaSourceId = mediaSourceId;
    data.ItemId = itemId;
    data.EventName = QStringLiteral("timeupdate");
    return report(QStringLiteral("/emby/Sessions/Playing/Progress"), std::move(data));
}

// The path is what marks the end of playback; the event name sent with it is "pause".
QCoro::Task<> PlayAPI::positionStop(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId)
{
    PlaybackData data;
    data.PositionTicks = positionTicks;
    data.PlaySessionId = playSessionId;
    data.MediaSourceId = mediaSourceId;
    data.ItemId = itemId;
    data.EventName = QStringLiteral("pause");
    return report(QStringLiteral("/emby/Sessions/Playing/Stopped"), std::move(data));
}

QString PlayAPI::markPlayUrl(const std::optional<std::vector<PlayMediaSource>> &sources, const ServerMirror &mirror,
                             int index)
{
    // The list is tested before its size is read, and a negative index is rejected before the cast
    // to an unsigned type. With two sources, index 2 or -1 gives an empty string.
    if (!sources || index < 0 || std::size_t(index) >= sources->size())
        return {};
    const PlayMediaSource &source = (*sources)[std::size_t(index)];
    QString address;
    // A "strm" source is addressed by its Path, kept untouched when it already starts with "http"
    // and encoded otherwise. Other containers use the DirectStreamUrl.
    if (source.Container == QLatin1String("strm"))
        address = source.Path.startsWith(QLatin1String("http")) ? source.Path : kv::encodePathSegment(source.Path);
    else
        address = source.DirectStreamUrl;
    // The prefix test also covers "https". Such an address is complete and bypasses the mirror;
    // "/videos/7/stream" would instead get the mirror's address and "/emby" in front.
    if (address.startsWith(QLatin1String("http")))
        return address;
    return addressOf(mirror.scheme.value_or(QString()), mirror.host.value_or(QString()), mirror.port)
           + QStringLiteral("/emby") + address;
}

// Absent info becomes an absent list, which the other overload answers with an empty string.
QString PlayAPI::markPlayUrl(const std::optional<PlaybackInfo> &info, const ServerMirror &mirror, int index)
{
    return markPlayUrl(info ? std::optional(info->MediaSources) : std::nullopt, mirror, index);
}
