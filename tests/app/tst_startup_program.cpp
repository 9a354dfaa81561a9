// The program kavul on the real application library, run as a process: start-up stops at
// the step that fails with its own reason and exit code 1, when libmpv is missing (hidden in
// a mount namespace of the test's own), when the program that checks it is missing from the
// data folder, and when the store cannot be opened. A second start on the same settings hands
// over to the first.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The file the dynamic loader opens for libmpv.so.2; empty when there is none.
QString libmpvFile()
{
    void *library = dlopen("libmpv.so.2", RTLD_NOW);
    if (!library)
        return {};
    Dl_info info{};
    void *symbol = dlsym(library, "mpv_create");
    const QString file = symbol && dladdr(symbol, &info) && info.dli_fname ? QFile::decodeName(info.dli_fname) : QString();
    return QFileInfo(file).canonicalFilePath();
}

// The program's folder as the build lays it out: kavul, data/app.so and, when asked, the
// program that checks libmpv.
bool install(const QTemporaryDir &programDir, bool checkProgram)
{
    const QString program = programDir.filePath(QStringLiteral("kavul"));
    const QString check = QFileInfo(qEnvironmentVariable("KAVUL_LIBMPV_CHECK")).fileName();
    return QFile::copy(qEnvironmentVariable("KAVUL_PROGRAM"), program)
           && QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner)
           && QDir(programDir.path()).mkpath(QStringLiteral("data/assets"))
           && QFile::copy(qEnvironmentVariable("KAVUL_APP_LIBRARY"), programDir.filePath(QStringLiteral("data/app.so")))
           && (!checkProgram
               || QFile::copy(qEnvironmentVariable("KAVUL_LIBMPV_CHECK"), programDir.filePath(QStringLiteral("data/") + check)));
}

} // namespace

class TestStartupProgram : public QObject
{
    Q_OBJECT

private slots:
    void failedStep_data()
    {
        QTest::addColumn<bool>("hideLibmpv");
        QTest::addColumn<bool>("checkProgram");
        QTest::addColumn<bool>("documentsFolder");
        QTest::addColumn<QString>("reason");

        QTest::newRow("libmpv missing") << true << true << true << "kavul.start: libmpv cannot be loaded: /";
        QTest::newRow("check program missing")
            << false << false << true << "kavul.start: libmpv cannot be loaded: the check program /";
        QTest::newRow("store cannot be opened") << false << true << false << "kavul.start: start-up stopped: cannot open ";
    }
    void failedStep()
    {
        QFETCH(bool, hideLibmpv);
        QFETCH(bool, checkProgram);
        QFETCH(bool, documentsFolder);
        QFETCH(QString, reason);

        const QString mpv = libmpvFile();
        QVERIFY2(!mpv.isEmpty(), "libmpv.so.2 is not installed");
        if (hideLibmpv && geteuid() != 0)
            QSKIP("hiding libmpv needs a mount namespace (root)");

        QTemporaryDir programDir, home;
        const QString program = programDir.filePath(QStringLiteral("kavul"));
        const QString check = QFileInfo(qEnvironmentVariable("KAVUL_LIBMPV_CHECK")).fileName();
        QVERIFY(!check.isEmpty());
        QVERIFY(install(programDir, checkProgram));
        if (documentsFolder) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        } else {
            QFile file(home.filePath(QStringLiteral("Documents")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(programDir.path());
        if (hideLibmpv) {
            // /dev/null over the library file, seen by this process only.
            process.start(QStringLiteral("unshare"),
                          {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount --bind /dev/null \"$1\" && exec \"$2\" --close-when-shown"),
                           QStringLiteral("sh"), mpv, program});
        } else {
            process.start(program, {QStringLiteral("--close-when-shown")});
        }
        QVERIFY(process.waitForStarted());
        QVERIFY2(process.waitForFinished(60000), "kavul did not end");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 1, qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
        // The reason names what is missing.
        if (hideLibmpv)
            QVERIFY2(err.contains(QLatin1String("libmpv.so.2: ")), qPrintable(err));
        if (!checkProgram)
            QVERIFY2(err.contains(programDir.filePath(QStringLiteral("data/") + check)), qPrintable(err));
        // Not the engine's own failure to load the application library.
        QVERIFY2(!err.contains(QLatin1String("cannot start the engine")), qPrintable(err));
    }

    // A second start on the same settings leaves them to the copy already running: it
    // brings that copy's window forward and ends, and the store files stay as the first
    // copy wrote them.
    void secondStartHandsOverToTheFirst()
    {
        QTemporaryDir programDir, home;
        const QString program = programDir.filePath(QStringLiteral("kavul"));
        QVERIFY(install(programDir, true));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        const QString storeFile = home.filePath(QStringLiteral("Documents/pelto.gs"));
        {
            QFile file(storeFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"lang":"English","isDarkMode":true})");
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kavul.instance=true"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(programDir.path());
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("later starts hand over on"), 60000);
        const QByteArray before = [&] {
            QFile file(storeFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(before.contains(R"("lang":"English")"));

        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(programDir.path());
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QVERIFY2(second.waitForFinished(60000), "the second start did not end");
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("already running on these settings; its window was brought forward")),
                 qPrintable(err));
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("this window comes forward"), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        QFile file(storeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartupProgram)
#include "tst_startup_program.moc"
