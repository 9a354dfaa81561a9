// EmbySearchController against the fake Emby server: the suggestions loaded when the page
// opens, searches that match, match nothing, fail at the HTTP level or cannot be read, the
// empty query, an older answer arriving after a newer search, and no current server.
#include "browse_test_support.h"

#include "bindings/emby_search_binding.h"
#include "controllers/emby_search_controller.h"
#include "router/page_controller.h"

#include <QTemporaryDir>

using namespace browsetest;

namespace {

// Tests the search controller without a view: the search route has an empty page URL, and open()
// makes the controller through the page lookup. Suggestions and searches reach the fake server on
// one path and are told apart by their sort order; searches are answered from a table keyed by
// search term. The router, the settings and the server live as long as the test object, so init()
// brings them back to a known state before each test. A test typically sets a query, runs
// doSearch() to its end and compares the state, the results and the recorded requests.
const QByteArray kSuggestions = R"({"Items":[
    {"Name":"Sunny Days","Id":"r1","Type":"Movie"},
    {"Name":"Night Shift","Id":"r2","Type":"Series"}],"TotalRecordCount":2})";

// The sort order is the mark of a suggestion request. Searches sort by "SortName", so they are not
// mistaken for one.
bool isRecommend(const kvtest::RecordedRequest &request)
{
    return queryValue(request, QStringLiteral("SortBy")) == QLatin1String("IsFavoriteOrLiked,Random");
}

// As text, so that a failed compare prints a name such as "EmbySearchState.empty".
QString stateOf(const EmbySearchController *controller)
{
    return EmbySearchStates::toString(controller->searchState());
}

} // namespace

