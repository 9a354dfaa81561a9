// The library page on the real router, headless, against the fake Emby server: the title
// and the four tabs, the All grid with its count and a second page on scroll, a sort pick,
// the first-page error with "Try_again", the later-page error with its retry, a tab tap
// that loads and a swipe that does not, a genre card that opens the item list, and a long
// library, by name or in random order, wheeled to its end and back with the same first rows
// and no page asked for twice.
#include "library_test_support.h"
#include "../../fixtures/accessible.h"
#include "stack_test_support.h"
#include "view_test_support.h"
#include "screen_test.h"

#include "router/page_controller.h"
#include "theme/theme.h"

#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "bindings/emby_library_binding.h"
#include "controllers/emby_library_controller.h"

using namespace librarytest;

class TestEmbyLibraryView : public kvtest::ScreenTest
{
    Q_OBJECT


    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    EmbyLibraryController *openPage(const QString &type = QStringLiteral("Movie"))
    {
        router.toNamed(QStringLiteral("emby-library"),
                       {{"title", "Films"}, {"type", type}, {"parentId", "lib-films"}, {"filter", ""}});
        if (!ui.page() || ui.page()->objectName() != QLatin1String("embyLibraryView"))
            return nullptr;
        return kv::findPageController<EmbyLibraryController>(*router.current());
    }

    // The titles of the cards whose whole card lies inside the grid, in reading order.
    QStringList shownTitles(QQuickItem *grid) const
    {
        const QRectF view = grid->mapRectToScene(kvtest::rectOf(grid));
        QList<QQuickItem *> cards;
        for (QQuickItem *card : ui.all(QStringLiteral("mediaCardV"), grid)) {
            if (card->isVisible() && view.contains(card->mapRectToScene(kvtest::rectOf(card))))
                cards << card;
        }
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList titles;
        for (QQuickItem *card : cards)
            titles << ui.one(QStringLiteral("title"), card)->property("text").toString();
        return titles;
    }

