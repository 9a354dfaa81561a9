// kavul.exe (cross-built) under wine, on the stand-in engine DLL: placement by DPI, the
// title-bar theme, arguments, plug-in order, the first-frame show, top-level messages,
// failures, the console and the program resources. Every run has a fresh wine prefix
// in the build folder.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Limit for one run made through wine(). The launcher waits for kavul.exe without a limit of its
// own, so a program that hangs is noticed here and nowhere earlier. The prefix set-up in
// initTestCase() has a longer limit of its own.
constexpr int kRunTimeoutMs = 90000;

// What one run left behind. `log` holds the non-empty lines of the log file; for a run through the
// launcher it ends with "exit N", which the launcher appends once the program is gone. `output` is
// stdout and stderr mixed. `finished` stays false on a timeout and also when the process could not
// start, so tests check it before they trust the log.
struct Run
{
    QStringList log;
    QString output;
    bool finished{false};
};

// Wine shows the Unix root as drive Z:, so an absolute path /tmp/a becomes Z:\tmp\a. On Linux
// toNativeSeparators() leaves slashes as they are; the replace() does the turning.
QString windowsPath(const QString &unixPath)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(unixPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

// A test calls launch(), which adds defaults and hands over to wine(); that runs
// kavul_test_launch.exe, which writes DPI and theme to the registry, starts kavul.exe and logs its
// exit code. The test then compares the log lines. The prefix made in initTestCase() is shared by
// the tests of one run, so registry values outlive a launch, while the log file is deleted before
// each one. Qt Test calls initTestCase() first, a _data() slot before its test, and
// cleanupTestCase() last.
class TestHostWin32 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void placementThemeAndLifecycle_data();
    void placementThemeAndLifecycle();
    void arguments_data();
    void arguments();
    void topLevelMessages();
    void engineFailures_data();
    void engineFailures();
    void applicationFailure();
    void console_data();
    void console();
    void programResources();

private:
    Run wine(const QStringList &arguments, const QString &scenario = {});
    Run launch(const QStringList &options, const QString &scenario = {});
    QProcessEnvironment environment(const QString &scenario) const;

    // Owns the prefix folder and deletes it when destroyed. Null until initTestCase() has found
    // wine and kavul.exe; environment() dereferences it without a check.
    std::unique_ptr<QTemporaryDir> m_prefix;
    QString m_wine;
    QString m_bin;
    // Kept as a Unix path for QFile; environment() turns it into a Windows path for the programs.
    // It lies inside the prefix and goes with it.
    QString m_logPath;
};

// Needs m_prefix and m_logPath to be set. The scenario reaches kavul.exe by inheritance, since the
// launcher passes its own environment on unchanged.
QProcessEnvironment TestHostWin32::environment(const QString &scenario) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), m_prefix->path());
    // Silences wine's debug messages, which would otherwise land in Run::output through the merged
    // channels.
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Disables these two DLLs, so that setting up a prefix does not stop to offer the Mono and
    // Gecko installers.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.insert(QStringLiteral("KAVUL_TEST_LOG"), windowsPath(m_logPath));
    if (!scenario.isEmpty())
        env.insert(QStringLiteral("KAVUL_TEST_SCENARIO"), scenario);
    return env;
}

