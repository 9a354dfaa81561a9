// The engine on real application libraries in temporary data folders.
#include "engine_fixture.h"

#include <kavul/engine.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickItem>
#include <QQuickView>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The engine hands back the pointer given at registration. It must be an int that outlives the
// pending callback.
void countFrame(void *counter)
{
    ++*static_cast<int *>(counter);
}

// A copy of a system font whose family names read "Kavulq" in place of "DejaVu".
QByteArray renamedFont()
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    const QString from = QStringLiteral("DejaVu"), to = QStringLiteral("Kavulq");
    // Both names have six letters, so the replacement keeps the file's length and every offset
    // inside the font still points to the right place.
    font.replace(from.toLatin1(), to.toLatin1());
    QByteArray from16, to16;
    for (int i = 0; i < from.size(); ++i) {
        // The names are also stored as big-endian UTF-16, where a Latin letter is a zero byte
        // followed by its code: 'D' becomes 00 44. The plain replacement above does not match that
        // form.
        from16 += '\0', from16 += from.at(i).toLatin1();
        to16 += '\0', to16 += to.at(i).toLatin1();
    }
    font.replace(from16, to16);
    return font;
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void projectPaths();
    void firstFrame_data();
    void firstFrame();
    void firstFrameWaitsForContent();
    void firstFrameIsDrawnOnScreen();
    void argumentsArriveAsUtf8();
    void failures_data();
    void failures();
    void registrarsByName();
    void reloadSystemFonts();
    void realApplicationLibrary();
};

void TestEngine::projectPaths()
{
    // Only the derived paths are compared, so the folder need not exist.
    Project project(kavul_project_create("/opt/kavul/data"));
    QCOMPARE(kavul_project_assets_path(project.get()), "/opt/kavul/data/assets");
    QCOMPARE(kavul_project_app_library_path(project.get()), "/opt/kavul/data/app.so");
}

void TestEngine::firstFrame_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The entry runs while the controller is being created, so in this row the content is ready
    // before the test can register its callback. In the other row a timer reports it afterwards.
    QTest::newRow("ready in the entry") << QStringList{};
    QTest::newRow("ready after the entry") << QStringList{QStringLiteral("--ready-later")};
}

void TestEngine::firstFrame()
{
    QFETCH(QStringList, arguments);
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    Project project = makeProject(data.dataPath(), arguments);
    Controller controller(kavul_view_controller_create(640, 360, project.get()));
    QVERIFY2(controller, kavul_last_error());
    KavulEngine *engine = kavul_view_controller_get_engine(controller.get());
    QVERIFY(engine);
    QVERIFY(kavul_view_get_native_window(kavul_view_controller_get_view(controller.get())) != 0);

    int frames = 0;
    // The callback must come in both rows, whether the content became ready before this
    // registration or becomes ready after it.
    kavul_engine_set_next_frame_callback(engine, &countFrame, &frames);
    kavul_view_controller_force_redraw(controller.get());
    QCOMPARE(frames, 0); // never from inside the call
    QTRY_COMPARE(frames, 1);

    QQuickView *view = engineView();
    QVERIFY(view);
    QVERIFY(!view->isVisible()); // the host shows it
    QCOMPARE(view->size(), QSize(640, 360));
    // findChild follows object parents, not visual ones. It finds the root because the test
    // library sets both on the window's content item.
    QVERIFY(view->contentItem()->findChild<QQuickItem *>(QStringLiteral("testRoot")));

    // One frame, one call: redrawing again does not call the spent callback.
    kavul_view_controller_force_redraw(controller.get());
    QTest::qWait(50);
    QCOMPARE(frames, 1);

    // A callback set while the view is shown follows its next frame on screen.
    kavul_view_show(kavul_view_controller_get_view(controller.get()), "kavul", 10, 10);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->title(), QStringLiteral("kavul"));
    QCOMPARE(view->position(), QPoint(10, 10));
    // Showing the window drew frames without raising the count, since no callback was set. This
    // new one takes it from 1 to 2.
    kavul_engine_set_next_frame_callback(engine, &countFrame, &frames);
    QTRY_COMPARE(frames, 2);
}

