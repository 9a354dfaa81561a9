// Discovery and remote control of a real renderer (gmediarender) end to end. The renderer
// runs in a network namespace of its own, joined by a veth pair to a second namespace that
// this test process enters before Qt starts; multicast goes over the veth only, never over
// the machine's interfaces (libupnp refuses the loopback interface).
#include "run_task.h"

#include "controllers/dlna_dialog_state.h"
#include "controllers/screencast_controller.h"
#include "dlna/control_point.h"
#include "overlay/overlays.h"
#include "router/callback.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using kvtest::runTask;

namespace {

// Two namespaces joined by a veth pair, gmediarender in the second. Names carry the process
// id so parallel runs do not meet.
class Namespaces
{
public:
    static constexpr const char *kRendererName = "Kavul Test Renderer";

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
        stopRenderer();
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
            "ip -n " + m_client + " addr add 10.77.0.1/24 dev " + m_clientLink,
            "ip -n " + m_renderer + " addr add 10.77.0.2/24 dev " + m_rendererLink,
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

    // Starts gmediarender in the renderer namespace; an error text when it does not run.
    std::string startRenderer()
    {
        if (!run("command -v gmediarender"))
            return "gmediarender is not installed (scripts/debian-packages.txt lists it)";
        // Everything the child needs is made before the fork.
        const std::string netns = "/run/netns/" + m_renderer;
        const char *const args[] = {"gmediarender", "-I", m_rendererLink.c_str(), "-f", kRendererName, "-u",
                                    "6b617675-6c00-4000-8000-000000000001", "-p", "49494",
                                    "--gstout-audiosink=fakesink", "--gstout-videosink=fakesink", nullptr};
        const pid_t pid = fork();
        if (pid < 0)
            return "cannot fork";
        if (pid == 0) {
            const int fd = open(netns.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || setns(fd, CLONE_NEWNET) != 0)
                _exit(126);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(args[0], const_cast<char *const *>(args));
            _exit(127);
        }
        m_rendererPid = pid;
        // Ready once its description server accepts connections.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("10.77.0.2"), 49494);
            if (probe.waitForConnected(100))
                return {};
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                m_rendererPid = -1;
                return "gmediarender exited at start (status " + std::to_string(status) + ")";
            }
            usleep(50 * 1000);
        }
        return "gmediarender does not listen on 10.77.0.2:49494";
    }

    void stopRenderer()
    {
        if (m_rendererPid <= 0)
            return;
        kill(m_rendererPid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(m_rendererPid, nullptr, WNOHANG) == m_rendererPid) {
                m_rendererPid = -1;
                return;
            }
            usleep(100 * 1000);
        }
        kill(m_rendererPid, SIGKILL);
        waitpid(m_rendererPid, nullptr, 0);
        m_rendererPid = -1;
    }

    std::string skipReason;
    bool ready{false};

private:
    static bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    std::string m_client, m_renderer, m_clientLink, m_rendererLink;
    pid_t m_rendererPid{-1};
    bool m_made{false};
};

Namespaces *g_namespaces = nullptr;

} // namespace

class TestDlnaNamespaces : public QObject
{
    Q_OBJECT

private:
    DlnaDevice *m_device{nullptr};

private slots:
    void initTestCase()
    {
        if (!g_namespaces->ready)
            QSKIP(g_namespaces->skipReason.c_str());
        const std::string error = g_namespaces->startRenderer();
        QVERIFY2(error.empty(), error.c_str());
    }

    // The cast screen's first opening finds the renderer by SSDP on the multicast address.
    void screenFindsTheRenderer()
    {
        ScreencastController controller(nullptr, ScreencastController::Options{{}, QVariantMap{{"url", "u"}}});
        controller.onInit();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.deviceList().isEmpty(), 15000);
        const Device device = controller.deviceList().first();
        QVERIFY2(device.url.startsWith(QLatin1String("http://10.77.0.2:")), qPrintable(device.url));
        m_device = qobject_cast<DlnaDevice *>(device.renderer.data());
        QVERIFY(m_device);
        QCOMPARE(m_device->friendlyName(), QString::fromLatin1(Namespaces::kRendererName));
        QCOMPARE(m_device->deviceType(), QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        QVERIFY(ScreencastController::isSupported(ScreencastController::subtitleOf(device)));
        QCOMPARE(ScreencastController::cacheDeviceList().size(), 1);
        controller.searcher()->stop();
    }

    void remoteControl()
    {
        QVERIFY(m_device);
        // Characters that must be escaped on their way into the SOAP body and the metadata.
        const QString url = QStringLiteral("http://10.77.0.1:9/Videos/7/stream.mkv?static=true&api_key=k<1>");
        QVariantList backs;
        DlnaDialogState state;
        state.setDevice(m_device);
        state.setUrl(url);
        state.setOnBack(kv::Callback([&backs](const QVariantList &a) { backs << a; }));
        QVERIFY(runTask(state.castTask()).finished());
        QVERIFY(kv::Overlays::instance().snackbarTitle().isEmpty());
        // This renderer reports the URI once it plays.
        QVERIFY(runTask(state.playTask()).finished());
        QVERIFY(runTask(state.poll()).finished());
        QVERIFY(state.hasPositionInfo());
        QCOMPARE(state.trackUri(), url);
        // This renderer answers AbsTime "NOT_IMPLEMENTED": the card shows RelTime.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+:\\d{2}:\\d{2}")).match(state.shownTime()).hasMatch(),
                 qPrintable(state.absTime() + QStringLiteral(" / ") + state.shownTime()));
        if (!QRegularExpression(QStringLiteral("^\\d+:")).match(state.absTime()).hasMatch())
            QCOMPARE(state.shownTime(), state.relTime());

        auto check = [](auto outcome, const char *what) {
            QVERIFY2(outcome.finished(), qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + outcome.error));
        };
        check(runTask(m_device->volume(30)), "SetVolume");
        check(runTask(m_device->mute(true)), "SetMute 1");
        check(runTask(m_device->mute(false)), "SetMute 0");
        QVERIFY(runTask(state.stopTask()).finished());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QString());
        QCOMPARE(backs, QVariantList{qint64(0)});
        auto position = runTask(m_device->position());
        QVERIFY(position.finished());
        const dlna::PositionInfo info = dlna::parsePositionInfo(*position.value);
        QCOMPARE(dlna::parseDuration(info.RelTime).count(), 0);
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