Run TestHostWin32::wine(const QStringList &arguments, const QString &scenario)
{
    // The launcher appends to the log, so without this the lines and the exit code of the previous
    // run would be read as this run's.
    QFile::remove(m_logPath);
    Run run;
    QProcess process;
    process.setProcessEnvironment(environment(scenario));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_wine, arguments);
    // False on a timeout or a failed start; the run is still returned with whatever output and log
    // there is, so the test can print it.
    run.finished = process.waitForFinished(kRunTimeoutMs);
    if (!run.finished)
        process.kill();
    run.output = QString::fromUtf8(process.readAll());
    QFile log(m_logPath);
    // A log that was never written leaves the list empty. Skipping empty parts drops the piece
    // after the final newline, so last() is a real line.
    if (log.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Runs kavul.exe through the launcher. The launcher is named by its Unix path, which wine accepts,
// but the program needs a Windows path because the launcher passes it to CreateProcessW.
Run TestHostWin32::launch(const QStringList &options, const QString &scenario)
{
    QStringList arguments{m_bin + QStringLiteral("/kavul_test_launch.exe"),
                          windowsPath(m_bin + QStringLiteral("/kavul.exe"))};
    // The launcher stores DPI and theme in the registry of the shared prefix. Without these
    // defaults a test would inherit what an earlier one set, such as 144 dpi from the last
    // placement row.
    if (!options.contains(QStringLiteral("--dpi")))
        arguments << QStringLiteral("--dpi") << QStringLiteral("96");
    if (!options.contains(QStringLiteral("--theme")))
        arguments << QStringLiteral("--theme") << QStringLiteral("none");
    return wine(arguments + options, scenario);
}

void TestHostWin32::initTestCase()
{
    m_wine = qEnvironmentVariable("KAVUL_WINE");
    m_bin = qEnvironmentVariable("KAVUL_WIN32_BIN");
    QVERIFY2(QFile::exists(m_wine), "wine64 not found");
    QVERIFY2(QFile::exists(m_bin + QStringLiteral("/kavul.exe")), "kavul.exe was not cross-built");
    // The order matters from here on: the folder must exist before the log path is built from it,
    // and both must be set before environment() is called for wineboot.
    m_prefix = std::make_unique<QTemporaryDir>(qEnvironmentVariable("KAVUL_BINARY_DIR") +
                                               QStringLiteral("/tests/host/wine-prefix-XXXXXX"));
    QVERIFY(m_prefix->isValid());
    m_logPath = m_prefix->filePath(QStringLiteral("kavul-test.log"));
    // The first start of a prefix sets it up (about 10 s, more on a busy machine).
    QProcess boot;
    boot.setProcessEnvironment(environment({}));
    boot.start(m_wine, {QStringLiteral("wineboot"), QStringLiteral("--init")});
    QVERIFY2(boot.waitForFinished(240000), "wineboot did not finish");
}

void TestHostWin32::cleanupTestCase()
{
    // cleanupTestCase() runs even when initTestCase() failed; if it stopped before making the
    // prefix, there is no server to end and environment() would dereference null.
    if (!m_prefix)
        return;
    // Ends this prefix's wine server, so the prefix can go.
    QProcess server;
    // WINEPREFIX in this environment tells -k which server to end; other prefixes keep theirs.
    server.setProcessEnvironment(environment({}));
    server.start(qEnvironmentVariable("KAVUL_WINESERVER"), {QStringLiteral("-k")});
    server.waitForFinished(30000);
}

// `rect` is left, top, width and height, scaled by dpi / 96 and cut to whole pixels. At 120 dpi
// the factor is 1.25: 10 gives 12.5 and so 12, 1280 gives 1600 and 720 gives 900. At 144 dpi it is
// 1.5: 15, 1920 and 1080.
void TestHostWin32::placementThemeAndLifecycle_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("rect");
    QTest::addColumn<QString>("darkTitleBar"); // the attribute 20 line, or "" for none

    QTest::newRow("96 dpi, dark apps") << "96" << "dark" << "10,10,1280,720" << "dwm-attribute 20 1";
    QTest::newRow("120 dpi, light apps") << "120" << "light" << "12,12,1600,900" << "dwm-attribute 20 0";
    QTest::newRow("144 dpi, no theme value") << "144" << "none" << "15,15,1920,1080" << "";
}

