/*
 * Gives a test executable a display before its GUI application object exists. The main macro drops
 * the platform and backend overrides, then constructs the display object, which may set DISPLAY
 * for this process, and only then creates QGuiApplication, which connects to it. That order
 * matters, because the connection is made while the application is constructed. Being declared
 * first, the display object is destroyed last, so a server it started outlives the test object and
 * the application.
 */
#pragma once

// Runs the test on an X display with OpenGL, so that libmpv's video output really renders:
// the one in DISPLAY, or an Xvfb server of the test's own on a free display number.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <memory>

namespace playertest {

class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        // An inherited display is used as it is: m_server stays null and the destructor stops
        // nothing. A DISPLAY set to an empty string counts as missing.
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        for (int number = 640; number < 700; ++number) {
            // An X server on :640 holds /tmp/.X640-lock, so an existing lock file means the number
            // is taken and 641 is tried next.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_server = std::make_unique<QProcess>();
            m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server->setStandardOutputFile(QProcess::nullDevice());
            m_server->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                     QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server->waitForStarted(5000))
                continue;
            // A started process does not accept clients yet; its socket file shows that it
            // listens. 100 polls of 50 ms allow it about 5 s.
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            for (int i = 0; i < 100 && !QFile::exists(socket) && m_server->state() == QProcess::Running; ++i)
                QThread::msleep(50);
            if (QFile::exists(socket) && m_server->state() == QProcess::Running) {
                qputenv("DISPLAY", QByteArray(":") + QByteArray::number(number));
                break;
            }
            m_server->kill();
            m_server->waitForFinished(2000);
            m_server.reset();
        }
    }

    ~XvfbDisplay()
    {
        // Null when the display was inherited. Terminating first lets the server remove its lock
        // and socket files, which frees the number for later runs.
        if (m_server) {
            m_server->terminate();
            if (!m_server->waitForFinished(3000))
                m_server->kill();
        }
    }

    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

private:
    std::unique_ptr<QProcess> m_server;
};

// The test's main on that display, with Qt Quick on OpenGL as the application forces it.
#define KAVUL_PLAYER_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char **argv)                                                                                   \
    {                                                                                                                 \
        qunsetenv("QT_QPA_PLATFORM");                                                                                 \
        qunsetenv("QT_QUICK_BACKEND");                                                                                \
        playertest::XvfbDisplay display;                                                                              \
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);                                                  \
        QGuiApplication app(argc, argv);                                                                              \
        TestObject test;                                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }

} // namespace playertest
