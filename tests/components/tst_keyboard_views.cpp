// KeyboardGridView and KeyboardListView headless: the keyboard focus reached by Tab,
// focus-index moves, Enter, the hand-over of the keyboard focus on ArrowUp from the first
// entry, presses only.
#include "view_fixture.h"

#include <QVariantList>

using comptest::ViewFixture;

// Checks two QML views through the logs their host page keeps. Before each test init loads a new
// page; focusOn then sets the starting index, brings the keyboard focus to one view and empties
// the logs, and the test sends keys and compares what the page wrote down. Reports hold the
// indices a view asked for, taps the entries it opened, and above the keys that travelled past it.
// focusOn has to run before the first key, since it decides which view receives it.
class TestKeyboardViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_f;

    QQuickItem *root() const { return m_f->root(); }
    QVariantList reports() const { return root()->property("reports").toList(); }
    QVariantList taps() const { return root()->property("taps").toList(); }
    QStringList above() const { return root()->property("above").toStringList(); }

    // The screen's index, then the keyboard focus as a user brings it to the view: a click
    // on the header button above it, then Tab to the grid, which comes next, or Shift+Tab
    // to the list, the last control (the grid keeps every key it is given, Tab too).
    void focusOn(const char *view, const char *indexProperty, int index)
    {
        // The index is set first and the logs are reset last, so that the test compares just what
        // its own keys cause.
        root()->setProperty(indexProperty, index);
        QQuickItem *target = m_f->find(QString::fromLatin1(view));
        // A test may call this several times; a view that still has the focus only gets its new
        // index and empty logs.
        if (!target->hasActiveFocus()) {
            QVERIFY(m_f->click(m_f->find(QStringLiteral("upButton"))));
            QVERIFY(upButtonFocused());
            QVERIFY(kvtest::key(m_f->view.get(), Qt::Key_Tab,
                                qstrcmp(view, "grid") == 0 ? Qt::NoModifier : Qt::ShiftModifier));
        }
        // On failure the message describes the item that holds the focus instead.
        QVERIFY2(target->hasActiveFocus(), qPrintable(kvtest::hand_detail::describe(m_f->view->activeFocusItem())));
        QMetaObject::invokeMethod(root(), "reset");
    }

    bool upButtonFocused() const { return m_f->find(QStringLiteral("upButton"))->hasActiveFocus(); }