void TestHostWin32::placementThemeAndLifecycle()
{
    QFETCH(QString, dpi);
    QFETCH(QString, theme);
    QFETCH(QString, rect);
    QFETCH(QString, darkTitleBar);

    const Run run = launch({QStringLiteral("--dpi"), dpi, QStringLiteral("--theme"), theme});
    QVERIFY2(run.finished, qPrintable(run.output));
    const QString log = run.log.join(QLatin1Char('\n'));

    QVERIFY2(run.log.contains(QStringLiteral("monitor-dpi ") + dpi), qPrintable(log));
    QStringList themeLines = run.log.filter(QStringLiteral("dwm-attribute"));
    // Compares the whole filtered list, so setting the attribute twice fails, as does setting it
    // at all when the registry has no theme value.
    QCOMPARE(themeLines, darkTitleBar.isEmpty() ? QStringList() : QStringList{darkTitleBar});

    // Hidden until the first frame, shown by it, at the scaled placement.
    const QStringList expected{
        QStringLiteral("registrar MdkVideoPlayerPlugin"),
        QStringLiteral("plugin mdk_video_player with MdkVideoPlayerPlugin"),
        QStringLiteral("registrar LibmpvLibsPlugin"),
        QStringLiteral("plugin libmpv_libs with LibmpvLibsPlugin"),
        QStringLiteral("registrar LibmpvVideoOutputPlugin"),
        QStringLiteral("plugin libmpv_video_output with LibmpvVideoOutputPlugin"),
        QStringLiteral("registrar ScreenBrightnessPlugin"),
        QStringLiteral("plugin screen_brightness with ScreenBrightnessPlugin"),
        QStringLiteral("registrar ScreenRetrieverPlugin"),
        QStringLiteral("plugin screen_retriever with ScreenRetrieverPlugin"),
        QStringLiteral("registrar UrlLauncherPlugin"),
        QStringLiteral("plugin url_launcher with UrlLauncherPlugin"),
        QStringLiteral("registrar WindowManagerPlugin"),
        QStringLiteral("plugin window_manager with WindowManagerPlugin"),
        QStringLiteral("next-frame-callback"),
        QStringLiteral("force-redraw"),
        QStringLiteral("frame visible=0 rect=") + rect,
        QStringLiteral("after-frame visible=1 rect=") + rect,
        QStringLiteral("top-level-message 0x0010"), // WM_CLOSE, given to the engine first
        QStringLiteral("top-level-message 0x0002"), // WM_DESTROY
        QStringLiteral("controller-destroy"),
        QStringLiteral("unregister-class KAVUL_HOST_WINDOW 1"),
        QStringLiteral("exit 0"),
    };
    // The log is compared from the first plug-in line to its end, so an extra, missing or
    // reordered line anywhere in that stretch fails the test. Lines before it, such as the DPI and
    // theme ones, are checked separately above.
    const int start = run.log.indexOf(QStringLiteral("registrar MdkVideoPlayerPlugin"));
    // Greater than zero, not just found: the last check reads the line before `start`, which must
    // belong to the argument list.
    QVERIFY2(start > 0, qPrintable(log));
    QCOMPARE(run.log.mid(start), expected);
    QVERIFY(run.log.at(start - 1).startsWith(QLatin1String("arg")) || run.log.at(start - 1) == "argc 0");
}

// `commandLine` is the raw text after the quoted program path, so splitting and unquoting are left
// to kavul.exe. In the last row the launcher turns @INVALID@ into a lone surrogate; an empty
// string is expected in its place, so the argument after it stays third.
void TestHostWin32::arguments_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a and quoted b c") << R"(a "b c")" << QStringList{"a", "b c"};
    QTest::newRow("no arguments") << "" << QStringList{};
    QTest::newRow("invalid UTF-16 in place") << R"(a @INVALID@ "我的收藏")" << QStringList{"a", "", "我的收藏"};
}

