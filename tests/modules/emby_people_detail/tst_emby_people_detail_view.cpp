// The person page on the real router, headless, against the fake Emby server: the title
// and the heart, the film and series rows with their more actions, the heart's toggle, the
// failure state with its refresh, the loading placeholder, and two person pages stacked.
#include "../../fixtures/accessible.h"
#include "browse_test_support.h"

#include "bindings/emby_people_detail_binding.h"
#include "controllers/emby_people_detail_controller.h"
#include "stack_test_support.h"
#include "screen_test.h"

#include <QTemporaryDir>

using namespace browsetest;

namespace {

// Runs the person page on a router against a fake server whose answers the tests can change. The
// person answer and the series body are members that the handlers read as each request arrives,
// while the film body is the constant below. init() puts the answers back, saves the server and
// opens the screens; each test then opens the page through openPage(). Checks combine what the
// scene shows with the requests the fake has recorded, so a test can tell data taken from the
// route argument from data that was fetched.
const QByteArray kMovies = R"({"Items":[{"Name":"Film one","Id":"f1","Type":"Movie"}],"TotalRecordCount":1})";

// Only the id and the name are filled in. Favourite state is left out, so a heart that is on must
// come from the person answer.
Person ada()
{
    Person p;
    p.Id = QStringLiteral("p1");
    p.Name = QStringLiteral("Ada Lane");
    return p;
}

} // namespace

// The router, the fake server, the settings and the scene helper come from the base class. Qt Test
// runs the private slots, with init() and cleanup() around each test and around each data row of
// moreActions().
class TestEmbyPeopleDetailView : public kvtest::ScreenTest
{
    Q_OBJECT

    kvtest::FakeResponse m_person;
    // A raw body, wrapped into a response on each request, so it has to be changed before
    // openPage() to affect the series row.
    QByteArray m_series;

