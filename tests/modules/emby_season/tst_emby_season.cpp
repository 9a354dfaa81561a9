// The season page against the fake Emby server and a real store: the episode request, empty
// and failed answers, the failure view with its refresh, no current server; the page loaded
// headless on the real router: the header's title, image and logo fallback, one row per
// episode with its heading, run time and played mark, and a tap that opens the episode page.
#include "../../fixtures/accessible.h"
#include "emby_home_test_support.h"
#include "stack_test_support.h"
#include "view_test_support.h"
#include "screen_test.h"

#include "bindings/emby_season_binding.h"
#include "controllers/emby_season_controller.h"
#include "router/page_controller.h"

#include "api/emby_api.h"
#include "api/server_api.h"

#include <QQuickItem>
#include <QUrlQuery>

using namespace embyhometest;

namespace {

// The path holds the series id "s1", not the season's, so every season of that series is answered
// by the one handler set here. Which season was asked for shows only in the SeasonId query value.
// It must agree with the SeriesId that season() sets.
const QByteArray kEpisodesPath = "/emby/Shows/s1/Episodes";

// Gives the state as text, so a failed QCOMPARE prints the state's name instead of a bare number.
QString state(const EmbySeasonController *c)
{
    return APIStates::toString(c->apiState());
}

// Builds the item a caller would hand to the page. An empty backdrop or logo is how a test asks
// for the fallback. The image addresses point to port 1 on the local machine, where nothing
// listens, so they fail without reaching the fake server and don't add to its recorded requests.
EmbyItem season(const QString &backdrop, const QString &logo)
{
    EmbyItem s;
    s.Id = QStringLiteral("se1");
    s.Name = QStringLiteral("Season 1");
    s.SeriesName = QStringLiteral("Night Desk");
    s.SeriesId = QStringLiteral("s1");
    s.Type = QStringLiteral("Season");
    ImagesCustom images;
    images.primary = QStringLiteral("http://127.0.0.1:1/emby/Items/se1/Images/Primary?tag=p");
    images.backdrop = backdrop;
    images.logo = logo;
    s.ImagesCustom = images;
    return s;
}

} // namespace

// Each test starts from the state init() builds: one stored server that points to the fake, the
// default three-episode answer, a registered EmbyAPI and "/home" at the bottom of the route stack.
// A test that needs another answer or selection must set it before open(), because opening the
// page is what starts the load.
class TestEmbySeason : public kvtest::ScreenTest
{
    Q_OBJECT

    kv::Registry &registry = kv::Registry::instance();

    // Built from the fake's current host and port, so the fake must be running before this is
    // called.
    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }


    // Opens "/emby-season" with the season and makes the controller, as the page's lookup
    // does; waits for the load when one starts.
    EmbySeasonController *open(const EmbyItem &media, const QString &id = QStringLiteral("se1"))
    {
        // The id travels as a route parameter and the item as an argument, and nothing here ties
        // the two together. A caller that changes the item's Id must pass the same id too, as
        // twoSeasonsStacked does with "se2".
        kv::Route *route = router.toNamed(QStringLiteral("emby-season"), {{QStringLiteral("id"), id}},
                                          {{QStringLiteral("media"), QVariant::fromValue(media)}});
        // A null return covers a route that didn't open as well as a load that didn't end, so
        // callers check the result with QVERIFY before they use it.
        if (!route)
            return nullptr;
        auto *c = kv::findPageController<EmbySeasonController>(*route);
        if (!waitLoadEnded(c))
            return nullptr;
        return c;
    }

    // Tall enough for the header (0.65 of the width) and the three rows.
    void showRoot() { QVERIFY(ui.show(m_images.path(), QSize(640, 1400))); }

