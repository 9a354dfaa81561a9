#include "util/webdav_client.h"
#include "http/http_auth.h"
#include "fake_emby_server.h"
#include "task_runner.h"
#include "webdav_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString user = QStringLiteral("alice");
const QString password = QStringLiteral("s3cr3t-Pa55");

// Runs a client call to its end and gives its error text, empty on success.
template<class T>
QString errorOf(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const WebDavError &error) {
        return error.message();
    }
    return {};
}

const QByteArray rootListing = QByteArrayLiteral(
    R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/dav/</d:href><d:propstat><d:prop>)"
    R"(<d:resourcetype><d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status>)"
    R"(</d:propstat></d:response></d:multistatus>)");

kvtest::FakeResponse challenge(const QByteArray &value)
{
    kvtest::FakeResponse response = kvtest::FakeResponse::empty(401);
    if (!value.isEmpty())
        response.headers.append({"WWW-Authenticate", value});
    return response;
}

} // namespace

class TestWebDavClient : public QObject
{
    Q_OBJECT

private:
    WebDavTestServer m_server;
    std::unique_ptr<WebDavClient> client(const QString &pass = password)
    {
        return std::make_unique<WebDavClient>(m_server.url(), user, pass);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(user, password), qPrintable(m_server.error()));
    }

    void init() { m_server.clearLog(); }

    void listMakeWriteRead()
    {
        auto dav = client();
        QVERIFY(runTask(dav->readDir(QString())).isEmpty());

        runTask(dav->mkdir(QStringLiteral("kavul")));
        // A second MKCOL is answered 405 by nginx: the folder exists, no failure.
        runTask(dav->mkdir(QStringLiteral("kavul")));

        const QByteArray first = QByteArrayLiteral("[1,2,3]");
        runTask(dav->write(QStringLiteral("kavul/backup.json"), first));
        QCOMPARE(m_server.readFile(QStringLiteral("kavul/backup.json")), first);
        const QByteArray second = QByteArrayLiteral("[]");
        runTask(dav->write(QStringLiteral("kavul/backup.json"), second));
        QCOMPARE(runTask(dav->read(QStringLiteral("kavul/backup.json"))), second);

        const auto root = runTask(dav->readDir(QStringLiteral("/")));
        QCOMPARE(root.size(), 1);
        QCOMPARE(root[0].name, QStringLiteral("kavul"));
        QVERIFY(root[0].isDir);

        // The listed time is the file's own modification time, to the second.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600).addMSecs(-250);
        QVERIFY(m_server.putFile(QStringLiteral("kavul/backup.json"), second, stamp));
        const auto folder = runTask(dav->readDir(QStringLiteral("kavul")));
        QCOMPARE(folder.size(), 1);
        QCOMPARE(folder[0].name, QStringLiteral("backup.json"));
        QVERIFY(!folder[0].isDir);
        QCOMPARE(folder[0].size, 2);
        QVERIFY(folder[0].modified.has_value());
        QCOMPARE(folder[0].modified->toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
        QCOMPARE(folder[0].modified->timeSpec(), Qt::LocalTime);

        QTRY_COMPARE(m_server.requests(),
                 (QStringList{
                     // Challenged once; every later request signed at once.
                     "PROPFIND /dav/ 401 -",
                     "PROPFIND /dav/ 207 alice",
                     "MKCOL /dav/kavul/ 201 alice",
                     "MKCOL /dav/kavul/ 405 alice",
                     "PUT /dav/kavul/backup.json 201 alice",
                     "PUT /dav/kavul/backup.json 204 alice",
                     "GET /dav/kavul/backup.json 200 alice",
                     "PROPFIND /dav/ 207 alice",
                     "PROPFIND /dav/kavul/ 207 alice",
                 }));
    }

    void nonAsciiNames()
    {
        auto dav = client();
        const QString folder = QStringLiteral("备份 #1");
        const QString file = folder + QStringLiteral("/服务器 列表?.json");
        runTask(dav->mkdir(folder));
        runTask(dav->write(file, QStringLiteral("[\"名字\"]").toUtf8()));
        QCOMPARE(m_server.readFile(file), QStringLiteral("[\"名字\"]").toUtf8());
        const auto entries = runTask(dav->readDir(folder));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("服务器 列表?.json"));
        QCOMPARE(runTask(dav->read(file)), QStringLiteral("[\"名字\"]").toUtf8());
    }

    void defaultHeadersAreSent()
    {
        auto dav = client();
        dav->setHeader("Content-Type", "application/json");
        runTask(dav->write(QStringLiteral("typed.json"), QByteArrayLiteral("[]")));
        runTask(dav->read(QStringLiteral("typed.json")));
        // The first PUT is challenged and sent again signed; both carry the header.
        QTRY_COMPARE(m_server.contentTypes(), (QStringList{"PUT /dav/typed.json application/json",
                                                       "PUT /dav/typed.json application/json",
                                                       "GET /dav/typed.json application/json"}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "password" << "401";
        QTest::newRow("missing file") << "missing" << "404";
        QTest::newRow("closed port") << "closed" << "refused";
        QTest::newRow("no answer") << "silent" << "no answer within 0.5 s";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);

        QTcpServer silent; // accepts connections and never answers
        QList<QTcpSocket *> held;
        std::unique_ptr<WebDavClient> dav;
        std::function<QCoro::Task<QByteArray>()> call;
        if (kind == u"password") {
            dav = client(QStringLiteral("wrong-pass"));
        } else if (kind == u"missing") {
            dav = client();
        } else if (kind == u"closed") {
            dav = std::make_unique<WebDavClient>(
                QUrl(QStringLiteral("http://127.0.0.1:%1/dav/").arg(closedLocalPort())), user, password);
        } else {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });
            dav = std::make_unique<WebDavClient>(
                QUrl(QStringLiteral("http://127.0.0.1:%1/dav/").arg(silent.serverPort())), user, password);
        }
        dav->setTimeout(500ms);

        QElapsedTimer clock;
        clock.start();
        const QString error = kind == u"missing" ? errorOf(dav->read(QStringLiteral("nothing.json")))
                                                 : errorOf(dav->readDir(QString()));
        QVERIFY2(error.contains(expected, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!error.contains(password));
        QVERIFY(!error.contains(QStringLiteral("wrong-pass")));
        QVERIFY(clock.elapsed() < 10000);
    }

    // A Digest server of the test's own (SHA-256): the first request is challenged, the third
    // finds its nonce stale. Every signed request carries the server's opaque, the next count
    // for its nonce, the target of its own request line and the response for all of these.
    void digestSignInWithStaleNonce()
    {
        kvtest::FakeEmbyServer peer;
        QVERIFY(peer.start());
        QStringList signedWith; // "METHOD nonce nc"
        const auto ask = [](const QByteArray &nonce, bool stale) {
            return challenge(R"(Digest realm="fake", qop="auth", algorithm=SHA-256, nonce=")" + nonce
                             + R"(", opaque="op-1")" + (stale ? ", stale=true" : ""));
        };
        peer.on("*", "/dav/*", [&](const kvtest::RecordedRequest &request) {
            const QByteArray authorization = request.header("Authorization");
            if (authorization.isEmpty())
                return ask("n1", false);
            const kv::AuthChallenge got = kv::parseChallenges(authorization).value(0);
            const auto param = [&got](const char *name) { return got.param(name).value_or(QByteArray()); };
            kv::DigestInput in;
            in.algorithm = kv::DigestAlgorithm::Sha256;
            in.username = user.toUtf8();
            in.realm = "fake";
            in.password = password.toUtf8();
            in.nonce = param("nonce");
            in.cnonce = param("cnonce");
            in.nc = param("nc");
            in.qop = param("qop");
            in.method = request.method;
            in.uri = request.target;
            if (param("uri") != request.target || param("response") != kv::digestResponse(in)
                || param("opaque") != "op-1" || param("username") != user.toUtf8() || param("realm") != "fake"
                || param("algorithm") != "SHA-256" || in.cnonce.isEmpty())
                return kvtest::FakeResponse::empty(400);
            signedWith << QString::fromLatin1(request.method + ' ' + in.nonce + ' ' + in.nc);
            if (in.nonce == "n1" && in.nc == "00000002")
                return ask("n2", true);
            if (request.method == "PROPFIND") {
                kvtest::FakeResponse listing = kvtest::FakeResponse::text(rootListing, 207);
                listing.contentType = "application/xml";
                return listing;
            }
            if (request.method == "PUT")
                return kvtest::FakeResponse::empty(201);
            return kvtest::FakeResponse::text(QByteArrayLiteral("[1]"));
        });
        WebDavClient dav(QUrl(peer.url(QStringLiteral("/dav/"))), user, password);
        QVERIFY(runTask(dav.readDir(QString())).isEmpty());
        runTask(dav.write(QStringLiteral("f.json"), QByteArrayLiteral("[1]")));
        QCOMPARE(runTask(dav.read(QStringLiteral("f.json"))), QByteArrayLiteral("[1]"));
        QCOMPARE(signedWith, (QStringList{"PROPFIND n1 00000001", "PUT n1 00000002", "PUT n2 00000001",
                                          "GET n2 00000002"}));
        QCOMPARE(peer.requests().size(), 5);
        // The body went again with the request that was signed anew.
        QCOMPARE(peer.requests()[3].body, QByteArrayLiteral("[1]"));
        for (const auto &request : peer.requests())
            QVERIFY(!request.header("Authorization").contains(password.toUtf8()));
    }

    // A 401 that cannot be answered ends the request with the reason, after as few requests
    // as it takes.
    void signInRefused_data()
    {
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("requests");
        QTest::newRow("wrong password, Basic")
            << QByteArray(R"(Basic realm="r")") << true << "the user name or password was not accepted" << 2;
        QTest::newRow("wrong password, Digest") << QByteArray(R"(Digest realm="r", nonce="n", qop="auth")") << true
                                                << "the user name or password was not accepted" << 2;
        QTest::newRow("stale again and again")
            << QByteArray(R"(Digest realm="r", nonce="n", qop="auth", stale=true)") << true
            << "the user name or password was not accepted" << 3;
        QTest::newRow("no credentials") << QByteArray(R"(Basic realm="r")") << false
                                        << "the server asks for a user name and password" << 1;
        QTest::newRow("another scheme") << QByteArray("NTLM, Negotiate") << true
                                        << "the server asks for a sign-in this program lacks (NTLM, Negotiate)" << 1;
        QTest::newRow("no challenge") << QByteArray() << true << "the server names no way to sign in" << 1;
    }
    void signInRefused()
    {
        QFETCH(QByteArray, challenge);
        QFETCH(bool, credentials);
        QFETCH(QString, reason);
        QFETCH(int, requests);
        kvtest::FakeEmbyServer peer;
        QVERIFY(peer.start());
        peer.setFallback(::challenge(challenge));
        WebDavClient dav(QUrl(peer.url(QStringLiteral("/dav/"))), credentials ? user : QString(),
                         credentials ? password : QString());
        const QString error = errorOf(dav.readDir(QString()));
        QCOMPARE(error, QStringLiteral("PROPFIND %1: 401 Unauthorized: %2").arg(peer.url(QStringLiteral("/dav/")), reason));
        QCOMPARE(peer.requests().size(), requests);
        QVERIFY(!peer.requests().first().hasHeader("Authorization"));
    }

    // An address that is not http or https is refused before any request, by what was typed.
    void addressRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString noScheme = QStringLiteral("The WebDAV address \"%1\" does not begin with http:// or https://");
        QTest::newRow("no scheme") << "dav.example.org/remote.php" << noScheme.arg("dav.example.org/remote.php");
        QTest::newRow("no scheme, stored with its slash")
            << "dav.example.org/remote.php/dav/" << noScheme.arg("dav.example.org/remote.php/dav");
        QTest::newRow("host and port") << "dav.example.org:8080/dav" << noScheme.arg("dav.example.org:8080/dav");
        QTest::newRow("address and port") << "192.168.1.5:5005/" << noScheme.arg("192.168.1.5:5005");
        QTest::newRow("another scheme") << "ftp://dav.example.org/" << noScheme.arg("ftp://dav.example.org");
        QTest::newRow("credentials hidden") << "me:s3cr3t-Pa55@dav.example.org/x" << noScheme.arg("***@dav.example.org/x");
        QTest::newRow("no server") << "http:///dav/" << QStringLiteral("The WebDAV address \"http:///dav\" names no server");
    }
    void addressRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        WebDavClient dav(typed, user, password);
        QCOMPARE(errorOf(dav.readDir(QString())), expected);
        QCOMPARE(errorOf(dav.write(QStringLiteral("kavul/backup.json"), QByteArrayLiteral("[]"))), expected);
    }

    // Answers past a limit end the request at once with a clear reason, whether the size is
    // announced or not, and a body that drips in ends at the whole-answer time-out.
    void boundedAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("300 MB file") << "file" << "GET http://127.0.0.1:%1/dav/big.bin: the answer is larger than 16 MiB";
        QTest::newRow("300 MB file, no length") << "unannounced" << "the answer is larger than 16 MiB";
        QTest::newRow("listing past its cap") << "listing" << "PROPFIND http://127.0.0.1:%1/dav/: the answer is larger than 4 MiB";
        QTest::newRow("dripping listing") << "drip" << "the answer did not arrive within 1.5 s";
        QTest::newRow("never answers") << "silent" << "no answer within 0.5 s";
    }
    void boundedAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        kvtest::FakeEmbyServer peer;
        QVERIFY(peer.start());
        const bool listing = kind == u"listing" || kind == u"drip" || kind == u"silent";
        kvtest::FakeResponse answer = kvtest::FakeResponse::text({}, listing ? 207 : 200);
        answer.contentType = "application/xml";
        if (kind == u"file" || kind == u"unannounced" || kind == u"listing") {
            answer.generatedBytes = 300LL << 20;
            answer.announceLength = kind == u"file";
        } else if (kind == u"drip") {
            answer.body = QByteArray(400, ' ');
            answer.dripBytes = 1;
            answer.dripIntervalMs = 200;
        } else {
            peer.setSilent(true);
        }
        peer.setFallback(answer);
        WebDavClient dav(QUrl(peer.url(QStringLiteral("/dav/"))), user, password);
        // The rows that are not about the time-out give the answer time to start on a loaded
        // machine: the second request waits while the peer is still busy with the first.
        dav.setTimeout(kind == u"silent" ? 500ms : 5000ms);
        // Only the dripping row meets the whole-answer time-out; the others end well before it.
        dav.setWholeTimeout(kind == u"drip" ? 1500ms : 20000ms);

        QElapsedTimer clock;
        clock.start();
        const QString error = listing ? errorOf(dav.readDir(QString())) : errorOf(dav.read(QStringLiteral("big.bin")));
        if (expected.contains(u"%1"))
            expected = expected.arg(peer.port());
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(!error.contains(password));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // Two in a row fail alike. Under heavy load the second request waited more than 5 s
        // for its headers while the peer, on this thread, was still pushing out the first
        // answer, so the second one is given the whole-answer time to start.
        if (kind != u"silent" && kind != u"drip")
            dav.setTimeout(20000ms);
        const QString again = listing ? errorOf(dav.readDir(QString())) : errorOf(dav.read(QStringLiteral("big.bin")));
        QCOMPARE(again, error);
    }

    // A caller's own cap on a file.
    void readWithinACap()
    {
        auto dav = client();
        runTask(dav->write(QStringLiteral("capped.bin"), QByteArray(3000, 'a')));
        QCOMPARE(runTask(dav->read(QStringLiteral("capped.bin"), 3000)).size(), 3000);
        const QString error = errorOf(dav->read(QStringLiteral("capped.bin"), 2048));
        QVERIFY2(error.contains(u"the answer is larger than 2 KiB"), qPrintable(error));
    }

    void credentialsInTheAddress()
    {
        // user:password in the URL are the credentials, and never part of an error text.
        QUrl url = m_server.url();
        url.setUserName(user);
        url.setPassword(password);
        WebDavClient dav(url, QString(), QString());
        QCOMPARE(dav.baseUrl().userInfo(), QString());
        runTask(dav.readDir(QString()));
        const QString error = errorOf(dav.read(QStringLiteral("absent")));
        QVERIFY2(error.contains(u"404"), qPrintable(error));
        QVERIFY(!error.contains(password));

        QUrl wrong = url;
        wrong.setPassword(QStringLiteral("wrong-pass"));
        WebDavClient refused(wrong, QString(), QString());
        const QString refusal = errorOf(refused.readDir(QString()));
        QVERIFY2(refusal.contains(u"401"), qPrintable(refusal));
        QVERIFY(!refusal.contains(u"wrong-pass"));
        QCOMPARE(refused.redact(QStringLiteral("see http://alice:wrong-pass@host/")),
                 QStringLiteral("see http://***@host/"));
    }

    void baseAddressGetsSlash()
    {
        WebDavClient a(QUrl(QStringLiteral("http://127.0.0.1:1/dav")), user, password);
        QCOMPARE(a.baseUrl().toString(), QStringLiteral("http://127.0.0.1:1/dav/"));
        WebDavClient b(QUrl(QStringLiteral("http://127.0.0.1:1/dav/")), user, password);
        QCOMPARE(b.baseUrl().toString(), QStringLiteral("http://127.0.0.1:1/dav/"));
    }

    void multistatus_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("names");     // name|dir|size|modified secs or -
        QTest::addColumn<bool>("fails");

        QTest::newRow("prefix and absolute href")
            << QByteArray(R"(<?xml version="1.0"?><a:multistatus xmlns:a="DAV:">
<a:response><a:href>http://h/dav/</a:href><a:propstat><a:prop><a:resourcetype><a:collection/></a:resourcetype></a:prop><a:status>HTTP/1.1 200 OK</a:status></a:propstat></a:response>
<a:response><a:href>http://h/dav/b%20c.json</a:href><a:propstat><a:prop><a:getlastmodified>Thu, 01 Jan 1970 00:01:40 GMT</a:getlastmodified><a:getcontentlength>12</a:getcontentlength><a:resourcetype/></a:prop><a:status>HTTP/1.1 200 OK</a:status></a:propstat></a:response>
</a:multistatus>)")
            << QStringList{"b c.json|0|12|100"} << false;
        QTest::newRow("default namespace, foreign elements")
            << QByteArray(R"(<multistatus xmlns="DAV:" xmlns:x="urn:x">
<x:response><href>/dav/ignored</href></x:response>
<response><href>/dav/kavul/</href><propstat><prop><x:getlastmodified>garbage</x:getlastmodified><resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response>
</multistatus>)")
            << QStringList{"kavul|1|-1|-"} << false;
        QTest::newRow("404 propstat carries no value")
            << QByteArray(R"(<D:multistatus xmlns:D="DAV:"><D:response><D:href>/dav/f</D:href>
<D:propstat><D:prop><D:getcontentlength>3</D:getcontentlength></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>
<D:propstat><D:prop><D:getlastmodified>Thu, 01 Jan 1970 00:01:40 GMT</D:getlastmodified></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>
</D:response></D:multistatus>)")
            << QStringList{"f|0|3|-"} << false;
        QTest::newRow("not DAV") << QByteArray(R"(<multistatus><response/></multistatus>)") << QStringList{} << true;
        QTest::newRow("html") << QByteArray("<html><body>login</body></html>") << QStringList{} << true;
        QTest::newRow("broken") << QByteArray(R"(<D:multistatus xmlns:D="DAV:"><D:response>)") << QStringList{} << true;
        QTest::newRow("empty") << QByteArray() << QStringList{} << true;
    }

    void multistatus()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, names);
        QFETCH(bool, fails);
        try {
            const auto entries = WebDavClient::parseMultistatus(xml, QStringLiteral("/dav/"));
            QVERIFY(!fails);
            QStringList got;
            for (const auto &e : entries)
                got << QStringLiteral("%1|%2|%3|%4").arg(e.name).arg(int(e.isDir)).arg(e.size).arg(
                    e.modified ? QString::number(e.modified->toSecsSinceEpoch()) : QStringLiteral("-"));
            QCOMPARE(got, names);
        } catch (const WebDavError &error) {
            QVERIFY2(fails, qPrintable(error.message()));
        }
    }

    void httpDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("secs");
        QTest::newRow("rfc1123") << "Sun, 06 Nov 1994 08:49:37 GMT" << qint64(784111777);
        QTest::newRow("rfc850") << "Sunday, 06-Nov-94 08:49:37 GMT" << qint64(784111777);
        QTest::newRow("asctime") << "Sun Nov  6 08:49:37 1994" << qint64(784111777);
        QTest::newRow("garbage") << "yesterday" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void httpDate()
    {
        QFETCH(QString, text);
        QFETCH(qint64, secs);
        const auto parsed = WebDavClient::parseHttpDate(text);
        QCOMPARE(parsed ? parsed->toSecsSinceEpoch() : qint64(-1), secs);
    }
};

QTEST_GUILESS_MAIN(TestWebDavClient)
#include "tst_webdav_client.moc"
