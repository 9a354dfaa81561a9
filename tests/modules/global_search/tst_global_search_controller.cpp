// GlobalSearchController against three fake Emby servers: saved servers read and all chosen,
// servers searched one after another in saved order, a failing server skipped, the final
// marker, the filter reset by each result, no server chosen, an empty text, the current
// server set from a result, and an older search stopped by a newer one.
#include "browse_test_support.h"

#include "bindings/global_search_binding.h"
#include "controllers/global_search_controller.h"
#include "router/page_controller.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <array>

using namespace browsetest;

namespace {

// Two results named after the server: "<name>-1" (Movie) and "<name>-2" (Series).
kvtest::FakeResponse resultsOf(const QByteArray &name, int delayMs = 0)
{
    // The ids carry the server's name, so a plain id list shows which servers answered and in what
    // order: "A" gives A-1, then A-2. A delay above zero keeps a search open long enough for a
    // test to look at it midway.
    auto response = kvtest::FakeResponse::json(
        "{\"Items\":[{\"Name\":\"" + name + " one\",\"Id\":\"" + name + "-1\",\"Type\":\"Movie\"},"
        "{\"Name\":\"" + name + " two\",\"Id\":\"" + name + "-2\",\"Type\":\"Series\"}],\"TotalRecordCount\":2}");
    response.delayMs = delayMs;
    return response;
}

// Gives the state as text such as "APIState.loading", so a failed comparison prints a readable
// name.
QString stateOf(const GlobalSearchController *controller)
{
    return APIStates::toString(controller->apiState());
}

QStringList remarksOf(const std::vector<Server> &servers)
{
    QStringList out;
    for (const auto &s : servers)
        out << s.remark.value_or(QStringLiteral("<none>"));
    return out;
}

} // namespace