void TestEngine::firstFrameWaitsForContent()
{
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    Project project = makeProject(data.dataPath(), {QStringLiteral("--ready-on-request")});
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    int frames = 0;
    kavul_engine_set_next_frame_callback(kavul_view_controller_get_engine(controller.get()), &countFrame, &frames);
    kavul_view_controller_force_redraw(controller.get());
    // Runs the event loop for a while: the redraw was asked for, but with content_ready still
    // outstanding no frame may be reported.
    QTest::qWait(200);
    QCOMPARE(frames, 0);

    // Must be the same file the engine loaded. The loader then returns the library already in the
    // process, whose g_waiting holds the context; another copy would have its own, still null.
    QLibrary app(data.dataPath() + QStringLiteral("/app.so"));
    auto makeReady = reinterpret_cast<void (*)()>(app.resolve("kavul_test_app_make_ready"));
    QVERIFY(makeReady);
    makeReady();
    QTRY_COMPARE(frames, 1);
}

// The host shows the window at the first callback; nothing is rendered before, so the first
// frame the view ever draws is the one on screen, and the next callback follows it.
void TestEngine::firstFrameIsDrawnOnScreen()
{
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    Project project = makeProject(data.dataPath());
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    KavulEngine *engine = kavul_view_controller_get_engine(controller.get());
    QQuickView *view = engineView();
    QVERIFY(view);
    // Atomic because afterRendering may be emitted on Qt's render thread, and the direct
    // connection below runs the lambda on whichever thread emits it.
    std::atomic<int> rendered{0};
    connect(view, &QQuickWindow::afterRendering, view, [&rendered] { ++rendered; }, Qt::DirectConnection);

    struct Shown
    {
        KavulView *view;
        QQuickView *window;
        // -1 means the callback has not run yet, which keeps it apart from 0, the expected number
        // of frames drawn before it.
        int renderedAtCallback{-1};
        // Starts as true, the wrong answer, so the check below passes only if the callback really
        // stored false.
        bool exposedAtCallback{true};
        std::atomic<int> *rendered;
    } shown{kavul_view_controller_get_view(controller.get()), view, -1, true, &rendered};
    // The C interface takes a plain function pointer, so the lambda captures nothing and gets its
    // state through `data`.
    kavul_engine_set_next_frame_callback(engine, [](void *data) {
        auto *s = static_cast<Shown *>(data);
        // Both values are read before the window is shown; afterwards they could already include
        // the frame that showing causes.
        s->renderedAtCallback = s->rendered->load();
        s->exposedAtCallback = s->window->isExposed();
        kavul_view_show(s->view, "kavul", 10, 10);
    }, &shown);
    kavul_view_controller_force_redraw(controller.get());
    QTRY_VERIFY(shown.renderedAtCallback >= 0);
    QCOMPARE(shown.renderedAtCallback, 0);
    QVERIFY(!shown.exposedAtCallback);

    int frames = 0;
    // Registered once the first callback has shown the window, so this one has to follow a frame
    // that is really drawn, hence at least one rendering by then.
    kavul_engine_set_next_frame_callback(engine, &countFrame, &frames);
    QTRY_COMPARE(frames, 1);
    QVERIFY(view->isExposed());
    QVERIFY(rendered.load() >= 1);
}

void TestEngine::argumentsArriveAsUtf8()
{
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    // Covers a space, text outside ASCII and an empty last argument. The null string arrives as an
    // empty one, and QString compares the two as equal.
    const QStringList arguments{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("我的收藏"), QString()};
    Project project = makeProject(data.dataPath(), arguments);
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    QCOMPARE(qApp->property("kavulTestArguments").toStringList(), arguments);
    QCOMPARE(qApp->property("kavulTestAssets").toString(), data.dataPath() + QStringLiteral("/assets"));

    // The first controller is still alive. The second run of the entry overwrites the
    // application's property, so an empty list shows that no argument of the first project carried
    // over.
    Project none = makeProject(data.dataPath());
    Controller second(kavul_view_controller_create(320, 200, none.get()));
    QVERIFY2(second, kavul_last_error());
    QCOMPARE(qApp->property("kavulTestArguments").toStringList(), QStringList());
}

