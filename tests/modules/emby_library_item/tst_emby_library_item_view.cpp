// The filtered item list on the real router, headless, against the fake Emby server: the
// title, the "total/loaded 项" count through paging and a sort pick and in either language,
// the tablet cell ratio, the first-page error with "Try_again", an empty filter, and two
// lists stacked. The program starts in Chinese, and so do these pages.
#include "library_test_support.h"
#include "../../fixtures/accessible.h"
#include "stack_test_support.h"
#include "view_test_support.h"
#include "screen_test.h"

#include "i18n/translations.h"
#include "router/page_controller.h"
#include "theme/theme.h"

#include "util/library_type.h"

#include "bindings/emby_library_item_binding.h"
#include "controllers/emby_library_item_controller.h"

using namespace librarytest;

// Works on what is drawn: the tests read texts and properties of the QML items and click them, and
// use the controller and the recorded requests to confirm what lies behind. The routes are set up
// once, while server data, theme and language are set again before each test.
class TestEmbyLibraryItemView : public kvtest::ScreenTest
{
    Q_OBJECT


    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    // The screen has to be shown first, since the result depends on the page that was built: null
    // if the page on top is not the list view, for example because its QML failed to load. The
    // genre is fixed to drama; a test that needs another filter calls the router itself.
    EmbyLibraryItemController *openPage(const QString &type = QStringLiteral("Movie"))
    {
        router.toNamed(QStringLiteral("emby-library-item"),
                       {{"title", "Drama"}, {"type", type}, {"genreIds", "genre-drama"}, {"filter", ""}});
        if (!ui.page() || ui.page()->objectName() != QLatin1String("embyLibraryItemView"))
            return nullptr;
        return kv::findPageController<EmbyLibraryItemController>(*router.current());
    }

