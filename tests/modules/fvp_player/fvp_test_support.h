#pragma once

// What the second player's tests add to the players' shared fixtures: a small video made with
// ffmpeg (two audio tracks, an embedded and an external subtitle), served with range
// requests by the fake Emby server with the playback information, the session reports and
// the episode list.

#include "../player/player_test_support.h"

#include "models/qml_value.h"

#include <QTemporaryDir>
#include <QTest>

namespace fvptest {

inline const QByteArray kSrt = "1\n00:00:00,000 --> 00:00:30,000\nexternal cue\n";

// Six seconds, 160x120, two audio tracks and one embedded subtitle track.
inline bool makeVideo(const QString &dir, QString *path)
{
    QFile subs(dir + QStringLiteral("/inner.srt"));
    if (!subs.open(QIODevice::WriteOnly))
        return false;
    subs.write("1\n00:00:00,000 --> 00:00:06,000\ninner cue\n");
    subs.close();
    *path = dir + QStringLiteral("/clip.mkv");
    return playertest::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=size=160x120:rate=25:duration=6"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:duration=6"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=880:duration=6"),
                                 QStringLiteral("-i"), subs.fileName(),
                                 QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                                 QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-map"), QStringLiteral("3"),
                                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                 QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                 QStringLiteral("-g"), QStringLiteral("12"),
                                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"), QStringLiteral("srt"),
                                 *path})
           && QFile::exists(*path);
}

// Playback information of item `id`: one source "src-<id>" with the video, two audio
// streams, an embedded subtitle and an external one.
inline QByteArray playbackInfo(const QByteArray &id)
{
    return "{\"MediaSources\":[{\"Id\":\"src-" + id + "\",\"Container\":\"mkv\",\"Name\":\"clip\","
           "\"DirectStreamUrl\":\"/Videos/" + id + "/stream.mkv?Static=true\",\"Path\":\"/m/clip.mkv\","
           "\"MediaStreams\":["
           "{\"Type\":\"Video\",\"Codec\":\"h264\",\"BitRate\":8000000,\"Width\":160,\"Height\":120},"
           "{\"Type\":\"Audio\",\"Codec\":\"aac\",\"SampleRate\":44100,\"DisplayTitle\":\"AAC one\",\"Title\":\"first\"},"
           "{\"Type\":\"Audio\",\"Codec\":\"aac\",\"SampleRate\":48000,\"DisplayTitle\":\"AAC two\"},"
           "{\"Type\":\"Subtitle\",\"Codec\":\"subrip\",\"DisplayTitle\":\"Inner\",\"IsExternal\":false},"
           "{\"Type\":\"Subtitle\",\"Codec\":\"subrip\",\"DisplayTitle\":\"Outer\",\"Title\":\"side file\","
           "\"IsExternal\":true,\"DeliveryUrl\":\"/emby/Videos/" + id + "/Subtitles/4/Stream.srt\"}]}],"
           "\"PlaySessionId\":\"session-" + id + "\"}";
}

inline void serve(kvtest::FakeEmbyServer &fake, const QByteArray &video)
{
    fake.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &request) {
        const QByteArray path = request.path();
        const QByteArray id = path.mid(12, path.indexOf("/PlaybackInfo") - 12);
        return kvtest::FakeResponse::json(playbackInfo(id));
    });
    fake.on("GET", "/emby/Videos/*", [video](const kvtest::RecordedRequest &request) {
        if (request.path().endsWith(".srt")) {
            auto response = kvtest::FakeResponse::json(kSrt);
            response.contentType = "text/plain";
            return response;
        }
        return playertest::rangedResponse(video, request);
    });
    fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
}

// Makes the clip in `dir`, starts the fake server and serves the clip with `serve`.
inline bool startServing(kvtest::FakeEmbyServer &fake, const QString &dir)
{
    QString path;
    if (!makeVideo(dir, &path)) {
        qWarning() << "ffmpeg could not make the clip";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !fake.start())
        return false;
    serve(fake, file.readAll());
    return true;
}

using playertest::registerPrefs;
using playertest::serverAt;
using playertest::storeServer;
using playertest::useEnglish;

inline EmbyItem episode(const QString &id, const QString &name, qint64 index, bool played = false)
{
    kv::Json json = {{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"Type", "Episode"},
                     {"IndexNumber", index}, {"RunTimeTicks", 27000000000LL}, {"OriginalTitle", ("orig " + name).toStdString()}};
    if (played)
        json["UserData"] = {{"Played", true}};
    return EmbyItem::fromJson(json);
}

inline QVariantList episodeValues(const std::vector<EmbyItem> &items)
{
    return qml::list(items);
}

// The PositionTicks of each report to `path`.
inline QList<qint64> reportTicks(const kvtest::FakeEmbyServer &fake, const QByteArray &path)
{
    QList<qint64> ticks;
    for (const auto &request : fake.requestsTo(path))
        ticks << playertest::ticksIn(request);
    return ticks;
}

// The ItemId of each report to `path`.
inline QStringList reportItems(const kvtest::FakeEmbyServer &fake, const QByteArray &path)
{
    QStringList ids;
    for (const auto &request : fake.requestsTo(path))
        ids << playertest::textIn(request, "ItemId");
    return ids;
}

} // namespace fvptest