class TestEmbySearchController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Null until initTestCase() has checked the temporary home and registered the service on it.
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    // A process-wide instance, so pages left on it would reach the next test; init() and cleanup()
    // both reset it.
    kv::Router &router = kv::Router::instance();
    // The answer to searches, by search term; unknown terms get no match.
    QHash<QString, kvtest::FakeResponse> m_answers;

    // Opening the page already sends a suggestion request to the same path, so a plain count or
    // last() over all requests could pick up the wrong one.
    QList<kvtest::RecordedRequest> searches() const
    {
        QList<kvtest::RecordedRequest> out;
        for (const auto &r : m_emby.requestsTo(kUserPath + "/Items")) {
            if (!isRecommend(r))
                out << r;
        }
        return out;
    }

    // Opens "/emby-search" and makes the controller as the page's first lookup does; waits
    // for the suggestions when a server is current.
    EmbySearchController *open()
    {
        if (!router.toNamed(QStringLiteral("/emby-search")))
            return nullptr;
        auto *controller = kv::findPageController<EmbySearchController>(*router.current());
        // Without a current server nothing is sent, and waiting for a request would only use up
        // the timeout.
        if (controller && controller->server())
            m_emby.waitForRequests(1);
        // The wait above ends when the request has reached the fake, not when the answer has been
        // applied. Tests that need the suggestions still poll for them.
        QTest::qWait(50);
        return controller;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-search"), std::make_shared<EmbySearchBinding>(), QUrl(),
                           kv::Transition::None, {}}});
    }

    void init()
    {
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_answers.clear();
        // The table is read as each request arrives, so a test may add an answer at any time
        // before it starts the search.
        m_emby.on("GET", kUserPath + "/Items", [this](const kvtest::RecordedRequest &request) {
            if (isRecommend(request))
                return kvtest::FakeResponse::json(kSuggestions);
            const QString term = queryValue(request, QStringLiteral("SearchTerm"));
            return m_answers.value(term, kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json")));
        });
        // The erase above removed the saved servers as well. The default index 0 also makes this
        // one current.
        storeServers(m_prefs, {serverOf(m_emby)});
        drainSnackbars();
        // Puts a page beneath the search page, so that back() has somewhere to return to.
        router.toNamed(QStringLiteral("/home"));
    }

    void cleanup() { router.reset(); }

    void suggestionsLoadWhenThePageOpens()
    {
        auto *search = open();
        QVERIFY(search);
        // The parentheses around the list are needed: the preprocessor would take the comma inside
        // the braces as separating macro arguments.
        QTRY_COMPARE(idsOf(search->suggestions()), (QStringList{"r1", "r2"}));
        QCOMPARE(stateOf(search), QStringLiteral("EmbySearchState.idle"));
        QVERIFY(search->results().empty());
        QVERIFY(search->query().isEmpty());

        const auto recommend = m_emby.requestsTo(kUserPath + "/Items");
        QCOMPARE(recommend.size(), 1);
        QCOMPARE(queryValue(recommend[0], QStringLiteral("Limit")), QStringLiteral("20"));
        QCOMPARE(queryValue(recommend[0], QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie,Series"));
        // serverAt() builds the token from "tok-" and the remark, here "Living room".
        QCOMPARE(recommend[0].header("x-emby-token"), QByteArray("tok-Living room"));
    }

    // Each row gives the answer to a second search, the state it must end in and the ids that must
    // then be in the results.
    void searchOutcomes_data()
    {
        QTest::addColumn<kvtest::FakeResponse>("answer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("results");

        QTest::newRow("matches") << kvtest::FakeResponse::fixture(QStringLiteral("search.json"))
                                 << "EmbySearchState.result" << QStringList{"m9", "s9"};
        QTest::newRow("no match") << kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json"))
                                  << "EmbySearchState.empty" << QStringList{};
        // The client gives an empty list for an error status: no match, not a failure.
        QTest::newRow("server error") << kvtest::FakeResponse::empty(500) << "EmbySearchState.empty" << QStringList{};
        // Only an answer that cannot be read fails; the earlier results stay.
        QTest::newRow("unreadable") << kvtest::FakeResponse::json("{\"Items\": 3}") << "EmbySearchState.failed"
                                    << QStringList{"earlier"};
    }

    void searchOutcomes()
    {
        QFETCH(kvtest::FakeResponse, answer);
        QFETCH(QString, state);
        QFETCH(QStringList, results);

        auto *search = open();
        QVERIFY(search);
        // A successful first search fills the results, so the rows can show what the second does
        // to them: "no match" has to clear them, "unreadable" has to leave "earlier" in place.
        m_answers.insert(QStringLiteral("earlier"),
                         kvtest::FakeResponse::json(R"({"Items":[{"Name":"E","Id":"earlier","Type":"Movie"}],"TotalRecordCount":1})"));
        search->setQuery(QStringLiteral("earlier"));
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(idsOf(search->results()), QStringList{"earlier"});

        // The blank in the term also tests its encoding: queryValue() turns a "+" back into a
        // blank before the compare below.
        m_answers.insert(QStringLiteral("harbour light"), answer);
        search->setQuery(QStringLiteral("harbour light"));
        // Created after the first search has ended, so it counts the changes of the second alone.
        QSignalSpy states(search, &EmbySearchController::searchStateChanged);
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(EmbySearchStates::toString(search->searchState()), state);
        QCOMPARE(idsOf(search->results()), results);
        // In the "matches" row the state is already result from the first search, so the two
        // changes are result to loading and loading to result. Without the loading step there
        // would be none.
        QVERIFY(states.size() >= 2); // through loading

        const auto sent = searches().last();
        QCOMPARE(queryValue(sent, QStringLiteral("SearchTerm")), QStringLiteral("harbour light"));
        QCOMPARE(queryValue(sent, QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie,Series"));
        QCOMPARE(queryValue(sent, QStringLiteral("Limit")), QStringLiteral("50"));
        QCOMPARE(queryValue(sent, QStringLiteral("SortBy")), QStringLiteral("SortName"));
        QCOMPARE(queryValue(sent, QStringLiteral("SortOrder")), QStringLiteral("Ascending"));
    }

    void anEmptyQueryCopiesTheSuggestions()
    {
        auto *search = open();
        QVERIFY(search);
        // The suggestions must be in before the empty search, which copies them.
        QTRY_COMPARE(search->suggestions().size(), size_t(2));
        // A search answered with 500 leaves the state at empty instead of idle, so a later reset
        // to idle or a change to result would be noticed.
        m_answers.insert(QStringLiteral("x"), kvtest::FakeResponse::empty(500));
        search->setQuery(QStringLiteral("x"));
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(stateOf(search), QStringLiteral("EmbySearchState.empty"));

        m_emby.clearRequests();
        search->clearQuery();
        QVERIFY(search->query().isEmpty());
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(idsOf(search->results()), (QStringList{"r1", "r2"}));
        // Nothing requested, the state untouched.
        QCOMPARE(stateOf(search), QStringLiteral("EmbySearchState.empty"));
        // A request sent by mistake might be recorded only after doSearch() has finished, so it is
        // given time to show up.
        QTest::qWait(50);
        QCOMPARE(m_emby.requests().size(), 0);
    }

    void onlyTheLatestSearchIsApplied()
    {
        auto *search = open();
        QVERIFY(search);
        auto slow = kvtest::FakeResponse::json(R"({"Items":[{"Name":"Old","Id":"old","Type":"Movie"}],"TotalRecordCount":1})");
        // The delay makes the answer to the first search arrive after the answer to the second.
        slow.delayMs = 400;
        m_answers.insert(QStringLiteral("old"), slow);
        m_answers.insert(QStringLiteral("new"),
                         kvtest::FakeResponse::json(R"({"Items":[{"Name":"New","Id":"new","Type":"Movie"}],"TotalRecordCount":1})"));

        search->setQuery(QStringLiteral("old"));
        // The task is kept instead of being run to its end here, so that the second search is made
        // while the first is still unfinished.
        auto first = search->doSearch();
        search->setQuery(QStringLiteral("new"));
        QVERIFY(kvtest::runTask(search->doSearch()).finished());
        QCOMPARE(idsOf(search->results()), QStringList{"new"});
        // The late answer has to be in before the last compare, which would otherwise pass merely
        // because nothing had arrived yet. The outdated search still finishes normally; only its
        // items are dropped.
        QVERIFY(kvtest::runTask(std::move(first)).finished());
        QCOMPARE(idsOf(search->results()), QStringList{"new"});
        QCOMPARE(stateOf(search), QStringLiteral("EmbySearchState.result"));
    }

    void withoutACurrentServerNothingIsRequested()
    {
        // Index -1 is out of range, so the server stays in the saved list but an empty key is
        // selected: servers exist, none is current.
        storeServers(m_prefs, {serverOf(m_emby)}, -1);
        m_emby.clearRequests();
        auto *search = open();
        QVERIFY(search);
        QVERIFY(!search->server());
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QVERIFY(search->suggestions().empty());
    }

    void eachOpeningMakesAFreshController()
    {
        auto *search = open();
        QVERIFY(search);
        // Becomes null when the controller is destroyed, so the check below never touches a
        // dangling pointer.
        QPointer<EmbySearchController> first(search);
        search->setQuery(QStringLiteral("kept?"));
        router.back();
        QTest::qWait(50);
        // An object released with deleteLater() goes only when its DeferredDelete event is
        // delivered; this delivers the pending ones before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        auto *again = open();
        QVERIFY(again);
        QVERIFY(again->query().isEmpty());
        QCOMPARE(stateOf(again), QStringLiteral("EmbySearchState.idle"));
    }
};

QTEST_MAIN(TestEmbySearchController)
#include "tst_emby_search_controller.moc"
