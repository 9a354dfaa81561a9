// The program kavul, copied into a temporary folder and run as a process.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The program copied into `dir`, with the test application as data/app.so beside it when
// `withApp`; gives the program's path, or an empty one when a copy failed.
QString installProgram(const QTemporaryDir &dir, bool withApp)
{
    const QString program = dir.filePath(QStringLiteral("kavul"));
    if (!QFile::copy(qEnvironmentVariable("KAVUL_PROGRAM"), program))
        return {};
    if (withApp && (!QDir(dir.path()).mkpath(QStringLiteral("data/assets")) ||
                    !QFile::copy(qEnvironmentVariable("KAVUL_TEST_APP"), dir.filePath(QStringLiteral("data/app.so")))))
        return {};
    return program;
}
} // namespace

class TestHostLinux : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void sessionBusAddress_data();
    void sessionBusAddress();
};

void TestHostLinux::run_data()
{
    QTest::addColumn<bool>("withApp");         // data/app.so beside the program
    QTest::addColumn<bool>("appInWorkingDir"); // data/app.so in the working folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");       // expected in stdout (code 0) or stderr
    QTest::addColumn<QByteArray>("scale");     // QT_SCALE_FACTOR, or none

    QTest::newRow("shown on the first frame, closed")
        << true << false << QStringList{"--close-when-shown", "b c"} << 0
        << "prepared 1, before Qt 1, application created 1, engine before window 1\nshown kavul 10 10 1280 720\nchannels 1 1\n" << QByteArray();
    QTest::newRow("twice the pixels: the same size in logical pixels")
        << true << false << QStringList{"--close-when-shown"} << 0 << " 1280 720\n" << QByteArray("2");
    QTest::newRow("no app.so beside the program")
        << false << true << QStringList{"--close-when-shown"} << 1
        << "kavul: cannot start the engine: application library not found: " << QByteArray();
    QTest::newRow("entry fails") << true << false << QStringList{"--fail"} << 1 << "failed with code 3" << QByteArray();
}

void TestHostLinux::run()
{
    QFETCH(bool, withApp);
    QFETCH(bool, appInWorkingDir);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QByteArray, scale);

    QTemporaryDir programDir, workDir;
    const QString program = installProgram(programDir, withApp);
    QVERIFY(!program.isEmpty());
    if (appInWorkingDir) {
        QVERIFY(QDir(workDir.path()).mkpath(QStringLiteral("data")));
        QVERIFY(QFile::copy(qEnvironmentVariable("KAVUL_TEST_APP"), workDir.filePath(QStringLiteral("data/app.so"))));
    }

    QProcess process;
    process.setWorkingDirectory(workDir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());
    QVERIFY2(process.waitForFinished(30000), "kavul did not end");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    if (exitCode == 0)
        QVERIFY2(out.contains(output), qPrintable(out + err));
    else
        QVERIFY2(err.contains(output), qPrintable(err));
}

void TestHostLinux::sessionBusAddress_data()
{
    QTest::addColumn<QString>("address");  // DBUS_SESSION_BUS_ADDRESS given, or none
    QTest::addColumn<bool>("busSocket");   // a "bus" in the runtime folder
    QTest::addColumn<bool>("launcher");    // a dbus-launch on PATH
    QTest::addColumn<QString>("expected"); // the address the application sees

    QTest::newRow("no bus to be had: disabled") << QString() << false << false << QStringLiteral("disabled:");
    QTest::newRow("a launcher: left to libdbus") << QString() << false << true << QString();
    QTest::newRow("the user's bus socket: left to libdbus") << QString() << true << false << QString();
    QTest::newRow("an address: kept") << QStringLiteral("unix:path=/nonexistent") << false << false
                                      << QStringLiteral("unix:path=/nonexistent");
}

// Where libdbus could only fork a launcher that is not there, the process starts with the
// address that says there is no bus; wherever a bus can be found, the search is left alone.
void TestHostLinux::sessionBusAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, busSocket);
    QFETCH(bool, launcher);
    QFETCH(QString, expected);

    QTemporaryDir programDir, runtimeDir, binDir;
    const QString program = installProgram(programDir, true);
    QVERIFY(!program.isEmpty());
    if (busSocket) {
        QFile bus(runtimeDir.filePath(QStringLiteral("bus")));
        QVERIFY(bus.open(QIODevice::WriteOnly));
    }
    if (launcher) {
        QFile script(binDir.filePath(QStringLiteral("dbus-launch")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 1\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    env.insert(QStringLiteral("PATH"), binDir.path());
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--print-bus"), QStringLiteral("--close-when-shown")});
    QVERIFY(process.waitForStarted());
    QVERIFY2(process.waitForFinished(30000), "kavul did not end");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("bus %1\n").arg(expected)), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestHostLinux)
#include "tst_host_linux.moc"
