// The navigation, input and layout parts headless: side navigation on the real router,
// stepper, dropdown, dynamic-height grids, keep-alive wrapper and the reorderable list.
#include "view_fixture.h"

#include "components/models/item_list_model.h"
#include "components/models/select_option_model.h"
#include "models/server.h"
#include "registry/registry.h"
#include "router/router.h"

#include <QQmlProperty>
#include <QVariantList>

using comptest::ViewFixture;

namespace {

// A binding that registers nothing, so the routes in initTestCase can be entered without creating
// what a real page depends on.
class NoBinding final : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override {}
};

// Walks depth first and adds an item before its children, so the result follows the order of the
// visual tree. A match does not end the descent: named items inside a named item are found too.
void collect(QQuickItem *item, const QString &prefix, QList<QQuickItem *> *found)
{
    if (item->objectName().startsWith(prefix))
        *found << item;
    // childItems follows the visual parent, not the QObject parent, so delegates that were moved
    // into another item are found where they are shown.
    for (QQuickItem *child : item->childItems())
        collect(child, prefix, found);
}

// Items in the visual tree below `root` whose name starts with `prefix`.
QList<QQuickItem *> childrenNamed(QQuickItem *root, const QString &prefix)
{
    QList<QQuickItem *> found;
    // The walk starts at root itself, so a root whose own name has the prefix is part of the
    // result and counts in its size.
    collect(root, prefix, &found);
    return found;
}

} // namespace

// Drives the parts of one QML page, layout_parts.qml, with real pointer and key events and reads
// the outcome from item properties, from report lists on the page's root and from the router. The
// routes are set once; init then refills the option models and loads a new page for every test,
// and cleanup destroys the page before it resets the router. The router is a single shared
// instance, so a test that navigates relies on that reset to leave nothing behind.
class TestLayoutParts : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_f;
    kv::Router &m_router = kv::Router::instance();
    // The two selectors' rows, as a detail controller holds them.
    SelectOptionModel m_oneOption;
    // Refilled in init, because mediaSelect replaces its rows.
    SelectOptionModel m_selectOptions;
    // The values differ from each other here; mediaSelect adds a row that repeats the first value
    // to check the lookup. The second row has no subtitle.
    const std::vector<Select> m_threeRows{{.title = QStringLiteral("1080p"), .subtitle = QStringLiteral("H264"), .value = QStringLiteral("a")},
                                          {.title = QStringLiteral("720p"), .value = QStringLiteral("b")},
                                          {.title = QStringLiteral("4K"), .subtitle = QStringLiteral("HEVC"), .value = QStringLiteral("c")}};

    // The page's root collects each part's signals in a list property; a test that wants to count
    // from zero writes an empty list to it.
    QVariantList reports(const char *name) const { return m_f->root()->property(name).toList(); }
    // Reads the text as drawn, so the number of decimals is checked along with the value: 5 has to
    // appear as 5.0.
    QString valueText(const QString &input) const
    {
        return ViewFixture::findIn(m_f->find(input), QStringLiteral("valueText"))->property("text").toString();
    }
    QQuickItem *button(const QString &input, const char *name) const
    {
        return ViewFixture::findIn(m_f->find(input), QString::fromLatin1(name));
    }
    // The default argument is evaluated where press is called, so the location passed on to the
    // click is the line in the test and not this helper.
    bool press(const QString &input, const char *name,
               const std::source_location at = std::source_location::current()) const
    {
        return kvtest::click(m_f->view.get(), button(input, name), at);
    }