private slots:
    void init()
    {
        // Qt Test calls init before every data row too, so index, focus and scroll position do not
        // carry over from one row to the next.
        m_f = std::make_unique<ViewFixture>();
        QVERIFY(m_f->load(comptest::qmlFile(QStringLiteral("keyboard_views.qml"))));
    }

    void cleanup() { m_f.reset(); }

    void gridMoves_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("reported"); // -1: nothing reported
        // 10 cells in 4 columns: rows 0-3, 4-7, 8-9.
        QTest::newRow("down to the last row") << 5 << int(Qt::Key_Down) << 9;
        // 6 + 4 = 10 is one past the last index, 9; the index stays where it is rather than
        // jumping to the last cell.
        QTest::newRow("down with no cell below") << 6 << int(Qt::Key_Down) << -1;
        QTest::newRow("down from the first row") << 0 << int(Qt::Key_Down) << 4;
        // Cell 9 sits in the second column, so the number of cells stops the move here, not the
        // edge of the row.
        QTest::newRow("right past the last child") << 9 << int(Qt::Key_Right) << -1;
        // Index 4 exists but lies in the next row: Right does not wrap, and neither does Left from
        // 4 to 3 below.
        QTest::newRow("right at the last column") << 3 << int(Qt::Key_Right) << -1;
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("left in the first column") << 4 << int(Qt::Key_Left) << -1;
        QTest::newRow("left") << 6 << int(Qt::Key_Left) << 5;
        QTest::newRow("up a row") << 4 << int(Qt::Key_Up) << 0;
        // Unlike ArrowUp on entry 0, this keeps the focus in the grid and reports nothing.
        QTest::newRow("up on the first row") << 2 << int(Qt::Key_Up) << -1;
        QTest::newRow("other key") << 5 << int(Qt::Key_A) << -1;
    }

    void gridMoves()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, reported);
        focusOn("grid", "gridIndex", start);
        m_f->tap(key);
        // -1 becomes an empty log, so reporting the unchanged index would fail as well.
        QCOMPARE(reports(), reported < 0 ? QVariantList() : QVariantList{reported});
        QVERIFY(taps().isEmpty());
        // The grid keeps the focus and nothing travels above it.
        QVERIFY(m_f->find(QStringLiteral("grid"))->hasActiveFocus());
        QCOMPARE(above(), QStringList());
    }

    void listMovesAndScrolls()
    {
        // The scrolling item is a child inside the view's wrapper, and contentY belongs to that
        // child.
        QQuickItem *list = m_f->find(QStringLiteral("list"))->findChild<QQuickItem *>(QStringLiteral("keyboardList"));
        focusOn("list", "listIndex", 0);
        m_f->tap(Qt::Key_Down);
        QCOMPARE(reports(), QVariantList{1});
        // Row 1 starts at 45 and is scrolled to the top. The polling compare leaves time for the
        // scroll to finish.
        QTRY_COMPARE(list->property("contentY").toReal(), 45.0);

        // 2 is the last of the three rows, so Down has nowhere to go.
        focusOn("list", "listIndex", 2);
        m_f->tap(Qt::Key_Down);
        QCOMPARE(reports(), QVariantList());

        focusOn("list", "listIndex", 1);
        m_f->tap(Qt::Key_Up);
        QCOMPARE(reports(), QVariantList{0});
        QTRY_COMPARE(list->property("contentY").toReal(), 0.0);
        QCOMPARE(above(), QStringList());
    }

    void listScrollStopsAtTheEnd()
    {
        QQuickItem *list = m_f->find(QStringLiteral("list"))->findChild<QQuickItem *>(QStringLiteral("keyboardList"));
        focusOn("list", "listIndex", 1);
        m_f->tap(Qt::Key_Down);
        // Row 2 starts at 2 * 45 = 90, but the content ends at 135 and 135 - 60 = 75.
        QCOMPARE(reports(), QVariantList{2});
        // Three rows of 45 in a 60 high view: 75 is as far as it goes.
        QTRY_COMPARE(list->property("contentY").toReal(), 75.0);
    }

    void arrowUpOnTheFirstEntryLeaves_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("indexProperty");
        QTest::newRow("grid") << "grid" << "gridIndex";
        QTest::newRow("list") << "list" << "listIndex";
    }

    void arrowUpOnTheFirstEntryLeaves()
    {
        QFETCH(QString, view);
        QFETCH(QString, indexProperty);
        focusOn(qPrintable(view), qPrintable(indexProperty), 0);
        // Press and release are sent apart because the focus moves on the press; the log is
        // compared before the release, so it holds the press alone.
        m_f->press(Qt::Key_Up);
        // 0 is reported although the index was 0 already.
        QCOMPARE(reports(), QVariantList{0});
        QVERIFY(upButtonFocused());
        QVERIFY(!m_f->find(view)->hasActiveFocus());
        // The press travels on to the handler above.
        QCOMPARE(above(), QStringList{QStringLiteral("press %1").arg(int(Qt::Key_Up))});
        m_f->release(Qt::Key_Up);
    }

    void enterOpensTheHighlightedEntry_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("indexProperty");
        QTest::addColumn<int>("index");
        QTest::newRow("grid") << "grid" << "gridIndex" << 6;
        QTest::newRow("list") << "list" << "listIndex" << 2;
    }

    void enterOpensTheHighlightedEntry()
    {
        QFETCH(QString, view);
        QFETCH(QString, indexProperty);
        QFETCH(int, index);
        focusOn(qPrintable(view), qPrintable(indexProperty), index);
        // Return and the keypad's Enter are different keys in Qt; each has to open the entry once.
        m_f->tap(Qt::Key_Return);
        m_f->tap(Qt::Key_Enter);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(taps(), (QVariantList{index, index}));
        QCOMPARE(above(), QStringList());
    }

    void repeatsAndReleasesChangeNothing_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("indexProperty");
        QTest::newRow("grid") << "grid" << "gridIndex";
        QTest::newRow("list") << "list" << "listIndex";
    }

    void repeatsAndReleasesChangeNothing()
    {
        QFETCH(QString, view);
        QFETCH(QString, indexProperty);
        focusOn(qPrintable(view), qPrintable(indexProperty), 0);
        // Holding the arrow: one press, then repeats; the index moves once.
        m_f->press(Qt::Key_Down);
        m_f->press(Qt::Key_Down, true);
        m_f->press(Qt::Key_Down, true);
        m_f->release(Qt::Key_Down);
        // Just the number of reports is compared, since one step down leads to 4 in the grid but
        // to 1 in the list.
        QCOMPARE(reports().size(), 1);
        // A repeated ArrowUp on the first entry neither leaves nor travels.
        root()->setProperty(qPrintable(indexProperty), 0);
        m_f->press(Qt::Key_Up, true);
        m_f->press(Qt::Key_Return, true);
        QVERIFY(!upButtonFocused());
        QVERIFY(taps().isEmpty());
        QCOMPARE(above(), QStringList());
    }

    void staleIndexAfterTheListShrank_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("indexProperty");
        QTest::addColumn<QString>("countProperty");
        QTest::newRow("grid") << "grid" << "gridIndex" << "cells";
        QTest::newRow("list") << "list" << "listIndex" << "rowsInList";
    }

    void staleIndexAfterTheListShrank()
    {
        QFETCH(QString, view);
        QFETCH(QString, indexProperty);
        QFETCH(QString, countProperty);
        // 7 is a valid cell while the grid has ten; the count drops only afterwards, which leaves
        // the index past the end. In the list of three rows it is outside from the start.
        focusOn(qPrintable(view), qPrintable(indexProperty), 7);
        root()->setProperty(qPrintable(countProperty), 2);
        m_f->tap(Qt::Key_Return);
        QVERIFY(taps().isEmpty());
        // The first move brings the index back inside the entries.
        m_f->tap(Qt::Key_Down);
        // 7 is brought back to the last of two entries, 1, instead of moving a grid row further to
        // 11.
        QCOMPARE(reports(), QVariantList{1});
        root()->setProperty(qPrintable(countProperty), 0);
        m_f->tap(Qt::Key_Down);
        m_f->tap(Qt::Key_Return);
        // With no entries neither key adds anything; the 1 is still the earlier report, as the log
        // is not reset in between.
        QCOMPARE(reports(), QVariantList{1});
        QVERIFY(taps().isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below to define its
// meta-object.
QTEST_MAIN(TestKeyboardViews)
#include "tst_keyboard_views.moc"
