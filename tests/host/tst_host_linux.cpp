// The program kavul, copied into a temporary folder and run as a process.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestHostLinux : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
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
    const QString program = programDir.filePath(QStringLiteral("kavul"));
    QVERIFY(QFile::copy(qEnvironmentVariable("KAVUL_PROGRAM"), program));
    const QString app = qEnvironmentVariable("KAVUL_TEST_APP");
    if (withApp) {
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("data/assets")));
        QVERIFY(QFile::copy(app, programDir.filePath(QStringLiteral("data/app.so"))));
    }
    if (appInWorkingDir) {
        QVERIFY(QDir(workDir.path()).mkpath(QStringLiteral("data")));
        QVERIFY(QFile::copy(app, workDir.filePath(QStringLiteral("data/app.so"))));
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

QTEST_GUILESS_MAIN(TestHostLinux)
#include "tst_host_linux.moc"
