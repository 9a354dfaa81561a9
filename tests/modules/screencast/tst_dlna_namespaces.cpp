// Whole casts to real renderers of two makers, side by side: gmediarender (libupnp, a
// MediaRenderer:1) and GNOME's rygel with its GStreamer playbin renderer (GUPnP, a
// MediaRenderer:2). They run in a network namespace of their own, joined by a veth pair to a
// second namespace that this test process enters before Qt starts; multicast goes over the
// veth only, never over the machine's interfaces (libupnp refuses the loopback interface).
// The renderers fetch the clip from this process at 10.77.0.1; the reports go to the fake
// Emby server on this namespace's loopback.
#include "api_test_support.h"
#include "cast_session.h"

#include "api/play_api.h"
#include "controllers/dlna_dialog_state.h"
#include "controllers/screencast_controller.h"
#include "dlna/control_point.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/callback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono;
using kvtest::runTask;

namespace {

constexpr const char *kClientAddress = "10.77.0.1";
constexpr const char *kRendererAddress = "10.77.0.2";

// A renderer process in the renderer namespace, in a process group of its own so that
// everything it starts (rygel's session bus) ends with it.
struct RendererProcess
{
    pid_t group{-1};
    std::string name;
};

// Two namespaces joined by a veth pair, the renderers in the second. Names carry the process
// id so parallel runs do not meet.
class Namespaces
{
public:
    static constexpr const char *kGmediarenderName = "Kavul Test Renderer";
    static constexpr const char *kRygelName = "Kavul Test Rygel";
    static constexpr int kGmediarenderPort = 49494;
    static constexpr int kRygelPort = 49500;

    Namespaces()
    {
        const std::string id = std::to_string(getpid());
        m_client = "kvc" + id + "a";
        m_renderer = "kvc" + id + "b";
        m_clientLink = "kvc" + id + "x";
        m_rendererLink = "kvc" + id + "y";
    }

    ~Namespaces()
    {
        for (RendererProcess &process : m_processes)
            stop(process);
        if (m_made) {
            run("ip netns del " + m_client);
            run("ip netns del " + m_renderer);
        }
    }

    // Makes the namespaces and enters the client one; on failure `skipReason` says why.
    void make()
    {
        if (geteuid() != 0) {
            skipReason = "network namespaces need root (the test runs as uid " + std::to_string(geteuid()) + ")";
            return;
        }
        if (!run("command -v ip")) {
            skipReason = "the ip tool (iproute2) is missing";
            return;
        }
        if (!run("ip netns add " + m_client)) {
            skipReason = "network namespaces cannot be made here (ip netns add failed)";
            return;
        }
        m_made = true;
        const std::string steps[] = {
            "ip netns add " + m_renderer,
            "ip link add " + m_clientLink + " type veth peer name " + m_rendererLink,
            "ip link set " + m_clientLink + " netns " + m_client,
            "ip link set " + m_rendererLink + " netns " + m_renderer,
            "ip -n " + m_client + " addr add " + kClientAddress + "/24 dev " + m_clientLink,
            "ip -n " + m_renderer + " addr add " + kRendererAddress + "/24 dev " + m_rendererLink,
            "ip -n " + m_client + " link set lo up",
            "ip -n " + m_renderer + " link set lo up",
            "ip -n " + m_client + " link set " + m_clientLink + " up",
            "ip -n " + m_renderer + " link set " + m_rendererLink + " up",
            "ip -n " + m_client + " route add 239.0.0.0/8 dev " + m_clientLink,
            "ip -n " + m_renderer + " route add 239.0.0.0/8 dev " + m_rendererLink,
        };
        for (const std::string &step : steps) {
            if (!run(step)) {
                skipReason = "network namespaces cannot be set up here (" + step + " failed)";
                return;
            }
        }
        const int fd = open(("/run/netns/" + m_client).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
            skipReason = "cannot enter the client network namespace";
            if (fd >= 0)
                close(fd);
            return;
        }
        close(fd);
        ready = true;
    }

    // gmediarender with fake sinks that keep the clock (no sound device here).
    std::string startGmediarender()
    {
        if (!run("command -v gmediarender"))
            return "gmediarender is not installed (scripts/debian-packages.txt lists it)";
        return start("gmediarender",
                     {"gmediarender", "-I", m_rendererLink, "-f", kGmediarenderName, "-u",
                      "6b617675-6c00-4000-8000-000000000001", "-p", std::to_string(kGmediarenderPort),
                      "--gstout-audiosink=fakeaudiosink", "--gstout-videosink=fakevideosink"},
                     {}, kGmediarenderPort);
    }

