/*
 * Runs the HTTP client and the exchange beneath it against servers on the local machine and checks
 * both what the caller gets back and what reached the wire. Most tests register a reply on the
 * shared fake server, send a request through a new client, wait for the coroutine to finish, and
 * then compare the response with the recorded request. Size-limit tests use a raw socket peer
 * instead, since they need a body that streams on without a stated length. Routes stay registered
 * for the whole run, while the client and the recorded requests start afresh for each row.
 */
#include "http/http_client.h"
#include "http/http_exchange.h"
#include "fake_emby_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QThread>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

using kv::HttpClient;
using kv::HttpRequest;
using kv::HttpResponse;
using kv::Json;
using kv::Query;
using kvtest::FakeEmbyServer;
using Reply = kvtest::FakeResponse;

// Lets a Query be a column of test data, whose values pass through Qt's meta-type system.
Q_DECLARE_METATYPE(kv::Query)

namespace {

// A peer on 127.0.0.1 that answers one request with a body of no stated length, closed by
// the end of the connection or sent in chunks, on a thread of its own so that it keeps
// sending while the test's thread is busy. It stops at `total` bytes of body or when the
// connection goes, and counts what the kernel took.
class EndlessPeer
{
public:
    // If any socket call fails, the port stays 0 and no thread starts; started() tells the test
    // so.
    EndlessPeer(bool chunked, qint64 total) : m_chunked(chunked), m_total(total)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        // The port in the address is 0, so the kernel picks a free one and getsockname() reads it
        // back. Listening begins before the constructor returns, so a client may connect at once,
        // even if the thread has not reached accept() yet.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
        // Started last, because serve() uses the listener set up above.
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // The shutdown above wakes a thread still waiting in accept(). Joining before the close
        // keeps the thread from using a descriptor number that has already been given back.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(m_port)); }
    bool started() const { return m_port != 0; }

private:
    // Serves a single connection and returns, on the peer's own thread.
    void serve()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        QByteArray request;
        char in[4096];
        // The request may arrive in several pieces; the blank line marks the end of its headers,
        // and a GET has nothing after it.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(fd, in, sizeof in, 0);
            if (got <= 0)
                break;
            request.append(in, got);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // With neither a length nor chunks, only the closed connection tells the client that the
        // body is over.
        head += m_chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
        const QByteArray piece(64 * 1024, 'x');
        // A chunk is its size in hexadecimal, a line break, the data and another line break. Here
        // 65536 bytes give the size line "10000".
        const QByteArray block = m_chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
        bool ok = send(fd, head);
        // Counts body bytes only, not the chunk framing, and always sends whole pieces: 96 MiB
        // takes 1536 of them. A failed send, as when the client hangs up, ends the loop.
        for (qint64 sent = 0; ok && sent < m_total; sent += piece.size())
            ok = send(fd, block);
        // The empty chunk marks a complete body, so it is sent only when all pieces went out.
        if (ok && m_chunked)
            send(fd, "0\r\n\r\n");
        ::close(fd);
    }
    // Returns true only once all the bytes are handed to the kernel, which may take a part of them
    // at each call.
    static bool send(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE and end the whole test process instead of returning an error.
            const ssize_t put = ::send(fd, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            done += put;
        }
        return true;
    }

    bool m_chunked;
    qint64 m_total;
    int m_listener{-1};
    // Stays 0 until the peer is listening.
    quint16 m_port{0};
    std::thread m_thread;
};

// A manager that follows what its replies took in from the network, and holds the UI thread
// for a moment at the first piece, as a busy screen does.
class WatchingManager : public QNetworkAccessManager
{
public:
    // The highest byte count reported by any reply of this manager.
    qint64 mostReceived{0};

protected:
    // Requests made through the manager pass here, so the progress is watched from the start
    // without the exchange knowing of it.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            // The count is still 0 only at the first piece, so the pause happens once. The peer
            // goes on sending meanwhile, and a reply that buffered without bound would show a
            // large jump at the next report.
            if (mostReceived == 0 && received > 0)
                QThread::msleep(300); // the UI thread busy elsewhere while the answer streams in
            mostReceived = std::max(mostReceived, received);
        });
        return reply;
    }
};

} // namespace