private slots:
    // Runs once, before the first init, so the routes are in place when any page is loaded.
    void initTestCase()
    {
        QList<kv::RouteDef> routes;
        // The entries have an empty page URL and no transition: the tests look at the router's
        // state, not at a page it shows.
        for (const char *name : {"/emby-home", "/emby-search", "/emby-favorite"})
            routes.append({QString::fromLatin1(name), std::make_shared<NoBinding>(), QUrl(), kv::Transition::None, {}});
        m_router.setRoutes(routes);
    }

    // Although it stands among the private slots, Qt Test does not run it as a test, because it
    // returns a value.
    static Server den()
    {
        Server server;
        server.name = QStringLiteral("Den");
        server.scheme = QStringLiteral("http");
        server.host = QStringLiteral("127.0.0.1");
        server.port = 8096;
        server.username = QStringLiteral("alice");
        // The key is computed from the server itself, so this comes after the other fields are
        // filled in.
        server.serverKey = encodeServerRemark(server);
        return server;
    }

    void init()
    {
        m_oneOption.setRows({{.title = QStringLiteral("Only"), .value = QStringLiteral("x")}});
        // Puts the three rows back, whatever the test before did to the model.
        m_selectOptions.setRows(m_threeRows);
        m_f = std::make_unique<ViewFixture>();
        // The models go in as pointers, so rows set later on m_selectOptions reach the dropdown
        // that is already loaded. The server goes in as a value.
        QVERIFY(m_f->load(comptest::qmlFile(QStringLiteral("layout_parts.qml")),
                          {{QStringLiteral("oneOption"), QVariant::fromValue(&m_oneOption)},
                           {QStringLiteral("selectOptions"), QVariant::fromValue(&m_selectOptions)},
                           {QStringLiteral("server"), QVariant::fromValue(den())}}));
    }

    void cleanup()
    {
        // The page goes first, so none of its items is left to react when the router drops its
        // routes.
        m_f.reset();
        m_router.reset();
    }

    void sidebarReplacesThePage()
    {
        // Starts from a stack with a single page. The later checks that depth is still 1 show that
        // the sidebar replaces the page instead of pushing another on top.
        m_router.offAllNamed(QStringLiteral("/emby-search"));
        QCOMPARE(m_router.depth(), 1);
        QQuickItem *sidebar = m_f->find(QStringLiteral("sidebar"));
        // The pointer is kept to tell the same route object from a new one with the same name.
        kv::Route *before = m_router.current();

        // Search is the current page already, so choosing it again must not rebuild the route.
        m_f->click(ViewFixture::findIn(sidebar, QStringLiteral("navSearch")));
        QCOMPARE(m_router.current(), before);

        m_f->click(ViewFixture::findIn(sidebar, QStringLiteral("navHome")));
        QCOMPARE(m_router.currentRouteName(), QStringLiteral("/emby-home"));
        QCOMPARE(m_router.depth(), 1);
        // Home receives the server and nothing else; the favourites entry below is entered without
        // arguments.
        QCOMPARE(m_router.current()->arguments().keys(), QStringList{QStringLiteral("server")});
        // The name is an optional in Server, so the expected value is wrapped in one to compare
        // equal types.
        QCOMPARE(m_router.current()->arguments().value(QStringLiteral("server")).value<Server>().name,
                 std::optional<QString>(QStringLiteral("Den")));

        m_f->click(ViewFixture::findIn(sidebar, QStringLiteral("navFavorite")));
        QCOMPARE(m_router.currentRouteName(), QStringLiteral("/emby-favorite"));
        QCOMPARE(m_router.depth(), 1);
        QVERIFY(m_router.current()->arguments().isEmpty());

        // An index outside the three entries does nothing.
        QMetaObject::invokeMethod(sidebar, "choose", Q_ARG(QVariant, 5));
        QCOMPARE(m_router.currentRouteName(), QStringLiteral("/emby-favorite"));
    }

    // A side-navigation entry under the pointer shows it: its pill is drawn while hovered,
    // and goes when the pointer leaves.
    void sidebarEntryShowsTheHover()
    {
        QQuickItem *sidebar = m_f->find(QStringLiteral("sidebar"));
        QQuickItem *home = ViewFixture::findIn(sidebar, QStringLiteral("navHome"));
        QQuickItem *pill = ViewFixture::findIn(home, QStringLiteral("indicator"));
        QVERIFY(pill);
        QQuickWindow *window = m_f->view.get();
        // Returns the colour the pill has on screen at this moment. Pending polish is awaited
        // first, as the grab would otherwise show the layout from before the change.
        const auto pillPixel = [&] {
            QQuickTest::qWaitForPolish(window);
            const QImage shot = window->grabWindow();
            // Beside the icon, inside the pill.
            const QPointF at = pill->mapToScene(QPointF(6, pill->height() / 2)) * shot.devicePixelRatio();
            return QColor(shot.pixel(at.toPoint()));
        };
        // The pointer is parked in the far corner first, so the reference colour is taken without
        // hover wherever an earlier move left it.
        QVERIFY(kvtest::move(window, QPoint(window->width() - 2, window->height() - 2)));
        const QColor away = pillPixel();
        QVERIFY(kvtest::hover(window, home));
        QTRY_VERIFY(home->property("hovered").toBool());
        const QColor over = pillPixel();
        // Sum of the differences of the three channels. A change of 7 in each gives 21 and passes;
        // 6 in each gives 18 and does not.
        const int change = std::abs(over.red() - away.red()) + std::abs(over.green() - away.green())
                           + std::abs(over.blue() - away.blue());
        QVERIFY2(change >= 20, qPrintable(QStringLiteral("%1 hovered, %2 not").arg(over.name(), away.name())));
        QVERIFY(kvtest::move(window, QPoint(window->width() - 2, window->height() - 2)));
        // Each retry grabs the window again, so a fade has time to end at exactly the first
        // colour.
        QTRY_COMPARE(pillPixel(), away);
    }

    void numberInputSteps()
    {
        const QString a = QStringLiteral("numberA");
        // A starts at its lower bound, 5, so minus is disabled until the first step up.
        QVERIFY(!button(a, "minusButton")->isEnabled());
        QVERIFY(button(a, "plusButton")->isEnabled());
        QCOMPARE(valueText(a), QStringLiteral("5.0"));
        press(a, "plusButton");
        QCOMPARE(valueText(a), QStringLiteral("6.0"));
        QCOMPARE(reports("numberReports"), QVariantList{6.0});
        QVERIFY(button(a, "minusButton")->isEnabled());
        QVERIFY(m_f->find(a)->width() <= 150);
        QCOMPARE(m_f->find(a)->height(), 30.0);

        // Not clamped: 9.5 + 1 passes max, then plus is disabled.
        m_f->root()->setProperty("numberReports", QVariantList());
        const QString b = QStringLiteral("numberB");
        // B starts at 9.5. The bound is tested before the step and not applied to its result,
        // which is why 10.5 is shown and reported.
        press(b, "plusButton");
        QCOMPARE(valueText(b), QStringLiteral("10.5"));
        QCOMPARE(reports("numberReports"), QVariantList{10.5});
        QVERIFY(!button(b, "plusButton")->isEnabled());
        // A click on the disabled button must add no report; the size below stays at 1.
        QVERIFY(kvtest::clickDisabled(m_f->view.get(), button(b, "plusButton")));
        QCOMPARE(reports("numberReports").size(), 1);

        // Steps of 0.1 keep the value rounded to one decimal, so they stop at the bound
        // (0.3 - 0.1 - 0.1 - 0.1 is not 0 in floating point).
        m_f->root()->setProperty("numberReports", QVariantList());
        const QString c = QStringLiteral("numberC");
        // 0.3 - 0.1 gives 0.19999999999999998 in doubles; the rounded 0.2 is what gets reported
        // and what the next step starts from.
        press(c, "minusButton");
        QCOMPARE(valueText(c), QStringLiteral("0.2"));
        press(c, "minusButton");
        QCOMPARE(valueText(c), QStringLiteral("0.1"));
        QCOMPARE(m_f->find(c)->property("current").toDouble(), 0.1);
        press(c, "minusButton");
        QCOMPARE(valueText(c), QStringLiteral("0.0"));
        // Minus is disabled because the value reached is exactly the bound; a tiny remainder above
        // 0 would have left it enabled.
        QVERIFY(!button(c, "minusButton")->isEnabled());
        QCOMPARE(reports("numberReports"), (QVariantList{0.2, 0.1, 0.0}));

        // A later value does not reset the shown one.
        m_f->find(a)->setProperty("value", 20);
        QCOMPARE(valueText(a), QStringLiteral("6.0"));
    }

    // The stepper takes the focus as a whole: Left/Minus and Right/Plus act as its buttons,
    // with the same bounds and reports; other keys change nothing.
    void numberInputFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariantList>("reported");

        // Both keys stand for the minus button, which is disabled at 5, so nothing is shown or
        // reported.
        QTest::newRow("left at min") << "numberA" << QList<int>{Qt::Key_Left, Qt::Key_Minus} << "5.0" << QVariantList{};
        QTest::newRow("right and plus") << "numberA" << QList<int>{Qt::Key_Right, Qt::Key_Plus} << "7.0"
                                        << QVariantList{6.0, 7.0};
        // The first key takes 9.5 to 10.5; the second finds the value past the bound and is
        // ignored, which leaves one report.
        QTest::newRow("plus past max, then stops") << "numberB" << QList<int>{Qt::Key_Plus, Qt::Key_Right} << "10.5"
                                                   << QVariantList{10.5};
        QTest::newRow("tenths down") << "numberC" << QList<int>{Qt::Key_Minus, Qt::Key_Left} << "0.1"
                                     << QVariantList{0.2, 0.1};
        // Digits are not typed into the stepper, and Up and Down do not step it. The test also
        // checks that they leave the focus where it is.
        QTest::newRow("other keys") << "numberA" << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_5}
                                    << "5.0" << QVariantList{};
    }

    void numberInputFromTheKeyboard()
    {
        QFETCH(QString, input);
        QFETCH(QList<int>, keys);
        QFETCH(QString, shown);
        QFETCH(QVariantList, reported);

        QQuickItem *number = m_f->find(input);
        // Tab has to stop at the stepper as a whole, and its frame is the sign of that, so it is
        // hidden before the focus arrives and visible after.
        QVERIFY(number->activeFocusOnTab());
        QVERIFY(!ViewFixture::findIn(number, QStringLiteral("focusFrame"))->isVisible());
        QVERIFY(kvtest::tabTo(m_f->view.get(), number));
        QTRY_VERIFY(number->hasActiveFocus());
        QVERIFY(ViewFixture::findIn(number, QStringLiteral("focusFrame"))->isVisible());
        for (int k : keys)
            m_f->tap(k);
        QCOMPARE(valueText(input), shown);
        QCOMPARE(reports("numberReports"), reported);
        QVERIFY(number->hasActiveFocus());
        // The buttons stay pointer-only.
        QCOMPARE(button(input, "plusButton")->property("focusPolicy").toInt(), int(Qt::NoFocus));
    }

    void mediaSelect()
    {
        QQuickItem *one = m_f->find(QStringLiteral("selectOne"))->findChild<QQuickItem *>(QStringLiteral("dropdown"));
        // With a single option there is nothing to choose: the box is disabled but still shows the
        // option's title.
        QVERIFY(!one->isEnabled());
        QCOMPARE(m_f->find(QStringLiteral("selectOne"))->findChild<QQuickItem *>(QStringLiteral("headerTitle"))->property("text"),
                 QVariant(QStringLiteral("Only")));
        QQuickItem *label = m_f->find(QStringLiteral("selectOne"))->findChild<QQuickItem *>(QStringLiteral("label"));
        QCOMPARE(label->width(), 50.0);

        QQuickItem *three = m_f->find(QStringLiteral("selectThree"))->findChild<QQuickItem *>(QStringLiteral("dropdown"));
        QVERIFY(three->isEnabled());
        // The label is an item of the selector in both cases; here it is merely hidden, so the
        // lookup still finds it.
        QVERIFY(!m_f->find(QStringLiteral("selectThree"))->findChild<QQuickItem *>(QStringLiteral("label"))->isVisible());
        // Picks the third entry, index 2. The page records the report without changing
        // selectedIndex, so the title checked below is still the first row's.
        QVERIFY(kvtest::pick(m_f->view.get(), three, 2));
        QCOMPARE(reports("selectReports"), QVariantList{2});
        // The owner keeps its choice: the box shows that, not the entry last picked.
        QQuickItem *threeTitle = m_f->find(QStringLiteral("selectThree"))->findChild<QQuickItem *>(QStringLiteral("headerTitle"));
        QCOMPARE(threeTitle->property("text"), QVariant(QStringLiteral("1080p")));
        m_f->find(QStringLiteral("selectThree"))->setProperty("selectedIndex", 1);
        QCOMPARE(threeTitle->property("text"), QVariant(QStringLiteral("720p")));
        // Back to the first row, so the duplicate check starts from the selection the page had at
        // load.
        m_f->find(QStringLiteral("selectThree"))->setProperty("selectedIndex", 0);

        // Two options with one value: the first of them is reported.
        std::vector<Select> options = m_threeRows;
        // The copy has another title but the same value as row 0, and lands at index 3.
        Select copy = options[0];
        copy.title = QStringLiteral("again");
        options.push_back(copy);
        m_selectOptions.setRows(options);
        m_f->root()->setProperty("selectReports", QVariantList());
        QVERIFY(kvtest::pick(m_f->view.get(), three, 3));
        // Entry 3 was clicked, yet 0 is reported: the choice is looked up by value, and the first
        // row with that value wins.
        QCOMPARE(reports("selectReports"), QVariantList{0});
    }

    void dynamicHeightGridRows()
    {
        QQuickItem *grid = m_f->find(QStringLiteral("dynamicGrid"));
        // Ten cells in four columns need three rows. The view's own count is the number of rows,
        // not of cells.
        QCOMPARE(grid->property("rows").toInt(), 3);
        QCOMPARE(grid->property("count").toInt(), 3);
        QTRY_VERIFY(m_f->find(QStringLiteral("cell9")));
        // Slots of (400 - 3 * 12) / 4 = 91; rows 50 high (the tallest cell), 12 apart.
        for (int i = 0; i < 10; ++i) {
            QQuickItem *cell = m_f->find(QStringLiteral("cell%1").arg(i));
            QVERIFY(cell);
            QCOMPARE(cell->width(), 91.0);
            // Positions are taken relative to the content item, so they do not depend on how far
            // the grid is scrolled.
            const QPointF at = cell->mapToItem(grid->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
            // Cell 6, for example, is in column 2 of row 1: x = 2 * 103 = 206 and y = 62.
            QCOMPARE(at.x(), (i % 4) * (91.0 + 12));
            QCOMPARE(at.y(), (i / 4) * (50.0 + 12));
        }
        QVERIFY(!m_f->find(QStringLiteral("cell10")));
        // Two parents up from the cell: the first is its slot, the second the row.
        QQuickItem *row2 = m_f->find(QStringLiteral("cell8"))->parentItem()->parentItem();
        const auto places = childrenNamed(row2, QStringLiteral("slot"));
        // The last row has two cells but still four slots, which keeps its cells as wide as those
        // in the full rows.
        QCOMPARE(places.size(), 4);
        for (QQuickItem *place : places)
            QCOMPARE(place->width(), 91.0);
        // The gap of 12 is part of the row's own height, above the cells.
        QCOMPARE(row2->height(), 12.0 + 30.0); // cells 8 and 9: 20 and 30 high

        m_f->root()->setProperty("gridItems", 0);
        QTRY_COMPARE(grid->property("count").toInt(), 0);
    }

    // Cells made from a model's delegates: placed like the builder's (here at the bottom of
    // their row), added as rows come, updated in place, handed back with the model.
    void dynamicHeightGridOverItems()
    {
        // Builds records that differ only in Name, which the cells are named after.
        const auto items = [](const QStringList &names) {
            std::vector<EmbyItem> list;
            for (const QString &name : names) {
                EmbyItem item;
                item.Name = name;
                list.push_back(item);
            }
            return list;
        };
        // Lives only as long as this function while the page outlives it, so the property that
        // points to it is cleared at the end.
        ItemListModel records;
        records.setItems(items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
        m_f->root()->setProperty("gridRecords", QVariant::fromValue(&records));
        QQuickItem *grid = m_f->find(QStringLiteral("recordGrid"));
        QQuickItem *content = grid->property("contentItem").value<QQuickItem *>();
        QTRY_VERIFY(m_f->find(QStringLiteral("record-d")));
        // Slots of (400 - 2 * 12) / 3; the first row is 40 high (b), its cells at its bottom.
        const qreal slot = (400.0 - 2 * 12) / 3;
        // Cells a and c are 30 high in a row of 40, hence y = 10. Cell d opens the second row, 12
        // below the first.
        const struct { const char *name; qreal x, y; } places[] = {
            {"record-a", 0, 10}, {"record-b", slot + 12, 0}, {"record-c", 2 * (slot + 12), 10}, {"record-d", 0, 40 + 12}};
        for (const auto &place : places) {
            QQuickItem *cell = m_f->find(QString::fromLatin1(place.name));
            QVERIFY2(cell, place.name);
            QCOMPARE(cell->width(), slot);
            QCOMPARE(cell->mapToItem(content, QPointF(0, 0)), QPointF(place.x, place.y));
        }

        // Rows added at the end fill the second row's free slots.
        records.append(items({QStringLiteral("e"), QStringLiteral("f")}));
        QTRY_VERIFY(m_f->find(QStringLiteral("record-f")));
        // f is index 5: third column of the second row, next to d and e, so no new row was
        // started.
        QCOMPARE(m_f->find(QStringLiteral("record-f"))->mapToItem(content, QPointF(0, 0)), QPointF(2 * (slot + 12), 40 + 12));
        // Six cells for six records: filling up the row left no duplicates behind.
        QCOMPARE(childrenNamed(grid, QStringLiteral("record-")).size(), 6);

        // Rows changed in place keep their cells and show the new value; the first row is
        // as tall as its cells again.
        QQuickItem *first = m_f->find(QStringLiteral("record-a"));
        // Only the second name changes, from b to z. The first row shrinks from 40 to 30, so a
        // moves from y = 10 to 0 and d from 52 to 42.
        records.setItems(items({QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("d"),
                                QStringLiteral("e"), QStringLiteral("f")}));
        QTRY_VERIFY(m_f->find(QStringLiteral("record-z")));
        // The same item as before shows that the row was updated and not built anew.
        QCOMPARE(m_f->find(QStringLiteral("record-a")), first);
        QCOMPARE(first->mapToItem(content, QPointF(0, 0)), QPointF(0, 0));
        // The view moves the second row up at its next layout.
        QTRY_COMPARE(m_f->find(QStringLiteral("record-d"))->mapToItem(content, QPointF(0, 0)), QPointF(0, 30 + 12));
        QCOMPARE(childrenNamed(grid, QStringLiteral("record-")).size(), 6);

        // Without the model the rows hand every cell back.
        m_f->root()->setProperty("gridRecords", QVariant());
        QTRY_COMPARE(childrenNamed(grid, QStringLiteral("record-")).size(), 0);
    }

    void gridsBuildOnlyRowsNearView()
    {
        QTRY_VERIFY(m_f->find(QStringLiteral("big0")));
        const int built = childrenNamed(m_f->find(QStringLiteral("bigGrid")), QStringLiteral("big")).size();
        // The limit is generous, since the exact number depends on the view's height and buffer;
        // the message prints the number built.
        QVERIFY2(built < 200, qPrintable(QString::number(built)));

        QQuickItem *sliver = m_f->find(QStringLiteral("sliver"));
        QVERIFY(m_f->find(QStringLiteral("sliverCell0")));
        QVERIFY(!m_f->find(QStringLiteral("sliverCell399")));
        QVERIFY(childrenNamed(sliver, QStringLiteral("sliverCell")).size() < 40);
        QQuickItem *outer = m_f->find(QStringLiteral("outer"));
        // The content height less the visible height is the furthest scroll position, which brings
        // the last cells into view.
        outer->setProperty("contentY", outer->property("contentHeight").toReal() - outer->height());
        QTRY_VERIFY(m_f->find(QStringLiteral("sliverCell399")));
        // Cells are also discarded once they are far away, so their number stays below 40 at both
        // ends.
        QVERIFY(!m_f->find(QStringLiteral("sliverCell0")));
        QVERIFY(childrenNamed(sliver, QStringLiteral("sliverCell")).size() < 40);
    }

    void keepAliveKeepsStateAcrossScrolling_data()
    {
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    void keepAliveKeepsStateAcrossScrolling()
    {
        QFETCH(bool, keepAlive);
        // Replaces the page from init, because keepAlive is passed when the page is loaded.
        m_f = std::make_unique<ViewFixture>();
        QVERIFY(m_f->load(comptest::qmlFile(QStringLiteral("layout_parts.qml")), {{"keepAlive", keepAlive}}));
        QQuickItem *list = m_f->find(QStringLiteral("keepList"));
        QQuickItem *store = m_f->find(QStringLiteral("store"));
        // A QPointer turns null when the item is deleted, which is how the case without keeping is
        // recognised.
        QPointer<QQuickItem> kept = m_f->find(QStringLiteral("kept"));
        QVERIFY(kept);
        QVERIFY(kept->isVisible());
        // Stands for state that exists only in the item and would be lost if it were rebuilt.
        kept->setProperty("clicks", 3);

        // Far enough that the first delegate is discarded.
        list->setProperty("contentY", 5000);
        // A kept item is parked under the store when its delegate goes; otherwise it is destroyed
        // along with the delegate.
        if (keepAlive)
            QTRY_COMPARE(kept->parentItem(), store);
        else
            QTRY_VERIFY(kept.isNull());
        list->setProperty("contentY", 0);
        QQuickItem *shown = nullptr;
        // The lookup is repeated in each retry, because the item may still be in the store or may
        // not have been built yet. It counts only once it is out of the store and visible.
        QTRY_VERIFY((shown = m_f->find(QStringLiteral("kept"))) && shown->parentItem() != store && shown->isVisible());
        if (keepAlive) {
            // Keeping gives back the very same object with its 3 clicks; without it a new one
            // starts at 0.
            QCOMPARE(shown, kept.data());
            QCOMPARE(shown->property("clicks").toInt(), 3);
        } else {
            QCOMPARE(shown->property("clicks").toInt(), 0);
        }
    }

    void dragAndDropReorders()
    {
        QQuickItem *list = m_f->find(QStringLiteral("dragList"));
        // Looks the handle up by key on each call, so a drag finds its row wherever that row is
        // now.
        auto handleOf = [&](const char *key) {
            return ViewFixture::findIn(list, QStringLiteral("row_") + QLatin1String(key))
                ->findChild<QQuickItem *>(QStringLiteral("dragHandle"));
        };
        auto drag = [&](const char *key, int dy) {
            QQuickItem *handle = handleOf(key);
            QVERIFY(kvtest::drag(m_f->view.get(), handle, kvtest::centreOf(handle), QPoint(0, dy), 10, 30));
        };

        // Rows are 54 high: two rows down takes k0 to index 2.
        drag("k0", 2 * 54 + 10);
        QCOMPARE(m_f->root()->property("reorders").toStringList(), QStringList{QStringLiteral("0>2")});

        // Dropped back at its own place: nothing.
        m_f->root()->setProperty("reorders", QVariantList());
        // 20 pixels is less than half a row, so k3 falls back to its place; k1 is pressed and let
        // go without moving.
        drag("k3", 20);
        drag("k1", 0);
        QCOMPARE(m_f->root()->property("reorders").toStringList(), QStringList());

        // A list in a new order, one entry fewer: rows follow by key, keeping their delegates.
        QPointer<QQuickItem> rowK1 = ViewFixture::findIn(list, QStringLiteral("row_k1"));
        // The page only recorded the drag above; its own list is still k0 to k3, which is what the
        // order after the reversal rests on.
        QVariantList items = m_f->root()->property("dragItems").toList();
        std::reverse(items.begin(), items.end()); // k3 k2 k1 k0
        items.removeAt(1);                        // k3 k1 k0
        m_f->root()->setProperty("dragItems", items);
        QCOMPARE(list->property("count").toInt(), 3);
        // k1 moved from one index to another, and the same item must still represent it.
        QCOMPARE(ViewFixture::findIn(list, QStringLiteral("row_k1")), rowK1.data());
        auto y = [&](const char *key) { return ViewFixture::findIn(list, QStringLiteral("row_") + QLatin1String(key))->y(); };
        // Rows may still be sliding to their places, so the order is polled.
        QTRY_VERIFY(y("k3") < y("k1") && y("k1") < y("k0"));
        QTRY_VERIFY(!ViewFixture::findIn(list, QStringLiteral("row_k2")));

        // Each row shows its place and its entry, and follows both: a kept row's content
        // reads the new entry of its key.
        auto shown = [&](const char *key) {
            // The text is the row's index followed by the entry's name, so a stale index and a
            // stale entry both show up.
            return ViewFixture::findIn(list, QStringLiteral("row_") + QLatin1String(key))
                ->findChild<QQuickItem *>(QStringLiteral("dragText"))->property("text").toString();
        };
        QTRY_COMPARE(shown("k3"), QStringLiteral("0 three"));
        QTRY_COMPARE(shown("k1"), QStringLiteral("1 one"));
        QTRY_COMPARE(shown("k0"), QStringLiteral("2 zero"));
        // The key stays k1 and the name changes, so the row has to be kept while its text follows
        // the new entry.
        items[1] = QVariantMap{{QStringLiteral("key"), QStringLiteral("k1")}, {QStringLiteral("name"), QStringLiteral("uno")}};
        m_f->root()->setProperty("dragItems", items);
        QTRY_COMPARE(shown("k1"), QStringLiteral("1 uno"));
        QCOMPARE(ViewFixture::findIn(list, QStringLiteral("row_k1")), rowK1.data());
    }
};

// The test class is declared in this .cpp file, so its moc output is included right after.
QTEST_MAIN(TestLayoutParts)
#include "tst_layout_parts.moc"