    // Reads the label as displayed, which also covers the binding and the translated word. The
    // label must exist, as the lookup is not checked for null.
    QString countText() const { return ui.one("count")->property("text").toString(); }

private slots:
    // Without transitions the new page is in place as soon as the router returns, so tests can
    // look at it straight away. The stub detail route gives a clicked card somewhere to go.
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/emby-library-item"), std::make_shared<EmbyLibraryItemBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_library_item/views/emby_library_item_view.qml")),
                           kv::Transition::None, {}},
                          kvtest::stubRoute(QStringLiteral("/emby-media-detail/:id"), kv::Transition::None)});
    }

    void init()
    {
        resetScreens();
        // 75 items make pages of 30, 30 and 15. Tests that need other answers replace this before
        // they open the page.
        serveLibrary(m_emby, 75);
        storeServers(m_prefs, {server()});
        drainSnackbars();
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        // The language is shared by the whole program, so a test that switched to English would
        // otherwise leave it to the next one.
        kv::Translations::instance().setLocale(QStringLiteral("zh_CN"));
    }

    void cleanup()
    {
        closeScreens();
    }

    // Storage is flushed while the preferences are still in use, and only then is the registry
    // reset. The deferred deletions are delivered by hand because no event loop runs after this.
    void cleanupTestCase()
    {
        kvtest::runTask(m_prefs->storage()->flush());
        kv::Registry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void countThroughPagesAndSort()
    {
        // Three columns: the first page is far from the end of the view.
        QVERIFY(ui.show(QSize(600, 900)));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *list = openPage();
        QVERIFY(list);
        QCOMPARE(ui.one("title")->property("text").toString(), QStringLiteral("Drama"));
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        auto *grid = ui.one("itemGrid");
        QCOMPARE(grid->property("columns").toInt(), 3);

        // Reaching the end of the grid is what asks for the next page, and the count goes from 30
        // to 60.
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE(countText(), QStringLiteral("75/60 项"));
        QCOMPARE(startIndexes(m_emby).mid(0, 2), (QStringList{"0", "30"}));

        m_emby.clearRequests();
        QQuickItem *button = ui.one("sortButton");
        QCOMPARE(button->property("options").value<SortOptionModel *>()->count(), 16);
        ui.click(button);
        // The entries can be clicked only once the menu is open, so the test waits for one to be
        // on screen.
        QTRY_VERIFY(ui.onScreen(ui.one("sortItem2")));
        ui.click(ui.one("sortItem2"));
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        // Picked while scrolled to the end: the grid starts again from the first page only.
        QTest::qWait(200);
        // If the grid had kept its old position at the end, it would have asked for the second
        // page by now and the count would be 60.
        QCOMPARE(list->pagingController()->count(), 30);
        QCOMPARE(startIndexes(m_emby).value(0), QStringLiteral("0"));
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "SortBy"), QStringLiteral("Runtime,SortName"));
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Ascending"));
        QCOMPARE(value(request, "IncludeItemTypes"), QStringLiteral("Series,Movie"));
        QTRY_COMPARE(ui.one("currentTitle", button)->property("text").toString(), QStringLiteral("播放时长"));
    }

    // The filtered list with its first page in: every control has a name, the cards are
    // buttons named by their item's title, and the one a hand finds by its name opens.
    void everyControlHasAName()
    {
        QVERIFY(ui.show(QSize(1280, 720)));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(openPage());
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        QQuickItem *card = nullptr;
        // The assignment inside the condition is deliberate: the search is repeated until the card
        // has been created, and the last result stays in the variable for the click below.
        QTRY_VERIFY((card = kvtest::findAccessible(ui.page(), QStringLiteral("Item 1"), QAccessible::Button)));
        QTRY_VERIFY2(kvtest::unnamedControls(ui.page()).isEmpty(), qPrintable(kvtest::unnamedControls(ui.page()).join(u'\n')));
        QVERIFY(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Back")), QAccessible::Button));
        // The sort button's name carries its state, the field followed by the order, so the search
        // matches only if both are announced.
        QQuickItem *sort = kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Sort_field")) + QStringLiteral(": 标题, ")
                                                                + kv::tr(QStringLiteral("Descending")));
        QVERIFY(sort);
        QVERIFY(ui.click(card));
        // The card named "Item 1" carries the id "item-1", which ends up in the path, so this
        // proves that the right item was opened.
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/item-1"));
    }

    // The count's word follows the language, the figures stay as they are.
    void countInEitherLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("count");
        QTest::newRow("Chinese") << "zh_CN" << QStringLiteral("75/30 项");
        QTest::newRow("English") << "en_US" << QStringLiteral("75/30 Items");
    }

    void countInEitherLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, count);
        // Overrides the Chinese set in init(), before any page exists.
        kv::Translations::instance().setLocale(locale);
        QVERIFY(ui.show());
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(openPage());
        QTRY_COMPARE(countText(), count);
    }

    void cellRatio_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("columns");
        // Two separate rules: the width gives the number of columns, the shorter side the ratio.
        // At 1280 wide there are 8 columns whether the height is 720 or 560, but 560 lies below
        // the tablet limit of 600, so the ratio becomes 0.6. 900 x 700 has fewer columns and keeps
        // 0.5.
        QTest::newRow("shorter side 720") << QSize(1280, 720) << 0.5 << 8;
        QTest::newRow("shorter side 560") << QSize(1280, 560) << 0.6 << 8;
        QTest::newRow("900 wide") << QSize(900, 700) << 0.5 << 6;
    }

    void cellRatio()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(int, columns);
        QVERIFY(ui.show(size));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *list = openPage(QStringLiteral("Series"));
        QVERIFY(list);
        auto *grid = ui.one("itemGrid");
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        QCOMPARE(grid->property("aspectRatio").toReal(), ratio);
        const qreal card = grid->property("cardWidth").toReal();
        // The ratio is width over height, so the card is cardWidth / ratio high, and the cell adds
        // 12 below that. A card 140 wide at 0.5 gives 280 + 12 = 292. The tolerance allows for
        // rounding.
        QVERIFY(qAbs(grid->property("cellHeight").toReal() - 12 - card / ratio) < 0.5);
        // Series offers the latest-episode field too.
        QCOMPARE(ui.one("sortButton")->property("options").value<SortOptionModel *>()->count(), 17);
    }

    void firstPageErrorAndTryAgain()
    {
        QVERIFY(ui.show());
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        // Has to come before openPage(), because opening the page sends the first request.
        m_emby.on("GET", kItemsPath, kvtest::FakeResponse::empty(500));
        auto *list = openPage();
        QVERIFY(list);
        QTRY_VERIFY(ui.onScreen(ui.one("customFirstPageError")));
        QCOMPARE(countText(), QStringLiteral("0/0 项"));

        // The server recovers before the button is clicked, so the retry gets a page of 12, which
        // is short and therefore also the last.
        serveLibrary(m_emby, 12);
        ui.click(ui.one("tryAgainButton"));
        QTRY_COMPARE(countText(), QStringLiteral("12/12 项"));
        QVERIFY(!ui.onScreen(ui.one("customFirstPageError")));
        // Counts the cards in the grid as well, since the label alone would not show that the
        // items were drawn.
        QTRY_COMPARE(int(ui.all("mediaCardV", ui.one("itemGrid")).size()), 12);
    }

    void emptyFilter()
    {
        QVERIFY(ui.show());
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        // An empty answer is a success, so its own indicator appears, not the error with its retry
        // button.
        serveLibrary(m_emby, 0);
        QVERIFY(openPage());
        QTRY_VERIFY(ui.onScreen(ui.one("customNoItemsFoundIndicator")));
        QCOMPARE(countText(), QStringLiteral("0/0 项"));
    }

    // A second list over the first (a genre chip of a film opened from the first list): the
    // upper one asks for and shows its own filter; back on the lower one, its items, count
    // and sort are as they were, and its paging and sort still ask for its own filter.
    void twoListsStacked()
    {
        // Requests for the comedy genre get 12 items with ids starting "comedy-", the others 75
        // starting "drama-". The id prefix thus tells which filter a card came from.
        serveTwoSets(m_emby, "GenreIds", QStringLiteral("genre-comedy"), 12, "comedy-", 75, "drama-");
        QVERIFY(ui.show(QSize(600, 900)));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(openPage());
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        // Kept so the test can look into the lower page and later recognise it. From here on,
        // lookups name the page they search, as both pages have items with the same names.
        QQuickItem *lower = ui.page();

        m_emby.clearRequests();
        router.toNamed(QStringLiteral("emby-library-item"),
                       {{"title", "Comedy"}, {"type", "Movie"}, {"genreIds", "genre-comedy"}, {"filter", ""}});
        QQuickItem *upper = ui.page();
        QVERIFY(upper && upper != lower);
        QCOMPARE(ui.one("title", upper)->property("text").toString(), QStringLiteral("Comedy"));
        QTRY_COMPARE(ui.one("count", upper)->property("text").toString(), QStringLiteral("12/12 项"));
        // Exactly one request: the upper list loads its only page, and the lower one does not load
        // again while covered.
        QCOMPARE(itemRequests(m_emby).size(), 1);
        QCOMPARE(value(itemRequests(m_emby)[0], "GenreIds"), QStringLiteral("genre-comedy"));
        QTRY_VERIFY(!ui.all("mediaCardV", ui.one("itemGrid", upper)).isEmpty());
        for (QQuickItem *card : ui.all("mediaCardV", ui.one("itemGrid", upper)))
            QVERIFY(card->property("media").value<EmbyItem>().Id->startsWith(QLatin1String("comedy-")));
        // Its sort is its own: a pick here leaves the lower list's sort alone.
        QVERIFY(kvtest::handClick(ui, ui.one("sortButton", upper)));
        QTRY_VERIFY(kvtest::reachable(ui, ui.one("sortItem2")));
        QVERIFY(kvtest::handClick(ui, ui.one("sortItem2")));
        QTRY_COMPARE(itemRequests(m_emby).size(), 2);
        QCOMPARE(value(itemRequests(m_emby)[1], "GenreIds"), QStringLiteral("genre-comedy"));
        QCOMPARE(value(itemRequests(m_emby)[1], "SortBy"), QStringLiteral("Runtime,SortName"));

        // The sort menu may still be closing over the page, so the button is looked up until a
        // click can reach it.
        QQuickItem *back = nullptr;
        QTRY_VERIFY((back = kvtest::reachableOne(ui, QStringLiteral("backButton"), upper)));
        QVERIFY(kvtest::handClick(ui, back));
        // The same page object as before, not one built anew, which is why its items and count are
        // still there without loading.
        QTRY_COMPARE(ui.page(), lower);
        QTRY_VERIFY(kvtest::reachable(ui, ui.one("sortButton", lower)));
        QCOMPARE(ui.one("title", lower)->property("text").toString(), QStringLiteral("Drama"));
        QCOMPARE(countText(), QStringLiteral("75/30 项"));
        for (QQuickItem *card : ui.all("mediaCardV", ui.one("itemGrid", lower)))
            QVERIFY(card->property("media").value<EmbyItem>().Id->startsWith(QLatin1String("drama-")));
        QCOMPARE(ui.one("currentTitle", ui.one("sortButton", lower))->property("text").toString(),
                 QStringLiteral("标题"));

        // Still live: dragging to its end asks for its next page, a sort pick for its first.
        m_emby.clearRequests();
        QQuickItem *grid = ui.one("itemGrid", lower);
        QTRY_VERIFY(kvtest::reachable(ui, grid));
        // Stops at the first recorded request, so only one further page is loaded and the count is
        // 60, not 75. The limit of 30 drags keeps a list that no longer pages from looping
        // forever.
        for (int i = 0; i < 30 && itemRequests(m_emby).isEmpty(); ++i) {
            kvtest::dragUp(ui, grid, grid->height() * 0.6);
            QTest::qWait(100);
        }
        QTRY_COMPARE(countText(), QStringLiteral("75/60 项"));
        QCOMPARE(value(itemRequests(m_emby)[0], "GenreIds"), QStringLiteral("genre-drama"));
        // The lower list goes on where it had stopped, at 30, unaffected by the upper list's
        // paging.
        QCOMPARE(value(itemRequests(m_emby)[0], "StartIndex"), QStringLiteral("30"));

        m_emby.clearRequests();
        QVERIFY(kvtest::handClick(ui, ui.one("sortButton", lower)));
        QTRY_VERIFY(kvtest::reachable(ui, ui.one("sortItem3")));
        QVERIFY(kvtest::handClick(ui, ui.one("sortItem3")));
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "GenreIds"), QStringLiteral("genre-drama"));
        QCOMPARE(value(request, "StartIndex"), QStringLiteral("0"));
        // Ascending, as for any newly picked entry: the pick made in the upper list has not
        // carried over to this one.
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Ascending"));
    }
};

QTEST_MAIN(TestEmbyLibraryItemView)
#include "tst_emby_library_item_view.moc"
