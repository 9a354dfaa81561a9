// The window manager and URL launcher plug-ins on the engine's registrar, reached as the
// application reaches them: through kavul::channel().
#include "engine_fixture.h"

#include <kavul/engine.h>
#include <kavul/plugin_registrar.h>
#include <kavul/plugins/url_launcher_plugin.h>
#include <kavul/plugins/window_manager_plugin.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

// Stands in for the system's opener (xdg-open, first on PATH): writes each link it is
// given, one a line, so the test sees what the external player would receive.
class FakeOpener
{
public:
    // Returns false when the folder or the script could not be made, and PATH is then left as it
    // was.
    bool install()
    {
        if (!m_dir.isValid())
            return false;
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        // The link is an argument of printf and not its format, so percent signs and backslashes
        // in it come out unchanged. The output file is found through $0, which ties it to the
        // folder the script lies in.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n");
        script.close();
        // A search along PATH passes over files without the execute bit, and a newly written file
        // has none.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The folder goes in front, so this script is found before an installed xdg-open by
        // processes started from now on.
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        return true;
    }
    // No file yet means no link was opened and gives an empty list. The last newline leaves an
    // empty piece after the split, which is dropped: "a\n" gives one entry.
    QStringList opened() const
    {
        QFile file(m_dir.filePath(QStringLiteral("opened.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void clear() { QFile::remove(m_dir.filePath(QStringLiteral("opened.txt"))); }

private:
    QTemporaryDir m_dir;
};

// init() and cleanup() run around each test function and each data row, so every row gets a new
// engine, while the data folder and the opener last for the whole run.
class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowManager();
    void urlLauncher_data();
    void urlLauncher();
    void handlersEndWithTheEngine();

private:
    DataFolder m_data;
    KavulProject *m_project{nullptr};
    KavulViewController *m_controller{nullptr};
    FakeOpener m_opener;
};

void TestPlugins::init()
{
    QVERIFY(m_data.root.isValid());
    // The folder is filled once; later rows find app.so and skip this.
    if (!QFile::exists(m_data.dataPath() + QStringLiteral("/app.so")))
        QVERIFY(m_data.make("KAVUL_TEST_APP"));
    m_project = kavul_project_create(m_data.dataPath().toUtf8().constData());
    m_controller = kavul_view_controller_create(320, 200, m_project);
    QVERIFY2(m_controller, kavul_last_error());
    KavulEngine *engine = kavul_view_controller_get_engine(m_controller);
    // The registrars come from the engine, so the controller has to exist before either plug-in is
    // registered.
    kavul_url_launcher_plugin_register(kavul_engine_get_registrar_for_plugin(engine, KAVUL_URL_LAUNCHER_PLUGIN_NAME));
    kavul_window_manager_plugin_register(
        kavul_engine_get_registrar_for_plugin(engine, KAVUL_WINDOW_MANAGER_PLUGIN_NAME));
    // Static, because init() runs for each row and a further install() would put the folder on
    // PATH again.
    static const bool installed = m_opener.install();
    QVERIFY(installed);
    // Links from an earlier row would break the comparison of the whole list.
    m_opener.clear();
}

// The pointers are cleared because handlersEndWithTheEngine() calls this itself and the test
// framework calls it again afterwards.
void TestPlugins::cleanup()
{
    // The controller was created from the project, so it goes first.
    kavul_view_controller_destroy(m_controller);
    kavul_project_destroy(m_project);
    m_controller = nullptr;
    m_project = nullptr;
}

void TestPlugins::windowManager()
{
    kavul::MethodChannel *channel = kavul::channel(QStringLiteral("window_manager"));
    QVERIFY(channel->hasHandler());
    QQuickWindow *window = nullptr;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(w))
            window = quick;
    QVERIFY(window);

    QCOMPARE(channel->invokeMethod(QStringLiteral("ensureInitialized")), QVariant(true));
    // The title may come as a bare string or as a map with the key "title"; both forms have to
    // reach the same window.
    channel->invokeMethod(QStringLiteral("setTitle"), QStringLiteral("我的收藏"));
    QCOMPARE(window->title(), QStringLiteral("我的收藏"));
    channel->invokeMethod(QStringLiteral("setTitle"), QVariantMap{{QStringLiteral("title"), QStringLiteral("kavul")}});
    QCOMPARE(window->title(), QStringLiteral("kavul"));

    QCOMPARE(channel->invokeMethod(QStringLiteral("isFullScreen")), QVariant(false));
    channel->invokeMethod(QStringLiteral("setFullScreen"), true);
    QCOMPARE(channel->invokeMethod(QStringLiteral("isFullScreen")), QVariant(true));
    QVERIFY(!window->isVisible()); // a hidden window stays hidden until the host shows it
    channel->invokeMethod(QStringLiteral("setFullScreen"), QVariantMap{{QStringLiteral("isFullScreen"), false}});
    QCOMPARE(channel->invokeMethod(QStringLiteral("isFullScreen")), QVariant(false));

    // Has to be set before the call that warns. The test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown method.*maximize")));
    QVERIFY(!channel->invokeMethod(QStringLiteral("maximize")).isValid());
}

void TestPlugins::urlLauncher_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");

    QTest::newRow("http") << "http://127.0.0.1:8096/web/index.html" << true;
    QTest::newRow("https") << "https://example.org/item?id=1" << true;
    // The scheme is matched without regard to case, but the link is passed on as written, not in
    // lower case.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
    QTest::newRow("potplayer") << "potplayer://http://127.0.0.1:8096/emby/videos/1/stream.mkv?api_key=t" << true;
    QTest::newRow("vlc") << "vlc://http://127.0.0.1:8096/emby/videos/1/stream.mkv" << true;
    QTest::newRow("vlc, https stream with a query")
        << "vlc://https://127.0.0.1:8920/emby/videos/1/original.mkv?MediaSourceId=ms0&api_key=t" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("other handler") << "smb://server/share" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPlugins::urlLauncher()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    kavul::MethodChannel *channel = kavul::channel(QStringLiteral("url_launcher"));
    // A refused link answers false and logs a warning, which is announced before the call.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QCOMPARE(channel->invokeMethod(QStringLiteral("launch"), url), QVariant(opened));
    // The opener gets the link character for character: a player link keeps the "://" of
    // the stream address it carries.
    const QStringList expected = opened ? QStringList{url} : QStringList{};
    // The opener is a process of its own, so its file may appear after launch has returned; the
    // comparison is repeated until it holds or times out.
    QTRY_COMPARE(m_opener.opened(), expected);
    // The map form reaches the same check.
    m_opener.clear();
    // Each announcement is used up by one message, so the second call needs its own.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QCOMPARE(channel->invokeMethod(QStringLiteral("launch"), QVariantMap{{QStringLiteral("url"), url}}),
             QVariant(opened));
    QTRY_COMPARE(m_opener.opened(), expected);
}

// Ends the engine in the middle of the test. The channel can still be looked up by name, but it
// has lost its handler, and a call on it gives an invalid value and a warning.
void TestPlugins::handlersEndWithTheEngine()
{
    cleanup();
    kavul::MethodChannel *channel = kavul::channel(QStringLiteral("window_manager"));
    QVERIFY(!channel->hasHandler());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no plug-in serves channel")));
    QVERIFY(!channel->invokeMethod(QStringLiteral("isFullScreen")).isValid());
}

QTEST_MAIN(TestPlugins)
#include "tst_plugins.moc"
