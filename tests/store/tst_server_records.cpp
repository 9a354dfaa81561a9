/*
 * Checks how Server and ServerMirror records turn into JSON and back, and how keys and ids are
 * derived from their addresses. Several tests start from knownServer(), change a few fields and
 * compare either the exact text or the record that is read back. Two values stay out of the JSON:
 * a mirror's latency is lost on a round trip, while serverKey is worked out again on reading.
 * Lists are read leniently, but a wrongly typed single field makes the whole record throw
 * kv::JsonError.
 */
#include "models/server.h"

#include "store_fixture.h"

#include <QTest>

using kv::Json;

namespace {

Server knownServer()
{
    Server s;
    s.id = QStringLiteral("srv-1");
    s.name = QStringLiteral("Home");
    s.version = QStringLiteral("4.8.0.0");
    s.remark = QStringLiteral("客厅");
    s.scheme = QStringLiteral("https");
    s.host = QStringLiteral("emby.example.com");
    s.port = 8920;
    s.username = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.userId = QStringLiteral("u1");
    s.token = QStringLiteral("tok");
    // A null QString still fills the optional field, so it is written as "" and not as the null
    // that an unset field gives.
    s.logo = QString();
    s.imageTag = QStringLiteral("tag");
    s.date = kv::DateTime::parse(QStringLiteral("2024-05-01T18:30:05.123456"));
    s.showLibraryIds = QStringList{QStringLiteral("1"), QStringLiteral("2")};
    s.sortLibraryIds = QStringList{QStringLiteral("2"), QStringLiteral("1")};
    ServerMirror m;
    m.remark = QStringLiteral("lan");
    m.scheme = QStringLiteral("http");
    m.host = QStringLiteral("10.0.0.2");
    m.port = 8096;
    m.isDefault = true;
    // The id is built from the three address fields, so they must be set first.
    m.id = mirrorId(m.scheme, m.host, m.port);
    s.mirrors = std::vector<ServerMirror>{m};
    // Derived last, because it depends on the username and address set above; reading the record
    // from JSON must arrive at the same key.
    s.serverKey = encodeServerRemark(s);
    return s;
}

QString text(const Json &json)
{
    return kv::toQString(kv::dump(json));
}

} // namespace