class TestHttp : public QObject
{
    Q_OBJECT

private:
    FakeEmbyServer m_server;
    std::unique_ptr<HttpClient> m_client;

    // Runs an event loop until the answer is there, so a test can be written as plain steps in
    // order.
    HttpResponse get(const QString &path, Query query = {})
    {
        return QCoro::waitFor(m_client->get(path, std::move(query)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.on("GET", "/ok", Reply::text("fine"));
        m_server.on("POST", "/ok", Reply::text("fine"));
        m_server.on("DELETE", "/ok", Reply::text("fine"));
        m_server.on("GET", "/hop/*", [](const kvtest::RecordedRequest &r) {
            // Drops the five characters of "/hop/" and counts down: /hop/2 leads to /hop/1, then
            // /hop/0, which answers "end". The number is thus how many redirects a request meets.
            const int left = r.path().mid(5).toInt();
            return left == 0 ? Reply::text("end") : Reply::redirect("/hop/" + QByteArray::number(left - 1));
        });
    }

    void init()
    {
        // A new client has no hooks and the default time-outs, so nothing set by one test reaches
        // the next.
        m_client = std::make_unique<HttpClient>();
        m_client->setBaseUrl(m_server.baseUrl());
        m_server.clearRequests();
    }

    void cleanup() { m_client.reset(); }

    void defaults()
    {
        QCOMPARE(m_client->timeout(), 5000);
        QVERIFY(m_client->userAgent().isEmpty());
        const auto r = get("/ok");
        QVERIFY(r.ok());
        QCOMPARE(r.statusCode, 200);
        QCOMPARE(r.statusText, QStringLiteral("OK"));
        QCOMPARE(r.text(), QStringLiteral("fine"));
        const auto sent = m_server.lastRequest();
        // The JSON type is sent even with a GET that has no body.
        QCOMPARE(sent.header("content-type"), "application/json; charset=utf-8");
        QVERIFY(sent.header("user-agent").startsWith("Mozilla/5.0")); // Qt's own
        QVERIFY(!sent.hasHeader("content-length"));
    }

    // Each stage may replace what the one before it set: the client's defaults, the request's own
    // headers, then the hooks in the order they were added.
    void headersInOrderOfBaseRequestHooks()
    {
        m_client->setUserAgent(QStringLiteral("kavul"));
        QStringList seen;
        m_client->addRequestHook([&](HttpRequest &r) {
            // A dash stands for a missing header. The first hook already sees the request's own
            // content type in place of the default, although the two names differ in case.
            seen << r.headers.value("Content-Type").value_or("-") << r.headers.value("X-Emby-Authorization").value_or("-");
            r.headers.set(QStringLiteral("Accept"), QStringLiteral("*/*"));
            r.headers.set(QStringLiteral("X-Emby-Authorization"), QStringLiteral("from hook"));
            r.headers.set(QStringLiteral("User-Agent"), QStringLiteral("hooked"));
        });
        m_client->addRequestHook([&](HttpRequest &r) {
            // Sees the value set by the first hook, not the client's "kavul".
            seen << r.headers.value("user-agent").value_or("-");
            r.headers.set(QStringLiteral("X-Emby-Client"), QStringLiteral("kavul"));
        });
        QStringList answered;
        m_client->addResponseHook([&](const HttpRequest &request, HttpResponse &response) {
            answered << "first " + request.path;
            // Response hooks work on the same response in turn: the second one and the caller both
            // see the longer text.
            response.statusText += " seen";
        });
        m_client->addResponseHook([&](const HttpRequest &, HttpResponse &response) { answered << response.statusText; });

        HttpRequest request;
        request.path = QStringLiteral("/ok");
        request.headers.set(QStringLiteral("X-Emby-Authorization"), QStringLiteral("own"));
        request.headers.set(QStringLiteral("x-emby-token"), QStringLiteral("token-1"));
        request.headers.set(QStringLiteral("content-type"), QStringLiteral("text/plain"));
        const auto response = QCoro::waitFor(m_client->send(request));

        QCOMPARE(seen, (QStringList{"text/plain", "own", "hooked"}));
        QCOMPARE(answered, (QStringList{"first /ok", "OK seen"}));
        QCOMPARE(response.statusText, QStringLiteral("OK seen"));
        const auto sent = m_server.lastRequest();
        QCOMPARE(sent.header("content-type"), "text/plain");
        QCOMPARE(sent.header("x-emby-authorization"), "from hook");
        QCOMPARE(sent.header("x-emby-token"), "token-1");
        QCOMPARE(sent.header("accept"), "*/*");
        QCOMPARE(sent.header("user-agent"), "hooked");
        QCOMPARE(sent.header("x-emby-client"), "kavul");
        // Setting a header replaces the earlier value whatever the case of its name, so no second
        // line goes out.
        QCOMPARE(sent.headerNames().count("x-emby-authorization"), 1);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<Json>>("body");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QByteArray>("contentLength"); // empty: no header
        // The length counts bytes, not characters: the body has 23 characters, and "é" takes two
        // bytes in UTF-8, which makes 24.
        QTest::newRow("post object") << "POST" << std::optional<Json>(Json{{"Name", "é"}, {"Pw", "a b"}})
                                     << QByteArray(R"({"Name":"é","Pw":"a b"})") << QByteArray("24");
        // A POST without a body states a length of 0, while GET and DELETE state none at all.
        QTest::newRow("post without body") << "POST" << std::optional<Json>() << QByteArray() << QByteArray("0");
        QTest::newRow("get") << "GET" << std::optional<Json>() << QByteArray() << QByteArray();
        QTest::newRow("delete") << "DELETE" << std::optional<Json>() << QByteArray() << QByteArray();
    }
    void bodies()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<Json>, body);
        QFETCH(QByteArray, sentBody);
        QFETCH(QByteArray, contentLength);
        HttpResponse r;
        if (method == "POST")
            r = QCoro::waitFor(m_client->post(QStringLiteral("/ok"), body));
        else if (method == "DELETE")
            r = QCoro::waitFor(m_client->del(QStringLiteral("/ok")));
        else
            r = get(QStringLiteral("/ok"));
        QVERIFY(r.ok());
        const auto sent = m_server.lastRequest();
        QCOMPARE(sent.method, method.toLatin1());
        QCOMPARE(sent.body, sentBody);
        QCOMPARE(sent.header("content-length"), contentLength);
        // An empty value and a missing header look alike in the comparison above, so presence is
        // checked on its own.
        QCOMPARE(sent.hasHeader("content-length"), !contentLength.isEmpty());
        QCOMPARE(sent.header("content-type"), "application/json; charset=utf-8");
    }

