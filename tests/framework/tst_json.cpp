/*
 * Checks the path from JSON text to typed records and back: parse() builds a Json tree, fromJson()
 * fills a struct through its jsonFields() list, and toJson() with dump() reverses that. Inner and
 * Outer are sample records covering the supported kinds of field, nesting and recursion. Wrong
 * types and too deep nesting must surface as JsonError. The remaining tests cover DateTime, which
 * keeps microseconds and local wall times that QDateTime alone would not preserve.
 */
#include "json/json.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>
#include <QTimeZone>

using kv::DateTime;
using kv::Json;

namespace {

// The field list names Ratio before Count, the reverse of the declarations, which shows that
// output follows the list: {"Ratio":50.0,"Count":2}.
struct Inner
{
    std::optional<qint64> Count;
    std::optional<double> Ratio;
    static constexpr auto jsonFields()
    {
        return std::tuple{kv::field("Ratio", &Inner::Ratio), kv::field("Count", &Inner::Count)};
    }
};

// An absent optional is written as null and a list as []; Plain is neither, so it falls back on
// its initializer. Outer can hold itself only through a container such as std::vector, which
// accepts an incomplete type.
struct Outer
{
    std::optional<QString> Name;
    // Number keeps the form it was read in: 7 is written back as 7, while a double such as Ratio
    // turns 50 into 50.0.
    std::optional<kv::Number> Rating;
    std::optional<bool> Flag;
    std::optional<DateTime> When;
    QStringList Tags;
    std::optional<Inner> Data;
    std::vector<Outer> Children;
    std::optional<QString> Hidden;
    QString Plain{QStringLiteral("default")};
    static constexpr auto jsonFields()
    {
        // This list sets the order of the written keys. Hidden alone is marked OmitIfAbsent, so
        // its key disappears where the other optionals write null.
        return std::tuple{kv::field("Name", &Outer::Name),     kv::field("Rating", &Outer::Rating),
                          kv::field("Flag", &Outer::Flag),     kv::field("When", &Outer::When),
                          kv::field("Tags", &Outer::Tags),     kv::field("Data", &Outer::Data),
                          kv::field("Children", &Outer::Children),
                          kv::field("Hidden", &Outer::Hidden, kv::OmitIfAbsent),
                          kv::field("Plain", &Outer::Plain)};
    }
};

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsOrderKindsAndNesting()
    {
        // The keys come in the reverse of the field order, so an output that merely copied the
        // input order would fail.
        const auto in = kv::parse(std::string_view(
            R"({"Plain":"p","Children":[{"Name":"c1"},{"Name":"c2","Data":{"Count":3}}],"Tags":["a",7,1.5],)"
            R"("Data":{"Count":2,"Ratio":50},"When":"2024-05-01T18:30:05.1234567Z","Flag":true,"Rating":7,"Name":"n"})"));
        const auto outer = kv::fromJson<Outer>(in);
        // Numbers in a string list are accepted and become text, which is why they return with
        // quotes.
        QCOMPARE(outer.Tags, QStringList({"a", "7", "1.5"}));
        QCOMPARE(outer.Children.size(), std::size_t(2));
        QCOMPARE(*outer.Children[1].Data->Count, 3);
        // The seventh fraction digit is cut off, not rounded: .1234567 gives 123456.
        QCOMPARE(outer.When->microsecond(), 123456);
        QVERIFY(outer.When->isUtc());

        const std::string out = kv::dump(kv::toJson(outer));
        QCOMPARE(QString::fromStdString(out),
                 QStringLiteral(R"({"Name":"n","Rating":7,"Flag":true,"When":"2024-05-01T18:30:05.123456Z",)"
                                R"("Tags":["a","7","1.5"],"Data":{"Ratio":50.0,"Count":2},"Children":[)"
                                R"({"Name":"c1","Rating":null,"Flag":null,"When":null,"Tags":[],"Data":null,"Children":[],"Plain":"default"},)"
                                R"({"Name":"c2","Rating":null,"Flag":null,"When":null,"Tags":[],"Data":{"Ratio":null,"Count":3},"Children":[],"Plain":"default"}],)"
                                R"("Plain":"p"})"));
    }