    // rygel on a session bus of its own, with a configuration of this test's in `home`: only
    // the playbin renderer, on the renderer namespace's interface, its sinks fake ones.
    std::string startRygel(const QString &home)
    {
        if (!run("command -v rygel") || !QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/rygel-2.8/plugins/playbin.plugin")))
            return "rygel or rygel-playbin is not installed (scripts/debian-packages.txt lists them)";
        if (!run("command -v dbus-run-session"))
            return "dbus-run-session is missing";
        const std::string root = home.toStdString();
        for (const char *dir : {"/config", "/cache", "/data", "/runtime"})
            QDir().mkpath(home + QLatin1String(dir));
        std::ofstream config(root + "/config/rygel.conf");
        config << "[general]\nipv6=false\nenable-transcoding=false\nmedia-engine=librygel-media-engine-gst.so\n"
               << "interface=" << m_rendererLink << "\nport=" << kRygelPort << "\n"
               << "allow-upload=false\nallow-deletion=false\nacl-fallback-policy=true\nlog-level=*:3\n"
               << "[Playbin]\nenabled=true\ntitle=" << kRygelName << "\n";
        // Every other plug-in the machine's own configuration may enable stays off.
        for (const char *plugin : {"MediaExport", "Tracker", "Tracker3", "LMS", "GstLaunch", "MPRIS", "External",
                                   "Ruih", "Test", "ExampleServerPluginVala", "ExampleServerPluginC",
                                   "ExampleRendererPluginVala", "ExampleRendererPluginC"})
            config << "[" << plugin << "]\nenabled=false\n";
        config.close();
        if (!config)
            return "cannot write rygel's configuration";
        return start("rygel", {"dbus-run-session", "--", "rygel"},
                     {"HOME=" + root, "XDG_CONFIG_HOME=" + root + "/config", "XDG_CACHE_HOME=" + root + "/cache",
                      "XDG_DATA_HOME=" + root + "/data", "XDG_RUNTIME_DIR=" + root + "/runtime",
                      // playbin's automatic sinks take these first: they keep the clock and
                      // need no device.
                      "GST_PLUGIN_FEATURE_RANK=fakevideosink:MAX,fakeaudiosink:MAX"},
                     kRygelPort);
    }

    std::string skipReason;
    bool ready{false};

private:
    static bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    // Starts `args` in the renderer namespace with `env` added; an error text when it does not
    // listen on `port` soon.
    std::string start(const std::string &name, const std::vector<std::string> &args,
                      const std::vector<std::string> &env, int port)
    {
        // Everything the child needs is made before the fork.
        const std::string netns = "/run/netns/" + m_renderer;
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (char **e = environ; *e; ++e) {
            const std::string entry(*e);
            // No display, no session bus or sound server of the machine's.
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0
                || entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 || entry.rfind("XDG_", 0) == 0
                || entry.rfind("PULSE_", 0) == 0)
                continue;
            environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char *> envp;
        for (const std::string &e : environment)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        const std::string log = "/tmp/kavul-" + name + "-" + std::to_string(getpid()) + ".log";

        const pid_t pid = fork();
        if (pid < 0)
            return "cannot fork";
        if (pid == 0) {
            setpgid(0, 0);
            // Ends with this test process, also when it dies without its clean-up.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int fd = open(netns.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || setns(fd, CLONE_NEWNET) != 0)
                _exit(126);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        setpgid(pid, pid);
        m_processes.push_back({pid, name});
        // Ready once its description server accepts connections.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QString::fromLatin1(kRendererAddress), quint16(port));
            if (probe.waitForConnected(100))
                return {};
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                m_processes.back().group = -1;
                return name + " exited at start (status " + std::to_string(status) + "; see " + log + ")";
            }
            usleep(50 * 1000);
        }
        return name + " does not listen on " + kRendererAddress + ":" + std::to_string(port) + " (see " + log + ")";
    }