// The controller is created through its route and talks to the fakes over real HTTP. The fakes are
// started once; init() restores their answers, the saved servers and the router before each test.
// A test that needs another saved list stores it before open().
class TestGlobalSearchController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Registered once and shared by the tests; init() erases what it holds.
    PrefsService *m_prefs{nullptr};
    // The position matters: 0, 1 and 2 are A, B and C, the same order in which init() saves them.
    // They run until the object goes, so their ports stay the same from test to test.
    std::array<kvtest::FakeEmbyServer, 3> m_fakes;
    kv::Router &router = kv::Router::instance();

    kvtest::FakeEmbyServer &fakeA() { return m_fakes[0]; }
    kvtest::FakeEmbyServer &fakeB() { return m_fakes[1]; }
    kvtest::FakeEmbyServer &fakeC() { return m_fakes[2]; }
    // Built from the fake at each call. The fake must be started by then, because its port is part
    // of the server's address.
    Server serverA() const { return serverOf(m_fakes[0], QStringLiteral("A")); }
    Server serverB() const { return serverOf(m_fakes[1], QStringLiteral("B")); }
    Server serverC() const { return serverOf(m_fakes[2], QStringLiteral("C")); }

    // Counts item queries only, so another request to the same fake does not disturb the numbers.
    QList<kvtest::RecordedRequest> searchesOn(const kvtest::FakeEmbyServer &fake) const
    {
        return fake.requestsTo(kUserPath + "/Items");
    }

    // Gives null when the router refuses the route, which is why callers check the pointer first.
    // The controller belongs to the page, so the pointer must not be used after the router is
    // reset.
    GlobalSearchController *open()
    {
        if (!router.toNamed(QStringLiteral("/global-search")))
            return nullptr;
        return kv::findPageController<GlobalSearchController>(*router.current());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The error texts are compared as literal English, so the language is fixed before
        // anything is shown.
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        for (auto &fake : m_fakes)
            QVERIFY(fake.start());
        // The search route has a binding but no QML view: the controller is tested without a
        // screen.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/global-search"), std::make_shared<GlobalSearchBinding>(), QUrl(),
                           kv::Transition::Standard, {}}});
    }

    void init()
    {
        // The page of the previous test goes before the preferences are erased, so no old
        // controller is around while they change.
        router.reset();
        kvtest::runTask(m_prefs->erase());
        // An answer set by a test stays in the fake, so the defaults are put back for all three
        // each time. A later on() for the same path takes their place.
        fakeA().on("GET", kUserPath + "/Items", resultsOf("A"));
        fakeB().on("GET", kUserPath + "/Items", resultsOf("B"));
        fakeC().on("GET", kUserPath + "/Items", resultsOf("C"));
        for (auto &fake : m_fakes)
            fake.clearRequests();
        // The order stored here is the order in which the servers are searched. A also ends up as
        // the current server, which openingAResultMakesItsServerCurrent() relies on.
        storeServers(m_prefs, {serverA(), serverB(), serverC()});
        // A message left from an earlier test would otherwise pass for the one a test waits for.
        drainSnackbars();
        router.toNamed(QStringLiteral("/home"));
    }

    // Also covers the last test, after which no init() follows to drop the page.
    void cleanup() { router.reset(); }

    void savedServersAreAllChosen()
    {
        auto *search = open();
        QVERIFY(search);
        QCOMPARE(remarksOf(search->savedServers()), (QStringList{"A", "B", "C"}));
        QCOMPARE(search->selectedServerIndexes(), (QList<int>{0, 1, 2}));
        // Opening the page only reads the servers; no search runs until doSearch() is called.
        QCOMPARE(stateOf(search), QStringLiteral("APIState.idle"));
        ServerCheckModel *rows = search->savedServersModel();
        // While it exists, the tester checks that the model keeps Qt's rules for item models and
        // reports a breach as a test failure.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex row = rows->index(1);
        QCOMPARE(row.data(ServerCheckModel::RemarkRole).toString(), QStringLiteral("B"));
        QCOMPARE(row.data(ServerCheckModel::AddressRole).toString(), QStringLiteral("http://127.0.0.1:%1").arg(fakeB().port()));
        QCOMPARE(row.data(ServerCheckModel::ServerKeyRole).toString(), serverB().serverKey.value());
        QCOMPARE(row.data(ServerCheckModel::TickedRole).toBool(), true);
    }

    void chosenServersAreSearchedInSavedOrder()
    {
        auto *search = open();
        QVERIFY(search);
        // C ticked before A: A is still asked first.
        search->setSelectedServerIndexes({});
        search->setServerChosen(2, true);
        search->setServerChosen(0, true);
        search->setQuery(QStringLiteral("harbour"));
        // Created after the servers are chosen and right before the search, so it records only
        // what the search emits.
        QSignalSpy current(search, &GlobalSearchController::currentServerChanged);
        QVERIFY(kvtest::runTask(search->doSearch()).finished());

        QCOMPARE(stateOf(search), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(search->results()), (QStringList{"A-1", "A-2", "C-1", "C-2"}));
        // results() holds everything found, all() what the server filter lets through. They are
        // equal here because the filter holds both servers that answered.
        QCOMPARE(idsOf(search->all()), idsOf(search->results()));
        // A server that is not chosen gets no request at all; its results are not merely hidden.
        QCOMPARE(searchesOn(fakeB()).size(), 0);
        const auto onA = searchesOn(fakeA());
        const auto onC = searchesOn(fakeC());
        QCOMPARE(onA.size(), 1);
        QCOMPARE(onC.size(), 1);
        // Equal times are allowed, since both requests can arrive within the same millisecond.
        QVERIFY(onA[0].receivedAtMs <= onC[0].receivedAtMs);
        QCOMPARE(queryValue(onA[0], QStringLiteral("SearchTerm")), QStringLiteral("harbour"));
        QCOMPARE(queryValue(onC[0], QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie,Series"));
        // Each server must be asked with its own token, not with that of the current server.
        QCOMPARE(onC[0].header("x-emby-token"), QByteArray("tok-C"));

        // One change for A and one for C. The end of the search neither emits again nor clears the
        // name, so the last one stays.
        QCOMPARE(current.size(), 2);
        QCOMPARE(search->currentServerName(), QStringLiteral("Emby C"));
        // The filter holds server keys, not remarks, and only those of servers that gave results.
        QCOMPARE(search->serverFilter(), (QStringList{serverA().serverKey.value(), serverC().serverKey.value()}));
        QCOMPARE(remarksOf(search->serversWithResults()), (QStringList{"A", "C"}));
        // Each result names its server.
        QCOMPARE(search->results()[2].ServerName, std::optional<QString>(QStringLiteral("C")));
        // The two fields are easily mixed up: ServerName holds the remark "C", while ServerRemark
        // holds the server's key. Index 2 is C-1, after the two items of A.
        QCOMPARE(search->results()[2].ServerRemark, serverC().serverKey);
    }

    void failingServersAreSkipped_data()
    {
        // Three ways for B to add nothing: an HTTP error, an answer that cannot be read as items,
        // and a proper answer with an empty list. The test expects the same outcome for each.
        QTest::addColumn<kvtest::FakeResponse>("answerOfB");
        QTest::newRow("error status") << kvtest::FakeResponse::empty(500);
        // This is valid JSON, but Items is a string where a list is needed, so reading the items
        // fails, not parsing the text.
        QTest::newRow("unreadable") << kvtest::FakeResponse::json("{\"Items\":\"no\"}");
        QTest::newRow("no match") << kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json"));
    }

    void failingServersAreSkipped()
    {
        QFETCH(kvtest::FakeResponse, answerOfB);
        fakeB().on("GET", kUserPath + "/Items", answerOfB);
        auto *search = open();
        QVERIFY(search);
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        // One server's failure does not show in the state; success means that the search ran to
        // its end.
        QCOMPARE(stateOf(search), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(search->results()), (QStringList{"A-1", "A-2", "C-1", "C-2"}));
        QCOMPARE(remarksOf(search->serversWithResults()), (QStringList{"A", "C"}));
        // B was asked exactly once, so it was neither left out nor retried, and C was still asked
        // after it.
        QCOMPARE(searchesOn(fakeB()).size(), 1);
        QCOMPARE(searchesOn(fakeC()).size(), 1);
    }

    void allServersFailingEndsInSuccessWithNothing()
    {
        for (auto &fake : m_fakes)
            fake.on("GET", kUserPath + "/Items", kvtest::FakeResponse::empty(502));
        // A fourth saved server that refuses connections.
        Server gone = serverAt(QStringLiteral("127.0.0.1"), kvtest::FakeEmbyServer::unusedPort(), QStringLiteral("D"));
        // Replaces the list from init() before the page opens. D fails at the connection, the
        // other three with a status, so both kinds of failure are covered.
        storeServers(m_prefs, {serverA(), serverB(), serverC(), gone});
        auto *search = open();
        QVERIFY(search);
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(stateOf(search), QStringLiteral("APIState.success"));
        QVERIFY(search->results().empty());
        QVERIFY(search->all().empty());
        // The name is set by a server's result, not by asking the server, so it stays empty when
        // none answers.
        QCOMPARE(search->currentServerName(), QString());
    }

    void anEmptyTextIsSentToEveryServer()
    {
        auto *search = open();
        QVERIFY(search);
        // No query was set, so the text is empty, and the search still runs.
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        for (auto &fake : m_fakes) {
            const auto sent = searchesOn(fake);
            QCOMPARE(sent.size(), 1);
            // An empty value goes as the bare key.
            QVERIFY(sent[0].query().split('&').contains("SearchTerm"));
            QCOMPARE(queryValue(sent[0], QStringLiteral("SearchTerm")), QString());
        }
    }

    void noServerChosenShowsTheErrorAndKeepsResults()
    {
        auto *search = open();
        QVERIFY(search);
        // A first search fills the list with 3 x 2 = 6 items, so that the refused one has
        // something to lose.
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(search->results().size(), size_t(6));
        // From here on the fakes count only what the second search sends.
        for (auto &fake : m_fakes)
            fake.clearRequests();
        drainSnackbars();

        for (int i = 0; i < 3; ++i)
            search->setServerChosen(i, false);
        QVERIFY(search->selectedServerIndexes().isEmpty());
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        auto &overlays = kv::Overlays::instance();
        QVERIFY(overlays.snackbarVisible());
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Error"));
        QCOMPARE(overlays.snackbarMessage(), QStringLiteral("No server selected"));
        // The refusal comes before the old results are cleared and before the state changes, so
        // the success of the first search remains.
        QCOMPARE(search->results().size(), size_t(6));
        QCOMPARE(stateOf(search), QStringLiteral("APIState.success"));
        for (auto &fake : m_fakes)
            QCOMPARE(fake.requests().size(), 0);
    }

    void noSavedServerShowsTheError()
    {
        storeServers(m_prefs, {});
        auto *search = open();
        QVERIFY(search);
        QVERIFY(search->savedServers().empty());
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Error"));
        // Nothing was searched, so the state never leaves idle.
        QCOMPARE(stateOf(search), QStringLiteral("APIState.idle"));
    }

    void eachResultResetsTheFilter()
    {
        // C's delay leaves a window in which A and B are in and the search is still loading.
        fakeC().on("GET", kUserPath + "/Items", resultsOf("C", 400));
        auto *search = open();
        QVERIFY(search);
        // The search starts at once and goes on while QTRY_COMPARE runs the event loop. The task
        // is kept so that it can be awaited further down.
        auto running = search->doSearch();
        QTRY_COMPARE(search->results().size(), size_t(4)); // A and B are in, C is pending
        QCOMPARE(stateOf(search), QStringLiteral("APIState.loading"));
        // The name is that of the last server that answered, not of the one being asked: C is
        // pending, yet B is shown.
        QCOMPARE(search->currentServerName(), QStringLiteral("Emby B"));

        const QString keyA = serverA().serverKey.value();
        const QString keyB = serverB().serverKey.value();
        const QString keyC = serverC().serverKey.value();
        search->changeFilter(false, keyB);
        QCOMPARE(search->serverFilter(), QStringList{keyA});
        QCOMPARE(idsOf(search->all()), (QStringList{"A-1", "A-2"}));
        QCOMPARE(search->results().size(), size_t(4)); // the count shows every result

        QVERIFY(kvtest::runTask(std::move(running)).finished());
        // C's result rebuilt the filter from all servers with results, so B, unticked above, is
        // ticked again.
        QCOMPARE(search->serverFilter(), (QStringList{keyA, keyB, keyC}));
        QCOMPARE(idsOf(search->all()).size(), 6);

        // Ticking twice keeps one entry; unticking removes it.
        search->changeFilter(true, keyA);
        QCOMPARE(search->serverFilter(), (QStringList{keyA, keyB, keyC}));
        search->changeFilter(false, keyA);
        search->changeFilter(false, keyC);
        QCOMPARE(idsOf(search->all()), (QStringList{"B-1", "B-2"}));
        search->changeFilter(true, keyA);
        // A was ticked after B, yet its items come first: all() follows the order of results(),
        // not that of the ticks.
        QCOMPARE(idsOf(search->all()), (QStringList{"A-1", "A-2", "B-1", "B-2"}));
    }

    void aNewerSearchStopsTheOlderOne()
    {
        // The delay holds the older search at B while the newer one starts.
        fakeB().on("GET", kUserPath + "/Items", resultsOf("B", 300));
        auto *search = open();
        QVERIFY(search);
        search->setQuery(QStringLiteral("old"));
        auto older = search->doSearch();
        // Servers are asked in turn, so a request at B means that the older search is done with A
        // and is waiting for B.
        QVERIFY(fakeB().waitForRequests(1));
        search->setQuery(QStringLiteral("new"));
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        // A search that was overtaken must still end its task; otherwise this wait would not come
        // back with a finished one.
        QVERIFY(kvtest::runTask(std::move(older)).finished());
        // Gives a late answer to the older search time to arrive and do its damage before the
        // checks.
        QTest::qWait(100);

        // Each id appears once: A's items from the older search were dropped, and its answer from
        // B was not added.
        QCOMPARE(idsOf(search->results()), (QStringList{"A-1", "A-2", "B-1", "B-2", "C-1", "C-2"}));
        QCOMPARE(stateOf(search), QStringLiteral("APIState.success"));
        // The older search never reached C.
        const auto onC = searchesOn(fakeC());
        QCOMPARE(onC.size(), 1);
        QCOMPARE(queryValue(onC[0], QStringLiteral("SearchTerm")), QStringLiteral("new"));
    }

    void openingAResultMakesItsServerCurrent()
    {
        auto *search = open();
        QVERIFY(search);
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(m_prefs->selected(), serverA().serverKey.value());

        // A copy, because the test alters it further down. Index 2 is B's first item, after A-1
        // and A-2.
        const EmbyItem ofB = search->results()[2];
        QCOMPARE(ofB.Id, std::optional<QString>(QStringLiteral("B-1")));
        QVERIFY(kvtest::runTask(search->toggleServer(ofB)).finished());
        QCOMPARE(m_prefs->selected(), serverB().serverKey.value());
        QCOMPARE(m_prefs->server()->remark, std::optional<QString>(QStringLiteral("B")));

        // A result of a server that is not saved, or without a key, changes nothing.
        EmbyItem stranger = ofB;
        // The key is well formed, so it is the lookup among the saved servers that finds nothing.
        stranger.ServerRemark = encodeServerRemark(serverAt(QStringLiteral("10.0.0.1"), 1, QStringLiteral("X")));
        QVERIFY(kvtest::runTask(search->toggleServer(stranger)).finished());
        stranger.ServerRemark.reset();
        QVERIFY(kvtest::runTask(search->toggleServer(stranger)).finished());
        QCOMPARE(m_prefs->selected(), serverB().serverKey.value());
    }

    void anUnreadableSavedServerIsPassedOver()
    {
        kv::Json list = kv::Json::array();
        list.push_back(serverA().toJson());
        kv::Json broken = serverB().toJson();
        // A port that is not a number makes the whole entry unreadable; it is dropped, not kept
        // with some default port.
        broken["port"] = "not a number";
        list.push_back(broken);
        list.push_back(serverC().toJson());
        // The raw JSON is set directly, since storeServers() takes Server values and could not
        // hold the broken entry.
        m_prefs->setServers(std::move(list));
        auto *search = open();
        QVERIFY(search);
        QCOMPARE(remarksOf(search->savedServers()), (QStringList{"A", "C"}));
        // Indexes count the servers that could be read, not the stored entries: C is third in the
        // stored list but has index 1.
        QCOMPARE(search->selectedServerIndexes(), (QList<int>{0, 1}));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestGlobalSearchController)
#include "tst_global_search_controller.moc"