    void strictTypesFailTheWholeRecord_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("text as number") << R"({"Name":5})" << "Name";
        QTest::newRow("bool as text") << R"({"Flag":"true"})" << "Flag";
        // A fraction is not truncated to fit an integer field; it fails the record.
        QTest::newRow("integer as real") << R"({"Data":{"Count":1.5}})" << "Data.Count";
        // List positions in the path count from 0: the empty record at 0 is fine, and the wrong
        // Flag sits at 1.
        QTest::newRow("nested in list") << R"({"Children":[{},{"Flag":1}]})" << "Children.1.Flag";
        QTest::newRow("list as object") << R"({"Tags":{}})" << "Tags";
        QTest::newRow("bad date") << R"({"When":"yesterday"})" << "When";
        // An error at the root has no path to name, so this row checks only that the error is
        // thrown.
        QTest::newRow("record as text") << R"("x")" << "";
    }
    void strictTypesFailTheWholeRecord()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            kv::fromJson<Outer>(kv::parse(json.toUtf8()));
            QFAIL("parsed");
        } catch (const kv::JsonError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(path), e.what());
        }
    }

    // Nesting far past the limit (the shape that ended the process: a deep member followed
    // by a second member) fails as a parse error; nesting up to the limit parses.
    void parseRefusesNestingPastTheLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parses");
        // Wraps "inner" in the given number of bracket pairs: depth 2 around "1" gives [[1]].
        const auto nested = [](std::size_t depth, const char *inner) {
            return QByteArray(qsizetype(depth), '[') + inner + QByteArray(qsizetype(depth), ']');
        };
        QTest::newRow("400 KB of arrays in a member") << (R"({"Items":)" + nested(200000, "") + R"(,"Total":1})")
                                                      << false;
        // "{{" is bad syntax too, yet the error must mention nesting, so depth has to be judged
        // before syntax.
        QTest::newRow("unclosed depth") << QByteArray(400000, '{') << false;
        QByteArray objects;
        // The loop includes its upper bound and so opens kMaxJsonDepth + 1 objects, matched by as
        // many closing braces. With a limit of 3 it would open four.
        for (std::size_t i = 0; i <= kv::kMaxJsonDepth; ++i)
            objects += R"({"a":)";
        objects += "1" + QByteArray(qsizetype(kv::kMaxJsonDepth + 1), '}');
        QTest::newRow("objects past the limit") << objects << false;
        QTest::newRow("one past the limit") << nested(kv::kMaxJsonDepth + 1, "1") << false;
        // The limit is inclusive: this depth parses, and one more, in the row above, does not.
        QTest::newRow("at the limit") << nested(kv::kMaxJsonDepth, "1") << true;
        // The escaped quote in the middle must not end the string; otherwise the braces after it
        // would be counted as nesting.
        QTest::newRow("brackets inside strings do not count")
            << ("[\"" + QByteArray(100000, '[') + "\\\"" + QByteArray(100000, '{') + "\"]") << true;
    }
    void parseRefusesNestingPastTheLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);
        try {
            const Json value = kv::parse(text);
            QVERIFY2(parses, "parsed");
            // An accepted tree must also yield text again, which matters most for the row at the
            // limit.
            QCOMPARE(kv::textOf(value).isEmpty(), false);
        } catch (const kv::JsonError &e) {
            QVERIFY2(!parses, e.what());
            // Another kind of parse error does not count; the message has to name the nesting.
            QVERIFY2(QByteArray(e.what()).contains("nesting"), e.what());
        }
    }

    void omitIfAbsentAndNullAndDefaults()
    {
        // null reads like a missing key: the optional Name stays empty, and Plain, which cannot be
        // empty, keeps its initial value.
        const auto outer = kv::fromJson<Outer>(kv::parse(std::string_view(R"({"Name":null,"Plain":null})")));
        QVERIFY(!outer.Name);
        QCOMPARE(outer.Plain, QStringLiteral("default"));
        const auto j = kv::toJson(outer);
        QVERIFY(j.contains("Name") && j["Name"].is_null());
        QVERIFY(!j.contains("Hidden"));
    }

    void dateTimeText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The fraction is written with six digits, or with three when the last three would be
        // zero: .1234567 gives .123456 and .1200000 gives .120. UTC values end in Z, local ones
        // carry no suffix.
        QTest::newRow("seven digits utc") << "2023-01-02T03:04:05.1234567Z" << "2023-01-02T03:04:05.123456Z";
        QTest::newRow("zero micros") << "2023-01-02T03:04:05.1200000Z" << "2023-01-02T03:04:05.120Z";
        QTest::newRow("no fraction local") << "2023-01-02T03:04:05" << "2023-01-02T03:04:05.000";
        QTest::newRow("date only") << "2023-01-02" << "2023-01-02T00:00:00.000";
        // The offset itself is not kept: 03:04:05.5 at +02:00 is stored as the same instant in
        // UTC, 01:04:05.500Z.
        QTest::newRow("offset becomes utc") << "2023-01-02T03:04:05.5+02:00" << "2023-01-02T01:04:05.500Z";
        QTest::newRow("micros local") << "2024-05-01T18:30:05.123456" << "2024-05-01T18:30:05.123456";
    }
    void dateTimeText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        const auto parsed = DateTime::parse(in);
        QVERIFY(parsed);
        QCOMPARE(parsed->toIsoString(), out);
        // Written text must read back to exactly itself, so saving repeatedly does not alter a
        // value.
        QCOMPARE(DateTime::parse(out)->toIsoString(), out);
    }

    void dateTimeRejectsGarbage()
    {
        // A month 13, an empty text and a time without a date give an empty result, not an
        // exception; fromJson() is what turns a bad date into a JsonError.
        QVERIFY(!DateTime::parse(QStringLiteral("2023-13-01")));
        QVERIFY(!DateTime::parse(QStringLiteral("")));
        QVERIFY(!DateTime::parse(QStringLiteral("12:00")));
    }

    // Each row runs in its own time zone; a wall time the clocks skip or repeat comes back
    // as it was written, through the record readers and writers too.
    void localWallTimesRoundTripInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        // Berlin's clocks jump from 02:00 to 03:00 on this date, so 02:30 never occurs. In the
        // next row the hour from 02:00 to 03:00 runs twice, so 02:30 names two instants.
        QTest::newRow("Berlin, skipped hour") << QByteArray("Europe/Berlin") << "2024-03-31T02:30:00.000";
        QTest::newRow("Berlin, repeated hour") << QByteArray("Europe/Berlin") << "2024-10-27T02:30:00.000";
        QTest::newRow("New York, skipped hour") << QByteArray("America/New_York") << "2024-03-10T02:15:30.250001";
        // Lord Howe shifts by only 30 minutes, from 02:00 to 02:30, so code that assumes a full
        // hour would fail here.
        QTest::newRow("Lord Howe, half hour skipped") << QByteArray("Australia/Lord_Howe") << "2024-10-06T02:10:00.000";
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << "2024-03-31T02:30:00.000";
        QTest::newRow("UTC") << QByteArray("UTC") << "2024-03-31T02:30:00.000";
    }
    void localWallTimesRoundTripInEveryZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        // A null value means that TZ was not set, which differs from set but empty, so restoring
        // has to tell the two apart. tzset() makes the C library read the changed variable.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        // The check macros return from the function on failure. The guard restores the zone on
        // that path too; otherwise later rows would run in the wrong one.
        const auto restore = qScopeGuard([&] {
            saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
            tzset();
        });

        const auto parsed = DateTime::parse(text);
        QVERIFY(parsed);
        QVERIFY(parsed->isValid());
        QVERIFY(!parsed->isUtc());
        QCOMPARE(parsed->toIsoString(), text);
        // Even for a skipped wall time, dateTime() has to give a QDateTime that is valid.
        QVERIFY(parsed->dateTime().isValid());

        const Json in{{"When", kv::toStdString(text)}};
        const Json out = kv::toJson(kv::fromJson<Outer>(in));
        QCOMPARE(kv::toQString(out["When"].get<std::string>()), text);

        // The instant lies between the wall times an hour either side.
        const auto before = *DateTime::parse(parsed->dateTime().addSecs(-7200).toString(Qt::ISODate));
        const auto after = *DateTime::parse(parsed->dateTime().addSecs(7200).toString(Qt::ISODate));
        // The neighbours are 7200 seconds away, further than any of these clock changes, so their
        // own wall times are neither skipped nor repeated.
        QVERIFY(before < *parsed && *parsed < after);
    }

    void dateTimeOrderAndMicros()
    {
        // The two values differ by one microsecond, finer than QDateTime's milliseconds, so order
        // and difference depend on the extra digits being kept.
        const auto a = *DateTime::parse(QStringLiteral("2023-01-02T03:04:05.000001Z"));
        const auto b = *DateTime::parse(QStringLiteral("2023-01-02T03:04:05.000002Z"));
        QVERIFY(a < b);
        QCOMPARE(b.microsSinceEpoch() - a.microsSinceEpoch(), 1);
        QCOMPARE(DateTime::fromMicrosSinceEpoch(a.microsSinceEpoch(), true), a);
    }
};

// Only core classes are used, so no GUI application is started.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
