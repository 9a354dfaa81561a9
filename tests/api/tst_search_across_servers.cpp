// The search across servers: one server after another, one event per server with matches,
// then the final event; failures are skipped.
#include "api_test_support.h"

#include "api/search_across_servers.h"
#include "overlay/overlays.h"
#include "router/router.h"

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;
using kvtest::runTask;
using namespace apitest;

namespace {

// The path alone, without a query: the fake matches requests on it, and the tests check search
// term and item types separately through query().
const QByteArray kItemsPath = "/emby/Users/user-1/Items";

// Drains the event generator into a vector, so that runTask() can drive the whole search as one
// task and the tests can look at the events in order, the final one included. Both parameters are
// taken by value: they then live in the coroutine's frame and stay valid across suspensions,
// whatever becomes of the caller's temporaries.
QCoro::Task<std::vector<ServerSearchEvent>> collect(std::vector<Server> servers, QString text)
{
    std::vector<ServerSearchEvent> events;
    auto results = searchItemByServer(std::move(servers), std::move(text));
    // Each step awaits the next event, so the generator moves on only after the body has stored
    // the one before.
    QCORO_FOREACH(const ServerSearchEvent &event, results) {
        events.push_back(event);
    }
    co_return events;
}

} // namespace

class TestSearchAcrossServers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        registerPrefs(m_home.path());
    }

    void onlyTheSecondServerHasResults()
    {
        FakeEmbyServer first, second, third;
        QVERIFY(first.start() && second.start() && third.start());
        FakeResponse slowEmpty = FakeResponse::fixture("empty_items.json");
        // The delay is what makes the order visible: were the servers asked at the same time, the
        // second request would arrive with the first instead of some 300 ms later.
        slowEmpty.delayMs = 300;
        first.on("GET", kItemsPath, slowEmpty);
        second.on("GET", kItemsPath, FakeResponse::fixture("search.json"));
        third.on("GET", kItemsPath, FakeResponse::fixture("empty_items.json"));
        Server a = serverAt(first), b = serverAt(second), c = serverAt(third);
        b.remark = QStringLiteral("Home");

        const auto outcome = runTask(collect({a, b, c}, QStringLiteral("harbour lights")));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        const auto &events = *outcome.value;
        // Three servers give two events, the match from b and the final one; a server with an
        // empty result adds none.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].done, false);
        QCOMPARE(events[0].server.port, b.port);
        QCOMPARE(events[0].items.size(), 2);
        for (const auto &item : events[0].items) {
            QCOMPARE(item.ServerName, QStringLiteral("Home"));
            QCOMPARE(item.ServerRemark, encodeServerRemark(b));
            QVERIFY(item.ImagesCustom.has_value());
        }
        QCOMPARE(events[1].done, true);
        // The final event carries the first server of the list, although that one had no matches.
        QCOMPARE(events[1].server.port, a.port);
        QVERIFY(events[1].items.empty());

        // Strictly one after another: each server is asked once the one before has answered.
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
        QCOMPARE(third.requests().size(), 1);
        // With an answer held back for 300 ms, 250 leaves 50 ms of slack for timer inaccuracy. The
        // second server answers without delay, so for the third only the order is checked.
        QVERIFY(second.lastRequest().receivedAtMs >= first.lastRequest().receivedAtMs + 250);
        QVERIFY(third.lastRequest().receivedAtMs >= second.lastRequest().receivedAtMs);
        // Both checks read the query as it was sent, still encoded: the space as a plus sign, the
        // comma as %2C.
        QVERIFY(second.lastRequest().query().contains("SearchTerm=harbour+lights"));
        QVERIFY(second.lastRequest().query().contains("IncludeItemTypes=Movie%2CSeries"));
    }

    void serverNames_data()
    {
        QTest::addColumn<std::optional<QString>>("remark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remark") << std::optional<QString>("Home") << "Home";
        QTest::newRow("no remark: the host") << std::optional<QString>() << "127.0.0.1";
        // An optional holding an empty string still counts as a remark; only a missing one falls
        // back to the host.
        QTest::newRow("empty remark stays empty") << std::optional<QString>("") << "";
    }

    void serverNames()
    {
        QFETCH(std::optional<QString>, remark);
        QFETCH(QString, expected);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", kItemsPath, FakeResponse::fixture("search.json"));
        Server server = serverAt(fake);
        server.remark = remark;
        const auto outcome = runTask(collect({server}, QStringLiteral("h")));
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->front().items.front().ServerName, expected);
    }

    // The only working server comes last, so its event shows that the search went on past each of
    // the four failures before it.
    void failingServersAreSkipped()
    {
        FakeEmbyServer unauthorized, broken, good;
        QVERIFY(unauthorized.start() && broken.start() && good.start());
        unauthorized.setFallback(FakeResponse::empty(401));
        broken.setFallback(FakeResponse::json("{not json"));
        good.on("GET", kItemsPath, FakeResponse::fixture("search.json"));
        Server down = serverAt(good);
        down.port = FakeEmbyServer::unusedPort();
        // Points at the good server on purpose: a request sent without a token would raise that
        // server's count to 2.
        Server tokenless = serverAt(good, std::nullopt);
        // The baseline for the check at the end: a page opened in answer to the 401 would raise
        // the depth.
        QVERIFY(kv::Router::instance().depth() == 0);

        LogCapture log;
        const auto outcome =
            runTask(collect({down, tokenless, serverAt(unauthorized), serverAt(broken), serverAt(good)}, "h"));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        const auto &events = *outcome.value;
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].server.port, good.port());
        QCOMPARE(events[1].done, true);
        QCOMPARE(events[1].server.port, down.port);
        QCOMPARE(good.requests().size(), 1); // the token-less server sent nothing
        QVERIFY(log.contains(QStringLiteral("no access token")));
        QVERIFY(!log.contains(kToken));
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        QCOMPARE(kv::Router::instance().depth(), 0);
    }

    void nothingIsAskedUntilIterated()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", kItemsPath, FakeResponse::fixture("search.json"));
        {
            // The generator is created and then destroyed at the end of the scope without a single
            // step.
            auto results = searchItemByServer({serverAt(fake)}, QStringLiteral("h"));
            // Runs the event loop for a while, so that a request already begun would have time to
            // reach the fake.
            QTest::qWait(100);
        }
        QVERIFY(fake.requests().isEmpty());
    }
};

// The moc output is included after this because Q_OBJECT stands in a .cpp file; without it the
// class's meta-object would have no definition.
QTEST_MAIN(TestSearchAcrossServers)
#include "tst_search_across_servers.moc"
