// The second player's engine against libmpv on the same clip, in the same 1280x720 Qt Quick
// window on OpenGL: the time from opening the stream to the first window frame that shows
// video, and, over the following seconds of playback, the CPU the process used (percent of
// one core), the video frames that reached the view per second and the window frames per
// second. Engines:
//   gst       the program's second player: GstVideoEngine, appsink frames into a VideoOutput
//   gst-qml6  the same playbin drawing through qml6glsink into a GstGLQt6VideoItem
//   mpv       the first player's libmpv core with its render-API video item
//
// The clip (ffmpeg, H.264 1280x720 at 25 fps with AAC) is served with byte ranges from
// 127.0.0.1 by the parent process, so the server's work is not in a player's figures; each
// engine runs in a child process of its own, several times, and the medians are printed side
// by side.
//
//   DISPLAY=:N bench/bench_second_player [--runs 3] [--seconds 10]
//   DISPLAY=:N bench/bench_second_player --engine gst --url URL --seconds 10   (one run)
#include "player_test_support.h"

#include "engine/gst_video_engine.h"
#include "mpv/mpv_player.h"
#include "mpv/mpv_video.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRunnable>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <map>

namespace {

constexpr int kClipSeconds = 40;
constexpr int kFps = 25;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=1280x720:rate=%1:duration=%2").arg(kFps).arg(kClipSeconds), "-f",
                  "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(kClipSeconds), "-c:v",
                  "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50", "-b:v", "3M", "-c:a", "aac",
                  path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

// One engine in this process: what it takes and what it counts.
struct Player
{
    virtual ~Player() = default;
    virtual void open(const QString &url) = 0;
    // Video frames that have reached the view so far.
    virtual qint64 frames() const = 0;
};

struct GstPlayer : Player
{
    QQuickItem *output{nullptr};
    std::unique_ptr<GstVideoEngine> engine;

    GstPlayer(QQmlEngine *qml, QQuickItem *root)
    {
        QQmlComponent component(qml);
        component.setData("import QtQuick\nimport QtMultimedia\nVideoOutput { anchors.fill: parent }", QUrl());
        output = qobject_cast<QQuickItem *>(component.create());
        output->setParentItem(root);
    }
    void open(const QString &url) override
    {
        engine = std::make_unique<GstVideoEngine>(QUrl(url), QHash<QString, QString>{{"user-agent", "kavul"}});
        engine->attachVideoOutput(output);
        auto *e = engine.get();
        [](GstVideoEngine *e) -> QCoro::Task<> {
            if (co_await e->initialize())
                e->play();
        }(e);
    }
    qint64 frames() const override { return engine ? engine->framesShown() : 0; }
};

struct Qml6Player : Player
{
    GstElement *pipeline{nullptr};
    GstElement *sink{nullptr};
    QQuickItem *item{nullptr};
    QQuickWindow *window{nullptr};
    std::atomic<qint64> buffers{0};

    Qml6Player(QQmlEngine *qml, QQuickItem *root, QQuickWindow *w)
        : window(w)
    {
        gst_init(nullptr, nullptr);
        // Making the element registers the item's QML type.
        sink = gst_element_factory_make("qml6glsink", nullptr);
        if (!sink) {
            std::fprintf(stderr, "qml6glsink missing (Debian: gstreamer1.0-qt6)\n");
            std::exit(1);
        }
        gst_object_ref_sink(sink);
        QQmlComponent component(qml);
        component.setData("import QtQuick\nimport org.freedesktop.gstreamer.Qt6GLVideoItem 1.0\n"
                          "GstGLQt6VideoItem { anchors.fill: parent }",
                          QUrl());
        item = qobject_cast<QQuickItem *>(component.create());
        if (!item) {
            std::fprintf(stderr, "GstGLQt6VideoItem: %s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        item->setParentItem(root);
        g_object_set(sink, "widget", item, nullptr);
    }
    ~Qml6Player() override
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        gst_object_unref(sink);
    }
    void open(const QString &url) override
    {
        pipeline = gst_element_factory_make("playbin", nullptr);
        GstElement *bin = gst_element_factory_make("glsinkbin", nullptr);
        g_object_set(bin, "sink", sink, nullptr);
        g_object_set(pipeline, "video-sink", bin, "uri", url.toUtf8().constData(), nullptr);
        GstPad *pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer data) {
                ++*static_cast<std::atomic<qint64> *>(data);
                return GST_PAD_PROBE_OK;
            },
            &buffers, nullptr);
        gst_object_unref(pad);
        // The sink needs the scene graph's GL context, which exists once the window renders.
        GstElement *p = pipeline;
        window->scheduleRenderJob(QRunnable::create([p] { gst_element_set_state(p, GST_STATE_PLAYING); }),
                                  QQuickWindow::BeforeSynchronizingStage);
        window->update();
    }
    qint64 frames() const override { return buffers.load(); }
};

struct MpvBenchPlayer : Player
{
    std::unique_ptr<MpvPlayer> player;
    std::unique_ptr<MpvVideo> video;
    MpvVideoOutput *output{nullptr};

