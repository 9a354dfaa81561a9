#pragma once

// What the second player's tests share: a small video made with ffmpeg (two audio tracks, an
// embedded and an external subtitle), served with range requests by the fake Emby server
// with the playback information, the session reports and the episode list; the settings
// service on a store in a temporary home with that server selected.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/server.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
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
                  *path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(*path);
}

// The file, honouring a "Range: bytes=a-b" request.
inline kvtest::FakeResponse ranged(const QByteArray &data, const kvtest::RecordedRequest &request)
{
    kvtest::FakeResponse response;
    response.contentType = "video/x-matroska";
    response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    const QByteArray range = request.header("Range");
    static const QRegularExpression re(QStringLiteral("bytes=(\\d+)-(\\d*)"));
    const auto m = re.match(QString::fromLatin1(range));
    if (!m.hasMatch()) {
        response.body = data;
        return response;
    }
    const qint64 from = m.captured(1).toLongLong();
    const qint64 to = m.captured(2).isEmpty() ? data.size() - 1 : std::min<qint64>(m.captured(2).toLongLong(), data.size() - 1);
    if (from >= data.size()) {
        response.status = 416;
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(data.size())));
        return response;
    }
    response.status = 206;
    response.body = data.mid(from, to - from + 1);
    response.headers.append(std::pair<QByteArray, QByteArray>(
        "Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                             + QByteArray::number(data.size())));
    return response;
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
        return ranged(video, request);
    });
    fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
}

using kvtest::registerPrefs;
using kvtest::useEnglish;

inline Server serverAt(const QString &host, quint16 port)
{
    Server s;
    s.id = QStringLiteral("srv1");
    s.name = QStringLiteral("Emby");
    s.remark = QStringLiteral("Home");
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = QStringLiteral("alice");
    s.password = QStringLiteral("pw");
    s.userId = QStringLiteral("user-1");
    s.token = QStringLiteral("tok");
    s.serverKey = encodeServerRemark(s);
    return s;
}

inline void selectServer(PrefsService *prefs, const Server &server)
{
    kv::Json list = kv::Json::array();
    list.push_back(server.toJson());
    prefs->setServers(std::move(list));
    prefs->setSelected(server.serverKey.value_or(QString()));
}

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
    QVariantList list;
    for (const auto &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

// The PositionTicks and EventName of each report to `path`.
inline QList<qint64> reportTicks(const kvtest::FakeEmbyServer &fake, const QByteArray &path)
{
    QList<qint64> ticks;
    for (const auto &request : fake.requestsTo(path)) {
        const kv::Json body = kv::parse(request.body);
        ticks << body.value("PositionTicks", qint64(-1));
    }
    return ticks;
}

inline QStringList reportItems(const kvtest::FakeEmbyServer &fake, const QByteArray &path)
{
    QStringList ids;
    for (const auto &request : fake.requestsTo(path)) {
        const kv::Json body = kv::parse(request.body);
        ids << kv::toQString(body.value("ItemId", std::string()));
    }
    return ids;
}

} // namespace fvptest