void TestHostWin32::arguments()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);

    // Started from another working folder: the project is still the "data" folder
    // beside the program.
    QStringList options{QStringLiteral("--cwd"), QStringLiteral("C:\\windows")};
    if (!commandLine.isEmpty())
        options << QStringLiteral("--cmdline") << commandLine;
    const Run run = launch(options);
    QVERIFY2(run.finished, qPrintable(run.output));
    QVERIFY2(run.log.contains(QStringLiteral("data ") + windowsPath(m_bin + QStringLiteral("/data"))),
             qPrintable(run.log.join(QLatin1Char('\n'))));

    QStringList received;
    for (const QString &line : run.log) {
        // The brackets in the log keep an empty argument visible: "arg 1 []" matches and captures
        // an empty string, where a bare line would be lost.
        static const QRegularExpression argument(QStringLiteral(R"(^arg (\d+) \[(.*)\]$)"));
        const auto match = argument.match(line);
        if (match.hasMatch())
            received << match.captured(2);
    }
    // The logged count is checked as well as the list, so an argument whose line does not match
    // the pattern cannot go unnoticed.
    QVERIFY(run.log.contains(QStringLiteral("argc %1").arg(expected.size())));
    QCOMPARE(received, expected);
    QCOMPARE(run.log.last(), QStringLiteral("exit 0"));
}

void TestHostWin32::topLevelMessages()
{
    const Run run = launch({QStringLiteral("--theme"), QStringLiteral("dark")}, QStringLiteral("messages"));
    QVERIFY2(run.finished, qPrintable(run.output));
    const QStringList &log = run.log;
    const QString text = log.join(QLatin1Char('\n'));
    // True when `second` stands on the line directly after the first occurrence of `first`. With
    // `first` at index 5, `second` must be at 6; a later match alone is not enough, and a missing
    // `first` gives false.
    auto after = [&log](const QString &first, const QString &second) {
        const int a = log.indexOf(first);
        return a >= 0 && log.indexOf(second, a + 1) == a + 1;
    };
    // WM_FONTCHANGE: the engine sees it first, then reloads the fonts.
    QVERIFY2(after(QStringLiteral("top-level-message 0x001d"), QStringLiteral("reload-fonts")), qPrintable(text));
    // A message the engine handles returns the engine's result.
    QVERIFY2(after(QStringLiteral("top-level-message 0x8007"), QStringLiteral("engine-result 42")), qPrintable(text));
    // Apps switched to light: the colourisation message applies the theme again.
    QVERIFY2(after(QStringLiteral("top-level-message 0x0320"), QStringLiteral("dwm-attribute 20 0")),
             qPrintable(text));
    // Exactly two settings in this order: dark at the start, light after the change. A message
    // that applied the theme once more would add a third line.
    QCOMPARE(log.filter(QStringLiteral("dwm-attribute")),
             QStringList({QStringLiteral("dwm-attribute 20 1"), QStringLiteral("dwm-attribute 20 0")}));
    // Resizing keeps the view over the whole client area; a DPI change takes the
    // suggested rectangle.
    QVERIFY2(log.contains(QStringLiteral("content-fills-client 1")), qPrintable(text));
    QVERIFY2(after(QStringLiteral("top-level-message 0x02e0"),
                   QStringLiteral("after-dpichanged visible=1 rect=100,100,1000,800")),
             qPrintable(text));
    QCOMPARE(log.last(), QStringLiteral("exit 0"));
}

void TestHostWin32::engineFailures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("no view controller") << "no-controller";
    QTest::newRow("controller without a view") << "no-view";
}

// Both scenarios must end start-up before any plug-in is registered, with exit code 1.
void TestHostWin32::engineFailures()
{
    QFETCH(QString, scenario);
    const Run run = launch({}, scenario);
    QVERIFY2(run.finished, qPrintable(run.output));
    const QString text = run.log.join(QLatin1Char('\n'));
    QCOMPARE(run.log.last(), QStringLiteral("exit 1"));
    QVERIFY2(run.log.filter(QStringLiteral("registrar")).isEmpty(), qPrintable(text));
    // The filter matches substrings, so it also rules out "next-frame-callback" and "after-frame":
    // no first frame may even have been asked for.
    QVERIFY2(run.log.filter(QStringLiteral("frame")).isEmpty(), qPrintable(text));
    // The window object goes, and the class with it.
    QCOMPARE(run.log.filter(QStringLiteral("unregister-class")).last(), QStringLiteral("unregister-class KAVUL_HOST_WINDOW 1"));
}

