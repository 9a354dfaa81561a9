// Answers a hostile or broken server may give: nesting deep enough to end a recursive
// reader, an answer far larger than its kind, and a body that stops arriving. Each ends the
// request with a clear error; none crashes or hangs it.
#include "api_test_support.h"

#include "api/emby_api.h"
#include "api/server_api.h"

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;
using kvtest::runTask;
using namespace apitest;

Q_DECLARE_METATYPE(FakeResponse)

namespace {

constexpr int kShortStallMs = 300;

FakeResponse deepJson()
{
    // About 400 KB of nested arrays inside one member, followed by a second member.
    return FakeResponse::json(R"({"User":)" + QByteArray(200000, '[') + QByteArray(200000, ']')
                              + R"(,"AccessToken":"t"})");
}

FakeResponse largeAnswer(qint64 bytes)
{
    QByteArray body = R"({"Items":[)";
    const QByteArray item = R"({"Name":"padding padding padding padding padding","Id":"1"},)";
    body.reserve(bytes + item.size());
    while (body.size() < bytes)
        body += item;
    body.chop(1);
    body += R"(],"TotalRecordCount":1})";
    return FakeResponse::json(body);
}

FakeResponse stalledBody()
{
    FakeResponse response = FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
    response.stallAt = 5;
    return response;
}

} // namespace

class TestHostileServer : public QObject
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

    void signInFailsWithAClearError_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("deep nesting") << deepJson() << "the answer is not a JSON object";
        QTest::newRow("50 MB") << largeAnswer(50LL * 1000 * 1000) << "The answer is larger than 1 MiB";
        QTest::newRow("stalled body") << stalledBody() << "The server sent no data for 0.3 s";
    }
    void signInFailsWithAClearError()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(answer);
        auto api = makeClient<ServerAPI>();
        api->setStallTimeout(kShortStallMs);
        Server server = serverAt(fake, std::nullopt);
        const auto outcome = runTask(api->authorize(server), 20000);
        QVERIFY(!outcome.timedOut);
        QVERIFY(outcome.threw);
        QCOMPARE(outcome.error, error);
    }

    // The library client reports failures on the console and to its caller; a list within
    // the limit is read.
    void libraryRequestFailsWithAClearError_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("line"); // empty: the answer is read
        QTest::newRow("deep nesting") << deepJson() << "bytes that are not JSON";
        QTest::newRow("50 MB") << largeAnswer(50LL * 1000 * 1000) << "The answer is larger than 16 MiB";
        QTest::newRow("just past the limit") << largeAnswer(kv::HttpClient::kMaxBodyBytes + 1000)
                                             << "The answer is larger than 16 MiB";
        QTest::newRow("stalled body") << stalledBody() << "The server sent no data for 0.3 s";
        QTest::newRow("5 MB list") << largeAnswer(5LL * 1000 * 1000) << QString();
    }
    void libraryRequestFailsWithAClearError()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, line);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(answer);
        auto api = makeClient<EmbyAPI>();
        api->setStallTimeout(kShortStallMs);
        api->setBaseURL(serverAt(fake));
        LogCapture log;
        const auto outcome = runTask(api->getViews(true), 60000);
        QVERIFY(!outcome.timedOut);
        if (line.isEmpty()) {
            QVERIFY2(outcome.finished(), qPrintable(outcome.error));
            QVERIFY(outcome.value->items.size() > 50000);
            return;
        }
        QVERIFY(outcome.threw);
        QVERIFY2(log.contains(line), qPrintable(log.lines().join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"