class TestServerRecords : public QObject
{
    Q_OBJECT

private slots:
    void toJsonWritesTheKeysInOrder()
    {
        // The comparison is on text, so key order counts as well as content: host and port come
        // before scheme in a server, but scheme comes first in a mirror. The mirror's unset
        // isVisible appears as null.
        QCOMPARE(text(knownServer().toJson()),
                 QStringLiteral(R"({"id":"srv-1","name":"Home","version":"4.8.0.0","remark":"客厅",)"
                                R"("host":"emby.example.com","port":8920,"scheme":"https","username":"admin",)"
                                R"("password":"pw","userId":"u1","token":"tok","logo":"","imageTag":"tag",)"
                                R"("date":"2024-05-01T18:30:05.123456","showLibraryIds":["1","2"],)"
                                R"("sortLibraryIds":["2","1"],"mirrors":[{"id":"bnVsbEBodHRwOi8vMTAuMC4wLjI6ODA5Ng==",)"
                                R"("remark":"lan","scheme":"http","host":"10.0.0.2","port":8096,"isVisible":null,)"
                                R"("isDefault":true}]})"));
        // Unset fields are written as null rather than left out, lists included. Reading such a
        // record back turns the null lists into empty ones, as absentListsReadEmptyAndWriteBack
        // shows.
        QCOMPARE(text(Server().toJson()),
                 QStringLiteral(R"({"id":null,"name":null,"version":null,"remark":null,"host":null,"port":null,)"
                                R"("scheme":null,"username":null,"password":null,"userId":null,"token":null,)"
                                R"("logo":null,"imageTag":null,"date":null,"showLibraryIds":null,)"
                                R"("sortLibraryIds":null,"mirrors":null})"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("local, microseconds") << "2024-05-01T18:30:05.123456";
        // The number of fraction digits must survive the trip: .120 is written with three digits
        // and .123456 with six.
        QTest::newRow("local, milliseconds") << "2024-05-01T18:30:05.120";
        QTest::newRow("utc") << "2023-12-31T23:59:59.000001Z";
    }

    void roundTrip()
    {
        QFETCH(QString, date);
        Server server = knownServer();
        server.date = kv::DateTime::parse(date);
        // Set only so that the round trip can show it being dropped; expected therefore clears it
        // before the comparison.
        server.mirrors->front().latency = QStringLiteral("12ms");
        const Json json = server.toJson();
        QCOMPARE_JSON(json["date"], Json(kv::toStdString(date)));
        QVERIFY(!json.contains("serverKey"));

        const Server back = Server::fromJson(json);
        Server expected = server;
        expected.mirrors->front().latency.reset();
        QCOMPARE(back, expected);
        QCOMPARE(back.date->isUtc(), date.endsWith(QLatin1Char('Z')));
        QCOMPARE_JSON(back.toJson(), json);
    }

    void offsetDateReadsAsUtc()
    {
        // 20:30:05.5 at +02:00 is 18:30:05.5 in UTC, written with a Z and padded to .500. The
        // offset itself is not kept.
        const Server s = Server::fromJson(Json::parse(R"({"date":"2024-05-01T20:30:05.5+02:00"})"));
        QCOMPARE(s.date->toIsoString(), QStringLiteral("2024-05-01T18:30:05.500Z"));
    }

    void absentListsReadEmptyAndWriteBack()
    {
        const Server fromNulls =
            Server::fromJson(Json::parse(R"({"host":"h","mirrors":null,"showLibraryIds":null})"));
        // Null and missing lists both read as present but empty, so a later write gives [] where
        // the input had null. Here sortLibraryIds covers the missing case.
        QCOMPARE(fromNulls.mirrors, std::vector<ServerMirror>());
        QCOMPARE(fromNulls.showLibraryIds, QStringList());
        QCOMPARE(fromNulls.sortLibraryIds, QStringList());
        const Json back = fromNulls.toJson();
        QCOMPARE_JSON(back["mirrors"], Json::array());
        QCOMPARE_JSON(back["showLibraryIds"], Json::array());
        QCOMPARE(Server::fromJson(Server().toJson()).mirrors, std::vector<ServerMirror>());
    }

    void listsReadLeniently()
    {
        // Elements that are not text become text, so 12 gives "12" and true gives "true". A value
        // that is not a list at all, such as "x" or {}, gives an empty list without an error.
        const Server s = Server::fromJson(
            Json::parse(R"({"showLibraryIds":[12,"a",true],"sortLibraryIds":"x","mirrors":{},"extra":1})"));
        QCOMPARE(s.showLibraryIds, (QStringList{QStringLiteral("12"), QStringLiteral("a"), QStringLiteral("true")}));
        QCOMPARE(s.sortLibraryIds, QStringList());
        QCOMPARE(s.mirrors, std::vector<ServerMirror>());
    }

    void wrongTypesFailTheWholeRecord_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("number as text") << R"({"host":5})";
        QTest::newRow("text as port") << R"({"port":"8096"})";
        QTest::newRow("real as port") << R"({"port":80.5})";
        // A mirrors value of {} is tolerated as an empty list, but an array holding something
        // other than an object fails the record.
        QTest::newRow("non-object mirror") << R"({"mirrors":[1]})";
        QTest::newRow("text as mirror flag") << R"({"mirrors":[{"isDefault":"true"}]})";
        QTest::newRow("bad date") << R"({"date":"yesterday"})";
        QTest::newRow("number as date") << R"({"date":20240501})";
        QTest::newRow("not an object") << R"(["host"])";
    }

    void wrongTypesFailTheWholeRecord()
    {
        QFETCH(QString, json);
        // Every row is well-formed JSON, so the exception has to come from fromJson and not from
        // the parser.
        QVERIFY_THROWS_EXCEPTION(kv::JsonError, Server::fromJson(kv::parse(kv::toStdString(json))));
    }

    void serverKeys()
    {
        QCOMPARE(encodeServerRemark(knownServer()), QStringLiteral("YWRtaW5AaHR0cHM6Ly9lbWJ5LmV4YW1wbGUuY29tOjg5MjA="));
        QCOMPARE(Server::fromJson(knownServer().toJson()).serverKey,
                 QStringLiteral("YWRtaW5AaHR0cHM6Ly9lbWJ5LmV4YW1wbGUuY29tOjg5MjA="));

        Server email;
        email.username = QStringLiteral("me@mail.com");
        email.scheme = QStringLiteral("http");
        email.host = QStringLiteral("h");
        email.port = 1;
        QCOMPARE(encodeServerRemark(email), QStringLiteral("bWVAbWFpbC5jb21AaHR0cDovL2g6MQ=="));

        Server anonymous = email;
        anonymous.username.reset();
        // A missing username goes into the key as the word null, so such a server still has a key
        // by which it can be found, at index 4 below.
        QVERIFY(QByteArray::fromBase64(encodeServerRemark(anonymous).toLatin1()).startsWith("null@"));

        Server other = knownServer();
        other.host = QStringLiteral("other");
        Server twin = knownServer();
        twin.remark = QStringLiteral("twin");
        // twin differs from the known server only in its remark and stands after it at index 3, so
        // the expected 2 is the earlier entry. other has a different host and must not match
        // although it comes first.
        const std::vector<Server> list{other, email, knownServer(), twin, anonymous};
        QCOMPARE(decodeServerRemark(encodeServerRemark(knownServer()), list), qsizetype(2));
        QCOMPARE(decodeServerRemark(encodeServerRemark(email), list), qsizetype(1));
        QCOMPARE(decodeServerRemark(encodeServerRemark(anonymous), list), qsizetype(4));
        // Keys are Base64, where case carries meaning, so a lowercased key finds nothing.
        QCOMPARE(decodeServerRemark(encodeServerRemark(knownServer()).toLower(), list), std::nullopt);
        QCOMPARE(decodeServerRemark(QString(), list), std::nullopt);
    }

    void mirrorIdsFollowTheAddress()
    {
        // The stored id is ignored on reading and computed again from scheme, host and port, so an
        // outdated one is replaced.
        const Json json = Json::parse(R"({"mirrors":[{"id":"stale","scheme":"http","host":"10.0.0.2","port":8096}]})");
        const Server s = Server::fromJson(json);
        QCOMPARE(s.mirrors->front().id, QStringLiteral("bnVsbEBodHRwOi8vMTAuMC4wLjI6ODA5Ng=="));

        // The remark and address come from the server, while the flags start as visible and not
        // default, and latency stays unset.
        const ServerMirror own = ServerMirror::fromServer(knownServer());
        QCOMPARE(own.remark, QStringLiteral("客厅"));
        QCOMPARE(own.isVisible, true);
        QCOMPARE(own.isDefault, false);
        QCOMPARE(own.id, mirrorId(QStringLiteral("https"), QStringLiteral("emby.example.com"), 8920));
        QCOMPARE(own.latency, std::nullopt);

        // copyWith keeps the old id until the list is read from JSON again.
        const ServerMirror moved = own.copyWith({.host = QStringLiteral("new"), .port = 1,
                                                 .remark = QStringLiteral("r"), .scheme = QStringLiteral("http")});
        QCOMPARE(moved.id, own.id);
        QCOMPARE(moved.host, QStringLiteral("new"));
        QCOMPARE(moved.isVisible, true);
        QCOMPARE(ServerMirror::fromJson(moved.toJson()).id, mirrorId(QStringLiteral("http"), QStringLiteral("new"), 1));
    }

    void copyWithReplacesOnlyItsFields()
    {
        const Server s = knownServer();
        // nullopt in the changes means keep, so copyWith cannot be used to clear a field.
        const Server kept = s.copyWith({.token = std::nullopt});
        QCOMPARE(kept, s);

        const auto date = kv::DateTime::parse(QStringLiteral("2025-01-02T03:04:05.006"));
        const Server c = s.copyWith({.date = date, .token = QStringLiteral("new"), .version = QStringLiteral("5")});
        QCOMPARE(c.token, QStringLiteral("new"));
        QCOMPARE(c.date, date);
        QCOMPARE(c.version, QStringLiteral("5"));
        QCOMPARE(c.password, s.password);
        // The key is carried over from the source record; it still fits here, since neither the
        // username nor the address changes.
        QCOMPARE(c.serverKey, s.serverKey);
        QCOMPARE(c.host, s.host);
    }
};

QTEST_GUILESS_MAIN(TestServerRecords)
#include "tst_server_records.moc"