    // Turns the wheel over the middle of the grid, a few notches at a time as a hand spins
    // it, until the view stops moving that way.
    bool wheelToEnd(QQuickItem *grid, int notches)
    {
        const QPointF where = grid->mapToScene(kvtest::centreOf(grid));
        if (!QRectF(QPointF(0, 0), QSizeF(ui.window()->size())).contains(where))
            return false;
        int still = 0;
        for (int turn = 0; turn < 3000 && still < 40; ++turn) {
            const qreal before = grid->property("contentY").toReal();
            QWheelEvent wheel(where, ui.window()->mapToGlobal(where), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // With the time a real wheel's events carry (on the test's mouse clock, which the
            // clicks and drags that follow go on from): the view reads its speed from them.
            QTest::lastMouseTimestamp += 15;
            wheel.setTimestamp(ulong(QTest::lastMouseTimestamp));
            QGuiApplication::sendEvent(ui.window(), &wheel);
            QTest::qWait(15);
            still = grid->property("contentY").toReal() == before ? still + 1 : 0;
        }
        return still >= 40;
    }

    // An answer of the items numbered `numbers`, in that order, of a library of `total`.
    static QByteArray itemsOf(const std::vector<int> &numbers, int total)
    {
        QByteArray items;
        for (int n : numbers)
            items += (items.isEmpty() ? "" : ",") + itemsPage(n, 1, total).split('[').value(1).split(']').value(0);
        return "{\"Items\":[" + items + "],\"TotalRecordCount\":" + QByteArray::number(total) + "}";
    }

    QQuickItem *tabView(const char *name) const { return ui.one(QString::fromLatin1(name)); }
    int cardsIn(const char *view, const char *card = "mediaCardV") const
    {
        return int(ui.all(QString::fromLatin1(card), tabView(view)).size());
    }

    // The library's first page shown, its requests forgotten, and the sort menu opened by
    // a click on its button.
    void openSortMenu(QQuickItem **button)
    {
        auto *library = openPage();
        QVERIFY(library);
        QTRY_COMPARE(library->pagingController()->count(), 30);
        m_emby.clearRequests();
        *button = ui.one("sortButton", tabView("libraryAllView"));
        ui.click(*button);
        QTRY_VERIFY(ui.onScreen(ui.one("sortItem3")));
    }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        registerLibraryClient();
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/emby-library"), std::make_shared<EmbyLibraryBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_library/views/emby_library_view.qml")),
                           kv::Transition::None, {}},
                          kvtest::stubRoute(QStringLiteral("/emby-library-item"), kv::Transition::None),
                          kvtest::stubRoute(QStringLiteral("/emby-media-detail/:id"), kv::Transition::None)});
    }

    void init()
    {
        resetScreens();
        serveLibrary(m_emby, 75);
        storeServers(m_prefs, {server()});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        closeScreens();
    }

    void cleanupTestCase()
    {
        kvtest::runTask(m_prefs->storage()->flush());
        kv::Registry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tabsAndFirstPage()
    {
        auto *library = openPage();
        QVERIFY(library);
        QCOMPARE(ui.one("title")->property("text").toString(), QStringLiteral("Films"));
        QStringList tabs;
        for (int i = 0; i < 4; ++i)
            tabs << ui.one(QStringLiteral("tab%1").arg(i))->property("text").toString();
        QCOMPARE(tabs, (QStringList{"All", "Genre", "Collection", "My starred"}));

        QTRY_VERIFY(cardsIn("libraryAllView") > 0);
        QCOMPARE(startIndexes(m_emby).value(0), QStringLiteral("0"));
        QTRY_COMPARE(ui.one("count", tabView("libraryAllView"))->property("text").toString(), QStringLiteral("75 Items"));
        QCOMPARE(ui.one("currentTitle", tabView("libraryAllView"))->property("text").toString(), QStringLiteral("标题"));
        // Eight columns at 1280 wide.
        auto *grid = ui.one("allGrid");
        QVERIFY(grid);
        QCOMPARE(grid->property("columns").toInt(), 8);
        QVERIFY(qAbs(grid->property("cellWidth").toReal() - 12 - 0.6 * (grid->property("cellHeight").toReal() - 12)) < 0.5);
    }

    void secondPageOnScroll()
    {
        // Three columns: the first page is ten rows, far from the end of the view.
        ui.window()->resize(600, 720);
        auto *library = openPage();
        QVERIFY(library);
        auto *grid = ui.one("allGrid");
        QVERIFY(grid);
        QTRY_COMPARE(grid->property("columns").toInt(), 3);
        QCOMPARE(grid->property("aspectRatio").toReal(), 0.58);
        QTRY_COMPARE(library->pagingController()->count(), 30);
        QTest::qWait(100);
        QCOMPARE(startIndexes(m_emby), QStringList{"0"});

        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE(library->pagingController()->count(), 60);
        QCOMPARE(startIndexes(m_emby).mid(0, 2), (QStringList{"0", "30"}));
    }

    void sortPick()
    {
        QQuickItem *button = nullptr;
        openSortMenu(&button);
        if (QTest::currentTestFailed())
            return;
        ui.click(ui.one("sortItem3"));
        QTRY_VERIFY(!startIndexes(m_emby).isEmpty() && startIndexes(m_emby).constLast() == QLatin1String("0"));
        const auto request = itemRequests(m_emby).constLast();
        QCOMPARE(value(request, "SortBy"), QStringLiteral("DatePlayed,SortName"));
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Ascending"));
        QCOMPARE(value(request, "StartIndex"), QStringLiteral("0"));
        QTRY_COMPARE(ui.one("currentTitle", button)->property("text").toString(), QStringLiteral("播放日期"));
        QCOMPARE(button->property("order").toString(), QStringLiteral("Ascending"));
    }

    // Escape closes the sort menu as it does every other menu, and picks nothing; the
    // keyboard focus is where it was before.
    void escapeClosesTheSortMenu()
    {
        QQuickItem *button = nullptr;
        openSortMenu(&button);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Escape));
        QTRY_VERIFY(!ui.onScreen(ui.one("sortItem3")));
        QVERIFY(!ui.one("sortItem3") || !ui.one("sortItem3")->isVisible());
        // The focus is back on the page, not left on the window's root.
        QQuickItem *focus = ui.window()->activeFocusItem();
        QVERIFY(focus && focus != ui.window()->contentItem());
        QTest::qWait(200);
        QVERIFY(itemRequests(m_emby).isEmpty());
        QCOMPARE(router.currentRouteName(), QStringLiteral("/emby-library"));
    }

    void firstPageErrorAndTryAgain()
    {
        m_emby.on("GET", kItemsPath, kvtest::FakeResponse::empty(500));
        auto *library = openPage();
        QVERIFY(library);
        QTRY_VERIFY(ui.onScreen(ui.one("customFirstPageError", tabView("libraryAllView"))));
        QCOMPARE(ui.one("error", tabView("libraryAllView"))->property("text").toString(),
                 QStringLiteral("fetch data failed"));

        serveLibrary(m_emby, 75);
        ui.click(ui.one("tryAgainButton", tabView("libraryAllView")));
        QTRY_VERIFY(cardsIn("libraryAllView") > 0);
        QVERIFY(!ui.onScreen(ui.one("customFirstPageError", tabView("libraryAllView"))));
    }

    // A long library wheeled down to its end and back up: the last titles show at the end,
    // every page was asked for once, and back at the top the first rows are the ones shown
    // at the start, at once, with no page asked for again; the server is slow on the way back
    // and, in random order, answers every request in another order.
    void longLibraryWheeledToTheEndAndBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("random");

        QTest::newRow("900 by name") << 900 << false;
        QTest::newRow("600 in random order") << 600 << true;
    }

    void longLibraryWheeledToTheEndAndBack()
    {
        QFETCH(int, size);
        QFETCH(bool, random);
        // The server's own state: it outlives the test.
        auto answers = std::make_shared<int>(0);
        auto delayMs = std::make_shared<int>(0);
        if (random) {
            m_prefs->setLibrarySetting(QStringLiteral(R"({"allSortIndex":14})"));
            m_emby.on("GET", kItemsPath, [size, answers, delayMs](const kvtest::RecordedRequest &request) {
                std::vector<int> order(size_t(size), 0);
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(++*answers)));
                const int start = value(request, "StartIndex").toInt();
                const int count = qBound(0, size - start, value(request, "Limit").toInt());
                auto response = kvtest::FakeResponse::json(
                    itemsOf(std::vector<int>(order.begin() + start, order.begin() + start + count), size));
                response.delayMs = *delayMs;
                return response;
            });
        } else {
            serveLibrary(m_emby, size);
        }
        auto *library = openPage();
        QVERIFY(library);
        auto *grid = ui.one("allGrid");
        QVERIFY(grid);
        QTRY_COMPARE(shownTitles(grid).size() >= 16, true);
        const QStringList firstRows = shownTitles(grid).mid(0, 16);
        if (random)
            QCOMPARE(value(itemRequests(m_emby).value(0), "SortBy"), QStringLiteral("Random"));
        else
            QCOMPARE(firstRows.mid(0, 8),
                     (QStringList{"Item 0", "Item 1", "Item 2", "Item 3", "Item 4", "Item 5", "Item 6", "Item 7"}));

        QVERIFY(wheelToEnd(grid, -3));
        QCOMPARE(library->pagingController()->status(), PagedListModel::Completed);
        QCOMPARE(library->pagingController()->count(), size);
        const QStringList atEnd = shownTitles(grid);
        QVERIFY(!atEnd.isEmpty());
        if (!random) {
            for (int i = 0; i < atEnd.size(); ++i)
                QCOMPARE(atEnd[i], QStringLiteral("Item %1").arg(size - atEnd.size() + i));
        }
        const QStringList pages = startIndexes(m_emby);
        QCOMPARE(pages.size(), size / 30 + 1); // the pages and the empty one that ends the list
        QCOMPARE(QSet<QString>(pages.begin(), pages.end()).size(), pages.size());

        if (random)
            *delayMs = 3000;
        else
            serveLibrary(m_emby, size, -1, 3000);
        QVERIFY(wheelToEnd(grid, 3));
        QCOMPARE(shownTitles(grid).mid(0, 16), firstRows);
        QTest::qWait(200);
        QCOMPARE(startIndexes(m_emby), pages);
    }

    void laterPageErrorAndRetry()
    {
        bool fail = true;
        m_emby.on("GET", kItemsPath, [&](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            if (start == 30 && fail)
                return kvtest::FakeResponse::empty(502);
            return kvtest::FakeResponse::json(itemsPage(start, start == 0 ? 30 : 12, 42));
        });
        auto *library = openPage();
        QVERIFY(library);
        QTRY_COMPARE(library->pagingController()->count(), 30);
        auto *grid = ui.one("allGrid");
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE(library->pagingController()->status(), PagedListModel::SubsequentPageError);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QQuickItem *error = nullptr;
        QTRY_VERIFY((error = ui.one("customNewPageError", grid)) && ui.onScreen(error));
        // The error spans the grid's width below the cells, not one cell.
        QVERIFY(error->parentItem()->width() > grid->property("cellWidth").toReal() * 2);

        fail = false;
        ui.click(ui.one("tapArea", error));
        QTRY_COMPARE(library->pagingController()->count(), 42);
        QCOMPARE(library->pagingController()->status(), PagedListModel::Completed);
    }

    void tabTapLoadsAndSwipeDoesNot()
    {
        auto *library = openPage();
        QVERIFY(library);
        QTRY_VERIFY(cardsIn("libraryAllView") > 0);

        // Swiping to a tab only shows it.
        QQuickItem *area = ui.one("tabArea");
        QVERIFY(kvtest::drag(ui.window(), area, QPointF(area->width() * 0.8, area->height() * 0.6),
                             QPoint(-int(area->width() * 0.6), 0), 10, 20));
        QTRY_COMPARE(area->property("currentIndex").toInt(), 1);
        QTRY_COMPARE(library->currentTab(), 1);
        QTest::qWait(100);
        for (const auto &r : itemRequests(m_emby))
            QCOMPARE(value(r, "IncludeItemTypes"), QStringLiteral("Series,Movie,Video"));
        QCOMPARE(m_emby.requestsTo("/emby/Genres").size(), 0);
        QCOMPARE(ui.one("tabBar")->property("currentIndex").toInt(), 1);

        ui.click(ui.one("tab1"));
        QTRY_COMPARE(cardsIn("libraryGenreView", "genreCard"), 3);
        QCOMPARE(area->property("currentIndex").toInt(), 1);
        QCOMPARE(m_emby.requestsTo("/emby/Genres").size(), 1);
        QCOMPARE(ui.one("count", tabView("libraryGenreView"))->property("text").toString(), QStringLiteral("3 Items"));
        QCOMPARE(ui.one("name", ui.one("genreCard", tabView("libraryGenreView")))->property("text").toString(),
                 QStringLiteral("Drama"));

        ui.click(ui.one("tab3"));
        QTRY_COMPARE(cardsIn("libraryFavoriteView"), 2);
        QCOMPARE(ui.one("count", tabView("libraryFavoriteView"))->property("text").toString(), QStringLiteral("41 Items"));
    }

    // A tap on the first tab after a swipe to the second brings the first page back into
    // the window, whether the tap comes while the pages still snap or after they rest.
    void tapAfterSwipeMovesThePages_data()
    {
        QTest::addColumn<bool>("waitForRest");
        QTest::newRow("tap while the pages snap") << false;
        QTest::newRow("tap once they rest") << true;
    }

    void tapAfterSwipeMovesThePages()
    {
        QFETCH(bool, waitForRest);
        auto *library = openPage();
        QVERIFY(library);
        QTRY_VERIFY(cardsIn("libraryAllView") > 0);
        QQuickItem *area = ui.one("tabArea");
        QQuickItem *flick = area->property("contentItem").value<QQuickItem *>();
        QVERIFY(flick);
        const auto leftEdgeOf = [](QQuickItem *view) { return view->mapToScene(QPointF(0, 0)).x(); };

        QVERIFY(kvtest::drag(ui.window(), area, QPointF(area->width() * 0.8, area->height() * 0.6),
                             QPoint(-int(area->width() * 0.6), 0), 10, 20));
        QTRY_COMPARE(ui.one("tabBar")->property("currentIndex").toInt(), 1);
        if (waitForRest) {
            QTRY_VERIFY(!flick->property("moving").toBool());
            QVERIFY(qAbs(leftEdgeOf(tabView("libraryGenreView"))) < 0.5);
        }

        QVERIFY(ui.click(ui.one("tab0")));
        QTRY_VERIFY(!flick->property("moving").toBool());
        QTest::qWait(300);
        QTRY_VERIFY(qAbs(leftEdgeOf(tabView("libraryAllView"))) < 0.5);
        QCOMPARE(ui.one("tabBar")->property("currentIndex").toInt(), 0);
        QCOMPARE(library->currentTab(), 0);
        QVERIFY(ui.onScreen(ui.all("mediaCardV", tabView("libraryAllView")).value(0)));

        // And on to the third tab by a tap, and back to the first.
        QVERIFY(ui.click(ui.one("tab2")));
        QTRY_VERIFY(qAbs(leftEdgeOf(tabView("libraryCollectionView"))) < 0.5);
        QVERIFY(ui.click(ui.one("tab0")));
        QTRY_VERIFY(qAbs(leftEdgeOf(tabView("libraryAllView"))) < 0.5);
    }

    void failedTabShowsOnlyItsHeader()
    {
        m_emby.on("GET", "/emby/Genres", kvtest::FakeResponse::json(R"({"Items": {}, "TotalRecordCount": 1})"));
        auto *library = openPage();
        QVERIFY(library);
        ui.click(ui.one("tab1"));
        QTRY_COMPARE(int(library->genreState()), int(APIState::failure));
        QTRY_VERIFY(ui.onScreen(ui.one("tabHeader", tabView("libraryGenreView"))));
        QVERIFY(!ui.one("skeletons", tabView("libraryGenreView"))->isVisible());
        QVERIFY(!ui.one("tabGrid", tabView("libraryGenreView"))->isVisible());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Fetch_genres_failed"));
    }

    // Each tab with the server's items, genres, collections and favourites in: every
    // control it shows has a name, its cards are buttons named by their item's title, and a
    // hand reaches the tab by its name.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("card");
        QTest::newRow("items") << "All" << "libraryAllView" << "Item 0";
        QTest::newRow("genres") << "Genre" << "libraryGenreView" << "Science Fiction";
        QTest::newRow("collections") << "Collection" << "libraryCollectionView" << "Classics";
        QTest::newRow("favourites") << "My_starred" << "libraryFavoriteView" << "Another loved film";
    }

    void everyControlHasAName()
    {
        QFETCH(QString, tab);
        QFETCH(QString, view);
        QFETCH(QString, card);
        QVERIFY(openPage());
        QQuickItem *tabButton = kvtest::findAccessible(ui.page(), kv::tr(tab));
        QVERIFY(tabButton);
        QVERIFY(ui.click(tabButton));
        QQuickItem *shown = tabView(view.toLatin1().constData());
        QTRY_VERIFY(qAbs(shown->mapToScene(QPointF(0, 0)).x()) < 0.5);
        QQuickItem *cardItem = nullptr;
        QTRY_VERIFY((cardItem = kvtest::findAccessible(shown, card, QAccessible::Button)));
        QTRY_VERIFY2(kvtest::unnamedControls(ui.page()).isEmpty(), qPrintable(kvtest::unnamedControls(ui.page()).join(u'\n')));
        QVERIFY(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Back")), QAccessible::Button));
        // The card found by its name is the one a tap on it opens.
        QVERIFY(ui.click(cardItem));
        QTRY_VERIFY(router.currentRouteName() != QLatin1String("/emby-library"));
    }

    // The sort menu's entries are named by their titles, the current one with its order.
    void sortMenuEntriesHaveNames()
    {
        QQuickItem *button = nullptr;
        openSortMenu(&button);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(kvtest::accessibleName(button).contains(QStringLiteral("标题")));
        QQuickItem *window = ui.window()->contentItem();
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        // Found once the menu has faded in.
        QTRY_VERIFY(kvtest::findAccessible(window, QStringLiteral("标题, ") + kv::tr(QStringLiteral("Descending"))));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = kvtest::findAccessible(window, QStringLiteral("播放日期"))));
        ui.click(entry);
        QTRY_VERIFY(!startIndexes(m_emby).isEmpty());
        QCOMPARE(value(itemRequests(m_emby).constLast(), "SortBy"), QStringLiteral("DatePlayed,SortName"));
    }

    void genreCardOpensItemList()
    {
        auto *library = openPage();
        QVERIFY(library);
        ui.click(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Genre"))));
        QTRY_COMPARE(cardsIn("libraryGenreView", "genreCard"), 3);
        QQuickItem *card = kvtest::findAccessible(tabView("libraryGenreView"), QStringLiteral("Science Fiction"),
                                                  QAccessible::Button);
        QVERIFY(card);
        QCOMPARE(card, ui.all("genreCard", tabView("libraryGenreView")).value(2));
        // The tab area has finished sliding to the tab.
        QTRY_VERIFY(qAbs(tabView("libraryGenreView")->mapToScene(QPointF(0, 0)).x()) < 0.5);
        QTRY_VERIFY(ui.onScreen(card));
        ui.click(card);
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-library-item"));
        const QVariantMap p = router.current()->parameters();
        QCOMPARE(p.value("genreIds").toString(), QStringLiteral("genre-scifi"));
        QCOMPARE(p.value("title").toString(), QStringLiteral("Science Fiction"));
        QCOMPARE(p.value("parentId").toString(), QStringLiteral("lib-films"));
        QCOMPARE(p.value("type").toString(), QStringLiteral("Genre"));
    }

    void backArrowCloses()
    {
        QVERIFY(openPage());
        ui.click(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Back")), QAccessible::Button));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
    }

    // The Similar row's more arrow opens the whole server over a library: the upper page asks
    // for and shows its own items; back on the library, its grid, count and sort are as they
    // were and its paging and sort still ask for the library's own items.
    void twoLibrariesStacked()
    {
        serveTwoSets(m_emby, "ParentId", QString(), 14, "any-", 75, "film-");
        ui.window()->resize(600, 720);
        QVERIFY(openPage());
        QQuickItem *lower = ui.page();
        QTRY_COMPARE(ui.one("count", ui.one("libraryAllView", lower))->property("text").toString(),
                     QStringLiteral("75 Items"));
        QTRY_VERIFY(!ui.all("mediaCardV", ui.one("allGrid", lower)).isEmpty());

        m_emby.clearRequests();
        router.toNamed(QStringLiteral("emby-library"),
                       {{"title", "Similar"}, {"type", "Movie"}, {"parentId", ""}, {"filter", ""}});
        QQuickItem *upper = ui.page();
        QVERIFY(upper && upper != lower);
        QCOMPARE(ui.one("title", upper)->property("text").toString(), QStringLiteral("Similar"));
        QTRY_COMPARE(ui.one("count", ui.one("libraryAllView", upper))->property("text").toString(),
                     QStringLiteral("14 Items"));
        QCOMPARE(itemRequests(m_emby).size(), 1);
        QCOMPARE(value(itemRequests(m_emby)[0], "ParentId"), QString());
        QTRY_VERIFY(!ui.all("mediaCardV", ui.one("allGrid", upper)).isEmpty());
        for (QQuickItem *card : ui.all("mediaCardV", ui.one("allGrid", upper)))
            QVERIFY(card->property("media").value<EmbyItem>().Id->startsWith(QLatin1String("any-")));
        // Its own tabs: the genre tab loads the whole server's genres.
        QVERIFY(kvtest::handClick(ui, ui.one("tab1", upper)));
        QTRY_COMPARE(m_emby.requestsTo("/emby/Genres").size(), 1);
        QCOMPARE(value(m_emby.requestsTo("/emby/Genres")[0], "ParentId"), QString());

        QQuickItem *back = nullptr;
        QTRY_VERIFY((back = kvtest::reachableOne(ui, QStringLiteral("backButton"), upper)));
        QVERIFY(kvtest::handClick(ui, back));
        QTRY_COMPARE(ui.page(), lower);
        QQuickItem *all = ui.one("libraryAllView", lower);
        QTRY_VERIFY(kvtest::reachable(ui, ui.one("sortButton", all)));
        QCOMPARE(ui.one("title", lower)->property("text").toString(), QStringLiteral("Films"));
        QCOMPARE(ui.one("count", all)->property("text").toString(), QStringLiteral("75 Items"));
        QCOMPARE(ui.one("tabBar", lower)->property("currentIndex").toInt(), 0);
        for (QQuickItem *card : ui.all("mediaCardV", ui.one("allGrid", lower)))
            QVERIFY(card->property("media").value<EmbyItem>().Id->startsWith(QLatin1String("film-")));

        // Still live: scrolling pages on, a sort pick starts again, both for the library.
        m_emby.clearRequests();
        QQuickItem *grid = ui.one("allGrid", lower);
        for (int i = 0; i < 30 && itemRequests(m_emby).isEmpty(); ++i) {
            kvtest::dragUp(ui, grid, grid->height() * 0.6);
            QTest::qWait(100);
        }
        QTRY_COMPARE(itemRequests(m_emby).size(), 1);
        QCOMPARE(value(itemRequests(m_emby)[0], "ParentId"), QStringLiteral("lib-films"));
        QCOMPARE(value(itemRequests(m_emby)[0], "StartIndex"), QStringLiteral("30"));

        QTest::qWait(100);
        m_emby.clearRequests();
        QVERIFY(kvtest::handClick(ui, ui.one("sortButton", all)));
        QTRY_VERIFY(kvtest::reachable(ui, ui.one("sortItem3")));
        QVERIFY(kvtest::handClick(ui, ui.one("sortItem3")));
        QTRY_VERIFY(!itemRequests(m_emby).isEmpty());
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "ParentId"), QStringLiteral("lib-films"));
        QCOMPARE(value(request, "StartIndex"), QStringLiteral("0"));
        QCOMPARE(value(request, "SortBy"), QStringLiteral("DatePlayed,SortName"));
        QTRY_COMPARE(ui.one("currentTitle", all)->property("text").toString(), QStringLiteral("播放日期"));
    }
};

QTEST_MAIN(TestEmbyLibraryView)
#include "tst_emby_library_view.moc"
