// The favourites page on the real router, headless, against the fake Emby server: the four
// rows and their requests, the more actions, rows absent for empty or failed lists, the
// lists patched in place, a person card's tap, and no current server.
#include "browse_test_support.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/emby_favorite_binding.h"
#include "bindings/emby_library_item_binding.h"
#include "controllers/emby_favorite_controller.h"
#include "i18n/translations.h"

#include <QTemporaryDir>

using namespace browsetest;

namespace {

// Builds a list answer in the server's shape. Ids are the lower-case first letter of the type and
// a number from 1, so itemsOf("Movie", 2) gives "Movie 1" with id m1 and "Movie 2" with id m2. The
// tests rely on these ids and names. Two types with the same first letter would share ids.
QByteArray itemsOf(const QByteArray &type, int count)
{
    QByteArray items;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            items += ",";
        const QByteArray id = type.left(1).toLower() + QByteArray::number(i);
        items += "{\"Name\":\"" + type + " " + QByteArray::number(i) + "\",\"Id\":\"" + id + "\",\"Type\":\"" + type + "\"}";
    }
    return "{\"Items\":[" + items + "],\"TotalRecordCount\":" + QByteArray::number(count) + "}";
}

} // namespace

// Opens the page through the router and checks three things: the items on screen, the requests the
// fake server recorded, and the route a click leads to. The page starts loading when it opens, so
// a test sets its answers or its servers before openPage. What arrives later is awaited with the
// QTRY macros.
class TestEmbyFavoriteView : public kvtest::ScreenTest
{
    Q_OBJECT

    QHash<QString, kvtest::FakeResponse> m_answers; // by IncludeItemTypes

    // Gives null when the router refuses the route, when the route has no page, or when the
    // registry holds no controller, so one QVERIFY covers all three.
    EmbyFavoriteController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/emby-favorite")) || !router.current()->page())
            return nullptr;
        return kv::Registry::instance().tryFind<EmbyFavoriteController>();
    }

    // Gives the titles of the visible rows in the fixed order of the names below, not by their
    // place on screen. A row that is missing or hidden is left out, so an empty list means that no
    // row is shown.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const char *name : {"movieRow", "seriesRow", "episodeRow", "favoritePerson"}) {
            QQuickItem *row = ui.one(QString::fromLatin1(name));
            // A row without a title property of its own is read through the text of its child item
            // named "title".
            if (row && row->isVisible())
                titles << (row->property("title").isValid() ? row->property("title").toString()
                                                            : ui.one(QStringLiteral("title"), row)->property("text").toString());
        }
        return titles;
    }

    // Counts the cards inside the row's own list, so cards of other rows do not add to it. A
    // missing row also gives 0; only a count above 0 proves that the row is there.
    int cardsIn(const QString &row) const
    {
        QQuickItem *item = ui.one(row);
        return item ? int(ui.all(QStringLiteral("mediaCardV"), ui.one(QStringLiteral("list"), item)).size()) : 0;
    }