    explicit MpvBenchPlayer(QQuickItem *root)
    {
        player = std::make_unique<MpvPlayer>(MpvOptions{{"vo", "null"}}, "warn");
        video = std::make_unique<MpvVideo>(player.get(), false);
        output = new MpvVideoOutput(root);
        output->setWidth(root->width());
        output->setHeight(root->height());
        output->setVideo(video.get());
    }
    void open(const QString &url) override
    {
        player->open(url, true, std::nullopt, {{QStringLiteral("user-agent"), QStringLiteral("kavul")}});
    }
    qint64 frames() const override { return video ? video->framesRendered() : 0; }
};

// One run: prints "ttff_ms cpu_percent video_fps window_fps".
int runOne(const QString &engineName, const QString &url, int seconds)
{
    QQmlEngine qml;
    QQuickWindow view;
    view.setColor(Qt::black);
    view.resize(1280, 720);
    QQuickItem *root = view.contentItem();
    root->setSize(QSizeF(1280, 720));
    view.show();

    std::unique_ptr<Player> player;
    if (engineName == QLatin1String("gst"))
        player = std::make_unique<GstPlayer>(&qml, root);
    else if (engineName == QLatin1String("gst-qml6"))
        player = std::make_unique<Qml6Player>(&qml, root, &view);
    else if (engineName == QLatin1String("mpv"))
        player = std::make_unique<MpvBenchPlayer>(root);
    else
        return 2;

    QElapsedTimer clock;
    qint64 firstFrameMs = -1;
    qint64 swaps = 0;
    qint64 framesAtStart = 0;
    qint64 swapsAtStart = 0;
    double cpuAtStart = 0;
    QElapsedTimer window;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        ++swaps;
        if (firstFrameMs < 0 && player->frames() > 0) {
            firstFrameMs = clock.elapsed();
            // The steady part starts a second later, past the opening's own work.
            QTimer::singleShot(1000, &view, [&] {
                framesAtStart = player->frames();
                swapsAtStart = swaps;
                cpuAtStart = cpuSeconds();
                window.start();
                QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
            });
        }
    });
    QTimer::singleShot(30000 + seconds * 1000, qApp, [] {
        std::fprintf(stderr, "no video within the time\n");
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(200, &view, [&] {
        clock.start();
        player->open(url);
    });
    if (QGuiApplication::exec() != 0)
        return 1;
    const double wall = double(window.elapsed()) / 1000.0;
    std::printf("%lld %.1f %.1f %.1f\n", static_cast<long long>(firstFrameMs), 100.0 * (cpuSeconds() - cpuAtStart) / wall,
                double(player->frames() - framesAtStart) / wall, double(swaps - swapsAtStart) / wall);
    std::fflush(stdout);
    player.reset();
    return 0;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int compare(const QString &self, int runs, int seconds)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    if (!makeClip(clip)) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    QFile file(clip);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    kvtest::FakeEmbyServer server;
    if (!server.start())
        return 1;
    server.on("GET", "/emby/Videos/clip/stream.mkv",
              [bytes](const kvtest::RecordedRequest &request) { return playertest::rangedResponse(bytes, request); });
    const QString url = server.baseUrl() + QStringLiteral("/emby/Videos/clip/stream.mkv");

    const QStringList engines{QStringLiteral("gst"), QStringLiteral("gst-qml6"), QStringLiteral("mpv")};
    std::map<QString, std::array<QList<double>, 4>> figures;
    for (int run = 0; run < runs; ++run) {
        for (const QString &engine : engines) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(self, {QStringLiteral("--engine"), engine, QStringLiteral("--url"), url,
                               QStringLiteral("--seconds"), QString::number(seconds)});
            // The server answers from this loop while the child plays.
            QEventLoop loop;
            QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            loop.exec();
            const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            if (child.exitCode() != 0 || parts.size() != 4) {
                std::fprintf(stderr, "%s: run %d failed\n", qPrintable(engine), run + 1);
                continue;
            }
            for (int i = 0; i < 4; ++i)
                figures[engine][size_t(i)] << parts[i].toDouble();
        }
    }
    std::printf("clip: H.264 1280x720 %d fps, %d s, served from 127.0.0.1; window 1280x720, OpenGL; "
                "medians of %d runs, %d s of playback each\n",
                kFps, kClipSeconds, runs, seconds);
    std::printf("%-10s %14s %12s %12s %12s\n", "engine", "first frame", "CPU", "video fps", "window fps");
    for (const QString &engine : engines) {
        const auto &f = figures[engine];
        std::printf("%-10s %11.0f ms %10.1f %% %12.1f %12.1f\n", qPrintable(engine), median(f[0]), median(f[1]),
                    median(f[2]), median(f[3]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("engine"), QStringLiteral("one run of gst, gst-qml6 or mpv"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("url"), QStringLiteral("stream to play in a one-run"), QStringLiteral("url")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("seconds of playback measured"), QStringLiteral("s"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each engine"), QStringLiteral("n"),
                      QStringLiteral("3")});
    parser.process(app);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    if (parser.isSet(QStringLiteral("engine")))
        return runOne(parser.value(QStringLiteral("engine")), parser.value(QStringLiteral("url")), seconds);
    return compare(QCoreApplication::applicationFilePath(), std::max(1, parser.value(QStringLiteral("runs")).toInt()),
                   seconds);
}