private slots:
    void initTestCase()
    {
        // Switched on before any page is made, because everyControlHasAName searches the page by
        // accessible name and role.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        // Only the season page is real. The page below it and the one a tap leads to are stubs, so
        // the tests can check the route's name, parameters and arguments without loading those
        // pages. No route has a transition, so no animation has to finish between steps.
        router.setRoutes({
            kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
            {QStringLiteral("/emby-season"), std::make_shared<EmbySeasonBinding>(),
             QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_season/views/emby_season_view.qml")), kv::Transition::None, {}},
            kvtest::stubRoute(QStringLiteral("/emby-episode-detail"), kv::Transition::None),
        });
    }

    void init()
    {
        resetScreens();
        // The default answer. A later on() for the same method and path takes its place, which is
        // how single tests serve an empty, broken or per-season list.
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_season.json")));
        storeServers(m_prefs, {server()});
        // The home page's binding registered the library client the season page uses.
        registry.put(new EmbyAPI);
        // Drops messages left by earlier work, since some tests assert that no snackbar is visible
        // or read the title of the current one.
        drainSnackbars();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    // The order matters: the router and the window are reset while EmbyAPI is still registered, so
    // pages and controllers are torn down before the client they use is removed. Events queued by
    // the teardown run next, and the snackbars are drained last to catch any message those events
    // raise.
    void cleanup()
    {
        router.reset();
        ui.reset();
        registry.remove<EmbyAPI>();
        QCoreApplication::processEvents();
        drainSnackbars();
    }

    // ---- the controller ----

    void loadsTheSeasonsEpisodes()
    {
        auto *c = open(season(QString(), QString()));
        QVERIFY(c);
        // open() has already waited for the load to end, so the state can be compared directly,
        // without a retrying macro.
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(c->episodes()), (QStringList{"e1", "e2", "e3"}));
        QCOMPARE(c->title(), QStringLiteral("Night Desk Season 1"));
        QVERIFY(registry.isRegistered<ServerAPI>());

        // Exactly one request: opening the page must not fetch the list twice.
        QCOMPARE(m_emby.requests().size(), 1);
        const QUrlQuery query(QString::fromUtf8(m_emby.lastRequest().query()));
        QCOMPARE(m_emby.lastRequest().path(), kEpisodesPath);
        QCOMPARE(query.queryItemValue(QStringLiteral("SeasonId")), QStringLiteral("se1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("UserId")), kUserId);
        QCOMPARE(m_emby.lastRequest().header("x-emby-token"), QByteArray("tok-SECRET"));
    }

    // The rows pair a valid but empty list with two HTTP errors that have no body. All three must
    // look the same to the user.
    void emptyOrFailedListsAreSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("no episodes") << 200 << QByteArray("{\"Items\":[],\"TotalRecordCount\":0}");
        QTest::newRow("server error") << 500 << QByteArray();
        QTest::newRow("not found") << 404 << QByteArray();
    }

    // An HTTP error counts as a season without episodes: the state is success, the list is empty
    // and no snackbar appears. Only an answer that can't be parsed leads to the failure state, as
    // unreadableAnswerFails shows.
    void emptyOrFailedListsAreSuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(body, status));
        auto *c = open(season(QString(), QString()));
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QVERIFY(c->episodes().empty());
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void unreadableAnswerFails()
    {
        // Valid JSON of the wrong shape: the Id is the number 5 where a string is expected, so
        // reading the episode fails although the request itself succeeded.
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json("{\"Items\":[{\"Id\":5}]}"));
        auto *c = open(season(QString(), QString()));
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.failure"));
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Get season failed"));
        QVERIFY(!kv::Overlays::instance().snackbarMessage().isEmpty());

        // The second half retries on the same controller, to show that a failure isn't final and
        // that fetchData() can be called again.
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_season.json")));
        // Created after the failed load, so it counts only the changes of the retry: failure to
        // loading, then loading to success, which makes 2.
        QSignalSpy states(c, &EmbySeasonController::apiStateChanged);
        QVERIFY(finish(c->fetchData()));
        QCOMPARE(states.count(), 2); // loading, success
        QCOMPARE(c->episodes().size(), size_t(3));
    }

    void noCurrentServerRequestsNothing()
    {
        // Selects an id that no stored server has, so there is a server list but no current
        // server. It must come before open(), which would otherwise start a load.
        m_prefs->setSelected(QStringLiteral("nobody"));
        auto *c = open(season(QString(), QString()));
        QVERIFY(c);
        // No signal tells that nothing happened, so the test gives a stray request 100 ms to
        // arrive before it counts them.
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(state(c), QStringLiteral("APIState.idle"));
        // The item and the id come from the route, not from the server, so they are set even
        // though the state stays idle.
        QVERIFY(c->media());
        QCOMPARE(c->id(), QStringLiteral("se1"));
    }

    void missingPartsOfTheTitle()
    {
        EmbyItem s = season(QString(), QString());
        // Without a series name the title is the season's name alone, with no leading space left
        // from the join.
        s.SeriesName.reset();
        auto *c = open(s);
        QVERIFY(c);
        QCOMPARE(c->title(), QStringLiteral("Season 1"));
    }

    // ---- the page ----

    void pageShowsHeaderAndRows()
    {
        // The window is shown before the route is opened, here and in the other page tests, so the
        // page is laid out at the size that lets all three rows count as shown.
        showRoot();
        const QString backdrop = QStringLiteral("http://127.0.0.1:1/emby/Items/se1/Images/Backdrop?tag=b");
        auto *c = open(season(backdrop, QString()));
        QVERIFY(c);
        QTRY_VERIFY(ui.one(QStringLiteral("embySeasonView")));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 3);
        QVERIFY(!ui.one(QStringLiteral("failure"))->isVisible());

        QCOMPARE(ui.one(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Night Desk Season 1"));
        QCOMPARE(ui.one(QStringLiteral("backgroundImage"))->property("url").toString(), backdrop);
        // No logo: the title in large type takes its place.
        QTRY_VERIFY(ui.one(QStringLiteral("logoTitle"))->isVisible());
        QCOMPARE(ui.one(QStringLiteral("logoTitle"))->property("text").toString(), QStringLiteral("Night Desk Season 1"));

        // The cards come in list order, so index 0 is e1, 1 is e2 and 2 is e3. The searches below
        // are limited to one card, because each card has items with the same object names.
        const QList<QQuickItem *> cards = ui.shown(QStringLiteral("embyEpisodeCard"));
        QCOMPARE(ui.one(QStringLiteral("heading"), cards[0])->property("text").toString(), QStringLiteral("1. Pilot"));
        QCOMPARE(ui.one(QStringLiteral("runTime"), cards[0])->property("text").toString(), QStringLiteral("43m 0s"));
        QCOMPARE(ui.one(QStringLiteral("overview"), cards[0])->property("text").toString(), QStringLiteral("It begins."));
        // The third episode covers the sparse case: the run time reads as zero and the overview is
        // an empty text.
        QCOMPARE(ui.one(QStringLiteral("runTime"), cards[2])->property("text").toString(), QStringLiteral("0m 0s"));
        QCOMPARE(ui.one(QStringLiteral("overview"), cards[2])->property("text").toString(), QString());
        // Played: e1 true, e2 false, e3 without user data.
        QVERIFY(ui.one(QStringLiteral("playedMark"), cards[0])->isVisible());
        QVERIFY(!ui.one(QStringLiteral("playedMark"), cards[1])->isVisible());
        QVERIFY(!ui.one(QStringLiteral("playedMark"), cards[2])->isVisible());
        // The client built the episodes' image addresses for the bound server.
        const QString thumb = ui.one(QStringLiteral("thumbnail"), cards[0])->property("url").toString();
        QVERIFY2(thumb.startsWith(m_emby.baseUrl() + QStringLiteral("/emby/Items/e1/Images/Primary"))
                     && thumb.contains(QStringLiteral("&maxWidth=")),
                 qPrintable(thumb));
    }

    // Every control of the season page has a name a screen reader reads out: the back
    // button says what it does, each episode row reads its number and name, and the row a
    // hand finds by that name opens its episode.
    void everyControlHasAName()
    {
        showRoot();
        QVERIFY(open(season(QString(), QString())));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 3);
        QQuickItem *page = router.current()->page();
        // Retried until the list of unnamed controls is empty. If it never is, the message prints
        // one such control per line.
        QTRY_VERIFY2(kvtest::unnamedControls(page).isEmpty(), qPrintable(kvtest::unnamedControls(page).join(u'\n')));
        QVERIFY(kvtest::findAccessible(page, kv::tr(QStringLiteral("Back")), QAccessible::Button));
        QQuickItem *pilot = kvtest::findAccessible(page, QStringLiteral("1. Pilot"), QAccessible::Button);
        QVERIFY(pilot);
        QVERIFY(ui.click(pilot));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-episode-detail"));
        QCOMPARE(router.current()->parameter(QStringLiteral("id")), QStringLiteral("e1"));
    }

    void headerFallsBackToThePrimaryImage()
    {
        showRoot();
        // The backdrop is empty but a logo address is given, so the test covers two fallbacks: the
        // primary image for the background, and the title when the logo can't be loaded.
        auto *c = open(season(QString(), QStringLiteral("http://127.0.0.1:1/emby/Items/se1/Images/Logo?tag=l")));
        QVERIFY(c);
        QTRY_VERIFY(ui.one(QStringLiteral("backgroundImage")));
        QCOMPARE(ui.one(QStringLiteral("backgroundImage"))->property("url").toString(),
                 QStringLiteral("http://127.0.0.1:1/emby/Items/se1/Images/Primary?tag=p"));
        // The logo's address fails (nothing listens there): the title shows in its place.
        QTRY_VERIFY_WITH_TIMEOUT(ui.one(QStringLiteral("logoTitle"))->isVisible(), 10000);
    }

    void emptySeasonShowsTheHeaderOnly()
    {
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json("{\"Items\":[]}"));
        showRoot();
        QVERIFY(open(season(QString(), QString())));
        // There are no rows to wait for, so the app bar serves as the sign that the page is up.
        // The load has already ended in open(), so a count of zero cards isn't just an early look.
        QTRY_VERIFY(ui.one(QStringLiteral("embySeasonAppbar")));
        QVERIFY(ui.one(QStringLiteral("embySeasonAppbar"))->isVisible());
        QCOMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 0);
        QVERIFY(!ui.one(QStringLiteral("failure"))->isVisible());
    }

    void tapOpensTheEpisodePage()
    {
        showRoot();
        QVERIFY(open(season(QString(), QString())));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 3);
        ui.click(ui.shown(QStringLiteral("embyEpisodeCard"))[1]);
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-episode-detail"));
        kv::Route *route = router.current();
        QCOMPARE(route->parameter(QStringLiteral("id")), QStringLiteral("e2"));
        // The whole item is passed along with the id. The type is checked first, because
        // value<EmbyItem>() on a variant of another type would quietly give a default item.
        const QVariant media = route->argument(QStringLiteral("media"));
        QCOMPARE(media.metaType(), QMetaType::fromType<EmbyItem>());
        QCOMPARE(media.value<EmbyItem>().Name, QStringLiteral("Second Shift"));

        // Back on the list: nothing is reloaded.
        m_emby.clearRequests();
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-season"));
        // Leaves time for an unwanted reload to reach the server before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(m_emby.requestsTo(kEpisodesPath).size(), 0);
        QCOMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 3);
    }

    void failureViewRefreshes()
    {
        // Items is a number instead of an array, which makes the load fail in parsing and brings
        // up the failure view.
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json("{\"Items\":7}"));
        showRoot();
        auto *c = open(season(QString(), QString()));
        QVERIFY(c);
        // The first half guards the second: the item may not exist yet on the first tries, and
        // calling isVisible() on null would crash.
        QTRY_VERIFY(ui.one(QStringLiteral("failure")) && ui.one(QStringLiteral("failure"))->isVisible());
        QVERIFY(!ui.one(QStringLiteral("loadingOverlay"))->isVisible());
        QCOMPARE(ui.one(QStringLiteral("message"), ui.one(QStringLiteral("failure")))->property("text").toString(),
                 QStringLiteral("Get season failed"));

        // Set before the tap, because the refresh button sends the new request at once.
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_season.json")));
        ui.click(ui.one(QStringLiteral("refreshButton"), ui.one(QStringLiteral("failure"))));
        QTRY_COMPARE(state(c), QStringLiteral("APIState.success"));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard")).size(), 3);
        QVERIFY(!ui.one(QStringLiteral("failure"))->isVisible());
    }

    // Season 2 opened over Season 1 (from the series page above an episode of Season 1): the
    // upper page asks for and shows its own episodes; back on Season 1, its title and rows
    // are as they were and a tap still opens its own episode.
    void twoSeasonsStacked()
    {
        // Both seasons belong to "s1" and share one path, so the handler picks its answer by
        // SeasonId: "se2" gets a single episode, anything else the usual three.
        m_emby.on("GET", kEpisodesPath, [](const kvtest::RecordedRequest &request) {
            if (QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("SeasonId"))
                != QLatin1String("se2"))
                return kvtest::FakeResponse::fixture(QStringLiteral("episode_season.json"));
            return kvtest::FakeResponse::json("{\"Items\":[{\"Name\":\"Return\",\"Id\":\"f1\",\"Type\":\"Episode\","
                                              "\"IndexNumber\":1,\"SeriesId\":\"s1\",\"SeasonId\":\"se2\"}],"
                                              "\"TotalRecordCount\":1}");
        });
        showRoot();
        QVERIFY(open(season(QString(), QString())));
        // Kept so that later searches can be limited to this page. Once the second season is open,
        // both pages hold items with the same object names.
        QQuickItem *lower = ui.page();
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard"), lower).size(), 3);

        // Forgets the first season's request, so the count of 1 below belongs to the second season
        // alone.
        m_emby.clearRequests();
        EmbyItem second = season(QString(), QString());
        // Only the id and the name change. The SeriesId stays "s1", so the request still goes to
        // the shared path.
        second.Id = QStringLiteral("se2");
        second.Name = QStringLiteral("Season 2");
        QVERIFY(open(second, QStringLiteral("se2")));
        QQuickItem *upper = ui.page();
        QVERIFY(upper && upper != lower);
        QCOMPARE(ui.one(QStringLiteral("title"), upper)->property("text").toString(),
                 QStringLiteral("Night Desk Season 2"));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard"), upper).size(), 1);
        QCOMPARE(ui.one(QStringLiteral("heading"), upper)->property("text").toString(), QStringLiteral("1. Return"));
        QCOMPARE(m_emby.requestsTo(kEpisodesPath).size(), 1);
        QCOMPARE(QUrlQuery(QString::fromUtf8(m_emby.requestsTo(kEpisodesPath)[0].query()))
                     .queryItemValue(QStringLiteral("SeasonId")),
                 QStringLiteral("se2"));

        QQuickItem *back = nullptr;
        // The assignment sits inside the retried condition, so each try looks the button up again
        // and `back` ends as the item that was found reachable.
        QTRY_VERIFY((back = kvtest::reachableOne(ui, QStringLiteral("backButton"), upper)));
        QVERIFY(kvtest::handClick(ui, back));
        QTRY_COMPARE(ui.page(), lower);
        QCOMPARE(ui.one(QStringLiteral("title"), lower)->property("text").toString(),
                 QStringLiteral("Night Desk Season 1"));
        QTRY_COMPARE(ui.shown(QStringLiteral("embyEpisodeCard"), lower).size(), 3);
        QQuickItem *card = ui.shown(QStringLiteral("embyEpisodeCard"), lower)[1];
        // Waits until the row can really be hit, since the lower page has only just come back to
        // the top.
        QTRY_VERIFY(kvtest::reachable(ui, card));
        QVERIFY(kvtest::handClick(ui, card));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-episode-detail"));
        // "e2" is the lower page's second episode. The upper page's only one is "f1", so this
        // shows that the tap used Season 1's own list.
        QCOMPARE(router.current()->parameter(QStringLiteral("id")), QStringLiteral("e2"));
    }
};

QTEST_MAIN(TestEmbySeason)
#include "tst_emby_season.moc"
