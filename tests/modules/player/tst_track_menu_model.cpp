// The track menus' model: a new list keeps the entries that stay, changes the others in
// place and adds or removes only at the end, so an open menu keeps its entries.

#include "menu_texts.h"
#include "track_menu_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// "label/title/value" per entry.
std::vector<TrackMenuRow> rowsOf(const QStringList &texts)
{
    std::vector<TrackMenuRow> rows;
    for (const QString &text : texts) {
        // Both slashes matter: "no//1" splits into "no", an empty title and "1".
        // QStringList::value() returns an empty string for a part that isn't there, and toInt()
        // turns that into 0, so a short entry gives a row with defaults instead of an out-of-range
        // access.
        const QStringList parts = text.split(QLatin1Char('/'));
        rows.push_back({parts.value(0), parts.value(1), parts.value(2).toInt()});
    }
    return rows;
}

} // namespace

class TestTrackMenuModel : public QObject
{
    Q_OBJECT

private slots:
    void roles()
    {
        TrackMenuModel model;
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.value(TrackMenuModel::LabelRole), QByteArray("label"));
        QCOMPARE(names.value(TrackMenuModel::TitleRole), QByteArray("title"));
        QCOMPARE(names.value(TrackMenuModel::ValueRole), QByteArray("value"));
    }

    void setRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Counts signals, not rows, unlike the next two columns. A case that changes several rows
        // would therefore depend on how the model groups them.
        QTest::addColumn<int>("changed"); // dataChanged signals
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        const QStringList two{"auto//0", "no//1"};
        QTest::newRow("first list") << QStringList{} << two << 0 << 2 << 0;
        QTest::newRow("same list") << two << two << 0 << 0 << 0;
        QTest::newRow("streams arrive") << two << (two + QStringList{"English/SDH/2", "French//3"}) << 0 << 2 << 0;
        QTest::newRow("one title changes") << QStringList{"auto//0", "no//1", "English//2"}
                                           << QStringList{"auto//0", "no//1", "English/SDH/2"} << 1 << 0 << 0;
        QTest::newRow("fewer streams") << QStringList{"auto//0", "no//1", "English//2", "French//3"} << two << 0 << 0
                                       << 2;
        QTest::newRow("cleared") << two << QStringList{} << 0 << 0 << 2;
        // Row 0 turns from A into X in place, B stays untouched and C goes from the end: one
        // change, no insertion, one removal.
        QTest::newRow("other list, shorter") << QStringList{"A//0", "B//1", "C//2"} << QStringList{"X//0", "B//1"} << 1
                                             << 0 << 1;
    }
    void setRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, changed);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        TrackMenuModel model;
        // Attached before the first fill, so the tester checks the model's consistency through
        // both updates and reports a violation as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));
        // The spies start only after the first list is in, so they record just the step from
        // before to after.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &TrackMenuModel::countChanged);
        model.setRows(rowsOf(after));
        QCOMPARE(playertest::menuTexts(model), after);
        QCOMPARE(int(changes.size()), changed);
        int insertedRows = 0;
        // The arguments of rowsInserted are parent, first and last, with last inclusive: first 2
        // and last 3 make two rows. Summing them accepts one signal for the range or one per row.
        for (const auto &signal : inserts)
            insertedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        int removedRows = 0;
        for (const auto &signal : removes)
            removedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        QCOMPARE(insertedRows, inserted);
        QCOMPARE(removedRows, removed);
        // A reset would make a view rebuild all its entries, even if the final texts were right.
        QCOMPARE(resets.size(), 0);
        // One notification is expected per update that alters the size, however many rows come or
        // go.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        QCOMPARE(model.count(), int(after.size()));
    }
};

QTEST_GUILESS_MAIN(TestTrackMenuModel)
#include "tst_track_menu_model.moc"
