#pragma once

// What the tests of both players share: the settings service on a store in a temporary
// home, a saved server that points at the fake Emby server, clients bound to it, readers of
// the report bodies, ffmpeg for the test clips and a video served with byte ranges. The
// libmpv player's clip is made here; the second player's tests make their own.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "models/server.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

namespace playertest {

inline const QString kUserId = QStringLiteral("user-1");

using kvtest::registerPrefs;
using kvtest::useEnglish;

inline Server serverAt(const QString &host, quint16 port)
{
    Server s;
    s.id = QStringLiteral("srv1");
    s.name = QStringLiteral("Emby at home");
    s.remark = QStringLiteral("Living room");
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = QStringLiteral("alice");
    s.password = QStringLiteral("pw-SECRET");
    s.userId = kUserId;
    s.token = QStringLiteral("tok-SECRET");
    s.serverKey = encodeServerRemark(s);
    return s;
}

// Saves the server as the only one, selects it and writes the store.
inline void storeServer(PrefsService *prefs, const Server &server)
{
    kv::Json list = kv::Json::array();
    list.push_back(server.toJson());
    prefs->setServers(std::move(list));
    prefs->setSelected(server.serverKey.value_or(QString()));
    kvtest::runTask(prefs->save());
}

// A PlayAPI (or EmbyAPI) bound to the server.
template <typename Api = PlayAPI>
std::unique_ptr<Api> boundClient(const Server &server)
{
    auto api = std::make_unique<Api>();
    api->onInit();
    api->setBaseURL(server);
    return api;
}

// The JSON body of a recorded request.
inline kv::Json bodyOf(const kvtest::RecordedRequest &request)
{
    return kv::parse(request.body);
}

inline qint64 ticksIn(const kvtest::RecordedRequest &request)
{
    const kv::Json body = bodyOf(request);
    return body.contains("PositionTicks") ? body["PositionTicks"].get<qint64>() : -1;
}

inline QString textIn(const kvtest::RecordedRequest &request, const char *key)
{
    const kv::Json body = bodyOf(request);
    if (!body.contains(key) || !body[key].is_string())
        return QStringLiteral("<none>");
    return kv::toQString(body[key].get<std::string>());
}

// Runs ffmpeg with `arguments`; true when it finished within a minute with exit code 0.
inline bool runFfmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A test video of `seconds` seconds (160x90, 10 fps, with a sine audio track) made once per
// process in `dir`; empty when ffmpeg fails.
inline QString makeVideo(const QString &dir, int seconds, const QString &name = QStringLiteral("clip.mkv"))
{
    const QString path = dir + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const bool made = runFfmpeg(
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x90:rate=10:duration=%1").arg(seconds), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(seconds),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("10"),
         QStringLiteral("-g"), QStringLiteral("10"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
         QStringLiteral("-ac"), QStringLiteral("1"), path});
    return made ? path : QString();
}

// A clip of `seconds` seconds at `size` (10 fps, no sound): a light circle, 0.6 of the height
// less one pixel across, on blue, so a grab shows the picture's box and whether it is stretched.
// Made once per process in `dir`; empty when ffmpeg fails.
inline QString makeCircleClip(const QString &dir, QSize size, int seconds, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const QString inside = QStringLiteral("lt(hypot(X-W/2\\,Y-H/2)\\,H*0.3)");
    const auto channel = [&](const char *c) {
        return QStringLiteral("%1='if(%2\\,250\\,%1(X\\,Y))'").arg(QLatin1String(c), inside);
    };
    const QString source = QStringLiteral("color=c=0x2050c0:size=%1x%2:rate=10:duration=%3,format=rgb24,geq=%4:%5:%6")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(seconds)
                               .arg(channel("r"), channel("g"), channel("b"));
    const bool made = runFfmpeg({QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                 QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                                 QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("10"), path});
    return made ? path : QString();
}

// `bytes` as a Matroska file, honouring a "Range: bytes=a-b" request (HTTP 206, or 416
// past the end), as a media server does.
inline kvtest::FakeResponse rangedResponse(const QByteArray &bytes, const kvtest::RecordedRequest &request)
{
    kvtest::FakeResponse response;
    response.contentType = "video/x-matroska";
    response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    const QByteArray range = request.header("range");
    static const QRegularExpression form(QStringLiteral("bytes=(\\d+)-(\\d*)"));
    const auto match = form.match(QString::fromLatin1(range));
    if (!match.hasMatch()) {
        response.body = bytes;
        return response;
    }
    const qint64 first = match.captured(1).toLongLong();
    qint64 last = match.captured(2).isEmpty() ? bytes.size() - 1 : match.captured(2).toLongLong();
    last = std::min<qint64>(last, bytes.size() - 1);
    if (first >= bytes.size()) {
        response.status = 416;
        response.headers.append(
            std::pair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(bytes.size())));
        return response;
    }
    response.status = 206;
    response.body = bytes.mid(first, last - first + 1);
    response.headers.append(std::pair<QByteArray, QByteArray>(
        "Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                             + QByteArray::number(bytes.size())));
    return response;
}

// Serves `file` under `path` with byte ranges.
inline void serveVideo(kvtest::FakeEmbyServer &fake, const QByteArray &path, const QString &file)
{
    QFile f(file);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    fake.on("GET", path, [bytes](const kvtest::RecordedRequest &request) { return rangedResponse(bytes, request); });
}

// Playback information whose one source streams from `address` (a full URL), with the
// source's `streams` (JSON objects, comma-separated).
inline QByteArray infoStreamingFrom(const QByteArray &address, const QByteArray &streams = {})
{
    return "{\"MediaSources\":[{\"Id\":\"ms\",\"Container\":\"mkv\",\"DirectStreamUrl\":\"" + address
           + "\",\"Path\":\"\",\"MediaStreams\":[" + streams + "]}],\"PlaySessionId\":\"s\"}";
}

// An https server on 127.0.0.1 with a self-signed certificate nobody trusts: openssl's own
// test server, with a certificate made for the run in `dir`.
class TlsServer
{
public:
    explicit TlsServer(const QString &dir)
    {
        const QString key = dir + QStringLiteral("/tls.key");
        const QString cert = dir + QStringLiteral("/tls.crt");
        QProcess make;
        make.start(QStringLiteral("openssl"),
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-keyout"), key,
                    QStringLiteral("-out"), cert});
        if (!make.waitForFinished(30000) || make.exitCode() != 0)
            return;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return;
        m_port = probe.serverPort();
        probe.close();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("openssl"),
                       {QStringLiteral("s_server"), QStringLiteral("-accept"),
                        QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-cert"), cert,
                        QStringLiteral("-key"), key, QStringLiteral("-www"), QStringLiteral("-quiet")});
        if (!m_server.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && m_server.state() == QProcess::Running; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100)) {
                m_listening = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~TlsServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }

private:
    QProcess m_server;
    quint16 m_port{0};
    bool m_listening{false};
};

// Whether OpenGL here rasterises on the processor (Mesa's llvmpipe or softpipe, as under
// Xvfb) rather than on a graphics processor.
inline bool glRendersOnProcessor()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return true;
    const QByteArray renderer =
        QByteArray(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER))).toLower();
    context.doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe");
}

} // namespace playertest