private slots:
    void initTestCase()
    {
        // everyControlHasAName reads the controls through the accessibility interface.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        // Only the favourites page and the library item page have a real binding and view, the
        // second because moreActions checks the list it loads. The stub routes give the other
        // destinations a name to navigate to.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-favorite"), std::make_shared<EmbyFavoriteBinding>(),
                           modulePage(QStringLiteral("emby_favorite"), QStringLiteral("emby_favorite_view.qml")),
                           kv::Transition::None, {}},
                          {QStringLiteral("/emby-library-item"), std::make_shared<EmbyLibraryItemBinding>(),
                           modulePage(QStringLiteral("emby_library_item"), QStringLiteral("emby_library_item_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-people-detail")),
                          stubRoute(QStringLiteral("/emby-media-detail/:id")), stubRoute(QStringLiteral("/emby-episode-detail")),
                          stubRoute(QStringLiteral("/emby-home"), kv::Transition::None),
                          stubRoute(QStringLiteral("/emby-search"), kv::Transition::None)});
    }

    void init()
    {
        resetScreens();
        // A test may have replaced these answers, as emptyAndFailedListsHaveNoRow does with all
        // three, so each test starts from the full set.
        m_answers.clear();
        m_answers.insert(QStringLiteral("Movie"), kvtest::FakeResponse::json(itemsOf("Movie", 2)));
        m_answers.insert(QStringLiteral("Series"), kvtest::FakeResponse::json(itemsOf("Series", 1)));
        m_answers.insert(QStringLiteral("Episode"), kvtest::FakeResponse::json(itemsOf("Episode", 1)));
        // The three item lists share one path and differ only in the query. The answer is looked
        // up when the request comes, so a test can change m_answers after this without registering
        // the path again. A type that is not in the map gets a 404.
        m_emby.on("GET", kUserPath + "/Items", [this](const kvtest::RecordedRequest &request) {
            return m_answers.value(queryValue(request, QStringLiteral("IncludeItemTypes")), kvtest::FakeResponse::empty(404));
        });
        m_emby.on("GET", "/emby/Persons", kvtest::FakeResponse::fixture(QStringLiteral("persons.json")));
        storeServers(m_prefs, {serverOf(m_emby)});
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        closeScreens();
        // moreActions switches to Chinese. The language is put back here and not at that test's
        // end, because a failed check returns from the test early and the tests after it compare
        // English titles.
        kv::Translations::instance().setLocale(QStringLiteral("en_US"));
    }

    void fourRowsFromFourLoads()
    {
        QVERIFY(openPage());
        QTRY_COMPARE(rowTitles(), (QStringList{"Starred movie", "Starred tv", "Starred episode", "Starred person"}));
        QCOMPARE(ui.one(QStringLiteral("title"), ui.one(QStringLiteral("appBar")))->property("text").toString(),
                 QStringLiteral("My starred"));
        QCOMPARE(ui.one(QStringLiteral("sidebarNav"))->property("selectedIndex").toInt(), 2);
        // Both waits come before the requests are counted, so the movies and the persons have been
        // answered by then.
        QTRY_COMPARE(cardsIn(QStringLiteral("movieRow")), 2);
        QTRY_COMPARE(ui.all(QStringLiteral("peopleCard"), ui.one(QStringLiteral("personList"))).size(), 2);

        const auto items = m_emby.requestsTo(kUserPath + "/Items");
        // One request each for movies, series and episodes; the persons are asked on a path of
        // their own.
        QCOMPARE(items.size(), 3);
        QStringList types;
        for (const auto &request : items) {
            types << queryValue(request, QStringLiteral("IncludeItemTypes"));
            QCOMPARE(queryValue(request, QStringLiteral("Filters")), QStringLiteral("IsFavorite"));
            QCOMPARE(queryValue(request, QStringLiteral("SortBy")), QStringLiteral("SortName"));
            QCOMPARE(queryValue(request, QStringLiteral("SortOrder")), QStringLiteral("Descending"));
            QCOMPARE(queryValue(request, QStringLiteral("StartIndex")), QStringLiteral("0"));
            QCOMPARE(request.header("x-emby-token"), QByteArray("tok-Living room"));
        }
        // Sorted so that the check does not depend on the order in which the three requests
        // reached the server.
        types.sort();
        QCOMPARE(types, (QStringList{"Episode", "Movie", "Series"}));
        const auto persons = m_emby.requestsTo("/emby/Persons");
        QCOMPARE(persons.size(), 1);
        QCOMPARE(queryValue(persons[0], QStringLiteral("Filters")), QStringLiteral("IsFavorite"));
        // Persons are asked in ascending order, the three item lists in descending order.
        QCOMPARE(queryValue(persons[0], QStringLiteral("SortOrder")), QStringLiteral("Ascending"));
    }

    // Each row's more list asks the server for the row's own item types and shows them.
    // The four rows in: every control of the page has a name a screen reader reads out.
    void everyControlHasAName()
    {
        QVERIFY(openPage());
        // A control can only be checked once it exists, so all four rows must be in first.
        QTRY_COMPARE(rowTitles().size(), 4);
        QQuickItem *window = ui.window()->contentItem();
        // Tried again until no control lacks a name; on failure the message lists those that still
        // do, one to a line.
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        // The logo goes back.
        QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Back")), QAccessible::Button));
    }

    // "type" is what the route's parameters carry and "itemTypes" what the request asks for. They
    // differ for films and episodes: both pass "Video", but ask for "Movie" and "Episode".
    void moreActions_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("itemTypes");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("films") << "movieRow" << "Video" << "Movie" << QStringList{"Movie 1", "Movie 2"};
        QTest::newRow("series") << "seriesRow" << "Series" << "Series" << QStringList{"Series 1"};
        QTest::newRow("episodes") << "episodeRow" << "Video" << "Episode" << QStringList{"Episode 1"};
    }

    void moreActions()
    {
        QFETCH(QString, row);
        QFETCH(QString, type);
        QFETCH(QString, itemTypes);
        QFETCH(QStringList, shown);
        QVERIFY(openPage());
        QTRY_COMPARE(rowTitles().size(), 4);
        QTest::qWait(50);
        // Cleared only after the four rows are in, so that the one request counted below comes
        // from the opened list and not from the favourites page's own load.
        m_emby.clearRequests();
        ui.click(ui.one(QStringLiteral("moreButton"), ui.one(row)));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-library-item"));
        // The list's count in Chinese, the language the program starts in.
        kv::Translations::instance().setLocale(QStringLiteral("zh_CN"));
        // Both %1 take the same number, so two films read "2/2 项". Once this text is there the
        // list has been answered, and its requests can be counted.
        QTRY_COMPARE(ui.one(QStringLiteral("count"), ui.page())->property("text").toString(),
                     QStringLiteral("%1/%1 项").arg(shown.size()));
        const auto asked = m_emby.requestsTo(kUserPath + "/Items");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(queryValue(asked[0], QStringLiteral("IncludeItemTypes")), itemTypes);
        QCOMPARE(queryValue(asked[0], QStringLiteral("Filters")), QStringLiteral("IsFavorite"));
        QStringList names;
        // The cards may appear after the count does, and the loop below reads them only once.
        QTRY_VERIFY(!ui.shown(QStringLiteral("mediaCardV"), ui.one(QStringLiteral("itemGrid"), ui.page())).isEmpty());
        for (QQuickItem *card : ui.shown(QStringLiteral("mediaCardV"), ui.one(QStringLiteral("itemGrid"), ui.page())))
            names << ui.one(QStringLiteral("title"), card)->property("text").toString();
        names.sort();
        QCOMPARE(names, shown);
        const QVariantMap parameters = router.current()->parameters();
        QCOMPARE(parameters.value("type").toString(), type);
        QCOMPARE(parameters.value("title").toString(), QStringLiteral("My starred"));
        QCOMPARE(parameters.value("filter").toString(), QStringLiteral("IsFavorite"));
        // A missing key would also read as an empty string, so the test asks for the key as well
        // as for its empty value.
        QVERIFY(parameters.contains("parentId") && parameters.value("parentId").toString().isEmpty());
        QVERIFY(parameters.contains("genreIds") && parameters.value("genreIds").toString().isEmpty());
    }

    void emptyAndFailedListsHaveNoRow()
    {
        // Three ways to have nothing to show: a valid list without items, a server error and a
        // body that is not JSON. The persons still answer, so their row shows that the page did
        // load.
        m_answers.insert(QStringLiteral("Movie"), kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json")));
        m_answers.insert(QStringLiteral("Series"), kvtest::FakeResponse::empty(500));
        m_answers.insert(QStringLiteral("Episode"), kvtest::FakeResponse::json("not json"));
        QVERIFY(openPage());
        QTRY_COMPARE(rowTitles(), QStringList{"Starred person"});
        // The person row may be in before the other answers are. The longer wait gives a wrong row
        // time to appear, and the check is then made once more.
        QTest::qWait(100);
        QCOMPARE(rowTitles(), QStringList{"Starred person"});
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void listsArePatchedInPlace()
    {
        auto *favorites = openPage();
        QVERIFY(favorites);
        QTRY_COMPARE(cardsIn(QStringLiteral("movieRow")), 2);
        // From here on only the controller's lists change; the check at the end finds no further
        // request for items.
        m_emby.clearRequests();

        favorites->updateData(QStringLiteral("m1"), QStringLiteral("remove"), QStringLiteral("Movie"));
        QTRY_COMPARE(cardsIn(QStringLiteral("movieRow")), 1);
        EmbyItem added;
        added.Id = QStringLiteral("m7");
        added.Name = QStringLiteral("Marked on its page");
        added.Type = QStringLiteral("Movie");
        favorites->updateData(QStringLiteral("m7"), QStringLiteral("add"), QStringLiteral("Movie"), added);
        QTRY_COMPARE(cardsIn(QStringLiteral("movieRow")), 2);
        // m1 was taken out of m1 and m2, and the added item went to the end.
        QCOMPARE(idsOf(favorites->movies()), (QStringList{"m2", "m7"}));
        // The last series gone: its row goes too.
        favorites->updateData(QStringLiteral("s1"), QStringLiteral("remove"), QStringLiteral("Series"));
        // The server gave one series, s1, so removing it leaves the list empty.
        QTRY_VERIFY(!rowTitles().contains(QStringLiteral("Starred tv")));
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    void aPersonCardOpensThePersonPage()
    {
        QVERIFY(openPage());
        QTRY_COMPARE(ui.all(QStringLiteral("peopleCard"), ui.one(QStringLiteral("personList"))).size(), 2);
        QTest::qWait(50);
        // The person row is the fourth: tall enough to show it without scrolling.
        ui.window()->resize(1280, 1400);
        QTest::qWait(50);
        // The second card, which is p2. value() gives null when there are fewer cards, where an
        // index would read past the end.
        ui.click(ui.all(QStringLiteral("peopleCard"), ui.one(QStringLiteral("personList"))).value(1));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-people-detail"));
        QCOMPARE(router.current()->parameter(QStringLiteral("id")), QStringLiteral("p2"));
        // The route gets the whole person as an argument, besides the id in its parameters.
        QCOMPARE(router.current()->argument(QStringLiteral("person")).value<Person>().Name,
                 std::optional<QString>(QStringLiteral("Bo Reyes")));
    }

    void withoutACurrentServerNothingLoads()
    {
        // The server stays saved, but -1 leaves none selected. This is stored before the page
        // opens, since the page loads on opening.
        storeServers(m_prefs, {serverOf(m_emby)}, -1);
        m_emby.clearRequests();
        QVERIFY(openPage());
        // There is no event to wait for when nothing should happen, so a fixed time gives a wrong
        // request the chance to arrive.
        QTest::qWait(150);
        // Counts the requests on every path, so the persons are covered as well.
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(rowTitles(), QStringList());
        QVERIFY(ui.visible(QStringLiteral("sidebarNav")));
    }
};

QTEST_MAIN(TestEmbyFavoriteView)
#include "tst_emby_favorite_view.moc"
