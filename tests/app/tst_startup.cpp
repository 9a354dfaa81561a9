// Start-up of the application library against real store files in a temporary home.
#include "app_root.h"
#include "first_screen_plugins.h"
#include "../fixtures/hand.h"
#include "components/images/icon_font.h"
#include "components/images/image_cache.h"
#include "i18n/translations.h"
#include "mpv/mpv_library.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "theme/theme.h"
#include "util/cache_util.h"

#include <kavul/app_entry.h>

#include <QDateTime>
#include <QDir>
#include <QFontInfo>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first item of that name a user can see.
QQuickItem *shownItem(QQuickItem *from, const QString &name)
{
    if (!from || !from->isVisible())
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *hit = shownItem(child, name))
            return hit;
    }
    return nullptr;
}

// The texts of the visible text items from `from` down.
QStringList shownTexts(QQuickItem *from)
{
    QStringList texts;
    if (!from || !from->isVisible())
        return texts;
    if (from->inherits("QQuickText"))
        texts << from->property("text").toString();
    for (QQuickItem *child : from->childItems())
        texts << shownTexts(child);
    return texts;
}

// "text: family" of each visible text item from `from` down whose face is not the one of
// `family` (the face a text is drawn in), passing over the icon font's glyphs.
QStringList textsInOtherFaces(QQuickItem *from, const QString &family)
{
    QStringList other;
    if (!from || !from->isVisible())
        return other;
    const QString text = from->property("text").toString();
    if (!text.isEmpty()
        && (from->inherits("QQuickText") || from->inherits("QQuickTextInput") || from->inherits("QQuickTextEdit"))) {
        const QFont font = from->property("font").value<QFont>();
        const QString drawn = QFontInfo(font).family();
        if (!font.families().contains(IconFont::family()) && drawn != family)
            other << text + QStringLiteral(": ") + drawn;
    }
    for (QQuickItem *child : from->childItems())
        other << textsInOtherFaces(child, family);
    return other;
}

// Messages of the start-up category, while installed.
QStringList g_startMessages;
void collectStart(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "kavul.start")
        g_startMessages << message;
}

struct Started
{
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    KavulAppContext context{};
    bool ready{false};
};

void onReady(KavulAppContext *context)
{
    static_cast<Started *>(context->engine_private)->ready = true;
}

// Holds the load of the stand-in libmpv at its FIFO (see held_libmpv.cpp) from a thread
// of its own until letGo(). After 30 s it lets go by itself, so that a process stuck behind
// the held load ends the test with a failure instead of hanging.
class LoadHold
{
public:
    std::atomic<bool> reached{false};

    explicit LoadHold(QByteArray fifo)
        : m_fifo(std::move(fifo))
        , m_thread([this] {
            const int fd = open(m_fifo.constData(), O_WRONLY); // once the load has the other end
            reached = true;
            std::unique_lock lock(m_lock);
            m_inTime = m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_release; });
            if (fd >= 0)
                close(fd);
        })
    {
    }
    ~LoadHold() { letGo(); }

    // Lets the load go on; false when the hold had let go by itself before.
    bool letGo()
    {
        if (!m_thread.joinable())
            return m_inTime;
        {
            std::lock_guard lock(m_lock);
            m_release = true;
        }
        m_changed.notify_all();
        if (!reached) {
            // No load came: a reader of our own lets the thread's open return.
            const int fd = open(m_fifo.constData(), O_RDONLY | O_NONBLOCK);
            m_thread.join();
            if (fd >= 0)
                close(fd);
        } else {
            m_thread.join();
        }
        return m_inTime;
    }

private:
    QByteArray m_fifo;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_release{false};
    bool m_inTime{false};
    std::thread m_thread;
};