    // The id travels twice, as the route parameter and inside the Person argument. The controller
    // is then looked up under that same id, "p1", which keeps the controllers of stacked person
    // pages apart. Null when the navigation fails, so callers check it first.
    EmbyPeopleDetailController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/emby-people-detail"), {{QStringLiteral("id"), QStringLiteral("p1")}},
                            {{QStringLiteral("person"), QVariant::fromValue(ada())}}))
            return nullptr;
        return kv::Registry::instance().tryFind<EmbyPeopleDetailController>(QStringLiteral("p1"));
    }

    // `under` confines the search to one subtree. It is needed where an object name occurs more
    // than once, as "title" and "heart" do with two pages stacked. An item without a text property
    // reads as an empty string.
    QString text(const QString &name, QQuickItem *under = nullptr) const
    {
        return ui.one(name, under)->property("text").toString();
    }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        // Only the person page is real. The stubs give navigation a destination whose route name
        // and parameters can be read.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-people-detail"), std::make_shared<EmbyPeopleDetailBinding>(),
                           modulePage(QStringLiteral("emby_people_detail"), QStringLiteral("emby_people_detail_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-library-item")), stubRoute(QStringLiteral("/emby-media-detail/:id"))});
    }

    void init()
    {
        resetScreens();
        // Set again for each test because the tests overwrite them: one makes the person a 404,
        // one delays it, one empties the series.
        m_person = kvtest::FakeResponse::fixture(QStringLiteral("person.json"));
        m_series = R"({"Items":[{"Name":"Show","Id":"t1","Type":"Series"}],"TotalRecordCount":1})";
        m_emby.on("GET", "/emby/Persons/*", [this](const kvtest::RecordedRequest &) { return m_person; });
        // Films and series are asked for on the same path and differ in IncludeItemTypes: "Movie"
        // gets kMovies, any other value gets the series body.
        m_emby.on("GET", kUserPath + "/Items", [this](const kvtest::RecordedRequest &request) {
            const bool movies = queryValue(request, QStringLiteral("IncludeItemTypes")) == QLatin1String("Movie");
            return kvtest::FakeResponse::json(movies ? kMovies : m_series);
        });
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::json(R"({"IsFavorite":false})"));
        storeServers(m_prefs, {serverOf(m_emby)});
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        closeScreens();
    }

    void titleHeartAndRows()
    {
        auto *page = openPage();
        QVERIFY(page);
        // Compared without polling: the name comes from the Person argument and does not wait for
        // the person answer.
        QCOMPARE(text(QStringLiteral("title")), QStringLiteral("Ada Lane"));
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow")));
        QTRY_VERIFY(ui.visible(QStringLiteral("seriesRow")));
        QCOMPARE(ui.one(QStringLiteral("movieRow"))->property("title").toString(), QStringLiteral("Acted movie"));
        QCOMPARE(ui.one(QStringLiteral("seriesRow"))->property("title").toString(), QStringLiteral("Acted tv"));
        QTRY_COMPARE(text(QStringLiteral("heart")), QStringLiteral("\ue87d"));
        QCOMPARE(ui.one(QStringLiteral("heart"))->property("color").value<QColor>(), QColor(0xC4, 0x5A, 0x65));

        // The heart is found by what a screen reader calls it.
        QQuickItem *heart = kvtest::findAccessible(router.current()->page(), kv::tr(QStringLiteral("Favorite")),
                                                   QAccessible::Button);
        QVERIFY(heart);
        ui.click(heart);
        // A plain compare, so the glyph has to change with the click and not after a wait for the
        // server.
        QCOMPARE(text(QStringLiteral("heart")), QStringLiteral("\ue87e"));
        QVERIFY(m_emby.waitForRequests(m_emby.requests().size() + 1));
        // The path holds both the person and the direction: switching off the heart of p1 sends
        // exactly one Delete for p1.
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/p1/Delete").size(), 1);
    }

    // Every control of the person's page, with both rows shown, has a name a screen reader
    // reads out.
    void everyControlHasAName()
    {
        QVERIFY(openPage());
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow")));
        QTRY_VERIFY(ui.visible(QStringLiteral("seriesRow")));
        QQuickItem *page = router.current()->page();
        // On failure the second argument prints the unnamed controls, one per line.
        QTRY_VERIFY2(kvtest::unnamedControls(page).isEmpty(),
                     qPrintable(kvtest::unnamedControls(page).join(u'\n')));
        QVERIFY(kvtest::findAccessible(page, kv::tr(QStringLiteral("Back")), QAccessible::Button));
    }

    // The film row passes the type "Video" on to the library page, although its own items are
    // requested as "Movie".
    void moreActions_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("films") << "movieRow" << "Video" << "Acted movie";
        QTest::newRow("series") << "seriesRow" << "Series" << "Acted tv";
    }

    void moreActions()
    {
        QFETCH(QString, row);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QVERIFY(openPage());
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow")));
        QTRY_VERIFY(ui.visible(QStringLiteral("seriesRow")));
        // Each row has a moreButton, so the search starts at the row under test.
        QQuickItem *more = ui.one(QStringLiteral("moreButton"), ui.one(row));
        ui.click(more);
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-library-item"));
        const QVariantMap parameters = router.current()->parameters();
        QCOMPARE(parameters.value("type").toString(), type);
        QCOMPARE(parameters.value("title").toString(), title);
        QCOMPARE(parameters.value("personIds").toString(), QStringLiteral("p1"));
        QCOMPARE(parameters.value("parentId").toString(), QString());
        QCOMPARE(parameters.value("genreIds").toString(), QString());
        QCOMPARE(parameters.value("filter").toString(), QString());
        // A missing key would also read as an empty string in the compares above, so the presence
        // of the three keys is checked separately.
        QVERIFY(parameters.contains("filter") && parameters.contains("genreIds") && parameters.contains("parentId"));
    }

    void onlyRowsWithItems()
    {
        m_series = R"({"Items":[],"TotalRecordCount":0})";
        auto *page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow")));
        // The film row only proves that its own answer is in. The pause gives the empty series
        // answer time to be handled before the row is declared absent.
        QTest::qWait(100);
        QVERIFY(!ui.visible(QStringLiteral("seriesRow")));
    }

    void failureWithRefresh()
    {
        // Only the person request fails. Films and series are still answered normally, which the
        // refresh below relies on.
        m_person = kvtest::FakeResponse::empty(404);
        auto *page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(ui.visible(QStringLiteral("failure")));
        QCOMPARE(text(QStringLiteral("message"), ui.one(QStringLiteral("failure"))), QStringLiteral("Get people failed"));
        QCOMPARE(text(QStringLiteral("title")), QStringLiteral("Ada Lane"));
        QVERIFY(!ui.visible(QStringLiteral("content")));

        // The rows' two requests of the first open, which do not wait for the person, are in
        // before the refresh is counted.
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 2);
        m_person = kvtest::FakeResponse::fixture(QStringLiteral("person.json"));
        // Cleared only after both item requests have been counted, so that one recorded from here
        // on could only come from the refresh.
        m_emby.clearRequests();
        ui.click(ui.one(QStringLiteral("refreshButton"), ui.one(QStringLiteral("failure"))));
        QTRY_VERIFY(ui.visible(QStringLiteral("content")));
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow")));
        // Refresh asks for the person again but not for the items: the film row appears from the
        // answer to the first open.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    void placeholderWhileLoading()
    {
        // Holding the answer back for 400 ms keeps the placeholder up long enough for polling to
        // catch it.
        m_person.delayMs = 400;
        auto *page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(ui.visible(QStringLiteral("shimmer")));
        QVERIFY(!ui.visible(QStringLiteral("content")));
        QTRY_VERIFY_WITH_TIMEOUT(ui.visible(QStringLiteral("content")), 5000);
        QVERIFY(!ui.visible(QStringLiteral("shimmer")));
    }

    // A second person's page over the first (from a film of the first): the upper page asks
    // for and shows its own person; back on the first, its name and rows are as they were and
    // its heart still acts on that person.
    void twoPeopleStacked()
    {
        // Answers by the name in the request path, where the blank of "Bo Reed" is percent-encoded
        // as %20. Other people still get m_person.
        m_emby.on("GET", "/emby/Persons/*", [this](const kvtest::RecordedRequest &request) {
            if (!request.path().contains("Bo%20Reed"))
                return m_person;
            // Bo is not a favourite while Ada is, so the heart's glyph alone tells whose data a
            // page shows.
            return kvtest::FakeResponse::json(
                R"({"Name":"Bo Reed","Id":"p2","Type":"Person","UserData":{"IsFavorite":false}})");
        });
        QVERIFY(openPage());
        QQuickItem *lower = ui.page();
        QTRY_VERIFY(ui.visible(QStringLiteral("movieRow"), lower));
        QTRY_COMPARE(text(QStringLiteral("heart"), lower), QStringLiteral("\ue87d"));

        m_emby.clearRequests();
        Person bo;
        bo.Id = QStringLiteral("p2");
        bo.Name = QStringLiteral("Bo Reed");
        QVERIFY(router.toNamed(QStringLiteral("/emby-people-detail"), {{QStringLiteral("id"), QStringLiteral("p2")}},
                               {{QStringLiteral("person"), QVariant::fromValue(bo)}}));
        QQuickItem *upper = ui.page();
        QVERIFY(upper && upper != lower);
        QCOMPARE(text(QStringLiteral("title"), upper), QStringLiteral("Bo Reed"));
        QTRY_COMPARE(text(QStringLiteral("heart"), upper), QStringLiteral("\ue87e"));
        // With no request recorded yet, the loop below would pass without checking anything.
        QTRY_VERIFY(!m_emby.requestsTo(kUserPath + "/Items").isEmpty());
        for (const auto &request : m_emby.requestsTo(kUserPath + "/Items"))
            QCOMPARE(queryValue(request, QStringLiteral("PersonIds")), QStringLiteral("p2"));

        QQuickItem *back = nullptr;
        // The assignment sits inside the macro so that each retry looks the button up again and
        // the one found is kept for the click.
        QTRY_VERIFY((back = kvtest::reachableOne(ui, QStringLiteral("backButton"), upper)));
        QVERIFY(kvtest::handClick(ui, back));
        // The same item as before, not a rebuilt page, so the state checked next is what the lower
        // page kept.
        QTRY_COMPARE(ui.page(), lower);
        QCOMPARE(text(QStringLiteral("title"), lower), QStringLiteral("Ada Lane"));
        QCOMPARE(text(QStringLiteral("heart"), lower), QStringLiteral("\ue87d"));
        QVERIFY(ui.visible(QStringLiteral("movieRow"), lower));
        m_emby.clearRequests();
        QTRY_VERIFY(kvtest::reachable(ui, ui.one(QStringLiteral("favoriteButton"), lower)));
        QVERIFY(kvtest::handClick(ui, ui.one(QStringLiteral("favoriteButton"), lower)));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/p1/Delete").size(), 1);
        // Guards against the lower heart acting on the person of the page just closed.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/p2/Delete").size(), 0);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestEmbyPeopleDetailView)
#include "tst_emby_people_detail_view.moc"
