#pragma once

#include "emby_client.h"
#include "models/playback.h"
#include "models/server.h"

#include <QString>

#include <optional>
#include <vector>

// The device profile sent as the body of both playback-info requests: one constant.
const kv::Json &deviceProfile();

// The playback client: playback information, stream addresses and the session reports.
// A playback-info request gives none on an error status or without an answer; reports
// complete whatever the answer.
class PlayAPI : public EmbyClient
{
    Q_OBJECT

public:
    explicit PlayAPI(AuthorizationSource authorization = installedAuthorizationSource(), QObject *parent = nullptr);

    void onInit() override;

    QCoro::Task<std::optional<PlaybackInfo>> getPlaybackInfo(QString itemId);
    QCoro::Task<std::optional<PlaybackInfo>> getStrmInfo(QString itemId, QString mediaSourceId);

    // Position in ticks of 100 ns; the play session id of the PlaybackInfo; the Id of the
    // playing source.
    QCoro::Task<> positionStart(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId);
    QCoro::Task<> positionBack(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId);
    QCoro::Task<> positionStop(QString itemId, qint64 positionTicks, QString playSessionId, QString mediaSourceId);

    // The stream address of the source at `index`: a "strm" source's Path (URI-component
    // encoded unless it begins with "http"), any other source's DirectStreamUrl; an address
    // that does not begin with "http" is put on the mirror's scheme://host:port/emby.
    // "" when there are no sources or the index is outside the list.
    static QString markPlayUrl(const std::optional<std::vector<PlayMediaSource>> &sources, const ServerMirror &mirror,
                               int index);
    static QString markPlayUrl(const std::optional<PlaybackInfo> &info, const ServerMirror &mirror, int index);

private:
    QCoro::Task<std::optional<PlaybackInfo>> fetchPlaybackInfo(QString itemId, kv::Query query);
    QCoro::Task<> report(QString path, PlaybackData data);
};
