/*
 * Checks HTTP sign-in at three levels: the bare digest computation, the parser that splits a
 * challenge header into schemes and parameters, and HttpSignIn, which turns a challenge into
 * Authorization headers. The sign-in tests follow one order: challenged() gets the server's header
 * together with the Authorization value that was sent, empty if none was, and authorization() then
 * signs the next requests. The object carries the nonce and its count between those calls, so each
 * test builds its own. Written headers are read back through parseChallenges(), so those checks
 * also rest on the parser.
 */
#include "http/http_auth.h"

#include <QTest>
#include <QUrl>

using kv::DigestAlgorithm;
using kv::HttpSignIn;

// Lets the enum travel through a QTest data column as a QVariant and come back out in QFETCH. The
// macro has to stand at global scope, outside every namespace.
Q_DECLARE_METATYPE(kv::DigestAlgorithm)

namespace {

// RFC 7616 §3.9.1: the server's two challenges, SHA-256 first.
const QByteArray rfcChallenges =
    R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, )"
    R"(nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS", )"
    R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=MD5, )"
    R"(nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")";
// The client nonce goes into the hash, so the published responses can only be reproduced with
// exactly this value.
const QByteArray rfcCnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";

// The value of a parameter of an Authorization header we wrote.
QByteArray field(const QByteArray &authorization, QByteArrayView name)
{
    const auto challenges = kv::parseChallenges(authorization);
    return challenges.isEmpty() ? QByteArray() : challenges.first().param(name).value_or("<none>");
}

} // namespace