    static void stop(RendererProcess &process)
    {
        if (process.group <= 0)
            return;
        kill(-process.group, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(process.group, nullptr, WNOHANG) == process.group)
                break;
            usleep(100 * 1000);
        }
        kill(-process.group, SIGKILL); // what is left of the group
        waitpid(process.group, nullptr, WNOHANG);
        process.group = -1;
    }

    std::string m_client, m_renderer, m_clientLink, m_rendererLink;
    std::vector<RendererProcess> m_processes;
    bool m_made{false};
};

// A clip of `seconds` (160x90, 10 fps, a sine tone) in Matroska, as a title's stream.
QByteArray makeClip(const QString &dir, int seconds)
{
    const QString path = dir + QStringLiteral("/clip.mkv");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=160x90:rate=10:duration=%1").arg(seconds), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(seconds),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("10"),
                  QStringLiteral("-g"), QStringLiteral("10"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                  QStringLiteral("-ac"), QStringLiteral("1"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` honouring "Range: bytes=a-b" (206), as a media server answers a renderer that seeks;
// HEAD (rygel's check of the type) gets the headers alone.
kvtest::FakeResponse streamed(const QByteArray &bytes, const kvtest::RecordedRequest &request)
{
    kvtest::FakeResponse response;
    response.contentType = "video/x-matroska";
    response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    if (request.method == "HEAD") {
        response.announceLength = false; // no body: the connection closes after the headers
        return response;
    }
    static const QRegularExpression form(QStringLiteral("bytes=(\\d+)-(\\d*)"));
    const auto match = form.match(QString::fromLatin1(request.header("range")));
    if (!match.hasMatch()) {
        response.body = bytes;
        return response;
    }
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = std::min<qint64>(match.captured(2).isEmpty() ? bytes.size() - 1 : match.captured(2).toLongLong(),
                                         bytes.size() - 1);
    if (first >= bytes.size()) {
        response.status = 416;
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(bytes.size())));
        return response;
    }
    response.status = 206;
    response.body = bytes.mid(first, last - first + 1);
    response.headers.append(std::pair<QByteArray, QByteArray>(
        "Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                             + QByteArray::number(bytes.size())));
    return response;
}

Namespaces *g_namespaces = nullptr;

} // namespace

class TestDlnaNamespaces : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    kvtest::FakeEmbyServer m_emby;  // on this namespace's loopback
    kvtest::FakeEmbyServer m_media; // the stream, on the veth for the renderers
    std::unique_ptr<PlayAPI> m_play;
    std::unique_ptr<ScreencastController> m_controller;
    QVariantList m_backs;
    QString m_rygelError;

    DlnaDevice *deviceNamed(const QString &name) const
    {
        for (const Device &d : m_controller->deviceList()) {
            auto *device = qobject_cast<DlnaDevice *>(d.renderer.data());
            if (device && device->friendlyName() == name)
                return device;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (!g_namespaces->ready)
            QSKIP(g_namespaces->skipReason.c_str());
        QVERIFY(m_home.isValid());
        apitest::registerPrefs(m_home.path());
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("en_US"));

        const QByteArray clip = makeClip(m_home.path(), 60);
        QVERIFY2(!clip.isEmpty(), "ffmpeg did not make the clip");
        QVERIFY(m_media.startOn(QHostAddress(QString::fromLatin1(kClientAddress))));
        m_media.on("*", "/Videos/7/stream.mkv", [clip](const kvtest::RecordedRequest &r) { return streamed(clip, r); });
        QVERIFY(m_emby.start());
        m_emby.on("POST", "/emby/Sessions/Playing*", kvtest::FakeResponse::empty(204));
        m_play = apitest::makeClient<PlayAPI>();
        m_play->setBaseURL(apitest::serverAt(m_emby));

        const std::string gmediarender = g_namespaces->startGmediarender();
        QVERIFY2(gmediarender.empty(), gmediarender.c_str());
        m_rygelError = QString::fromStdString(g_namespaces->startRygel(m_home.path() + QStringLiteral("/rygel")));

        SelectedMedia title;
        title.id = QStringLiteral("item-7");
        title.position = seconds{5};
        PlaybackInfo info;
        info.PlaySessionId = QStringLiteral("session-1");
        PlayMediaSource source;
        source.Id = QStringLiteral("source-a");
        info.MediaSources = {source};
        ScreencastController::Options options;
        options.arguments = {
            // Characters that must be escaped on their way into the SOAP body and the metadata.
            {QStringLiteral("url"), m_media.url(QStringLiteral("/Videos/7/stream.mkv?static=true&api_key=k<1>"))},
            {QStringLiteral("title"), QStringLiteral("Film")},
            {QStringLiteral("media"), QVariant::fromValue(title)},
            {QStringLiteral("playbackInfo"), QVariant::fromValue(info)},
            {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([this](const QVariantList &a) { m_backs << a; }))}};
        m_controller = std::make_unique<ScreencastController>(m_play.get(), options);
    }

    void cleanupTestCase()
    {
        if (m_controller && m_controller->searcher())
            m_controller->searcher()->stop();
    }

    // The cast screen's first opening finds both renderers by SSDP on the multicast address.
    void screenFindsTheRenderers()
    {
        m_controller->onInit();
        QTRY_VERIFY_WITH_TIMEOUT(deviceNamed(QString::fromLatin1(Namespaces::kGmediarenderName)), 15000);
        DlnaDevice *gmediarender = deviceNamed(QString::fromLatin1(Namespaces::kGmediarenderName));
        QVERIFY2(gmediarender->key().startsWith(
                     QStringLiteral("http://%1:%2").arg(QLatin1String(kRendererAddress)).arg(Namespaces::kGmediarenderPort)),
                 qPrintable(gmediarender->key()));
        QCOMPARE(gmediarender->deviceType(), QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        if (!m_rygelError.isEmpty())
            QFAIL(qPrintable(QStringLiteral("rygel did not start: ") + m_rygelError));
        QTRY_VERIFY_WITH_TIMEOUT(deviceNamed(QString::fromLatin1(Namespaces::kRygelName)), 15000);
        DlnaDevice *rygel = deviceNamed(QString::fromLatin1(Namespaces::kRygelName));
        QCOMPARE(rygel->deviceType(), QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:2"));
        QVERIFY2(rygel->key().startsWith(
                     QStringLiteral("http://%1:%2").arg(QLatin1String(kRendererAddress)).arg(Namespaces::kRygelPort)),
                 qPrintable(rygel->key()));
        for (const Device &d : m_controller->deviceList())
            QVERIFY(ScreencastController::isSupported(ScreencastController::subtitleOf(d)));
    }

    void cast_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refusesSeekWhileStopped");
        QTest::newRow("gmediarender") << QString::fromLatin1(Namespaces::kGmediarenderName) << false;
        QTest::newRow("rygel") << QString::fromLatin1(Namespaces::kRygelName) << true;
    }
    // Cast, play record, Play, Pause, +10 s, -10 s, Stop; one start and one stop report.
    void cast()
    {
        QFETCH(QString, name);
        QFETCH(bool, refusesSeekWhileStopped);
        if (name == QLatin1String(Namespaces::kRygelName) && !m_rygelError.isEmpty())
            QFAIL(qPrintable(QStringLiteral("rygel did not start: ") + m_rygelError));
        DlnaDevice *device = deviceNamed(name);
        QVERIFY(device);
        m_backs.clear();
        casttest::Session session;
        session.controller = m_controller.get();
        session.device = device;
        session.emby = &m_emby;
        session.record = seconds{5};
        session.backs = &m_backs;
        session.tolerance = milliseconds{1000};
        casttest::runSession(session);
        if (QTest::currentTestFailed())
            return;
        if (refusesSeekWhileStopped) {
            QVERIFY(session.recordRefusedWhileStopped);
            QCOMPARE(session.refusal, QStringLiteral("UPnP error 711: Illegal seek target"));
        }
        QVERIFY(!m_media.requestsTo("/Videos/7/stream.mkv").isEmpty());

        // The rendering control's actions are taken too.
        auto check = [](auto outcome, const char *what) {
            QVERIFY2(outcome.finished(), qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + outcome.error));
        };
        check(runTask(device->volume(30)), "SetVolume");
        check(runTask(device->mute(true)), "SetMute 1");
        check(runTask(device->mute(false)), "SetMute 0");
    }
};

int main(int argc, char **argv)
{
    // Before Qt starts any thread: every socket of the process lives in the client namespace.
    Namespaces namespaces;
    namespaces.make();
    g_namespaces = &namespaces;
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        TestDlnaNamespaces test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_dlna_namespaces.moc"
