// Answers a hostile or broken server may give: nesting deep enough to end a recursive
// reader, an answer far larger than its kind, and a body that stops arriving. Each ends the
// request with a clear error; none crashes or hangs it. A redirect to another server gets
// no credential.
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

    // The login client fails with the error's text; the library client reports it on the
    // console and fails its caller. A list within the limit is read.
    void answersFailWithAClearError_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error"); // the sign-in's error, or a console line; empty: read
        QTest::newRow("sign-in, deep nesting") << true << deepJson() << "the answer is not a JSON object";
        QTest::newRow("sign-in, 50 MB") << true << largeAnswer(50LL * 1000 * 1000) << "The answer is larger than 1 MiB";
        QTest::newRow("sign-in, stalled body") << true << stalledBody() << "The server sent no data for 0.3 s";
        QTest::newRow("library, deep nesting") << false << deepJson() << "bytes that are not JSON";
        QTest::newRow("library, 50 MB") << false << largeAnswer(50LL * 1000 * 1000)
                                        << "The answer is larger than 16 MiB";
        QTest::newRow("library, just past the limit")
            << false << largeAnswer(kv::HttpClient::kMaxBodyBytes + 1000) << "The answer is larger than 16 MiB";
        QTest::newRow("library, stalled body") << false << stalledBody() << "The server sent no data for 0.3 s";
        QTest::newRow("library, 5 MB list") << false << largeAnswer(5LL * 1000 * 1000) << QString();
    }
    void answersFailWithAClearError()
    {
        QFETCH(bool, signIn);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(answer);
        LogCapture log;
        if (signIn) {
            auto api = makeClient<ServerAPI>();
            api->setStallTimeout(kShortStallMs);
            const auto outcome = runTask(api->authorize(serverAt(fake, std::nullopt)), 20000);
            QVERIFY(!outcome.timedOut);
            QVERIFY(outcome.threw);
            QCOMPARE(outcome.error, error);
            return;
        }
        auto api = makeClient<EmbyAPI>();
        api->setStallTimeout(kShortStallMs);
        api->setBaseURL(serverAt(fake));
        const auto outcome = runTask(api->getViews(true), 60000);
        QVERIFY(!outcome.timedOut);
        if (error.isEmpty()) {
            QVERIFY2(outcome.finished(), qPrintable(outcome.error));
            QVERIFY(outcome.value->items.size() > 50000);
            return;
        }
        QVERIFY(outcome.threw);
        QVERIFY2(log.contains(error), qPrintable(log.lines().join(u'\n')));
    }

    // A redirect to another origin takes neither the access token nor the authorization
    // value there, and a sign-in's password is never re-posted to it; within the origin
    // both still follow.
    void credentialsStayWithTheirOrigin_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("host");    // the redirect target's host; empty: the same server
        QTest::addColumn<QString>("refusal"); // the sign-in's error when it is not sent on
        const QString refusal = QStringLiteral("Refused to send the request on to another server (http://%1:%2)");
        QTest::newRow("library, 302 to another host") << false << 302 << "localhost" << QString();
        QTest::newRow("library, 307 to another port") << false << 307 << "127.0.0.1" << QString();
        QTest::newRow("sign-in, 307 to another host") << true << 307 << "localhost" << refusal;
        QTest::newRow("sign-in, 308 to another port") << true << 308 << "127.0.0.1" << refusal;
        QTest::newRow("sign-in, 302 to another host") << true << 302 << "localhost" << QString();
        QTest::newRow("sign-in, 307 within the server") << true << 307 << QString() << QString();
    }
    void credentialsStayWithTheirOrigin()
    {
        QFETCH(bool, signIn);
        QFETCH(int, status);
        QFETCH(QString, host);
        QFETCH(QString, refusal);
        FakeEmbyServer origin, other;
        QVERIFY(origin.start());
        QVERIFY(other.start());
        FakeEmbyServer &target = host.isEmpty() ? origin : other;
        const QString targetBase =
            host.isEmpty() ? origin.baseUrl() : QStringLiteral("http://%1:%2").arg(host).arg(other.port());
        origin.setFallback(FakeResponse::redirect((targetBase + QStringLiteral("/landed")).toLatin1(), status));
        target.on("*", "/landed", FakeResponse::fixture(signIn ? "auth.json" : "views.json"));
        const Server server = serverAt(origin);
        const QByteArray password = server.password->toUtf8();

        if (signIn) {
            auto api = makeClient<ServerAPI>();
            const auto outcome = runTask(api->authorize(server), 20000);
            QVERIFY(!outcome.timedOut);
            if (!refusal.isEmpty()) {
                QVERIFY(outcome.threw);
                QCOMPARE(outcome.error, refusal.arg(host).arg(other.port()));
                QVERIFY(other.requests().isEmpty());
                return;
            }
        } else {
            auto api = makeClient<EmbyAPI>();
            api->setBaseURL(server);
            const auto outcome = runTask(api->getViews(), 20000);
            QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        }

        const QList<kvtest::RecordedRequest> landed = target.requestsTo("/landed");
        QVERIFY(!landed.isEmpty());
        if (host.isEmpty()) {
            QVERIFY(landed.first().body.contains(password));
            QCOMPARE(landed.first().header("X-Emby-Authorization"), kAuthorization.toUtf8());
            return;
        }
        for (const kvtest::RecordedRequest &request : other.requests()) {
            QVERIFY(!request.body.contains(password));
            QVERIFY(!request.target.contains(kToken.toUtf8()));
            for (const auto &[name, value] : request.headers) {
                QVERIFY2(!value.contains(kToken.toUtf8()), name.constData());
                QVERIFY2(!value.contains(password), name.constData());
            }
            for (const char *name : {"x-emby-token", "X-Emby-Authorization", "Authorization"})
                QVERIFY2(!request.hasHeader(name), name);
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"