class TestHttpAuth : public QObject
{
    Q_OBJECT

private slots:
    // The known answers of RFC 7616 §3.9.1 (MD5 and SHA-256) and RFC 2617 §3.5.
    void digestResponse_data()
    {
        // QFETCH finds a column by its name and type, so both must match digestResponse(), and
        // each row has to stream its values in this order.
        QTest::addColumn<DigestAlgorithm>("algorithm");
        QTest::addColumn<QByteArray>("username");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("realm");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("cnonce");
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<QByteArray>("expected");

        // Shared by the two RFC 7616 rows, which differ only in the algorithm and therefore in the
        // result: 32 hex digits for MD5, 64 for SHA-256.
        const QByteArray nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
        QTest::newRow("RFC 7616 MD5") << DigestAlgorithm::Md5 << QByteArray("Mufasa") << QByteArray("Circle of Life")
                                      << QByteArray("http-auth@example.org") << nonce << rfcCnonce
                                      << QByteArray("/dir/index.html") << QByteArray("8ca523f5e9506fed4657c9700eebdbec");
        QTest::newRow("RFC 7616 SHA-256")
            << DigestAlgorithm::Sha256 << QByteArray("Mufasa") << QByteArray("Circle of Life")
            << QByteArray("http-auth@example.org") << nonce << rfcCnonce << QByteArray("/dir/index.html")
            << QByteArray("753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");
        // The password has a capital "Of" here and a small "of" in the rows above. The hash is
        // case-sensitive, so the spellings must not be made uniform.
        QTest::newRow("RFC 2617 MD5") << DigestAlgorithm::Md5 << QByteArray("Mufasa") << QByteArray("Circle Of Life")
                                      << QByteArray("testrealm@host.com")
                                      << QByteArray("dcd98b7102dd2f0e8b11d0f600bfb0c093") << QByteArray("0a4f113b")
                                      << QByteArray("/dir/index.html") << QByteArray("6629fae49393a05397450978507c4ef1");
    }
    void digestResponse()
    {
        QFETCH(DigestAlgorithm, algorithm);
        // QFETCH declares a new local variable, so a value cannot be fetched straight into a
        // member; the locals are copied over afterwards.
        kv::DigestInput in;
        in.algorithm = algorithm;
        QFETCH(QByteArray, username);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, realm);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, cnonce);
        QFETCH(QByteArray, uri);
        QFETCH(QByteArray, expected);
        in.username = username;
        in.password = password;
        in.realm = realm;
        in.nonce = nonce;
        in.cnonce = cnonce;
        in.uri = uri;
        // The count is hashed as text, so all eight digits matter: "1" would give another
        // response. The method is hashed too, together with the uri, as "GET:/dir/index.html".
        in.nc = "00000001";
        in.qop = "auth";
        in.method = "GET";
        QCOMPARE(kv::digestResponse(in), expected);
    }

    // The whole Authorization header of RFC 7616 §3.9.1 from the server's own challenges: the
    // stronger algorithm is taken whichever comes first, and every echoed value is the server's.
    void rfcAuthorization_data()
    {
        QTest::addColumn<QByteArray>("challenges");
        QTest::newRow("SHA-256 first") << rfcChallenges;
        // Searching from offset 1 skips the "Digest" at offset 0 and finds the second challenge.
        // The two characters before it are the separating ", ", so left(md5 - 2) drops them and
        // the swapped halves are joined with a new separator.
        const qsizetype md5 = rfcChallenges.indexOf("Digest", 1);
        QTest::newRow("MD5 first") << rfcChallenges.mid(md5) + ", " + rfcChallenges.left(md5 - 2);
    }
    void rfcAuthorization()
    {
        QFETCH(QByteArray, challenges);
        HttpSignIn signIn(QStringLiteral("Mufasa"), QStringLiteral("Circle of Life"));
        // Must come before the header is written: without a fixed client nonce the object makes
        // its own, and the response could not be compared with a known one.
        signIn.setClientNonce(rfcCnonce);
        const QUrl url(QStringLiteral("http://www.example.org/dir/index.html"));
        // Before a challenge there is nothing to answer, so the header is empty. The call uses up
        // no count either: the first real header below still says nc=00000001.
        QCOMPARE(signIn.authorization("GET", url), QByteArray());
        // The second argument is empty because the request went out without credentials.
        QCOMPARE(signIn.challenged(challenges, {}), HttpSignIn::Retry);
        // The comparison covers order and quoting as well: algorithm, nc and qop stand without
        // quotes, the other values with them. The uri holds only the path, not the host.
        QCOMPARE(signIn.authorization("GET", url),
                 QByteArray(R"(Digest username="Mufasa", realm="http-auth@example.org", uri="/dir/index.html", )"
                            R"(algorithm=SHA-256, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
                            R"(nc=00000001, cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", qop=auth, )"
                            R"(response="753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1", )"
                            R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"));
        // offered() also names the challenge that was not chosen, here MD5, whichever order the
        // server used.
        QVERIFY(signIn.offered().contains(QStringLiteral("Digest SHA-256")));
        QVERIFY(signIn.offered().contains(QStringLiteral("Digest MD5")));
    }

    // Each expected string is one challenge flattened with '|': the scheme, then a token68 if
    // there is one, then the parameters with quotes and escapes already resolved.
    void parseChallenges_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected"); // scheme|name=value|...

        QTest::newRow("basic") << QByteArray(R"(Basic realm="kavul tests")") << QStringList{"Basic|realm=kavul tests"};
        // A comma separates both parameters and challenges, so what follows decides: charset=
        // continues Basic, while a word followed by a space and realm= starts Digest. The commas
        // in "a, b" and "auth,auth-int" belong to the values.
        QTest::newRow("joined fields, commas inside quotes")
            << QByteArray(R"(Basic realm="a, b", charset="UTF-8", Digest realm="x", qop="auth,auth-int", nonce=abc)")
            << QStringList{"Basic|realm=a, b|charset=UTF-8", "Digest|realm=x|qop=auth,auth-int|nonce=abc"};
        QTest::newRow("escapes and spacing")
            << QByteArray(R"(Digest  realm = "say \"hi\" \\ there" ,nonce="n")")
            << QStringList{R"(Digest|realm=say "hi" \ there|nonce=n)"};
        // A scheme may stand alone or carry one token68, whose closing "==" must not be taken for
        // a name=value pair.
        QTest::newRow("bare schemes and token68")
            << QByteArray("Negotiate, NTLM abc+/d==, Basic") << QStringList{"Negotiate", "NTLM|abc+/d==", "Basic"};
        // The open quote costs only the challenge it stands in; Basic, complete before it, is
        // kept.
        QTest::newRow("unclosed quote ends the list")
            << QByteArray(R"(Basic realm="r", Digest realm="open)") << QStringList{"Basic|realm=r"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void parseChallenges()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const auto &challenge : kv::parseChallenges(text)) {
            QString line = QString::fromLatin1(challenge.scheme);
            if (!challenge.token68.isEmpty())
                line += u'|' + QString::fromLatin1(challenge.token68);
            // Parameters are joined in the order the parser stored them, so the comparison also
            // proves that header order is kept: qop stays ahead of nonce.
            for (const auto &[name, value] : challenge.params)
                line += u'|' + QString::fromLatin1(name) + u'=' + QString::fromLatin1(value);
            got << line;
        }
        QCOMPARE(got, expected);
    }

    // Which scheme the next request signs with; "" when the challenge cannot be answered.
    void schemeChosen_data()
    {
        // "expected" is the scheme, for Digest followed by the algorithm named in our header or
        // "-" if there is none. The verdict travels as int, which needs no metatype declaration
        // like the one for DigestAlgorithm.
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("verdict");

        QTest::newRow("Basic") << QByteArray(R"(Basic realm="r")") << "Basic" << int(HttpSignIn::Retry);
        QTest::newRow("Apache's Digest, no algorithm named")
            << QByteArray(R"(Digest realm="r", nonce="n", algorithm=MD5, domain="/dav/", qop="auth")")
            << "Digest MD5" << int(HttpSignIn::Retry);
        // Digest wins although Basic is listed first. The server named no algorithm, so our header
        // names none either, which shows as "-".
        QTest::newRow("Digest before Basic") << QByteArray(R"(Basic realm="r", Digest realm="r", nonce="n", qop="auth")")
                                             << "Digest -" << int(HttpSignIn::Retry);
        // An algorithm that is not supported rules out its own challenge only; the next Digest in
        // the same header is still taken.
        QTest::newRow("unknown algorithm passed over")
            << QByteArray(R"(Digest realm="r", nonce="n", algorithm=SHA-512-256, Digest realm="r", nonce="m", algorithm=MD5-sess)")
            << "Digest MD5-sess" << int(HttpSignIn::Retry);
        // Matching ignores case, but the algorithm is echoed in the server's own spelling, hence
        // the small letters in the expected text.
        QTest::newRow("lower-case scheme and algorithm")
            << QByteArray(R"(digest realm="r", nonce="n", algorithm=sha-256-sess, qop=auth)") << "Digest sha-256-sess"
            << int(HttpSignIn::Retry);
        // When "auth" is offered beside "auth-int" the challenge can be answered, as in the RFC
        // rows; with auth-int alone it cannot.
        QTest::newRow("auth-int only") << QByteArray(R"(Digest realm="r", nonce="n", qop="auth-int")") << ""
                                       << int(HttpSignIn::Unsupported);
        QTest::newRow("no nonce") << QByteArray(R"(Digest realm="r")") << "" << int(HttpSignIn::Unsupported);
        QTest::newRow("NTLM") << QByteArray("NTLM") << "" << int(HttpSignIn::Unsupported);
        QTest::newRow("no challenge") << QByteArray() << "" << int(HttpSignIn::Unsupported);
    }
    void schemeChosen()
    {
        QFETCH(QByteArray, challenge);
        QFETCH(QString, expected);
        QFETCH(int, verdict);
        HttpSignIn signIn(QStringLiteral("me"), QStringLiteral("pw"));
        // challenged() has to run first, since it picks the scheme that authorization() then uses.
        QCOMPARE(int(signIn.challenged(challenge, {})), verdict);
        const QByteArray header = signIn.authorization("PROPFIND", QUrl(QStringLiteral("http://h/dav/")));
        QString got;
        // A header that starts with neither scheme leaves "got" empty, which is what the
        // Unsupported rows expect.
        if (header.startsWith("Basic "))
            got = QStringLiteral("Basic");
        else if (header.startsWith("Digest "))
            got = QStringLiteral("Digest ") + QString::fromLatin1(field(header, "algorithm").replace("<none>", "-"));
        QCOMPARE(got, expected);
        // Basic has no varying part, so the whole header can be compared: "me:pw" gives "Basic
        // bWU6cHc=".
        if (header.startsWith("Basic "))
            QCOMPARE(header, QByteArray("Basic ") + QByteArray("me:pw").toBase64());
    }

    // Later requests reuse the nonce with the next count; a stale nonce is taken up once,
    // counting from 1 again; a refusal of sent credentials is final.
    void nonceCountAndStale()
    {
        HttpSignIn signIn(QStringLiteral("me"), QStringLiteral("pw"));
        const QUrl url(QStringLiteral("http://h/dav/kavul/backup.json"));
        QCOMPARE(signIn.challenged(R"(Digest realm="r", nonce="n1", qop="auth", opaque="o")", {}), HttpSignIn::Retry);
        // The order of these two calls sets the counts 1 and 2. The count belongs to the nonce, so
        // changing the method from PUT to GET does not restart it.
        const QByteArray first = signIn.authorization("PUT", url);
        const QByteArray second = signIn.authorization("GET", url);
        QCOMPARE(field(first, "nc"), QByteArray("00000001"));
        QCOMPARE(field(second, "nc"), QByteArray("00000002"));
        QCOMPARE(field(second, "nonce"), QByteArray("n1"));
        QCOMPARE(field(second, "opaque"), QByteArray("o"));
        QCOMPARE(field(second, "uri"), QByteArray("/dav/kavul/backup.json"));
        QCOMPARE(field(second, "algorithm"), QByteArray("<none>")); // not named by the server
        // With no client nonce set, the two headers carry different ones, each 32 characters long.
        QVERIFY(field(first, "cnonce") != field(second, "cnonce"));
        QCOMPARE(field(first, "cnonce").size(), 32);

        // "second" is the header the server turned down. The flag is written TRUE here, so its
        // case must not matter.
        QCOMPARE(signIn.challenged(R"(Digest realm="r", nonce="n2", qop="auth", stale=TRUE)", second), HttpSignIn::Retry);
        const QByteArray third = signIn.authorization("GET", url);
        QCOMPARE(field(third, "nonce"), QByteArray("n2"));
        // The new challenge replaces the old one completely: the count restarts, and the opaque
        // "o" is gone because this challenge sent none.
        QCOMPARE(field(third, "nc"), QByteArray("00000001"));
        QCOMPARE(field(third, "opaque"), QByteArray("<none>"));

        // n3 is a new nonce as well, but without stale=true that does not help. The same kind of
        // challenge brought Retry at the start, when no credentials had been sent.
        QCOMPARE(signIn.challenged(R"(Digest realm="r", nonce="n3", qop="auth")", third), HttpSignIn::Refused);
        // stale=true answers Digest credentials only, never Basic ones.
        HttpSignIn basic(QStringLiteral("me"), QStringLiteral("pw"));
        QCOMPARE(basic.challenged(R"(Basic realm="r")", {}), HttpSignIn::Retry);
        // authorization() runs first, as an argument, so challenged() is handed the Basic header
        // that the previous challenge led to.
        QCOMPARE(basic.challenged(R"(Digest realm="r", nonce="n", stale=true)", basic.authorization("GET", url)),
                 HttpSignIn::Refused);
        // Nothing to sign in with.
        HttpSignIn nobody({}, {});
        // Basic could be answered, yet with neither name nor password the verdict is Refused, not
        // Unsupported, and no header is written.
        QCOMPARE(nobody.challenged(R"(Basic realm="r")", {}), HttpSignIn::Refused);
        QCOMPARE(nobody.authorization("GET", url), QByteArray());
    }

    // The digest "uri" is the request target as it goes on the wire, and names that a quoted
    // string cannot hold take RFC 8187's form; the password is in no header.
    void targetsAndNames_data()
    {
        // "target" is checked twice: as the result of requestTarget() and as the uri parameter of
        // a signed header.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("root") << "http://h" << QByteArray("/");
        QTest::newRow("query kept, fragment dropped") << "http://h/a/b?x=1#f" << QByteArray("/a/b?x=1");
        // Characters outside ASCII become percent-encoded UTF-8 and the space becomes %20. The %23
        // stays encoded; decoded to '#' it would start a fragment and cut the path short.
        QTest::newRow("non-ASCII, spaces and #") << QStringLiteral("http://h/dav/备份 %231/")
                                              << QByteArray("/dav/%E5%A4%87%E4%BB%BD%20%231/");
    }
    void targetsAndNames()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, target);
        QCOMPARE(kv::requestTarget(QUrl(url)), target);

        // The name has non-ASCII letters, a space and quotes, so it moves to username*: ä becomes
        // %C3%A4, the space %20 and each quote %22.
        HttpSignIn signIn(QStringLiteral("Jäsøn \"Doe\""), QStringLiteral("pässwörd-S3cret"));
        QCOMPARE(signIn.challenged(R"(Digest realm="r", nonce="n", qop="auth")", {}), HttpSignIn::Retry);
        const QByteArray header = signIn.authorization("GET", QUrl(url));
        QCOMPARE(field(header, "uri"), target);
        QCOMPARE(field(header, "username*"), QByteArray("UTF-8''J%C3%A4s%C3%B8n%20%22Doe%22"));
        // "S3cret" is the plain ASCII end of the password and reads the same in Latin-1, UTF-8 or
        // percent-encoding, so the search does not depend on how the ä and ö would be written.
        QVERIFY(!header.contains("S3cret"));

        // This challenge has no qop and is still answered. With userhash=true the name is sent as
        // a hash made with the challenge's algorithm; only name and realm go into it, so the value
        // is the same for every URL row.
        HttpSignIn hashed(QStringLiteral("Mufasa"), QStringLiteral("pw"));
        QCOMPARE(hashed.challenged(R"(Digest realm="http-auth@example.org", nonce="n", algorithm=SHA-256, userhash=true)", {}),
                 HttpSignIn::Retry);
        const QByteArray hashedHeader = hashed.authorization("GET", QUrl(url));
        // SHA-256 of "Mufasa:http-auth@example.org".
        QCOMPARE(field(hashedHeader, "username"),
                 QByteArray("a947aad205e80e429958a387394944c6b496301e79f89d35a4cc23b6ee12b5b6"));
        QCOMPARE(field(hashedHeader, "userhash"), QByteArray("true"));
    }
};

// Nothing here needs a window system, so a core application is enough. The include after it brings
// in the moc output that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpAuth)
#include "tst_http_auth.moc"
