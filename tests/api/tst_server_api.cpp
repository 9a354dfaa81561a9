// The login client: sign-in, public server information, password change and their errors.
#include "api_test_support.h"

#include "api/server_api.h"
#include "overlay/overlays.h"

#include <QElapsedTimer>

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;
using kvtest::runTask;
using namespace apitest;

// The data-driven tests below keep FakeResponse in table columns, which QTest handles through Qt's
// metatype system. The macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(FakeResponse)

class TestServerApi : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // A server being added: address and credentials only.
    static Server newServer(const FakeEmbyServer &fake)
    {
        Server server = serverAt(fake, std::nullopt);
        // serverAt() fills in a user id. Were it kept, the check for "user-1" in signIn() could
        // pass without the answer having been read.
        server.userId.reset();
        return server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        registerPrefs(m_home.path());
    }

    void signIn()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("POST", "/emby/Users/AuthenticateByName", FakeResponse::fixture("auth.json"));
        auto api = makeClient<ServerAPI>();
        const Server server = newServer(fake);
        // Capturing starts before the request, so that the checks at the end cover everything
        // logged during the sign-in.
        LogCapture log;
        const auto outcome = runTask(api->authorize(server));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        const Server &signedIn = *outcome.value;
        QCOMPARE(signedIn.token, QStringLiteral("fresh-token-123"));
        QCOMPARE(signedIn.userId, QStringLiteral("user-1"));
        QCOMPARE(signedIn.imageTag, QStringLiteral("avatar-1"));
        // Host and server key are not taken from the answer: the result is the given server with
        // the sign-in's values filled in.
        QCOMPARE(signedIn.host, server.host);
        QCOMPARE(signedIn.serverKey, server.serverKey);

        const auto request = fake.lastRequest();
        QCOMPARE(request.target, "/emby/Users/AuthenticateByName");
        // The body is compared as exact text, so the order of the keys and the absence of spaces
        // count as well.
        QCOMPARE(request.body, R"({"Username":"alice","Pw":"pw-SECRET-0815"})");
        QVERIFY(!request.hasHeader("x-emby-token"));
        QVERIFY(!request.hasHeader("accept"));
        QVERIFY(!log.contains(QStringLiteral("pw-SECRET-0815")));
        QVERIFY(!log.contains(QStringLiteral("fresh-token-123")));
    }

    void signInWithoutPasswordSendsNull()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("POST", "/emby/Users/AuthenticateByName", FakeResponse::fixture("auth_no_image.json"));
        auto api = makeClient<ServerAPI>();
        Server server = newServer(fake);
        server.password.reset();
        // Set beforehand so that the result tells a kept value from one that was cleared: the
        // answer used here brings a token but no image tag.
        server.imageTag = QStringLiteral("old-avatar");
        const auto outcome = runTask(api->authorize(server));
        QVERIFY(outcome.finished());
        // A missing password travels as an explicit null, neither as an empty string nor by
        // leaving the key out.
        QCOMPARE(fake.lastRequest().body, R"({"Username":"alice","Pw":null})");
        // An answer without a value keeps what the server had.
        QCOMPARE(outcome.value->imageTag, QStringLiteral("old-avatar"));
        QCOMPARE(outcome.value->token, QStringLiteral("fresh-token-123"));
    }

    void errorTexts_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("401 with its standard phrase") << FakeResponse::empty(401) << "Unauthorized";
        // The same code as the row above but another text: the phrase sent by the server wins over
        // the standard one, and the JSON body plays no part in the message.
        QTest::newRow("the server's own phrase") << FakeResponse::json(R"({"x":1})", 401).withReason("Invalid user")
                                                 << "Invalid user";
        // As over HTTP/2, where no phrase travels: the standard one of the code.
        QTest::newRow("no phrase") << FakeResponse::empty(403, QByteArray()) << "Forbidden";
        QTest::newRow("500") << FakeResponse::empty(500) << "Internal Server Error";
    }

    void errorTexts()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        // One fallback answers all three calls, whatever path they ask for, so sign-in, server
        // information and password change must turn the same response into the same text.
        fake.setFallback(answer);
        auto api = makeClient<ServerAPI>();
        const auto signIn = runTask(api->authorize(newServer(fake)));
        QVERIFY(signIn.threw);
        QCOMPARE(signIn.error, error);
        const auto info = runTask(api->getSystemInfo(newServer(fake)));
        QVERIFY(info.threw);
        QCOMPARE(info.error, error);
        // This call gets a server with token and user id, since the request path names the user
        // and the token goes along as a header.
        const auto change = runTask(api->changePassword(serverAt(fake), QStringLiteral("n")));
        QVERIFY(change.threw);
        QCOMPARE(change.error, error);
        // Errors reach the caller as exceptions only; the client itself shows no message to the
        // user.
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void unreachableServer()
    {
        Server server;
        server.scheme = QStringLiteral("http");
        server.host = QStringLiteral("127.0.0.1");
        // Nothing listens on this port, so the failure comes from the connection and there is no
        // HTTP status or phrase to build the text from.
        server.port = FakeEmbyServer::unusedPort();
        auto api = makeClient<ServerAPI>();
        const auto outcome = runTask(api->authorize(server), 10000);
        QVERIFY(outcome.threw);
        // The wording comes from below the HTTP layer and may differ between systems, hence only a
        // check that there is some text.
        QVERIFY(!outcome.error.isEmpty());
    }

    // Each row fails at a different depth: a nested object that is missing, a key with the wrong
    // type, text that does not parse, and valid JSON whose top level is not an object.
    void unreadableAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no User object") << FakeResponse::json(R"({"AccessToken":"t"})");
        QTest::newRow("token not text") << FakeResponse::json(R"({"AccessToken":5,"User":{"Id":"u"}})");
        QTest::newRow("not JSON") << FakeResponse::json("<html>");
        QTest::newRow("a list") << FakeResponse::json("[]");
    }

    void unreadableAnswers()
    {
        QFETCH(FakeResponse, answer);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(answer);
        auto api = makeClient<ServerAPI>();
        const auto outcome = runTask(api->authorize(newServer(fake)));
        // Only the failure itself is fixed here, not its wording.
        QVERIFY(outcome.threw);
    }

    void systemInfo()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/emby/System/Info/Public", FakeResponse::fixture("system_info.json"));
        auto api = makeClient<ServerAPI>();
        // The server passed in has a token, which gives the last check its meaning: the public
        // endpoint is asked without the token header, while the returned server still holds the
        // token.
        const auto outcome = runTask(api->getSystemInfo(serverAt(fake)));
        QVERIFY(outcome.finished());
        QCOMPARE(outcome.value->id, QStringLiteral("srv1"));
        QCOMPARE(outcome.value->name, QStringLiteral("Living Room"));
        QCOMPARE(outcome.value->version, QStringLiteral("4.8.0.80"));
        QCOMPARE(outcome.value->token, kToken);
        const auto request = fake.lastRequest();
        QCOMPARE(request.method, "GET");
        QCOMPARE(request.target, "/emby/System/Info/Public");
        QVERIFY(!request.hasHeader("x-emby-token"));
    }

    void passwordChangeWithoutBody()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        // A 204 has no content, so the client has to take the status alone as success and must not
        // try to parse an answer.
        fake.on("POST", "/emby/Users/user-1/Password", FakeResponse::empty(204));
        auto api = makeClient<ServerAPI>();
        LogCapture log;
        const auto outcome = runTask(api->changePassword(serverAt(fake), QStringLiteral("n3w-SECRET")));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        // With nothing in the answer to read, the new password in the result can only be the one
        // passed in.
        QCOMPARE(outcome.value->password, QStringLiteral("n3w-SECRET"));
        const auto request = fake.lastRequest();
        // Only the new password is sent; the old one is not part of the request.
        QCOMPARE(request.body, R"({"NewPw":"n3w-SECRET"})");
        QCOMPARE(request.header("x-emby-token"), kToken.toUtf8());
        QVERIFY(!request.hasHeader("accept"));
        QVERIFY(!log.contains(QStringLiteral("n3w-SECRET")));
    }

    // Each request goes to the server it was given, even while another is under way.
    void requestsKeepTheirServer()
    {
        FakeEmbyServer slow;
        FakeEmbyServer fast;
        QVERIFY(slow.start());
        QVERIFY(fast.start());
        FakeResponse delayed = FakeResponse::fixture("system_info.json");
        // Keeps the first request open while the second one is made and answered.
        delayed.delayMs = 200;
        slow.setFallback(delayed);
        fast.setFallback(FakeResponse::fixture("system_info.json"));
        auto api = makeClient<ServerAPI>();
        // Both calls go through the same client, and the second is made before the first has been
        // awaited. A target server held in the client rather than per call would be overwritten
        // here.
        auto first = api->getSystemInfo(serverAt(slow));
        auto second = api->getSystemInfo(serverAt(fast));
        // The fast one is awaited first, so it has to finish without waiting for the slow one to
        // be collected.
        QVERIFY(runTask(std::move(second)).finished());
        QVERIFY(runTask(std::move(first)).finished());
        // One request each; had the calls mixed up their servers, the counts would be 2 and 0.
        QCOMPARE(slow.requests().size(), 1);
        QCOMPARE(fast.requests().size(), 1);
    }
};

QTEST_MAIN(TestServerApi)
#include "tst_server_api.moc"