    void queryEncoding_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("order kept") << Query{{"b", "2"}, {"a", "1"}} << QByteArray("b=2&a=1");
        // Queries use form encoding, where a space becomes a plus sign; a real plus therefore has
        // to be escaped, as the row with delimiters shows.
        QTest::newRow("space as plus") << Query{{"SearchTerm", "Star Wars"}} << QByteArray("SearchTerm=Star+Wars");
        QTest::newRow("comma and slash") << Query{{"IncludeItemTypes", "Series,Movie"}, {"Path", "a/b"}}
                                         << QByteArray("IncludeItemTypes=Series%2CMovie&Path=a%2Fb");
        // An empty value and a null one are written alike, as the key without an equals sign.
        QTest::newRow("empty value bare") << Query{{"NameStartsWith", ""}, {"Limit", "30"}}
                                          << QByteArray("NameStartsWith&Limit=30");
        QTest::newRow("null value bare") << Query{{"ParentId", std::nullopt}, {"Fields", "Path"}}
                                         << QByteArray("ParentId&Fields=Path");
        QTest::newRow("utf-8") << Query{{"q", "我的收藏"}} << QByteArray("q=%E6%88%91%E7%9A%84%E6%94%B6%E8%97%8F");
        QTest::newRow("delimiters escaped") << Query{{"x", "&=+?#%"}} << QByteArray("x=%26%3D%2B%3F%23%25");
        QTest::newRow("unreserved kept") << Query{{"k", "a-b_c.d~e09AZ"}} << QByteArray("k=a-b_c.d~e09AZ");
        QTest::newRow("keys encoded") << Query{{"a b", "c"}, {"ä", std::nullopt}} << QByteArray("a+b=c&%C3%A4");
        QTest::newRow("empty") << Query{} << QByteArray();
    }
    void queryEncoding()
    {
        QFETCH(Query, query);
        QFETCH(QByteArray, encoded);
        // Checked twice, here as the encoder gives it and below as the server received it, so that
        // a change made by the URL class on the way would show.
        QCOMPARE(query.toEncoded(), encoded);
        QVERIFY(get(QStringLiteral("/ok"), query).ok());
        const auto sent = m_server.lastRequest();
        QCOMPARE(sent.path(), "/ok");
        QCOMPARE(sent.query(), encoded); // reaches the server exactly as encoded
    }

    void pathSegments_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("utf-8") << "我的收藏" << "%E6%88%91%E7%9A%84%E6%94%B6%E8%97%8F";
        // In a path a plus sign is just a plus, so a space has to become %20. The slash is escaped
        // too, or it would split the segment in two.
        QTest::newRow("space and slash") << "a b/c" << "a%20b%2Fc";
        QTest::newRow("form characters") << "x+y&z=?#" << "x%2By%26z%3D%3F%23";
        QTest::newRow("kept") << "Id-1_2.3~!*'()" << "Id-1_2.3~!*'()";
    }
    void pathSegments()
    {
        QFETCH(QString, segment);
        QFETCH(QString, encoded);
        QCOMPARE(kv::encodePathSegment(segment), encoded);
        m_server.on("GET", "/items/*", Reply::text("item"));
        QVERIFY(get("/items/" + kv::encodePathSegment(segment)).ok());
        // The escapes arrive as they were made: %2F is neither turned back into a slash nor
        // escaped again as %252F.
        QCOMPARE(m_server.lastRequest().path(), "/items/" + encoded.toLatin1());
    }

    void timeoutWhileHeadersDoNotArrive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("direct") << "/late";
        QTest::newRow("after a redirect") << "/to-late";
    }
    void timeoutWhileHeadersDoNotArrive()
    {
        QFETCH(QString, path);
        Reply late = Reply::text("too late");
        late.delayMs = 3000;
        m_server.on("GET", "/late", late);
        // Here the first answer comes quickly and the second hop stalls, so the time-out must
        // still hold after a redirect.
        m_server.on("GET", "/to-late", Reply::redirect("/late"));
        m_client->setTimeout(300);
        QElapsedTimer clock;
        clock.start();
        const auto r = get(path);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!r.statusCode);
        QVERIFY(!r.ok());
        QVERIFY2(r.statusText.contains(QLatin1String("timed out")), qPrintable(r.statusText));
        // The lower bound leaves 50 ms for coarse timers. The upper one lies below the server's
        // delay of 3000 ms, so the call must have ended before the late answer came.
        QVERIFY2(elapsed >= 250 && elapsed < 2500, QByteArray::number(elapsed));
    }

    void slowBodyStillCompletes()
    {
        // Headers come at once; the body then pauses longer than the time-out between pieces.
        Reply slow = Reply::json(R"({"Items":[1,2,3],"TotalRecordCount":3})");
        // The body is 38 bytes, so it goes out in pieces of 14, 14 and 10 with two pauses of 450
        // ms between them. Each pause is longer than the 300 ms time-out, which therefore may
        // cover only the wait for the headers.
        slow.dripBytes = 14;
        slow.dripIntervalMs = 450;
        m_server.on("GET", "/slow-body", slow);
        m_client->setTimeout(300);
        QElapsedTimer clock;
        clock.start();
        const auto r = get(QStringLiteral("/slow-body"));
        QVERIFY2(r.ok(), qPrintable(r.statusText));
        // Two pauses make about 900 ms; a shorter time would mean the body had not been slowed
        // down.
        QVERIFY(clock.elapsed() >= 800);
        QVERIFY(r.json);
        QCOMPARE((*r.json)["TotalRecordCount"], 3);
    }

    // A body that keeps coming a byte at a time, never stalling, ends at the whole-answer
    // time-out instead of keeping a screen loading for minutes.
    void drippingBodyEndsAtTheWholeAnswerTimeOut()
    {
        // The leading spaces are valid in JSON and only make the body long: at one byte each 200
        // ms they alone would take 40 s.
        Reply drip = Reply::json(QByteArray(200, ' ') + R"({"Items":[],"TotalRecordCount":0})");
        drip.dripBytes = 1;
        drip.dripIntervalMs = 200;
        m_server.on("GET", "/drip", drip);
        // The default is compared before the next line lowers it for this test.
        QCOMPARE(m_client->wholeTimeout(), kv::HttpClient::kWholeTimeoutMs);
        m_client->setWholeTimeout(1500);
        QElapsedTimer clock;
        clock.start();
        const auto r = get(QStringLiteral("/drip"));
        QVERIFY(!r.statusCode);
        // The failure has a kind of its own, so callers can tell it from others without reading
        // the text. The limit of 1500 ms appears there as 1.5 s.
        QCOMPARE(r.failure, kv::HttpFailure::Overtime);
        QCOMPARE(r.statusText, QStringLiteral("The answer did not arrive within 1.5 s"));
        QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 3500, QByteArray::number(clock.elapsed()));
    }

    // The exchange's redirect policies: follow, same origin only, or the redirect as the answer.
    void exchangeRedirectPolicies_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("crossOrigin");
        QTest::addColumn<int>("status"); // 0: a failure
        QTest::addColumn<QStringList>("sent");
        // The suffix "(other)" marks requests that reached the second server.
        QTest::newRow("follow") << int(kv::Redirects::Follow) << true << 200 << QStringList{"GET /away", "GET /ok (other)"};
        QTest::newRow("same origin, followed") << int(kv::Redirects::SameOrigin) << false << 200
                                               << QStringList{"GET /here", "GET /ok"};
        // The first server is still asked, since only its answer shows where the redirect leads;
        // the request to the other origin is never sent.
        QTest::newRow("same origin, refused") << int(kv::Redirects::SameOrigin) << true << 0 << QStringList{"GET /away"};
        // The redirect itself is the answer here, with its status, and not a failure.
        QTest::newRow("refuse") << int(kv::Redirects::Refuse) << false << 302 << QStringList{"GET /here"};
    }
    void exchangeRedirectPolicies()
    {
        QFETCH(int, policy);
        QFETCH(bool, crossOrigin);
        QFETCH(int, status);
        QFETCH(QStringList, sent);
        // Supplies the foreign origin for the /away route and lives only for this row.
        FakeEmbyServer other;
        QVERIFY(other.start());
        other.on("GET", "/ok", Reply::text("elsewhere"));
        m_server.on("GET", "/away", Reply::redirect(other.url("/ok").toLatin1()));
        m_server.on("GET", "/here", Reply::redirect("/ok"));
        kv::ExchangeLimits limits;
        limits.redirects = kv::Redirects(policy);
        const QUrl url(m_server.url(crossOrigin ? "/away" : "/here"));
        // Calls the exchange directly, without a client, because the policy is part of its limits.
        const HttpResponse r = QCoro::waitFor(kv::httpExchange(QNetworkRequest(url), "GET", std::nullopt, limits));
        QStringList reached;
        for (const auto &request : m_server.requests())
            reached << QString::fromLatin1(request.method + ' ' + request.target);
        for (const auto &request : other.requests())
            reached << QString::fromLatin1(request.method + ' ' + request.target) + QStringLiteral(" (other)");
        QCOMPARE(reached, sent);
        // A forbidden redirect leaves no status at all, so the 302 cannot be taken for an answer
        // from the server.
        if (status == 0) {
            QVERIFY(!r.statusCode);
            QCOMPARE(r.failure, kv::HttpFailure::Redirect);
        } else {
            QCOMPARE(r.statusCode, std::optional(status));
        }
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("sent"); // what reached the server, in order
        QTest::addColumn<QString>("failure");  // empty: the final answer is 200
        QStringList five{"GET /hop/5", "GET /hop/4", "GET /hop/3", "GET /hop/2", "GET /hop/1", "GET /hop/0"};
        QTest::newRow("one") << "GET" << "/hop/1" << QStringList{"GET /hop/1", "GET /hop/0"} << "";
        QTest::newRow("five") << "GET" << "/hop/5" << five << "";
        QStringList six = QStringList{"GET /hop/6"} + five.mid(0, 5);
        // Five redirects are followed. From /hop/6 the requests go down to /hop/1, and its answer,
        // the sixth redirect, ends the call, so /hop/0 is never asked; that is why the last entry
        // of the other list is cut off.
        QTest::newRow("six is too many") << "GET" << "/hop/6" << six << "Too many redirects";
        // After a 302 the POST goes on as a GET without its body, while a 307 keeps both the
        // method and the body.
        QTest::newRow("302 after post continues as get")
            << "POST" << "/moved" << QStringList{"POST /moved", "GET /ok"} << "";
        QTest::newRow("307 repeats the post")
            << "POST" << "/moved-keep" << QStringList{"POST /moved-keep", "POST /ok"} << "";
    }
    void redirects()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, sent);
        QFETCH(QString, failure);
        m_server.on("*", "/moved", Reply::redirect("/ok", 302));
        // This target is a full address and the one above a bare path, so both forms of Location
        // are covered.
        m_server.on("*", "/moved-keep", Reply::redirect(m_server.url("/ok").toLatin1(), 307));
        const Json body{{"PositionTicks", 10}};
        const auto r = method == "POST" ? QCoro::waitFor(m_client->post(path, body)) : get(path);

        QStringList seen;
        for (const auto &request : m_server.requests())
            seen << QString::fromLatin1(request.method + ' ' + request.path());
        QCOMPARE(seen, sent); // each hop exactly once
        if (failure.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.statusText));
            QCOMPARE(r.statusCode, 200);
        } else {
            QVERIFY(!r.statusCode);
            QCOMPARE(r.statusText, failure);
        }
        // The last request shows what became of the body: a repeated POST must carry it unchanged,
        // and a GET that followed a POST must not keep the body or its length.
        const auto last = m_server.lastRequest();
        if (last.method == "POST") {
            QCOMPARE(last.body, QByteArray(R"({"PositionTicks":10})"));
        } else {
            QVERIFY(last.body.isEmpty());
            QVERIFY(!last.hasHeader("content-length") || last.header("content-length") == "0");
        }
    }

    void decoding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isJson");
        QTest::newRow("json") << 200 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"a":[1,2.5]})") << true;
        QTest::newRow("json in other case") << 200 << QByteArray("Application/JSON") << QByteArray("[1]") << true;
        // JSON is offered only when the type says so and the body parses. A body that does not
        // parse is no failure: the status and the raw bytes are still there.
        QTest::newRow("json type, text body") << 200 << QByteArray("application/json") << QByteArray("not json") << false;
        QTest::newRow("text type, json body") << 200 << QByteArray("text/plain") << QByteArray(R"({"a":1})") << false;
        QTest::newRow("no type") << 200 << QByteArray() << QByteArray(R"({"a":1})") << false;
        QTest::newRow("empty body") << 200 << QByteArray("application/json") << QByteArray() << false;
        // The body is decoded for error answers too, so a caller can read the server's reason.
        QTest::newRow("error status with json") << 404 << QByteArray("application/json") << QByteArray(R"({"e":"x"})") << true;
        // Builds ["0","1",...] with 20000 strings, about 149 kB, so that a body of some size is
        // decoded as well.
        QByteArray large = "[";
        for (int i = 0; i < 20000; ++i)
            large += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
        large += "]";
        QTest::newRow("large json") << 200 << QByteArray("application/json") << large << true;
    }
    void decoding()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, isJson);
        Reply reply = Reply::json(body, status);
        reply.contentType = contentType; // empty: no Content-Type header
        // The path is registered again for each row, so the newest reply has to take the place of
        // the earlier one.
        m_server.on("GET", "/decode", reply);
        const auto r = get(QStringLiteral("/decode"));
        QCOMPARE(r.statusCode, status);
        QCOMPARE(r.ok(), status == 200);
        QCOMPARE(r.body, body);
        QCOMPARE(r.json.has_value(), isJson);
        if (isJson)
            QCOMPARE(*r.json, kv::parse(body));
        if (status == 404)
            QCOMPARE(r.statusText, QStringLiteral("Not Found"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("textStart");
        // A well-formed address where nobody listens gives the network's own error text. The rows
        // below have addresses that cannot be used, and their text names a reason after a fixed
        // start.
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1").arg(FakeEmbyServer::unusedPort()) << "Connection refused";
        // Ports end at 65535.
        QTest::newRow("bad port") << "http://127.0.0.1:99999" << "Can not connect to server. Reason: ";
        QTest::newRow("no base address") << "" << "Can not connect to server. Reason: ";
        // The bracket of the IPv6 address is never closed.
        QTest::newRow("broken host") << "http://[::1" << "Can not connect to server. Reason: ";
    }
    void failures()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, textStart);
        m_client->setBaseUrl(baseUrl);
        int hookRuns = 0;
        // Response hooks also run when there was no answer, and just once, so code in a hook must
        // expect a missing status.
        m_client->addResponseHook([&](const HttpRequest &, HttpResponse &r) {
            ++hookRuns;
            QVERIFY(!r.statusCode);
        });
        const auto r = get(QStringLiteral("/ok"));
        QVERIFY(!r.statusCode);
        QVERIFY(!r.ok());
        QVERIFY2(r.statusText.startsWith(textStart), qPrintable(r.statusText));
        // A start that ends in a space promises a reason, so some text has to follow it;
        // "Connection refused" may stand alone.
        QVERIFY2(r.statusText.size() > textStart.size() || !textStart.endsWith(' '), qPrintable(r.statusText));
        QCOMPARE(hookRuns, 1);
        QVERIFY(m_server.requests().isEmpty());
    }

    // An answer without a length past the size limit is cut while it streams: the exchange
    // fails with the size error once it has taken a little more than the limit, however
    // fast the peer sends and however long the UI thread is busy meanwhile; Qt never reads
    // the rest into memory first.
    void bodyWithoutLengthIsCutWhileItStreams_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("closed by the connection's end") << false;
        QTest::newRow("chunked") << true;
    }
    void bodyWithoutLengthIsCutWhileItStreams()
    {
        QFETCH(bool, chunked);
        constexpr qint64 limit = 1024 * 1024;
        // Offers 96 times the limit. The peer is declared before the manager and so destroyed
        // after it: the connection is gone by then, the peer's send fails, and its destructor does
        // not wait for the rest.
        EndlessPeer peer(chunked, 96LL * 1024 * 1024);
        QVERIFY(peer.started());
        WatchingManager manager;
        kv::ExchangeLimits limits;
        limits.maxBodyBytes = limit;
        const HttpResponse r =
            QCoro::waitFor(kv::httpExchange(QNetworkRequest(peer.url()), "GET", std::nullopt, limits, &manager));
        QVERIFY(!r.statusCode);
        QCOMPARE(r.failure, kv::HttpFailure::TooLarge);
        QCOMPARE(r.statusText, QStringLiteral("The answer is larger than 1 MiB"));
        // The part taken in before the cut is dropped, so no caller can mistake it for a whole
        // answer.
        QVERIFY(r.body.isEmpty());
        // More than the limit must have come in, or the cut was made for another reason. Staying
        // under 3 MiB shows that reading was held back while the thread slept, as the peer could
        // have sent far more in that time.
        QVERIFY2(manager.mostReceived > limit && manager.mostReceived < limit + 2 * 1024 * 1024,
                 QByteArray::number(manager.mostReceived));
    }

    void clientReleasedWhileRequestRuns()
    {
        Reply late = Reply::text("late");
        late.delayMs = 300;
        m_server.on("GET", "/late-ok", late);
        bool hookRan = false;
        m_client->addResponseHook([&](const HttpRequest &, HttpResponse &) { hookRan = true; });
        auto task = m_client->get(QStringLiteral("/late-ok"));
        // The answer is 300 ms away, so the client goes while its request is running. The task has
        // to hold all it needs by itself.
        m_client.reset();
        const auto r = QCoro::waitFor(task);
        QCOMPARE(r.statusCode, 200);
        QCOMPARE(r.text(), QStringLiteral("late"));
        // Hooks belong to the client and may refer to things that went with it, so they must not
        // run after it is gone.
        QVERIFY(!hookRan);
    }

    // Qt keeps six connections per host and manager; a thread's clients spread over more.
    void leasesSpreadOverManagersPerHost()
    {
        // No request is sent here; a lease is enough to choose a manager, so nothing has to listen
        // at this address.
        const QUrl server(QStringLiteral("http://127.0.0.1:1/"));
        QNetworkAccessManager *first = nullptr;
        {
            // Each lease counts for as long as it lives, so all six are held until the end of the
            // block.
            std::vector<std::unique_ptr<HttpClient::Lease>> six;
            for (int i = 0; i < 6; ++i)
                six.push_back(std::make_unique<HttpClient::Lease>(server));
            first = six.front()->manager();
            for (const auto &lease : six)
                QCOMPARE(lease->manager(), first);
            // The first manager has six leases for this host, so the seventh gets another one.
            const HttpClient::Lease seventh(server);
            QVERIFY(seventh.manager() != first);
            // The count is kept by host name: localhost has no leases yet and gets the first
            // manager, although it is the same machine as 127.0.0.1.
            const HttpClient::Lease otherHost(QUrl(QStringLiteral("http://localhost:1/")));
            QCOMPARE(otherHost.manager(), first);
        }
        // Once they are done, requests go back to the first manager's warm connections.
        QCOMPARE(HttpClient::Lease(server).manager(), first);

        QNetworkAccessManager *there = nullptr;
        // A network manager belongs to the thread that made it, so another thread must get a
        // different one. The pointer is read only after the thread has ended, and only compared.
        std::unique_ptr<QThread> thread(QThread::create([&] { there = HttpClient::Lease(server).manager(); }));
        thread->start();
        QVERIFY(thread->wait(5000));
        QVERIFY(there);
        QVERIFY(there != first);
    }

    // Twenty slow requests at once all reach the server before it sends the first answer.
    void manyRequestsToOneHostRunAtOnce()
    {
        Reply slow = Reply::text("slow");
        slow.delayMs = 1000;
        m_server.on("GET", "/slow/*", slow);
        // More than three managers can carry at six connections each, so the requests need a
        // fourth.
        constexpr int kCount = 20;
        std::vector<QCoro::Task<HttpResponse>> tasks;
        for (int i = 0; i < kCount; ++i)
            tasks.push_back(m_client->get(QStringLiteral("/slow/%1").arg(i)));
        for (auto &task : tasks)
            QCOMPARE(QCoro::waitFor(task).text(), QStringLiteral("slow"));
        const auto &asked = m_server.requests();
        QCOMPARE(asked.size(), kCount);
        // Compares the times of arrival instead of relying on the order of the list.
        const auto [first, last] = std::minmax_element(asked.begin(), asked.end(), [](const auto &a, const auto &b) {
            return a.receivedAtMs < b.receivedAtMs;
        });
        // The first answer leaves 1000 ms after the first request came. Had the requests queued
        // behind six connections, the seventh would have arrived only after that.
        QVERIFY2(last->receivedAtMs < first->receivedAtMs + slow.delayMs,
                 qPrintable(QStringLiteral("the last request came %1 ms after the first")
                                .arg(last->receivedAtMs - first->receivedAtMs)));
    }
};

QTEST_MAIN(TestHttp)
#include "tst_http.moc"