// The application stops its start-up after the engine came up: the loop ends with its code
// and the window and the engine still go.
void TestHostWin32::applicationFailure()
{
    const Run run = launch({}, QStringLiteral("app-fails"));
    QVERIFY2(run.finished, qPrintable(run.output));
    const QString text = run.log.join(QLatin1Char('\n'));
    QCOMPARE(run.log.last(), QStringLiteral("exit 1"));
    QVERIFY2(run.log.contains(QStringLiteral("controller-destroy")), qPrintable(text));
    QCOMPARE(run.log.filter(QStringLiteral("unregister-class")).last(), QStringLiteral("unregister-class KAVUL_HOST_WINDOW 1"));
}

void TestHostWin32::console_data()
{
    QTest::addColumn<bool>("parentConsole");
    QTest::newRow("started from a console") << true;
    QTest::newRow("started without one") << false;
}

// With a parent console the host attaches and reopens its output streams there (the
// engine is told to follow); without one, no console is opened. Wine's C runtime does
// not reopen a stream that was never open, so what reaches the console is not checked.
void TestHostWin32::console()
{
    QFETCH(bool, parentConsole);
    // Without --console the launcher has freed its own console and opened no new one, so kavul.exe
    // finds none to attach to.
    const Run run = launch(parentConsole ? QStringList{QStringLiteral("--console")} : QStringList{});
    QVERIFY2(run.finished, qPrintable(run.output));
    const QString text = run.log.join(QLatin1Char('\n'));
    // One comparison covers both rows: the line must be there with a parent console and must be
    // absent without one.
    QCOMPARE(run.log.contains(QStringLiteral("resync-output-streams")), parentConsole);
    if (parentConsole)
        QCOMPARE(run.log.first(), QStringLiteral("resync-output-streams")); // before anything else
    QCOMPARE(run.log.last(), QStringLiteral("exit 0"));
}

// Calls wine() directly, since kavul.exe is inspected here and not started. The checker's findings
// are read from its output, not from the log file.
void TestHostWin32::programResources()
{
    const Run run = wine({m_bin + QStringLiteral("/kavul_resource_check.exe"),
                          windowsPath(m_bin + QStringLiteral("/kavul.exe"))});
    QVERIFY(run.finished);
    const QString &out = run.output;
    // These are regular expressions. The first spans two lines, and its optional \r accepts either
    // line ending; it ties the 48x48 32-bit icon to group 101 as its single image.
    for (const char *line : {"icon-group 101 images=1\r?\nicon 48x48 bits=32", "version fixed 1.0.69",
                             "version FileVersion=1.0.69", "version ProductVersion=1.0.69",
                             "version FileDescription=kavul", "version InternalName=kavul",
                             "version ProductName=kavul", "version OriginalFilename=kavul.exe"})
        QVERIFY2(out.contains(QRegularExpression(QString::fromLatin1(line))), qPrintable(line + ("\n" + out)));
    QCOMPARE(out.count(QStringLiteral("icon-group")), 1);

    const qsizetype begin = out.indexOf(QStringLiteral("manifest-begin"));
    QVERIFY2(begin >= 0, qPrintable(out));
    // Searching from the marker onwards keeps a match in the icon or version lines above it from
    // counting as part of the manifest.
    const QString manifest = out.mid(begin);
    for (const char *part : {R"(level="asInvoker")", R"(uiAccess="false")", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        QVERIFY2(manifest.contains(QLatin1String(part)), part);
}

// Creates a QCoreApplication, so the test process itself needs no GUI; the windows belong to the
// program under wine.
QTEST_GUILESS_MAIN(TestHostWin32)
#include "tst_host_win32.moc"
