/*
 * Exercises the process-wide Overlays object through snackbars, dialogs and bottom sheets. The
 * first three tests drive it from C++ without loading a QML layer, which shows that queueing and
 * results don't depend on anything being drawn. The last two load QML into a window, find the
 * drawn items by object name and check them after clicks, keys and calls made from QML. Results
 * travel back through tasks that are awaited, or through a promise in QML. Since the tests share
 * one Overlays object, each has to leave it empty, which the cleanup sees to.
 */
#include "../fixtures/hand.h"
#include "overlay/overlays.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <qcoro/qcorotask.h>

using kv::Overlays;
using kv::SnackbarOptions;

namespace {

// One entry per onClosed call. The times count from a clock started before the first request, so
// the difference between two neighbours is how long the later snackbar was shown.
struct Closed
{
    QString title;
    qint64 atMs;
};

// Popups live in the window's overlay, outside the QObject tree of the layer.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // Searches depth first along visual children and starts with the root itself. The first match
    // is returned even if it is hidden, so callers check visibility separately; nullptr means no
    // match.
    if (root->objectName() == name)
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, including one that failed halfway. The loops are
    // needed because dismissing or closing one entry can leave another open: a queued snackbar
    // takes the place of the dismissed one.
    void cleanup()
    {
        auto &overlays = Overlays::instance();
        while (overlays.snackbarVisible())
            overlays.dismissSnackbar();
        while (overlays.dialogOpen())
            overlays.closeDialog();
        while (overlays.bottomSheetOpen())
            overlays.closeBottomSheet();
    }

    void snackbarsShowOneAtATimeInOrder()
    {
        auto &overlays = Overlays::instance();
        QElapsedTimer clock;
        clock.start();
        QList<Closed> closed;
        QStringList shown;
        // The visibility check skips changes that report a snackbar leaving. Comparing the whole
        // list later also catches a snackbar that is announced twice.
        connect(&overlays, &Overlays::snackbarChanged, this, [&] {
            if (overlays.snackbarVisible())
                shown << overlays.snackbarTitle();
        });
        // The title is captured by value because the parameter is gone by the time the callback
        // runs. A QVERIFY that fails in here leaves only the lambda, so the entry is missing and
        // the wait for three closings times out.
        const auto record = [&](const QString &title) {
            return [&, title] {
                // onClosed runs after the snackbar left the screen, before the next one shows.
                QVERIFY(!overlays.snackbarVisible());
                closed.append({title, clock.elapsed()});
            };
        };
        overlays.showSnackbar({.title = "A", .message = "a", .durationMs = 200, .onClosed = record("A")});
        overlays.showSnackbar({.title = "B", .message = "b", .durationMs = 100, .onClosed = record("B")});
        overlays.showSnackbar({.title = "C", .message = "c", .durationMs = 100,
                               .position = Overlays::Bottom, .onClosed = record("C")});

        // Checked before the event loop runs, so the first snackbar must appear within the call
        // itself. The queue count leaves out the one on screen: three requested, one shown, two
        // waiting. A sets no position, so Top is the default.
        QVERIFY(overlays.snackbarVisible());
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("A"));
        QCOMPARE(overlays.snackbarMessage(), QStringLiteral("a"));
        QCOMPARE(overlays.snackbarPosition(), Overlays::Top);
        QCOMPARE(overlays.queuedSnackbars(), 2);

