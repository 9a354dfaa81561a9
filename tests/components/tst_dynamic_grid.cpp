// The rows of the dynamic-height grids over a list model, through every kind of change a
// model makes (reset to more, fewer, none or as many rows, rows changed, inserted, removed
// and moved, a new order), also while the count the grid is told still has its old value;
// and the grid view over library items, reset to a longer, shorter, empty or equally long
// list, also while scrolled to its end.
#include "view_fixture.h"

#include "components/models/item_list_model.h"

#include <QAbstractListModel>
#include <QRegularExpression>

#include <algorithm>

using comptest::ViewFixture;

namespace {

// A list of names with one role, "name", changed the ways a model can change.
class NameList final : public QAbstractListModel
{
public:
    enum { NameRole = Qt::UserRole + 1 };

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != NameRole || !index.isValid() || index.row() >= m_names.size())
            return {};
        return m_names.at(index.row());
    }
    QHash<int, QByteArray> roleNames() const override { return {{NameRole, "name"}}; }

    const QStringList &names() const { return m_names; }
    void reset(const QStringList &names)
    {
        beginResetModel();
        m_names = names;
        endResetModel();
    }
    void rename(int row, const QString &name)
    {
        m_names[row] = name;
        Q_EMIT dataChanged(index(row), index(row), {NameRole});
    }
    void insert(int row, const QStringList &names)
    {
        beginInsertRows({}, row, row + int(names.size()) - 1);
        for (int i = 0; i < names.size(); ++i)
            m_names.insert(row + i, names.at(i));
        endInsertRows();
    }
    void remove(int row, int count)
    {
        beginRemoveRows({}, row, row + count - 1);
        m_names.remove(row, count);
        endRemoveRows();
    }
    void move(int from, int to)
    {
        // `to` as beginMoveRows counts it: the row before which the moved one lands.
        beginMoveRows({}, from, from, {}, to);
        m_names.move(from, to > from ? to - 1 : to);
        endMoveRows();
    }
    void sort()
    {
        Q_EMIT layoutAboutToBeChanged();
        std::sort(m_names.begin(), m_names.end());
        Q_EMIT layoutChanged();
    }

private:
    QStringList m_names;
};

std::vector<EmbyItem> named(const QString &prefix, int count)
{
    std::vector<EmbyItem> items;
    for (int i = 0; i < count; ++i) {
        EmbyItem item;
        item.Id = prefix + QString::number(i);
        item.Name = prefix + QString::number(i);
        items.push_back(item);
    }
    return items;
}

} // namespace

class TestDynamicGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_f;

    // The cell of each slot of the three rows, in index order, up to the first empty slot.
    QList<QQuickItem *> rowCells() const
    {
        QList<QQuickItem *> cells;
        for (int r = 0; r < 3; ++r) {
            QQuickItem *row = m_f->find(QStringLiteral("row%1").arg(r));
            if (!row)
                return cells;
            for (QQuickItem *slot : row->childItems()) {
                const QList<QQuickItem *> inSlot = slot->childItems();
                if (inSlot.isEmpty())
                    return cells;
                cells << inSlot.first();
            }
        }
        return cells;
    }

    // The names the cells of the three rows show, each checked against its index.
    QStringList shownNames() const
    {
        QStringList names;
        const QList<QQuickItem *> cells = rowCells();
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i]->property("index").toInt() != i)
                return {QStringLiteral("cell %1 has index %2").arg(i).arg(cells[i]->property("index").toInt())};
            names << cells[i]->property("name").toString();
        }
        return names;
    }

    // The names on the cards a user sees inside the grid's view, in reading order.
    QStringList seenCards() const
    {
        QQuickItem *grid = m_f->find(QStringLiteral("recordGrid"));
        const QRectF view = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()));
        QList<QQuickItem *> cards;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QLatin1String("card")) {
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (box.intersects(view) && box.height() > 0)
                    cards << item;
                return;
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(grid);
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF(0, 0)), pb = b->mapToScene(QPointF(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList names;
        for (QQuickItem *card : cards)
            names << card->property("name").toString();
        return names;
    }

    // Scrolls the grid down to its twenty-first row (of 72 each), well past a short list's
    // end: the view's own position, as the wheel's steps on the offscreen platform are too
    // uneven to count on.
    bool scrollGridDown()
    {
        QQuickItem *grid = m_f->find(QStringLiteral("recordGrid"));
        grid->setProperty("contentY", 20 * 72.0);
        return QTest::qWaitFor([this] { return seenCards().value(0) == QStringLiteral("a80"); }, 5000);
    }

private slots:
    void init()
    {
        m_f = std::make_unique<ViewFixture>();
        QVERIFY(m_f->load(comptest::qmlFile(QStringLiteral("dynamic_grid.qml"))));
        // What a cell that cannot be made, or a row that asks for a row the model lacks, logs.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("out of range|not made|Required property|TypeError")));
    }

    void cleanup()
    {
        m_f.reset();
    }

    // Each change as the model makes it: at once the cells show the model's rows as far as
    // both the model and the old count reach; once the count follows, all of them.
    void rowsFollowEveryChange_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("after");
        const QStringList five{"a", "b", "c", "d", "e"};
        QTest::newRow("reset to more") << QStringList{"a", "b"} << "reset" << QStringList{"p", "q", "r", "s", "t", "u", "v"};
        QTest::newRow("reset to fewer") << five << "reset" << QStringList{"night"};
        QTest::newRow("reset to none") << five << "reset" << QStringList{};
        QTest::newRow("reset from none") << QStringList{} << "reset" << QStringList{"x", "y"};
        QTest::newRow("reset to as many") << five << "reset" << QStringList{"v", "w", "x", "y", "z"};
        QTest::newRow("one renamed") << five << "rename 2" << QStringList{"a", "b", "zz", "d", "e"};
        QTest::newRow("inserted first") << five << "insert 0" << QStringList{"n", "a", "b", "c", "d", "e"};
        QTest::newRow("inserted between") << five << "insert 3" << QStringList{"a", "b", "c", "n", "d", "e"};
        QTest::newRow("appended") << five << "insert 5" << QStringList{"a", "b", "c", "d", "e", "n"};
        QTest::newRow("first removed") << five << "remove 0" << QStringList{"b", "c", "d", "e"};
        QTest::newRow("last removed") << five << "remove 4" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("all removed") << five << "remove all" << QStringList{};
        QTest::newRow("moved forward") << five << "move 0 3" << QStringList{"b", "c", "a", "d", "e"};
        QTest::newRow("moved back") << five << "move 4 1" << QStringList{"a", "e", "b", "c", "d"};
        QTest::newRow("sorted") << QStringList{"d", "b", "e", "a", "c"} << "sort" << five;
    }

    void rowsFollowEveryChange()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, change);
        QFETCH(QStringList, after);
        NameList names;
        names.reset(before);
        m_f->root()->setProperty("names", QVariant::fromValue<QObject *>(&names));
        m_f->root()->setProperty("namesCount", int(before.size()));
        QCOMPARE(shownNames(), before);
        QQuickItem *kept = rowCells().value(0);

        const QStringList words = change.split(u' ');
        if (words[0] == u"reset")
            names.reset(after);
        else if (words[0] == u"rename")
            names.rename(words[1].toInt(), after[words[1].toInt()]);
        else if (words[0] == u"insert")
            names.insert(words[1].toInt(), {QStringLiteral("n")});
        else if (words[0] == u"remove")
            names.remove(words[1] == u"all" ? 0 : words[1].toInt(), words[1] == u"all" ? int(before.size()) : 1);
        else if (words[0] == u"move")
            names.move(words[1].toInt(), words[2].toInt());
        else if (words[0] == u"sort")
            names.sort();
        QCOMPARE(names.names(), after);
        QCOMPARE(shownNames(), after.mid(0, std::min(before.size(), after.size())));

        m_f->root()->setProperty("namesCount", int(after.size()));
        QCOMPARE(shownNames(), after);
        // A cell whose index is still shown is kept: the row writes the new values into it.
        if (kept && !after.isEmpty())
            QCOMPARE(rowCells().value(0), kept);
        // The rows are as high as their tallest cell (20 + the name's length), the empty ones
        // nothing but their gap.
        for (int r = 0; r < 3; ++r) {
            qreal tallest = 0;
            for (const QString &name : after.mid(r * 3, 3))
                tallest = std::max<qreal>(tallest, 20 + name.size());
            QCOMPARE(m_f->find(QStringLiteral("row%1").arg(r))->implicitHeight(), (r > 0 ? 12 : 0) + tallest);
        }

        // Cells no longer shown go; none is left over.
        QTRY_COMPARE(ViewFixture::findIn(m_f->find(QStringLiteral("rows")), QStringLiteral("cell")) != nullptr,
                     !after.isEmpty());
    }

    // A model that goes away takes the cells with it; another one fills them again.
    void rowsFollowAnotherModel()
    {
        NameList one, two;
        one.reset({"a", "b", "c", "d"});
        two.reset({"x"});
        m_f->root()->setProperty("names", QVariant::fromValue<QObject *>(&one));
        m_f->root()->setProperty("namesCount", 4);
        QCOMPARE(shownNames(), (QStringList{"a", "b", "c", "d"}));
        m_f->root()->setProperty("names", QVariant::fromValue<QObject *>(&two));
        QCOMPARE(shownNames(), QStringList{"x"});
        {
            NameList gone;
            gone.reset({"g", "h"});
            m_f->root()->setProperty("names", QVariant::fromValue<QObject *>(&gone));
            QCOMPARE(shownNames(), (QStringList{"g", "h"}));
        }
        QCOMPARE(shownNames(), QStringList());
    }

    // What the user sees in the grid after the list is replaced: the new list from where
    // the view stands, or up to the new end when the view stood beyond it.
    void gridShowsTheNewList_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("longer") << 3 << 40 << false;
        QTest::newRow("shorter") << 40 << 2 << false;
        QTest::newRow("one left") << 2 << 1 << false;
        QTest::newRow("empty") << 10 << 0 << false;
        QTest::newRow("from empty") << 0 << 6 << false;
        QTest::newRow("as long") << 8 << 8 << false;
        QTest::newRow("shorter while scrolled") << 200 << 6 << true;
        QTest::newRow("a little shorter while scrolled") << 200 << 180 << true;
        QTest::newRow("longer while scrolled") << 120 << 200 << true;
        QTest::newRow("empty while scrolled") << 200 << 0 << true;
    }

    void gridShowsTheNewList()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, scrolled);
        ItemListModel records;
        records.setItems(named(QStringLiteral("a"), before));
        m_f->root()->setProperty("records", QVariant::fromValue(&records));
        if (before > 0)
            QTRY_VERIFY(!seenCards().isEmpty());
        if (scrolled) {
            QVERIFY(scrollGridDown());
        }
        QQuickItem *grid = m_f->find(QStringLiteral("recordGrid"));
        const qreal stoodAt = grid->property("contentY").toReal() - grid->property("originY").toReal();

        records.setItems(named(QStringLiteral("b"), after));
        // Rows of 60 and 12 between them: 300 high shows parts of five rows, up to 20 cards.
        QStringList expected;
        QTRY_COMPARE(grid->property("count").toInt(), (after + 3) / 4);
        // The view keeps its place as long as the new list reaches it, else it comes back to
        // the new end.
        const qreal end = std::max<qreal>(0, std::ceil(after / 4.0) * 72 - 12 - 300);
        // From the first row's top: the view's origin moves as it lays out rows anew.
        const auto fromTop = [grid] { return grid->property("contentY").toReal() - grid->property("originY").toReal(); };
        QTRY_COMPARE(fromTop(), std::min(stoodAt, end));
        QTRY_VERIFY(!grid->property("moving").toBool());
        const qreal top = fromTop();
        const int firstRow = int(top / 72);
        for (int i = firstRow * 4; i < after && i < (firstRow + 5) * 4; ++i) {
            const qreal rowTop = (i / 4) * 72.0;
            if (rowTop < top + 300 && rowTop + 60 > top)
                expected << QStringLiteral("b%1").arg(i);
        }
        QTRY_COMPARE(seenCards(), expected);
        if (after > 0)
            QVERIFY(!expected.isEmpty());
    }
};

QTEST_MAIN(TestDynamicGrid)
#include "tst_dynamic_grid.moc"