// The stand-in libmpv (see held_libmpv.cpp) as the one name the checks try, its loads held at
// a FIFO of a folder of its own, until destroyed.
struct HeldStandIn
{
    HeldStandIn()
    {
        ready = QFile::exists(path) && dir.isValid() && mkfifo(fifo.constData(), 0600) == 0;
        qputenv("KAVUL_TEST_HOLD_FIFO", fifo);
        mpvlib::setLibraryNames({path});
    }
    ~HeldStandIn()
    {
        qunsetenv("KAVUL_TEST_HOLD_FIFO");
        mpvlib::setLibraryNames(mpvlib::defaultLibraryNames());
    }

    const QString path = qEnvironmentVariable("KAVUL_HELD_LIBMPV");
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("hold")));
    bool ready{false};
};

QCoro::Task<> awaitCheck(std::shared_ptr<std::optional<mpvlib::CheckResult>> outcome)
{
    *outcome = co_await mpvlib::check();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    int m_run{0};

    // A fresh home folder per run: the store keeps its file locked for the process.
    std::unique_ptr<Started> startWith(const QByteArray &store, bool documentsFolder = true)
    {
        const QString home = m_home.filePath(QString::number(++m_run));
        if (documentsFolder) {
            QDir().mkpath(home + QStringLiteral("/Documents"));
        } else {
            // A file where the Documents folder should be: the store cannot be opened.
            QDir().mkpath(home);
            QFile file(home + QStringLiteral("/Documents"));
            if (!file.open(QIODevice::WriteOnly))
                return nullptr;
        }
        if (!store.isNull()) {
            QFile file(home + QStringLiteral("/Documents/pelto.gs"));
            if (!file.open(QIODevice::WriteOnly) || file.write(store) != store.size())
                return nullptr;
        }
        return startIn(home);
    }

    // Starts the application on the store files of `home` as they are: the next run of the
    // program after the one before it has ended.
    // With `engineHook`, the engine's hook runs first, before the window exists, as the
    // engine runs it.
    std::unique_ptr<Started> startIn(const QString &home, bool engineHook = false)
    {
        qputenv("HOME", QFile::encodeName(home));
        kv::Router::instance().reset();
        kv::Registry::instance().reset();

        auto started = std::make_unique<Started>();
        started->engine = std::make_unique<QQmlEngine>();
        if (engineHook)
            app::engineCreated(started->engine.get());
        started->window = std::make_unique<QQuickWindow>();
        started->window->resize(1280, 720);
        started->context.qml_engine = started->engine.get();
        started->context.window = started->window.get();
        started->context.content_ready = &onReady;
        started->context.engine_private = started.get();
        if (app::start(&started->context) != 0)
            return nullptr;
        return started;
    }

    // Shows the run's window and opens the settings page from the first screen's button, as
    // a user does: the language row's dropdown, null when it cannot be reached.
    static QQuickItem *languageBox(Started &started)
    {
        QQuickWindow *window = started.window.get();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        QQuickItem *found = nullptr;
        const auto shown = [&](const char *name) {
            return QTest::qWaitFor([&] { return (found = shownItem(window->contentItem(), QString::fromLatin1(name))) != nullptr; });
        };
        if (!shown("settingButton") || !kvtest::click(window, found) || !shown("languageRow"))
            return nullptr;
        return shownItem(found, QStringLiteral("dropdown"));
    }

    // Writes `text` to `path` under `root`, making its folders.
    static bool writeFile(const QString &root, const QString &path, const QByteArray &text = {})
    {
        const QString file = QDir(root).filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }

private slots:
    // The plug-ins loaded ahead of the first screen's imports are those of the modules it
    // names and of what they import or depend on, each once, cycles included; a style's
    // optional imports, missing plug-in files and modules the folder does not hold are not.
    void firstScreenPluginsFollowTheirImports()
    {
        QCOMPARE(app::importedModules(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Material 2.15\n"
                                                     "import \"folder\"\nimport \"x.js\" as X\n"
                                                     "// import Not.This\n  import kavul.core\nQtObject {}\n")),
                 QStringList({QStringLiteral("QtQuick"), QStringLiteral("QtQuick.Controls.Material"), QStringLiteral("kavul.core")}));

        QTemporaryDir qml;
        const QString root = qml.path();
        QVERIFY(writeFile(root, QStringLiteral("A/qmldir"), "module A\noptional plugin aplugin\nimport B auto\n"
                                                           "depends C 1.0\noptional import D auto\n# plugin not\n"));
        QVERIFY(writeFile(root, QStringLiteral("A/libaplugin.so")));
        QVERIFY(writeFile(root, QStringLiteral("B/qmldir"), "module B\nplugin bplugin sub\nimport A auto\n"));
        QVERIFY(writeFile(root, QStringLiteral("B/sub/libbplugin.so")));
        QVERIFY(writeFile(root, QStringLiteral("C/qmldir"), "module C\nplugin cplugin\n"));
        QVERIFY(writeFile(root, QStringLiteral("D/qmldir"), "module D\nplugin dplugin\n"));
        QVERIFY(writeFile(root, QStringLiteral("D/libdplugin.so")));
        QVERIFY(writeFile(root, QStringLiteral("E/F/qmldir"), "module E.F\nplugin fplugin\n"));
        QVERIFY(writeFile(root, QStringLiteral("E/F/libfplugin.so")));

        const QStringList modules{QStringLiteral("A"), QStringLiteral("kavul.core"), QStringLiteral("E.F"), QStringLiteral("A")};
        QCOMPARE(app::pluginFilesOf(modules, root),
                 QStringList({root + QStringLiteral("/A/libaplugin.so"), root + QStringLiteral("/E/F/libfplugin.so"),
                              root + QStringLiteral("/B/sub/libbplugin.so")}));
    }

    // On this machine the first screen's own list reaches the style and the controls'
    // templates in the toolkit's folder, and no other style; an import path of the
    // environment leaves the load to the engine.
    void firstScreenPluginsAreTheToolkitsOwn()
    {
        const QString qml = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        const QStringList files = app::firstScreenPluginFiles();
        for (const char *plugin : {"/QtQuick/Controls/Material/libqtquickcontrols2materialstyleplugin.so",
                                   "/QtQuick/Templates/libqtquicktemplates2plugin.so",
                                   "/QtQuick/Layouts/libqquicklayoutsplugin.so"})
            QVERIFY2(files.contains(qml + QLatin1String(plugin)), qPrintable(files.join(u'\n')));
        for (const QString &file : files)
            QVERIFY2(!file.contains(QLatin1String("/Fusion/")) && !file.contains(QLatin1String("/Universal/")), qPrintable(file));

        qputenv("QML_IMPORT_PATH", QFile::encodeName(m_home.path()));
        const auto restore = qScopeGuard([] { qunsetenv("QML_IMPORT_PATH"); });
        QVERIFY(app::firstScreenPluginFiles().isEmpty());
    }

    // Neither player's engine is a load-time dependency of the application library: libmpv
    // is loaded by start-up's check and by the player, GStreamer and Qt Multimedia by the
    // second player's engine library beside app.so, which that player loads when it opens.
    void playerEnginesAreNotLinked()
    {
        QVERIFY(!dlopen("libmpv.so.2", RTLD_NOW | RTLD_NOLOAD));
        const QString app = qEnvironmentVariable("KAVUL_APP_LIBRARY");
        QVERIFY(QFile::exists(app));
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), app});
        if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
            QSKIP("readelf is not available");
        const QByteArray needed = readelf.readAllStandardOutput();
        QVERIFY(needed.contains("NEEDED"));
        for (const char *library : {"libmpv", "libgst", "libQt6Multimedia", "libpulse"})
            QVERIFY2(!needed.contains(library), needed.constData());

        const QString engine = QFileInfo(app).absolutePath() + QStringLiteral("/gst_engine.so");
        void *loaded = dlopen(QFile::encodeName(engine).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(loaded, dlerror());
        QVERIFY(dlsym(loaded, "kavul_gst_engine_create"));
        dlclose(loaded);
    }

    // Start-up stops at the step that fails, with its reason on the start-up category, and
    // shows no screen: libmpv missing (before the store is opened), or a store that cannot
    // be opened.
    void failedStepStopsStartUp_data()
    {
        QTest::addColumn<bool>("libmpvPresent");
        QTest::addColumn<bool>("documentsFolder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("libmpv missing") << false << true << "libmpv cannot be loaded: ";
        QTest::newRow("store cannot be opened") << true << false << "start-up stopped: cannot open ";
    }
    void failedStepStopsStartUp()
    {
        QFETCH(bool, libmpvPresent);
        QFETCH(bool, documentsFolder);
        QFETCH(QString, reason);
        if (!libmpvPresent)
            mpvlib::setLibraryNames({QStringLiteral("libmpv-not-installed.so.2")});
        g_startMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectStart);
        auto started = startWith(QByteArray(), documentsFolder);
        const bool stopped =
            started && QTest::qWaitFor([&reason] { return g_startMessages.join(u'\n').contains(reason); }, 10000);
        QTest::qWait(300); // a screen would be on its way by now
        qInstallMessageHandler(previous);
        mpvlib::setLibraryNames(mpvlib::defaultLibraryNames());
        QVERIFY(started);
        QVERIFY(stopped);
        QVERIFY2(g_startMessages.join(u'\n').contains(reason), qPrintable(g_startMessages.join(u'\n')));
        QVERIFY(!started->ready);
        QVERIFY(!kv::Registry::instance().tryFind<PrefsService>());
        QCOMPARE(kv::Router::instance().depth(), 0);
        QVERIFY(started->window->contentItem()->childItems().isEmpty());
    }

    // While the check is inside libmpv's load, this process goes on: a thread of its own
    // loads a library (the load of libmpv holds no loader lock here) and libmpv is not in
    // it. Start-up meanwhile waits at the check: no screen, and the store is not open. When
    // that load then fails, start-up stops with the check's reason.
    void checkRunsApartFromTheProcess()
    {
        const HeldStandIn held;
        QVERIFY(held.ready);
        const QString &standIn = held.path;
        const QByteArray &fifo = held.fifo;
        g_startMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectStart);

        LoadHold hold(fifo);
        auto started = startWith(QByteArray());
        const bool reachedLoad = started && QTest::qWaitFor([&hold] { return hold.reached.load(); }, 20000);
        auto loaded = std::make_shared<std::atomic<bool>>(false);
        std::thread([loaded] {
            void *library = dlopen("libz.so.1", RTLD_NOW);
            if (library)
                dlclose(library);
            *loaded = library != nullptr;
        }).detach();
        const bool loadedMeanwhile = reachedLoad && QTest::qWaitFor([&] { return loaded->load(); }, 10000);
        const bool standInHere = loadedMeanwhile && dlopen(QFile::encodeName(standIn).constData(), RTLD_NOW | RTLD_NOLOAD);
        const bool waited = started && !started->ready && !kv::Registry::instance().tryFind<PrefsService>()
            && started->window->contentItem()->childItems().isEmpty();
        const bool letGoInTime = hold.letGo();

        const QString reason = QStringLiteral("libmpv cannot be loaded: ") + standIn + QStringLiteral(": function mpv_create missing");
        const bool stopped = started && QTest::qWaitFor([&reason] { return g_startMessages.join(u'\n').contains(reason); }, 20000);
        QTest::qWait(300); // a screen would be on its way by now
        qInstallMessageHandler(previous);

        QVERIFY(started);
        QVERIFY2(reachedLoad, "the check never reached the load");
        QVERIFY2(letGoInTime, "this process was stuck while the check was held");
        QVERIFY2(loadedMeanwhile, "a library load of this process waited for the check");
        QVERIFY(!standInHere);
        QVERIFY(waited);
        QVERIFY2(stopped, qPrintable(g_startMessages.join(u'\n')));
        QVERIFY(!started->ready);
        QVERIFY(!kv::Registry::instance().tryFind<PrefsService>());
        QVERIFY(started->window->contentItem()->childItems().isEmpty());
    }

    // The check the engine starts when it loads the library (before Qt exists, so with no
    // event loop) is the run start-up awaits; names changed since make start-up run its own.
    void earlyCheckIsTheOneAwaited_data()
    {
        QTest::addColumn<bool>("namesChanged");
        QTest::newRow("same names") << false;
        QTest::newRow("names changed after the start") << true;
    }
    void earlyCheckIsTheOneAwaited()
    {
        QFETCH(bool, namesChanged);
        const HeldStandIn held;
        QVERIFY(held.ready);
        const QString &standIn = held.path;
        const QByteArray &fifo = held.fifo;

        auto first = std::make_unique<LoadHold>(fifo);
        mpvlib::startCheck();
        bool reached = false;
        for (int i = 0; i < 2000 && !reached; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no events processed
            reached = first->reached;
        }
        const QString missing = QStringLiteral("libkavul-absent.so.2");
        if (namesChanged)
            mpvlib::setLibraryNames({missing});
        const bool letGo = first->letGo();
        // Awaited by polling: an earlier start-up that stopped has asked the application
        // to quit, which ends any nested event loop at once. A second run of the stand-in
        // would wait at the FIFO for a writer, and the check would not end.
        auto outcome = std::make_shared<std::optional<mpvlib::CheckResult>>();
        awaitCheck(outcome);
        const bool done = QTest::qWaitFor([&outcome] { return outcome->has_value(); }, 20000);
        if (!done)
            LoadHold(fifo).letGo();

        QVERIFY2(reached, "the check did not start by itself");
        QVERIFY(letGo);
        QVERIFY2(done, "the check ran the stand-in again, or did not end");
        const mpvlib::CheckResult result = **outcome;
        QVERIFY(!result.loadable);
        if (namesChanged) {
            QVERIFY2(result.reason.startsWith(missing), qPrintable(result.reason));
        } else {
            QCOMPARE(result.reason, standIn + QStringLiteral(": function mpv_create missing"));
        }
    }

    // A check that passed leaves a record of what it loaded: the next start passes at once
    // while every file in it reads the same, and runs the check again after any change.
    void passedCheckIsRemembered_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("loadable");
        QTest::addColumn<int>("loads");
        QTest::newRow("nothing changed") << "" << true << 1;
        QTest::newRow("library rewritten") << "rewrite" << true << 2;
        QTest::newRow("library removed") << "remove" << false << 1;
        QTest::newRow("search path changed") << "search path" << true << 2;
        QTest::newRow("record damaged") << "damage" << true << 2;
    }
    void passedCheckIsRemembered()
    {
        QFETCH(QString, change);
        QFETCH(bool, loadable);
        QFETCH(int, loads);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString library = dir.filePath(QStringLiteral("libstand-in-mpv.so"));
        QVERIFY(QFile::copy(qEnvironmentVariable("KAVUL_COMPLETE_LIBMPV"), library));
        const QString log = dir.filePath(QStringLiteral("loads"));
        const QString record = dir.filePath(QStringLiteral("cache/kavul/libmpv-check"));
        const QByteArray searchPath = qgetenv("LD_LIBRARY_PATH");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        qputenv("KAVUL_TEST_LOAD_LOG", QFile::encodeName(log));
        const auto restore = qScopeGuard([&] {
            qunsetenv("XDG_CACHE_HOME");
            qunsetenv("KAVUL_TEST_LOAD_LOG");
            searchPath.isNull() ? qunsetenv("LD_LIBRARY_PATH") : qputenv("LD_LIBRARY_PATH", searchPath);
            mpvlib::setLibraryNames(mpvlib::defaultLibraryNames());
        });
        const auto loadCount = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
        };
        // As a start does: names set, the early check, then its result awaited.
        const auto start = [&library]() -> std::optional<mpvlib::CheckResult> {
            mpvlib::setLibraryNames({library});
            mpvlib::startCheck();
            auto outcome = std::make_shared<std::optional<mpvlib::CheckResult>>();
            awaitCheck(outcome);
            if (!QTest::qWaitFor([&outcome] { return outcome->has_value(); }, 20000))
                return std::nullopt;
            return **outcome;
        };

        const auto first = start();
        QVERIFY(first);
        QVERIFY2(first->loadable, qPrintable(first->reason));
        QCOMPARE(loadCount(), 1);
        QVERIFY(QFile::exists(record));

        if (change == u"rewrite") {
            QFile file(library);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (change == u"remove") {
            QVERIFY(QFile::remove(library));
        } else if (change == u"search path") {
            qputenv("LD_LIBRARY_PATH", QFile::encodeName(dir.path()) + (searchPath.isEmpty() ? "" : ":" + searchPath));
        } else if (change == u"damage") {
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }

        const auto second = start();
        QVERIFY(second);
        QCOMPARE(second->loadable, loadable);
        QCOMPARE(loadCount(), loads);
        if (!loadable)
            QVERIFY2(second->reason.contains(library), qPrintable(second->reason));
    }

    void firstScreenUsesStoredTheme_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("seedIndex");
        QTest::newRow("no store file") << QByteArray() << false << 0;
        QTest::newRow("empty store file") << QByteArray("") << false << 0;
        QTest::newRow("dark mode") << QByteArray(R"({"isDarkMode":true})") << true << 0;
        QTest::newRow("fourth colour") << QByteArray(R"({"themeColor":3})") << false << 3;
        QTest::newRow("dark and colour") << QByteArray(R"({"isDarkMode":true,"themeColor":3})") << true << 3;
        QTest::newRow("colour out of the list") << QByteArray(R"({"themeColor":12})") << false << 0;
        QTest::newRow("colour beyond 32 bits") << QByteArray(R"({"themeColor":4294967299})") << false << 0;
    }
    void firstScreenUsesStoredTheme()
    {
        QFETCH(QByteArray, store);
        QFETCH(bool, dark);
        QFETCH(int, seedIndex);

        auto started = startWith(store);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);

        auto *prefs = kv::Registry::instance().find<PrefsService>();
        QVERIFY(prefs);
        const kv::ThemeData current = kv::Theme::instance().current();
        QCOMPARE(current.isDark(), dark);
        QCOMPARE(current.seed, prefs->themeColors().at(seedIndex));
        QCOMPARE(prefs->darkTheme().seed, current.seed);
        QCOMPARE(kv::Router::instance().currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(kv::Router::instance().depth(), 1);
        QVERIFY(!started->window->contentItem()->childItems().isEmpty());
    }

    // A dropdown list that a settings page opens is drawn in the theme: dark while dark mode
    // is on, light once the user has turned it off on the settings page. (On an X display:
    // the offscreen platform draws the list dark even when it is not.)
    void pageDropdownsFollowTheTheme()
    {
        auto started = startWith(QByteArray(R"({"isDarkMode":true})"));
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QQuickWindow *window = started->window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto item = [window](const char *name) { return shownItem(window->contentItem(), QString::fromLatin1(name)); };

        // The lightness of the open list's background, at its right edge where no text lies.
        const auto listLightness = [&]() -> double {
            QQuickItem *box = nullptr;
            const auto pageUp = [&] {
                QQuickItem *page = kv::Router::instance().current() ? kv::Router::instance().current()->page() : nullptr;
                box = page && page->objectName() == u"librarySettingView" ? shownItem(page, QStringLiteral("dropdown")) : nullptr;
                return box != nullptr;
            };
            if (!QTest::qWaitFor(pageUp) || !kvtest::click(window, box))
                return -1;
            auto *popup = box->property("popup").value<QObject *>();
            if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
                return -1;
            auto *background = popup->property("background").value<QQuickItem *>();
            if (!background)
                return -1;
            const QPointF at = background->mapToScene(QPointF(background->width() - 4, background->height() / 2));
            const double lightness = window->grabWindow().pixelColor(at.toPoint()).lightnessF();
            // A press beside the list closes it (on the page's empty area below the rows).
            QQuickItem *scroll = shownItem(kv::Router::instance().current()->page(), QStringLiteral("scroll"));
            kvtest::clickAt(window, scroll, QPointF(100, scroll->height() - 40));
            (void)QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); });
            return lightness;
        };

        QVERIFY(kvtest::click(window, item("settingButton")));
        QTRY_VERIFY(item("librarySettingRow"));
        QVERIFY(kvtest::click(window, item("librarySettingRow")));
        const double dark = listLightness();
        QVERIFY2(dark >= 0 && dark < 0.4, qPrintable(QString::number(dark)));

        QVERIFY(kvtest::click(window, item("backButton")));
        QTRY_VERIFY(item("darkModeRow"));
        QVERIFY(kvtest::click(window, item("darkModeRow")));
        QTRY_VERIFY(!kv::Theme::instance().current().isDark());
        QVERIFY(kvtest::click(window, item("librarySettingRow")));
        const double light = listLightness();
        QVERIFY2(light > 0.8, qPrintable(QString::number(light)));
    }

    // The server form's Submit, reached by the add button, is readable in both themes: its
    // text stands out from the button's colour.
    void submitReadsInBothThemes_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::newRow("light") << QByteArray(R"({"isDarkMode":false})");
        QTest::newRow("dark") << QByteArray(R"({"isDarkMode":true})");
    }

    void submitReadsInBothThemes()
    {
        QFETCH(QByteArray, store);
        auto started = startWith(store);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QQuickWindow *window = started->window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(shownItem(window->contentItem(), QStringLiteral("addButton")));
        QVERIFY(kvtest::click(window, shownItem(window->contentItem(), QStringLiteral("addButton"))));
        QQuickItem *submit = nullptr;
        QTRY_VERIFY((submit = shownItem(window->contentItem(), QStringLiteral("submitButton"))) != nullptr);
        QVERIFY(kvtest::reachable(window, submit));
        QTest::qWait(300); // the page has slid in
        const QRect box = submit->mapRectToScene(kvtest::rectOf(submit)).toRect().adjusted(6, 10, -6, -10);
        const QImage shot = window->grabWindow().copy(box);
        // The button's colour at its left end, where no text lies; the text is the pixel
        // that differs most from it.
        const double ground = shot.pixelColor(2, shot.height() / 2).lightnessF();
        double contrast = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                contrast = std::max(contrast, std::abs(shot.pixelColor(x, y).lightnessF() - ground));
        }
        QVERIFY2(contrast > 0.4, qPrintable(QStringLiteral("text against the button: %1").arg(contrast)));
    }

    // Images of the first screen already go through the disk cache the cache helpers measure.
    void imagesUseTheDiskCache()
    {
        auto started = startWith(QByteArray());
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        auto *factory = dynamic_cast<ImageCacheFactory *>(started->engine->networkAccessManagerFactory());
        QVERIFY(factory);
        QCOMPARE(factory->cacheDir(), imageCacheDir());
    }

    // The stored language is the one in use from the first frame; Chinese when none is stored.
    void startsInTheStoredLanguage_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("none stored") << QByteArray() << "zh_CN" << QString::fromUtf8("服务器(0)");
        QTest::newRow("English") << QByteArray(R"({"lang":"English"})") << "en_US" << "Server(0)";
        QTest::newRow("Chinese") << QByteArray(R"({"lang":"Chinese"})") << "zh_CN" << QString::fromUtf8("服务器(0)");
    }
    void startsInTheStoredLanguage()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, locale);
        QFETCH(QString, title);
        auto started = startWith(store);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QCOMPARE(kv::Translations::instance().locale(), locale);
        QQuickItem *shown = nullptr;
        QTRY_VERIFY((shown = shownItem(started->window->contentItem(), QStringLiteral("title"))) != nullptr);
        QCOMPARE(shown->property("text").toString(), title);
    }

    // English picked on the settings page, then the program started again on the same store
    // files: the first screen and the settings page are in English, and the page says so.
    void pickedLanguageSurvivesARestart()
    {
        const QString home = m_home.filePath(QStringLiteral("restart"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
        {
            auto started = startIn(home);
            QVERIFY(started);
            QTRY_VERIFY(started->ready);
            QQuickItem *box = languageBox(*started);
            QVERIFY(box);
            QCOMPARE(box->property("displayText").toString(), QStringLiteral("Chinese"));
            QVERIFY(kvtest::pick(started->window.get(), box, 0));
            QTRY_COMPARE(box->property("displayText").toString(), QStringLiteral("English"));
            const auto stored = [&home] {
                QFile store(home + QStringLiteral("/Documents/pelto.gs"));
                return store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
            };
            QTRY_VERIFY2(stored().contains(R"("lang":"English")"), stored().constData());
        } // the first run ends

        auto started = startIn(home);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QQuickItem *content = started->window->contentItem();
        QTRY_VERIFY(shownItem(content, QStringLiteral("title")));
        QCOMPARE(shownItem(content, QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(0)"));
        QCOMPARE(shownItem(content, QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search"));
        QQuickItem *box = languageBox(*started);
        QVERIFY(box);
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("English"));
        const QStringList texts = shownTexts(box->parentItem());
        QVERIFY2(texts.contains(QStringLiteral("Language")), qPrintable(texts.join(u'|')));
    }

    // Every text of the first screen, the controls' (title, search field) as the plain ones
    // (card names), is drawn in the Chinese family the settings give the application. The
    // controls' style takes its font once per process, when its module is first imported, so
    // each way to the first screen runs in a process of its own: the engine's hook before
    // the window, as the program starts, and the entry alone.
    void firstScreenTextsUseTheChineseFamily_data()
    {
        QTest::addColumn<bool>("engineHook");
        QTest::newRow("engine hook") << true;
        QTest::newRow("entry alone") << false;
    }
    void firstScreenTextsUseTheChineseFamily()
    {
        QFETCH(bool, engineHook);
        if (qEnvironmentVariableIsEmpty("KAVUL_TEST_OWN_PROCESS")) {
            QProcess run;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KAVUL_TEST_OWN_PROCESS"), QStringLiteral("1"));
            run.setProcessEnvironment(environment);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("firstScreenTextsUseTheChineseFamily:") + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(run.waitForFinished(60000));
            const QByteArray output = run.readAllStandardOutput() + run.readAllStandardError();
            QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
            return;
        }
        const QString family = kv::chineseFontFamily();
        QVERIFY(!family.isEmpty());
        const QString home = m_home.filePath(QStringLiteral("fonts"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
        QFile store(home + QStringLiteral("/Documents/pelto.gs"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(R"({"servers":[{"id":"s1","name":"Den","remark":"Den","scheme":"http","host":"10.0.0.1","port":8096}]})");
        store.close();
        auto started = startIn(home, engineHook);
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        started->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(started->window.get()));
        QQuickItem *content = started->window->contentItem();
        QTRY_VERIFY(shownItem(content, QStringLiteral("cardName")));
        QVERIFY(shownItem(content, QStringLiteral("title")));
        QVERIFY(shownItem(content, QStringLiteral("searchField")));
        const QStringList other = textsInOtherFaces(content, family);
        QVERIFY2(other.isEmpty(), qPrintable(other.join(u'|')));
    }

    // Start-up learns that the player can run without loading libmpv here: the first screen
    // plays nothing and keeps none of its libraries resident. The player loads it when it
    // opens. (Last: libmpv stays loaded in this process from here on.)
    void libmpvIsNotResidentAfterStartUp()
    {
        auto started = startWith(QByteArray());
        QVERIFY(started);
        QTRY_VERIFY(started->ready);
        QVERIFY(!dlopen("libmpv.so.2", RTLD_NOW | RTLD_NOLOAD));
        QVERIFY(!dlopen("libavcodec.so.59", RTLD_NOW | RTLD_NOLOAD));

        QString error;
        QVERIFY2(mpvlib::load(&error), qPrintable(error));
        void *loaded = dlopen("libmpv.so.2", RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(loaded);
        dlclose(loaded);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
