// The libmpv player screen on the router, 1280 x 720, playing one clip from the loopback
// fake Emby server with no sound device, until it is stopped (run.sh measures it from
// outside, as it measures the mpv command-line player). Prints "playing" once the clip plays.
// The fake server (the clip's stream and the API calls the player makes) runs in a child
// process, as a media server runs elsewhere: the measured process holds only what the
// player holds. The playback information reports the clip's picture size, as a server does.
//   KAVUL_SOURCE_DIR=<src> bench/bench_playback <clip> [<width>x<height>]
#include "player_test_support.h"
#include "view_test_support.h"

#include "bindings/player_binding.h"
#include "controllers/player_controller.h"

#include "router/page_controller.h"
#include "router/router.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace {

// The playback information of the clip streamed from `stream`, with its picture size
// ("<width>x<height>") when known.
QByteArray clipInfo(const QByteArray &stream, const QByteArray &size)
{
    const QList<QByteArray> sides = size.split('x');
    if (sides.size() != 2 || sides[0].toInt() <= 0 || sides[1].toInt() <= 0)
        return playertest::infoStreamingFrom(stream);
    return playertest::infoStreamingFrom(stream, "{\"Type\":\"Video\",\"Width\":" + sides[0] + ",\"Height\":"
                                                     + sides[1] + "}");
}

// `bench_playback --serve <clip> [<size>]`: the fake server on a loopback port, printed on
// the first line, until the parent ends. It streams the clip and answers the player's API
// calls.
int serve(int argc, char **argv)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    kvtest::FakeEmbyServer fake;
    if (argc < 3 || !fake.start())
        return 1;
    playertest::serveVideo(fake, "/videos/*", QString::fromLocal8Bit(argv[2]));
    const QByteArray stream = "http://127.0.0.1:" + QByteArray::number(fake.port()) + "/videos/clip/stream.mkv";
    fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
    fake.on("POST", "/emby/Items/*", kvtest::FakeResponse::json(clipInfo(stream, argc > 3 ? argv[3] : "")));
    std::printf("%d\n", int(fake.port()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_playback <clip>\n");
        return 2;
    }
    QProcess streamer;
    streamer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList serveArguments{QStringLiteral("--serve"), QString::fromLocal8Bit(argv[1])};
    if (argc > 2)
        serveArguments << QString::fromLocal8Bit(argv[2]);
    streamer.start(QCoreApplication::applicationFilePath(), serveArguments);
    if (!streamer.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the clip's server did not start\n");
        return 1;
    }
    const QByteArray port = streamer.readLine().trimmed();
    const QByteArray kPlaybackInfo =
        clipInfo("http://127.0.0.1:" + port + "/videos/clip/stream.mkv", argc > 2 ? argv[2] : "");
    QTemporaryDir home;
    MpvPlayer::setDefaultOptions({{"ao", "null"}});
    PrefsService *prefs = playertest::registerPrefs(home.path());
    const Server server = playertest::serverAt(QStringLiteral("127.0.0.1"), port.toUShort());
    playertest::storeServer(prefs, server);
    auto &registry = kv::Registry::instance();
    registry.put(new PlayAPI)->setBaseURL(server);
    registry.put(new EmbyAPI)->setBaseURL(server);

    auto &router = kv::Router::instance();
    router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                      {QStringLiteral("/player"), std::make_shared<PlayerBinding>(),
                       QUrl(QStringLiteral("qrc:/qt/qml/kavul/player/views/player_view.qml")), kv::Transition::Standard, {}}});
    // The product's root view (theme, router view, overlay layer), as the program shows it.
    kvtest::ViewHarness ui;
    if (!ui.show(QSize(1280, 720))) {
        std::fprintf(stderr, "the root view did not show\n");
        return 1;
    }
    router.toNamed(QStringLiteral("/home"));

    SelectedMedia media;
    media.id = QStringLiteral("clip");
    media.type = QStringLiteral("Movie");
    media.title = QStringLiteral("Clip");
    // The player's default settings, hardware decoding included (a film: no skipped opening).
    const MpvSetting setting = MpvSetting::defaults();
    router.toNamed(QStringLiteral("player"), {},
                   {{QStringLiteral("media"), QVariant::fromValue(media)},
                    {QStringLiteral("playerSetting"), QVariant::fromValue(setting)},
                    {QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(kPlaybackInfo)))}});
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        kv::Route *route = router.current();
        auto *c = route ? kv::findPageController<PlayerController>(*route) : nullptr;
        if (c && c->player() && c->player()->playing() && c->player()->positionSeconds() > 0.1) {
            std::printf("playing\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start();
    return app.exec();
}
