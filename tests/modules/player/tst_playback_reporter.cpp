// The reports both players send and the episode navigation and report schedule they share,
// against the fake Emby server.

#include "player_test_support.h"

#include "service/playback_reporter.h"
#include "service/playback_session.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using playback::PlaybackIds;
using playback::PlaybackReporter;
using playback::PlaybackSession;

namespace {

// Sets the id and name only, giving "Episode A" for "A"; the tests tell the items apart by these
// two fields.
EmbyItem episode(const QString &id)
{
    EmbyItem item;
    item.Id = id;
    item.Name = QStringLiteral("Episode ") + id;
    return item;
}

std::vector<EmbyItem> listOf(const QStringList &ids)
{
    std::vector<EmbyItem> items;
    for (const auto &id : ids)
        items.push_back(episode(id));
    return items;
}

} // namespace

// One fake server serves the whole run. Its answers stay in force from test to test, while the
// requests it recorded are cleared before each one, so every request count and index below is
// relative to the running test. A test that changes an answer therefore has to think of the tests
// that run after it.
class TestPlaybackReporter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    kvtest::FakeEmbyServer m_fake;
    // Empty until initTestCase() has started the fake server, because host and port are known only
    // then. The tests dereference it without a check.
    std::optional<Server> m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        playertest::registerPrefs(m_home.path());
        QVERIFY(m_fake.start());
        // Covers the start, progress and stop paths at once, with an empty success answer.
        m_fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        m_server = playertest::serverAt(m_fake.host(), m_fake.port());
    }

    // Qt Test calls this before each test function, and for a data-driven one before each row.
    void init() { m_fake.clearRequests(); }

    // Each report goes to its path with the ids and the position in ticks of 100 ns.
    void reportsCarryIdsAndTicks()
    {
        auto api = playertest::boundClient(*m_server);
        PlaybackReporter reporter(api.get());
        const PlaybackIds ids{QStringLiteral("ep-1"), QStringLiteral("session-42"), QStringLiteral("ms1")};

        // Each report is run to its end before the next one begins, so the recorded requests come
        // in call order and can be checked by index.
        QVERIFY(kvtest::runTask(reporter.start(ids, 90s)).finished());
        QVERIFY(kvtest::runTask(reporter.progress(ids, 93s)).finished());
        const auto stopped = kvtest::runTask(reporter.stop(ids, 95s + 500ms));
        QVERIFY(stopped.finished());
        // The value of stop() tells whether the report got through, apart from finished(), which
        // only says that the task ended.
        QVERIFY(*stopped.value);

        const auto &requests = m_fake.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path(), QByteArray("/emby/Sessions/Playing"));
        QCOMPARE(requests[1].path(), QByteArray("/emby/Sessions/Playing/Progress"));
        QCOMPARE(requests[2].path(), QByteArray("/emby/Sessions/Playing/Stopped"));
        // 90 s are 90,000,000 µs, and ten ticks make one µs: 900,000,000.
        QCOMPARE(playertest::ticksIn(requests[0]), qint64(900000000));
        QCOMPARE(playertest::ticksIn(requests[1]), qint64(930000000));
        // The half second must survive the conversion: 95,500,000 µs give 955,000,000 ticks, where
        // whole seconds would give 950,000,000.
        QCOMPARE(playertest::ticksIn(requests[2]), qint64(955000000));
        // A start report names no event; the other two do.
        QCOMPARE(playertest::bodyOf(requests[0])["EventName"].is_null(), true);
        QCOMPARE(playertest::textIn(requests[1], "EventName"), QStringLiteral("timeupdate"));
        QCOMPARE(playertest::textIn(requests[2], "EventName"), QStringLiteral("pause"));
        for (const auto &request : requests) {
            QCOMPARE(playertest::textIn(request, "ItemId"), QStringLiteral("ep-1"));
            QCOMPARE(playertest::textIn(request, "PlaySessionId"), QStringLiteral("session-42"));
            QCOMPARE(playertest::textIn(request, "MediaSourceId"), QStringLiteral("ms1"));
            QCOMPARE(request.header("x-emby-token"), QByteArray("tok-SECRET"));
        }
    }

    void startWithoutPositionSendsZero()
    {
        auto api = playertest::boundClient(*m_server);
        PlaybackReporter reporter(api.get());
        // The position argument is left out here. The report must still carry a position field,
        // with the value 0.
        QVERIFY(kvtest::runTask(reporter.start({QStringLiteral("m"), {}, {}})).finished());
        QCOMPARE(m_fake.requests().size(), 1);
        QCOMPARE(playertest::ticksIn(m_fake.requests()[0]), qint64(0));
        // Ids not known yet go out empty.
        QCOMPARE(playertest::textIn(m_fake.requests()[0], "PlaySessionId"), QString());
    }

    void stopAtZeroSendsNothing()
    {
        auto api = playertest::boundClient(*m_server);
        PlaybackReporter reporter(api.get());
        const auto stopped = kvtest::runTask(reporter.stop({QStringLiteral("m"), {}, {}}, 0us));
        QVERIFY(stopped.finished());
        // Nothing sent gives false, the same value as a report that failed, so a caller cannot
        // tell the two apart by it.
        QVERIFY(!*stopped.value);
        QVERIFY(m_fake.requests().isEmpty());
    }

    // A client never bound, or none at all: the report is lost without an error.
    void failedReportsDoNotThrow()
    {
        // Initialised but never given a server, so there is no address to send to.
        PlayAPI unbound;
        unbound.onInit();
        PlaybackReporter reporter(&unbound);
        QVERIFY(kvtest::runTask(reporter.start({QStringLiteral("m"), {}, {}}, 1s)).finished());
        const auto stopped = kvtest::runTask(reporter.stop({QStringLiteral("m"), {}, {}}, 1s));
        QVERIFY(stopped.finished());
        QVERIFY(!*stopped.value);
        // Built without a client: the reporter has to cope with having none at all.
        PlaybackReporter none;
        QVERIFY(kvtest::runTask(none.progress({QStringLiteral("m"), {}, {}}, 1s)).finished());

        // A server that answers with an error loses the report too.
        m_fake.on("POST", "/emby/Sessions/Playing/Progress", kvtest::FakeResponse::empty(500));
        auto api = playertest::boundClient(*m_server);
        PlaybackReporter failing(api.get());
        QVERIFY(kvtest::runTask(failing.progress({QStringLiteral("m"), {}, {}}, 1s)).finished());
        m_fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        // Only the client bound to the server got as far as sending. The unbound client and the
        // missing one add nothing to the count.
        QVERIFY(m_fake.requests().size() == 1);
    }

    void neighbour_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("expected"); // "" = none

        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("last, next") << abc << "C" << "next" << "";
        QTest::newRow("last, previous") << abc << "C" << "" << "B";
        QTest::newRow("first, previous") << abc << "A" << "" << "";
        QTest::newRow("first, next") << abc << "A" << "next" << "B";
        // The current id stands at positions 0 and 2. Searching from the front finds 0 and gives
        // B; a search from the back would find 2 and give C.
        QTest::newRow("first occurrence counts")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")} << "A"
            << "next" << "B";
        // An unknown id must give no neighbour. Were "not found" carried on as index -1, adding
        // one would wrongly yield A.
        QTest::newRow("not in the list, next") << abc << "X" << "next" << "";
        QTest::newRow("not in the list, previous") << abc << "X" << "" << "";
        QTest::newRow("empty list") << QStringList{} << "A" << "next" << "";
        QTest::newRow("any other direction is previous") << abc << "B" << "back" << "A";
    }

    void neighbour()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, current);
        QFETCH(QString, direction);
        QFETCH(QString, expected);
        const auto found = playback::findNextOrPreviousMediaId(listOf(list), current, direction);
        // An item found without an id shows up as "<no id>", so it cannot pass for "nothing
        // found", which is the empty string.
        QCOMPARE(found ? found->Id.value_or(QStringLiteral("<no id>")) : QString(), expected);
    }

    // The rows show that all conditions must hold together: an episode, the switch on, a known
    // duration, and no more whole seconds left than the threshold. Each false row breaks one of
    // them.
    void nearEnd_data()
    {
        QTest::addColumn<bool>("isEpisode");
        QTest::addColumn<QVariant>("enable");    // bool or null
        QTest::addColumn<QVariant>("threshold"); // double or null
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<bool>("expected");

        // An invalid variant is null, which nearEnd() below turns into an unset field of the rule.
        const QVariant none;
        // 45 min 0.9 s and 42 min 0.2 s: 2700 - 2520 = 180 whole seconds.
        QTest::newRow("exactly the threshold") << true << QVariant(true) << QVariant(180.0) << qint64(2700900000)
                                               << qint64(2520200000) << true;
        // 2700 - 2519 = 181 whole seconds, just over the limit. In the row above the exact rest is
        // 180.7 s, so that row would fail if fractions were compared.
        QTest::newRow("one second more") << true << QVariant(true) << QVariant(180.0) << qint64(2700900000)
                                         << qint64(2519200000) << false;
        // Exactly 180 s are left, so any smaller default would turn this row false.
        QTest::newRow("absent threshold counts as 180")
            << true << QVariant(true) << none << qint64(2700000000) << qint64(2520000000) << true;
        // The rest is 0 - 0 = 0, which is below the threshold; only the check for an unknown
        // duration keeps the player from jumping at once.
        QTest::newRow("unknown duration") << true << QVariant(true) << QVariant(180.0) << qint64(0) << qint64(0)
                                          << false;
        // One second is left here and in the next two rows, so the time condition is met and only
        // the switch or the item type can say no.
        QTest::newRow("switched off") << true << QVariant(false) << QVariant(180.0) << qint64(2700000000)
                                      << qint64(2699000000) << false;
        QTest::newRow("absent switch counts as off")
            << true << none << QVariant(180.0) << qint64(2700000000) << qint64(2699000000) << false;
        QTest::newRow("a film") << false << QVariant(true) << QVariant(180.0) << qint64(2700000000)
                                << qint64(2699000000) << false;
        // 4 - 0 = 4 s are within the threshold of 5, so an item shorter than the threshold counts
        // as near its end from the first moment.
        QTest::newRow("short item at its start")
            << true << QVariant(true) << QVariant(5.0) << qint64(4000000) << qint64(0) << true;
    }

    void nearEnd()
    {
        QFETCH(bool, isEpisode);
        QFETCH(QVariant, enable);
        QFETCH(QVariant, threshold);
        QFETCH(qint64, durationUs);
        QFETCH(qint64, positionUs);
        QFETCH(bool, expected);
        playback::JumpRule rule;
        rule.isEpisode = isEpisode;
        // A null must stay unset instead of becoming false or 0.0, or the rows for absent values
        // would not test the defaults inside nearEnd().
        if (!enable.isNull())
            rule.enableJumpToNext = enable.toBool();
        if (!threshold.isNull())
            rule.jumpToNextThreshold = threshold.toDouble();
        QCOMPARE(playback::nearEnd(rule, std::chrono::microseconds(durationUs), std::chrono::microseconds(positionUs)),
                 expected);
    }

    void episodesFromArgument()
    {
        // No argument gives no list, which is different from an empty one: takeEpisodes() fetches
        // the season's episodes when it is handed no list.
        QVERIFY(!playback::episodesFromArgument(QVariant()));
        QVERIFY(!playback::episodesFromArgument(QVariant::fromValue(nullptr)));
        // The number in the middle is no episode. It is skipped without spoiling the rest, so two
        // of the three entries remain, in their order.
        QVariantList list{QVariant::fromValue(episode(QStringLiteral("A"))), QVariant(3),
                          QVariant::fromValue(episode(QStringLiteral("B")))};
        const auto read = playback::episodesFromArgument(list);
        QVERIFY(read);
        QCOMPARE(read->size(), std::size_t(2));
        QCOMPARE(read->at(1).Id, QStringLiteral("B"));
        // A C++ vector inside the variant is accepted as well as a list of variants.
        const auto vector = playback::episodesFromArgument(QVariant::fromValue(listOf({QStringLiteral("C")})));
        QVERIFY(vector && vector->size() == 1);

        // The same list handed over from QML, and QML's undefined and null.
        QJSEngine engine;
        // The variant holds a QJSValue, not a list, so it has to be unwrapped before its entries
        // can be read.
        const auto script = playback::episodesFromArgument(QVariant::fromValue(engine.toScriptValue(list)));
        QVERIFY(script);
        QCOMPARE(script->size(), std::size_t(2));
        QCOMPARE(script->at(0).Id, QStringLiteral("A"));
        // These variants are valid and not null themselves; the undefined or null sits in the
        // script value inside, and needs its own check.
        QVERIFY(!playback::episodesFromArgument(QVariant::fromValue(QJSValue(QJSValue::UndefinedValue))));
        QVERIFY(!playback::episodesFromArgument(QVariant::fromValue(QJSValue(QJSValue::NullValue))));
    }

    // The episodes the play request brought are taken as they are; without them the season's
    // are asked for on a later turn. The neighbours are searched in that list.
    void sessionEpisodes()
    {
        m_fake.on("GET", "/emby/Shows/*", kvtest::FakeResponse::json(
            "{\"Items\":[{\"Id\":\"x\",\"Name\":\"Ex\",\"Type\":\"Episode\"},"
            "{\"Id\":\"y\",\"Name\":\"Why\",\"Type\":\"Episode\"}]}"));
        // Both clients are declared before the sessions, which get bare pointers to them, so they
        // are destroyed after the sessions.
        auto play = playertest::boundClient(*m_server);
        auto emby = playertest::boundClient<EmbyAPI>(*m_server);

        PlaybackSession given(play.get(), emby.get());
        QSignalSpy givenChanged(&given, &PlaybackSession::episodesChanged);
        given.takeEpisodes(listOf({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("season-9"));
        // Checked without waiting: a list handed over is in place, and announced, before
        // takeEpisodes() returns.
        QCOMPARE(givenChanged.size(), 1);
        QCOMPARE(given.episodes().size(), std::size_t(2));
        QCOMPARE(given.neighbour(QStringLiteral("A"), PlaybackSession::Step::Next)->Id.value_or(QString()), QStringLiteral("B"));
        QVERIFY(!given.neighbour(QStringLiteral("A"), PlaybackSession::Step::Previous));

        PlaybackSession fetched(play.get(), emby.get());
        QSignalSpy fetchedChanged(&fetched, &PlaybackSession::episodesChanged);
        fetched.takeEpisodes(std::nullopt, QStringLiteral("season-9"));
        // Still empty right after the call. The waiting check below runs the event loop, which
        // lets the request go out and its answer arrive.
        QVERIFY(fetched.episodes().empty());
        QTRY_COMPARE(fetchedChanged.size(), 1);
        QCOMPARE(fetched.episodes().size(), std::size_t(2));
        QCOMPARE(fetched.neighbour(QStringLiteral("y"), PlaybackSession::Step::Previous)->Name.value_or(QString()), QStringLiteral("Ex"));
        QVERIFY(!fetched.neighbour(QStringLiteral("y"), PlaybackSession::Step::Next));
        // The season id is expected twice, in the path and in the query.
        const auto requests = m_fake.requestsTo("/emby/Shows/season-9/Episodes");
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().query().contains("SeasonId=season-9"));
        // The list handed over asked for nothing.
        QCOMPARE(m_fake.requests().size(), 1);
    }

    // The schedule ticks every 3 s; a new one replaces the running one, and a tick may stop
    // its own schedule.
    void sessionSchedule()
    {
        // The schedule needs neither client, so both may be null.
        PlaybackSession session(nullptr, nullptr);
        int first = 0;
        int second = 0;
        session.startSchedule([&first] { ++first; });
        QVERIFY(session.scheduleActive());
        // 6 s is twice the period, which leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(first, 1, 6000);
        session.startSchedule([&second] { ++second; });
        QTRY_COMPARE_WITH_TIMEOUT(second, 1, 6000);
        // The second schedule has run a full period by now, so the first would have ticked again
        // had it not been replaced.
        QCOMPARE(first, 1);
        // The callback ends the schedule that is calling it, so the session must survive being
        // stopped in the middle of a tick.
        session.startSchedule([&] {
            ++first;
            session.stopSchedule();
        });
        QTRY_COMPARE_WITH_TIMEOUT(first, 2, 6000);
        QVERIFY(!session.scheduleActive());
        // Longer than one period, so a schedule still running would tick once more and raise a
        // counter.
        QTest::qWait(3500);
        QCOMPARE(first, 2);
        QCOMPARE(second, 1);
    }
};

// Runs without a GUI application, so no display is needed, yet with the event loop that the
// network requests and the schedule's ticks depend on.
QTEST_GUILESS_MAIN(TestPlaybackReporter)
#include "tst_playback_reporter.moc"
