// The fake server itself: what the API tests rely on when they read its records.
#include "fake_emby_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;

// Runs FakeEmbyServer in the test process and talks to it over real sockets with Qt's network
// client, comparing what the client receives with the scripted answers and what the server
// recorded with what was sent. Each test starts its own server, so routes and records never carry
// over; the plain requests share m_network. A test sets its routes before sending and, where it
// expects an answer, passes the reply to finish() before reading status, body or records.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestFakeEmbyServer : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_network;

    QNetworkReply *get(const QString &url)
    {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("X-Probe", "1");
        return m_network.get(request);
    }

    static bool finish(QNetworkReply *reply)
    {
        // A reply that has already finished will not emit the signal again, so a spy made then
        // would wait the full ten seconds. The result comes from the reply itself, and a reply
        // that ended in an error also counts as finished.
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(10000);
        return reply->isFinished();
    }

private Q_SLOTS:
    void recordsRawTargetHeadersAndBody()
    {
        FakeEmbyServer server;
        QVERIFY(server.start());
        server.on("POST", "/emby/x", FakeResponse::json(R"({"a":1})", 201));
        // The escaped comma and the key without a value show whether the target is kept raw:
        // decoding would turn b=%2C into b=, and break the comparisons below.
        QNetworkRequest request{QUrl(server.baseUrl() + "/emby/x?b=%2C&bare")};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("X-Probe", "1");
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray("{\"k\":2}")));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), "Created");
        QCOMPARE(reply->readAll(), R"({"a":1})");
        const auto recorded = server.lastRequest();
        QCOMPARE(recorded.method, "POST");
        QCOMPARE(recorded.target, "/emby/x?b=%2C&bare");
        QCOMPARE(recorded.path(), "/emby/x");
        QCOMPARE(recorded.query(), "b=%2C&bare");
        // Sent as X-Probe and looked up in lower case, so the lookup has to ignore case.
        QCOMPARE(recorded.header("x-probe"), "1");
        QCOMPARE(recorded.body, "{\"k\":2}");
    }

    void reasonPhraseAsGivenOrStandard_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("reason");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("standard") << std::optional<QByteArray>() << QByteArray("Unauthorized");
        QTest::newRow("custom") << std::optional<QByteArray>("Token Gone") << QByteArray("Token Gone");
        // An optional holding an empty array differs from an empty optional: the first sends no
        // phrase at all, the second gets the standard one for 401.
        QTest::newRow("none") << std::optional<QByteArray>(QByteArray()) << QByteArray();
    }

    void reasonPhraseAsGivenOrStandard()
    {
        QFETCH(std::optional<QByteArray>, reason);
        QFETCH(QByteArray, received);
        FakeEmbyServer server;
        QVERIFY(server.start());
        server.on("GET", "/emby/y", FakeResponse::empty(401, reason));
        std::unique_ptr<QNetworkReply> reply(get(server.baseUrl() + "/emby/y"));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), received);
    }

    void redirectChainCountsHops()
    {
        FakeEmbyServer server;
        QVERIFY(server.start());
        server.on("GET", "/emby/end", FakeResponse::json("[]"));
        // The count is of redirects, not of intermediate pages: 3 gives start to /__redirect/1, to
        // /__redirect/2, to end, which makes four distinct targets.
        server.setRedirectChain("/emby/start", 3, "/emby/end");
        std::unique_ptr<QNetworkReply> reply(get(server.baseUrl() + "/emby/start"));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), "[]");
        // Under load Qt's HTTP layer may send a request once more, so repeats are dropped.
        QList<QByteArray> hops;
        for (const auto &request : server.requests()) {
            if (!hops.contains(request.target))
                hops.append(request.target);
        }
        QCOMPARE(hops, (QList<QByteArray>{"/emby/start", "/__redirect/1", "/__redirect/2", "/emby/end"}));
    }

    void tlsServesTrustedClientsAndFailsVerifyingOnes()
    {
        FakeEmbyServer server;
        QVERIFY(server.start(FakeEmbyServer::Transport::Tls));
        QCOMPARE(server.scheme(), "https");
        server.on("GET", "/emby/z", FakeResponse::json("{}"));

        // m_network has not been told about the server's certificate, so verification fails during
        // the handshake and no answer is read.
        std::unique_ptr<QNetworkReply> untrusted(get(server.baseUrl() + "/emby/z"));
        QVERIFY(finish(untrusted.get()));
        QCOMPARE(untrusted->error(), QNetworkReply::SslHandshakeFailedError);

        // A manager of its own: connections are reused per host with their first TLS set-up.
        QNetworkAccessManager network;
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        // The certificate is added to a copy of the default configuration and applies to this
        // request only, leaving the process-wide default as it was.
        trusting.addCaCertificate(server.certificate());
        QNetworkRequest request{QUrl(server.baseUrl() + "/emby/z")};
        request.setSslConfiguration(trusting);
        std::unique_ptr<QNetworkReply> trusted(network.get(request));
        QVERIFY(finish(trusted.get()));
        QCOMPARE(trusted->error(), QNetworkReply::NoError);
        QCOMPARE(trusted->readAll(), "{}");
    }

    void silentServerRecordsButNeverAnswers()
    {
        FakeEmbyServer server;
        QVERIFY(server.start());
        server.setSilent(true);
        std::unique_ptr<QNetworkReply> reply(get(server.baseUrl() + "/emby/q"));
        // Waiting for the record first proves that the request arrived; otherwise an unfinished
        // reply could just mean it was still on its way.
        QVERIFY(server.waitForRequests(1));
        // qWait keeps the event loop running, so an answer sent in these 200 ms would be processed
        // and would finish the reply.
        QTest::qWait(200);
        QVERIFY(!reply->isFinished());
        reply->abort();
    }
};


QTEST_GUILESS_MAIN(TestFakeEmbyServer)
#include "tst_fake_emby_server.moc"