        // Runs the event loop so the timers can fire. The three durations add up to 400 ms, well
        // within the limit of 5000.
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 3, 5000);
        // The lambda refers to locals of this function while its context object lives on, so the
        // connection must end before they go out of scope.
        disconnect(&overlays, &Overlays::snackbarChanged, this, nullptr);
        QCOMPARE(shown, (QStringList{"A", "B", "C"}));
        QCOMPARE(closed.at(0).title, QStringLiteral("A"));
        QCOMPARE(closed.at(1).title, QStringLiteral("B"));
        QCOMPARE(closed.at(2).title, QStringLiteral("C"));
        // Each stays for its own duration after the previous one closed. A coarse timer may
        // fire up to 5 % early, and the clock reads whole milliseconds.
        const auto earliest = [](qint64 durationMs) { return durationMs * 95 / 100 - 1; };
        // With closings at 200, 301 and 402 ms the spans are 200, 101 and 101, against lower
        // bounds of 189 for 200 ms and 94 for 100 ms. Timers all started on request would leave
        // gaps near zero. There is no upper bound, as a busy machine may fire late.
        const qint64 shownA = closed.at(0).atMs;
        const qint64 shownB = closed.at(1).atMs - closed.at(0).atMs;
        const qint64 shownC = closed.at(2).atMs - closed.at(1).atMs;
        QVERIFY2(shownA >= earliest(200), QByteArray::number(shownA));
        QVERIFY2(shownB >= earliest(100), QByteArray::number(shownB));
        QVERIFY2(shownC >= earliest(100), QByteArray::number(shownC));
        QVERIFY(!overlays.snackbarVisible());
    }

    void dismissClosesAtOnceAndQueuedFromOnClosedGoesLast()
    {
        auto &overlays = Overlays::instance();
        QStringList order;
        // The long durations keep timers out of this test, so only dismissSnackbar moves the queue
        // on. When the callback adds its snackbar, "second" is already waiting and therefore comes
        // first.
        overlays.showSnackbar({.title = "first", .durationMs = 10000, .onClosed = [&] {
                                   order << "first closed";
                                   overlays.showSnackbar({.title = "from onClosed", .durationMs = 10000});
                               }});
        overlays.showSnackbar({.title = "second", .durationMs = 10000});

        // The callback runs and the next snackbar appears before this call returns; no event loop
        // runs in between.
        overlays.dismissSnackbar();
        QCOMPARE(order, QStringList{"first closed"});
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("second"));
        overlays.dismissSnackbar();
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("from onClosed"));
        overlays.dismissSnackbar();
        QVERIFY(!overlays.snackbarVisible());
        overlays.dismissSnackbar(); // nothing shown: no effect
    }

    void dialogAndSheetResults()
    {
        auto &overlays = Overlays::instance();
        const QUrl dialogUrl(QStringLiteral("qrc:/dialog.qml"));
        // Dialogs and sheets share one model in the order they were opened: dialog, sheet, inner.
        // Row 0 is thus the outer dialog, the one given a property.
        auto dialog = overlays.showDialog(dialogUrl, {{"value", 1}});
        auto sheet = overlays.showBottomSheet(QUrl(QStringLiteral("qrc:/sheet.qml")));
        auto inner = overlays.showDialog(dialogUrl);
        QVERIFY(overlays.dialogOpen());
        QVERIFY(overlays.bottomSheetOpen());
        QCOMPARE(overlays.surfaces()->rowCount(), 3);
        const QModelIndex first = overlays.surfaces()->index(0, 0);
        QCOMPARE(first.data(kv::OverlaySurfaces::PropertiesRole).toMap().value("value"), QVariant(1));

        // closeDialog closes the topmost dialog, leaving the sheet between.
        overlays.closeDialog(QStringLiteral("inner"));
        overlays.closeDialog(42);
        overlays.closeBottomSheet();
        // The tasks are awaited only after closing, so a result has to outlast the close. The
        // sheet was closed without a value and yields an invalid QVariant.
        QCOMPARE(QCoro::waitFor(inner), QVariant(QStringLiteral("inner")));
        QCOMPARE(QCoro::waitFor(dialog), QVariant(42));
        QVERIFY(!QCoro::waitFor(sheet).isValid());
        QVERIFY(!overlays.dialogOpen());
        QVERIFY(!overlays.bottomSheetOpen());

        // Has to come before the call it covers. The test also fails if this exact warning never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, "closeDialog with none open");
        overlays.closeDialog(1);
    }

    void overlayLayerDrawsSnackbarAndDialog()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Stretches the layer to the 800 by 600 window, which the position check below relies on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(800, 600);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/kavul/framework/overlay/overlay_layer.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto &overlays = Overlays::instance();
        overlays.showSnackbar({.title = "Access_token_expired", .message = "Plz_update_server", .durationMs = 10000,
                               .position = Overlays::Bottom});
        // The item exists even while hidden, so it is looked up once and only its visibility is
        // polled.
        auto *snackbar = findItem(view.contentItem(), QStringLiteral("snackbar"));
        QVERIFY(snackbar);
        QTRY_VERIFY(snackbar->isVisible());
        auto *title = snackbar->findChild<QQuickItem *>(QStringLiteral("snackbarTitle"));
        auto *message = snackbar->findChild<QQuickItem *>(QStringLiteral("snackbarMessage"));
        QVERIFY(title && message);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Access_token_expired"));
        QCOMPARE(message->property("text").toString(), QStringLiteral("Plz_update_server"));
        // Maps the top left corner of the snackbar, which must lie below 300 in a window 600 high.
        QVERIFY(snackbar->mapToScene({0, 0}).y() > view.height() / 2); // at the bottom
        overlays.dismissSnackbar();
        QTRY_VERIFY(!snackbar->isVisible());

        // A dialog is built from its component with the given properties; a button in it
        // closes it with a result.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("confirm_dialog.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(
            import QtQuick
            import QtQuick.Controls
            import kavul.framework
            Button {
                objectName: "confirmButton"
                property string question
                text: question
                onClicked: Overlays.closeDialog("yes")
            }
        )");
        // Closing flushes the text to disk, so the QML engine reads the complete file.
        file.close();
        auto result = overlays.showDialog(QUrl::fromLocalFile(file.fileName()), {{"question", "Delete?"}});
        QQuickItem *button = nullptr;
        // The extra parentheses turn the assignment into the polled condition, so the search
        // repeats until the popup has built its content.
        QTRY_VERIFY((button = findItem(view.contentItem(), QStringLiteral("confirmButton"))));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Delete?"));
        QTRY_VERIFY(button->isVisible() && button->width() > 0);
        QTest::qWait(200); // the popup's enter transition
        QVERIFY(kvtest::click(&view, button));
        QCOMPARE(QCoro::waitFor(result), QVariant(QStringLiteral("yes")));
        // The dialogs below use the same object name, so the old button has to be gone before the
        // next search.
        QTRY_VERIFY(!findItem(view.contentItem(), QStringLiteral("confirmButton")));

        // Escape dismisses: the result is null.
        auto dismissed = overlays.showDialog(QUrl::fromLocalFile(file.fileName()), {{"question", "Again?"}});
        QTRY_VERIFY(findItem(view.contentItem(), QStringLiteral("confirmButton")));
        QTest::qWait(200);
        kvtest::key(&view, Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(dismissed).isValid());
        QVERIFY(!overlays.dialogOpen());

        // A bottom sheet spans the width at the bottom.
        auto sheet = overlays.showBottomSheet(QUrl::fromLocalFile(file.fileName()), {{"question", "Sheet"}});
        QQuickItem *sheetButton = nullptr;
        QTRY_VERIFY((sheetButton = findItem(view.contentItem(), QStringLiteral("confirmButton"))));
        // Maps the button's lower edge, which must come to rest at 600, the window height. Polling
        // allows for movement, and rounding for fractional positions.
        QTRY_COMPARE(qRound(sheetButton->mapToScene({0, sheetButton->height()}).y()), view.height());
        overlays.closeBottomSheet(7);
        QCOMPARE(QCoro::waitFor(sheet), QVariant(7));
        QTRY_VERIFY(!findItem(view.contentItem(), QStringLiteral("confirmButton")));
    }

    // Covers the calls as QML makes them: openDialog with a promise, and showSnackbar with
    // positional arguments and a JavaScript callback.
    void qmlCallers()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(800, 600);
        QTemporaryDir dir;
        QFile dialog(dir.filePath(QStringLiteral("pick_dialog.qml")));
        QVERIFY(dialog.open(QIODevice::WriteOnly));
        dialog.write("import QtQuick\nItem { objectName: \"pick\"; implicitWidth: 10; implicitHeight: 10 }\n");
        dialog.close();
        // Must sit in the same directory as pick_dialog.qml, because Qt.resolvedUrl resolves the
        // name relative to this file.
        QFile root(dir.filePath(QStringLiteral("root.qml")));
        QVERIFY(root.open(QIODevice::WriteOnly));
        root.write(R"(
            import QtQuick
            import kavul.framework
            Item {
                property var picked: "none"
                property bool snackClosed: false
                OverlayLayer { anchors.fill: parent }
                function pick() {
                    Overlays.openDialog(Qt.resolvedUrl("pick_dialog.qml"), {}).then(r => picked = r)
                }
                function toast() {
                    Overlays.showSnackbar("title", "message", 50, Overlays.Bottom, () => snackClosed = true)
                }
            }
        )");
        root.close();
        view.setSource(QUrl::fromLocalFile(root.fileName()));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *item = view.rootObject();

        QMetaObject::invokeMethod(item, "pick");
        QTRY_VERIFY(findItem(view.contentItem(), QStringLiteral("pick")));
        // Closed from C++ with a map, which has to reach the QML callback as the promise's value.
        // The initial "none" converts to an empty map, so the comparison can't pass before the
        // callback has run.
        Overlays::instance().closeDialog(QVariantMap{{"id", 3}});
        QTRY_COMPARE(item->property("picked").toMap().value("id"), QVariant(3));

        QMetaObject::invokeMethod(item, "toast");
        // Read straight after the call, before the 50 ms timer can end the snackbar. The callback
        // is then awaited through the property it sets.
        QCOMPARE(Overlays::instance().snackbarPosition(), Overlays::Bottom);
        QTRY_VERIFY(item->property("snackClosed").toBool());
    }
};

// The views need a GUI application, which this macro creates. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