void TestEngine::failures_data()
{
    QTest::addColumn<QByteArray>("library");   // environment variable, "" for none
    QTest::addColumn<QByteArray>("contents");  // written as app.so when no library is named
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // The rows follow the order of loading: the file is missing, it cannot be loaded, it lacks the
    // entry, and finally the entry itself returns an error, here 3 from --fail.
    QTest::newRow("no app.so") << QByteArray() << QByteArray() << QStringList{} << "application library not found";
    QTest::newRow("not a library") << QByteArray() << QByteArray("not an ELF file") << QStringList{}
                                   << "cannot load application library";
    QTest::newRow("no entry") << QByteArray("KAVUL_TEST_NO_ENTRY") << QByteArray() << QStringList{}
                              << "has no entry \"kavul_app_main\"";
    QTest::newRow("entry fails") << QByteArray("KAVUL_TEST_APP") << QByteArray() << QStringList{"--fail"}
                                 << "failed with code 3";
}

void TestEngine::failures()
{
    QFETCH(QByteArray, library);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    DataFolder data;
    // An empty name becomes a null pointer, which makes the folder without app.so. The "not a
    // library" row then writes its own bytes there.
    QVERIFY(data.make(library.isEmpty() ? nullptr : library.constData()));
    if (!contents.isEmpty())
        QVERIFY(data.writeAppLibrary(contents));
    Project project = makeProject(data.dataPath(), arguments);
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY(!controller);
    QVERIFY2(QString::fromUtf8(kavul_last_error()).contains(error), kavul_last_error());
    QVERIFY(!engineView()); // no window left behind
}

void TestEngine::registrarsByName()
{
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    Project project = makeProject(data.dataPath());
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    KavulEngine *engine = kavul_view_controller_get_engine(controller.get());
    KavulPluginRegistrar *a = kavul_engine_get_registrar_for_plugin(engine, "APlugin");
    QVERIFY(a);
    // Asking again under the same name must give the same registrar, while another name gets a
    // different one.
    QCOMPARE(kavul_engine_get_registrar_for_plugin(engine, "APlugin"), a);
    QVERIFY(kavul_engine_get_registrar_for_plugin(engine, "BPlugin") != a);
}

void TestEngine::reloadSystemFonts()
{
    const QByteArray font = renamedFont();
    if (font.isEmpty())
        QSKIP("DejaVuSans.ttf is not installed");
    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    Project project = makeProject(data.dataPath());
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    // The family must be unknown at first, or finding it at the end would not show that the reload
    // picked it up.
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Kavulq Sans")));

    // The user's font folder (under XDG_DATA_HOME, set by main) gains a font.
    const QString fonts = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts");
    QFile file(fonts + QStringLiteral("/KavulqSans.ttf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(font);
    // Closing writes out what is still buffered, so the reload reads a complete font.
    file.close();

    kavul_engine_reload_system_fonts(kavul_view_controller_get_engine(controller.get()));
    // Checked without waiting: the family has to be listed by the time the reload call returns.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Kavulq Sans")));
}

void TestEngine::realApplicationLibrary()
{
    const QString data = qEnvironmentVariable("KAVUL_BINARY_DIR") + QStringLiteral("/data");
    if (!QFile::exists(data + QStringLiteral("/app.so")))
        QSKIP("the application library is not built");
    Project project = makeProject(data);
    Controller controller(kavul_view_controller_create(1280, 720, project.get()));
    QVERIFY2(controller, kavul_last_error());
    int frames = 0;
    kavul_engine_set_next_frame_callback(kavul_view_controller_get_engine(controller.get()), &countFrame, &frames);
    kavul_view_controller_force_redraw(controller.get());
    // The full application gets 20 s for its first frame in place of QTRY_COMPARE's usual 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(frames, 1, 20000);
}

int main(int argc, char **argv)
{
    // The application library writes its store under the home folder, and fontconfig
    // reads the user's font folder once: both point into a folder of the test's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    // The folder has to exist beforehand: reloadSystemFonts opens a file in it, and QFile does not
    // create missing folders.
    QDir(home.path()).mkpath(QStringLiteral("share/fonts"));
    // Created after the variables are set, because Qt and fontconfig read them from here on.
    // `home` was declared earlier, so the folder is removed after the application is gone.
    QGuiApplication app(argc, argv);
    TestEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine.moc"
