// The engine's view on the X display, shown by the host before the application's first
// screen is ready, as the Linux host does: frames are on screen while the application
// starts, the first-frame callback waits for the first screen, and the frame on screen when
// it comes was synchronised after the first screen was ready.
#include "engine_fixture.h"

#include <QLibrary>

#include <atomic>

class TestEngineWindow : public QObject
{
    Q_OBJECT

private slots:
    void callbackFollowsTheFirstScreensFrame();
};

void TestEngineWindow::callbackFollowsTheFirstScreensFrame()
{
    // Written by the render thread until the view is gone, so they outlive the controller.
    std::atomic<int> syncs{0};
    std::atomic<int> syncOfSwappedFrame{0};
    struct Callback
    {
        std::atomic<int> *syncOfSwappedFrame;
        int syncOnScreen{-1};
    } callback{&syncOfSwappedFrame};

    DataFolder data;
    QVERIFY(data.make("KAVUL_TEST_APP"));
    // Frames follow one another all the time, so one is nearly always in flight.
    Project project = makeProject(data.dataPath(), {QStringLiteral("--ready-on-request"), QStringLiteral("--animate")});
    Controller controller(kavul_view_controller_create(320, 200, project.get()));
    QVERIFY2(controller, kavul_last_error());
    QQuickView *view = engineView();
    QVERIFY(view);
    connect(view, &QQuickWindow::afterSynchronizing, view, [&syncs] { ++syncs; }, Qt::DirectConnection);
    connect(view, &QQuickWindow::frameSwapped, view, [&] { syncOfSwappedFrame = syncs.load(); },
            Qt::DirectConnection);

    kavul_engine_set_next_frame_callback(kavul_view_controller_get_engine(controller.get()), [](void *data) {
        auto *c = static_cast<Callback *>(data);
        c->syncOnScreen = c->syncOfSwappedFrame->load();
    }, &callback);
    kavul_view_show(kavul_view_controller_get_view(controller.get()), "kavul", 10, 10);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_VERIFY(syncOfSwappedFrame.load() >= 5);
    QCOMPARE(callback.syncOnScreen, -1); // no first screen yet

    QLibrary app(data.dataPath() + QStringLiteral("/app.so"));
    auto makeReady = reinterpret_cast<void (*)()>(app.resolve("kavul_test_app_make_ready"));
    QVERIFY(makeReady);
    // No frame is being synchronised while this thread runs: every later one sees the scene
    // as it is now.
    const int syncsBeforeReady = syncs.load();
    makeReady();
    QTRY_VERIFY(callback.syncOnScreen >= 0);
    QVERIFY2(callback.syncOnScreen > syncsBeforeReady,
             qPrintable(QStringLiteral("the frame on screen at the callback was synchronised %1 of %2 before the "
                                       "first screen was ready")
                            .arg(callback.syncOnScreen)
                            .arg(syncsBeforeReady)));
}

QTEST_MAIN(TestEngineWindow)
#include "tst_engine_window.moc"
