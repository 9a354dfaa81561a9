// The episode page's controller against the fake Emby server and a real store: the order
// of a first load, the preferred version and subtitle, mirrors, failures, switching
// episodes in place, the toggles and reloads with the home page's resume row, the .strm
// probe and its bounded reload, and the favourites step after the page closes.
#include "detail_mirror_support.h"
#include "episode_test_support.h"

#include <QUrlQuery>

#include <algorithm>

using namespace episodetest;
using detailmirrors::httpsMirror;

namespace {

// Takes one value out of a request's query with percent escapes decoded. A missing key gives an
// empty text, so a comparison with a non-empty value also proves the key was sent.
QString queryValue(const kvtest::RecordedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(key, QUrl::FullyDecoded);
}

// Text rather than the state itself, so a failed comparison prints a readable name.
QString state(const EmbyEpisodeDetailController *c)
{
    return APIStates::toString(c->apiState());
}

// Takes the list by value and so leaves the caller's untouched. Requests sent side by side can
// reach the server in any order, so both sides of such a comparison are sorted first.
QList<QByteArray> sorted(QList<QByteArray> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

QStringList titles(const std::vector<Select> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.title;
    return out;
}

} // namespace

// One fake server, one temporary home and one PrefsService serve the whole run. The router and the
// registry are process-wide, so a page or controller left by one test would be seen by the next;
// init() and cleanup() reset them around each test.
class TestEmbyEpisodeDetailController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Set once in initTestCase, before any test runs, and used from then on without a null check.
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();
    kv::Registry &registry = kv::Registry::instance();

    // Reads host and port at each call, so it is of use only once initTestCase has started the
    // fake server.
    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    // Method and path in recorded order, without the query; tests that care about the query use
    // queryValue.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const auto &r : m_emby.requests())
            out << r.method + ' ' + r.path();
        return out;
    }
    // Counts by path alone, whatever the method.
    int count(const QByteArray &path) const { return int(m_emby.requestsTo(path).size()); }

    // Opens the route and makes the controller its binding registered under the id, as the
    // page's build does. Waits for the first load when one starts.
    EmbyEpisodeDetailController *open(const QVariantMap &parameters, const QVariantMap &arguments = {},
                                      bool wait = true)
    {
        // A helper cannot end its caller's test, so trouble comes back as nullptr and the callers
        // check it with QVERIFY.
        if (!router.toNamed(QStringLiteral("/emby-episode-detail"), parameters, arguments))
            return nullptr;
        // The route parameter doubles as the registry tag. The controller keeps that tag after it
        // switches to another episode, as changeEpisodeSwitchesAndKeepsChoices checks.
        const QString id = parameters.value(QStringLiteral("id")).toString();
        auto *controller = registry.find<EmbyEpisodeDetailController>(id);
        if (wait && !waitLoadEnded(controller))
            return nullptr;
        return controller;
    }

    // The card is the full fixture, so season and series are known from the start and the three
    // requests of a first load can leave together.
    EmbyEpisodeDetailController *openE2(bool wait = true)
    {
        return open({{QStringLiteral("id"), QStringLiteral("e2")}},
                    {{QStringLiteral("media"), QVariant::fromValue(episodeFixture())}}, wait);
    }

    // Replaces the answer for requests still to come. init() puts the fixture back before the next
    // test.
    void serveItem(const kv::Json &item) { m_emby.on("GET", kItemPath, kvtest::FakeResponse::json(dump(item))); }

    // The other settings stay at their defaults, and nullopt means no preference. The tests call
    // this before opening the page, because the first load already picks a version and a subtitle.
    void setLibrarySetting(const std::optional<QString> &version, const std::optional<QString> &subtitle)
    {
        LibrarySetting setting = LibrarySetting::defaults();
        setting.preferredVersion = version;
        setting.preferredSubtitle = subtitle;
        m_prefs->setLibrarySetting(setting.serialize());
    }

    // Takes over the task and tells whether it ran to its end. It says nothing of whether the
    // request inside succeeded.
    template<class T>
    bool run(QCoro::Task<T> task)
    {
        return kvtest::runTask(std::move(task)).finished();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
        // The home route has no binding, so opening it registers no controller. A test that needs
        // the home controller, such as togglePlayed, registers one itself.
        router.setRoutes({episodeRoute(),
                          {QStringLiteral("/home"), nullptr, QUrl(QStringLiteral("qrc:/none.qml")),
                           kv::Transition::Standard, {}}});
    }

    void init()
    {
        // Pages go first, so that none left from an earlier test is still open while its settings
        // are erased.
        router.reset();
        // Erasing is a task and is run here before the server is stored below; the other way round
        // it would wipe that server.
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_emby.clearDelays();
        // Tests replace answers on these same paths, so the usual ones are set again each time.
        serveEpisode(m_emby);
        storeServers(m_prefs, {server()});
        drainSnackbars();
        // Leaves a page beneath the episode page for router.back() to return to.
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    // Qt Test calls this after a failed test too, so leftovers do not spread.
    void cleanup()
    {
        router.reset();
        // togglePlayed and favouritesStep put these two in the registry; the other tests do not,
        // and the removal runs for them as well.
        registry.remove<EmbyHomeController>();
        registry.remove<EmbyFavoriteController>();
        // Runs what is still queued before the snackbars are drained, so that a snackbar it shows
        // does not reach the next test.
        QCoreApplication::processEvents();
        drainSnackbars();
    }

    // ---- the first load ----

    void firstLoadAsksItemSeasonAndPlaybackInfo()
    {
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        // The three requests go out side by side, so their order is not fixed.
        QCOMPARE(sorted(paths()), sorted({"GET " + kItemPath, "GET " + kEpisodesPath, "POST " + kPlaybackPath}));

        // value(0) gives an empty entry when there was no such request, so the comparison fails
        // instead of reading out of range.
        const auto episodesRequest = m_emby.requestsTo(kEpisodesPath).value(0);
        QCOMPARE(queryValue(episodesRequest, QStringLiteral("SeasonId")), QStringLiteral("se1"));
        QCOMPARE(queryValue(m_emby.requestsTo(kPlaybackPath).value(0), QStringLiteral("IsPlayback")),
                 QStringLiteral("false"));

        QCOMPARE(idsOf(c->episodes()), (QStringList{"e1", "e2", "e3"}));
        // The page's own episode e2 stands second in the list, hence position 1.
        QCOMPARE(c->episodeIndex(), 1);
        QVERIFY(!c->isFavorite());
        QVERIFY(!c->isPlayed());
        QVERIFY(c->playbackInfo());
        QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-e2"));

        // The stored defaults prefer 1080p and Chinese Simplified.
        QCOMPARE(c->mediaSourceIndex(), 1);
        QCOMPARE(c->audioIndex(), 0);
        QCOMPARE(titles(c->subtitles()),
                 (QStringList{"Chinese Traditional", "Chinese Simplified (ASS)", "English"}));
        // The preferred subtitle is the second title above. The position counts subtitles, not the
        // streams of the source.
        QCOMPARE(c->subtitleIndex(), 1);
        // The server address and /emby are put before the DirectStreamUrl of the chosen source in
        // the playback information, here the second one, ms-b.
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e2/stream.mkv?MediaSourceId=ms-b&Static=true");

        // This record carries the present choices in one piece, so it must agree with the single
        // getters checked above.
        const SelectedMedia media = c->selectedMedia();
        QCOMPARE(media.id, QStringLiteral("e2"));
        QCOMPARE(media.seasonId, QStringLiteral("se1"));
        QCOMPARE(media.type, QStringLiteral("Episode"));
        QCOMPARE(media.title, QStringLiteral("Second Shift")); // the Name, not the OriginalTitle
        // Milliseconds: 600000 is ten minutes.
        QCOMPARE(media.position.count(), 600000);
        QCOMPARE(media.mediaSourceIndex, 1);
        QCOMPARE(media.subtitleIndex, 1);
        QCOMPARE(media.audioIndex, 0);

        // The stored server lists no mirrors, yet there is one entry: the server's own address
        // always takes position 0.
        QCOMPARE(c->mirrors().size(), size_t(1));
        QCOMPARE(c->mirrorIndex(), 0);
        QCOMPARE(c->castTitle(), QStringLiteral("Second Shift"));
        QVERIFY(c->enableMPV());
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    // ---- requests side by side ----

    // The page shows the same whichever answer comes first. The card tells the season and
    // series, so the season's list and the playback info go beside the item; without one
    // they wait for it.
    void answersInAnyOrder_data()
    {
        QTest::addColumn<bool>("withCard");
        QTest::addColumn<QByteArray>("slowPath");
        // Two kinds of opening times three slow paths give six rows, named after both.
        for (const bool card : {true, false}) {
            for (const QByteArray &path : {kItemPath, kEpisodesPath, kPlaybackPath})
                QTest::addRow("%s, slow %s", card ? "card" : "no card", path.constData()) << card << path;
        }
    }

    void answersInAnyOrder()
    {
        QFETCH(bool, withCard);
        QFETCH(QByteArray, slowPath);
        // Each answer takes 20 ms and the slow one 300 ms, so it comes last among requests sent
        // together.
        m_emby.setDelay(20);
        m_emby.delay("*", slowPath, 300);

        QVariantMap arguments;
        if (withCard) {
            // The id, season and series are what the two other requests need. The card has no
            // name, so the name checked below must come from the answer.
            EmbyItem card;
            card.Id = QStringLiteral("e2");
            card.SeasonId = QStringLiteral("se1");
            card.SeriesId = QStringLiteral("s1");
            arguments.insert(QStringLiteral("media"), QVariant::fromValue(card));
        }
        auto *c = open({{QStringLiteral("id"), QStringLiteral("e2")}}, arguments);
        QVERIFY(c);
        // The load may end before the server has finished its bookkeeping; the times compared at
        // the end need the answers to be out.
        QVERIFY(m_emby.waitForAnswers());
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QCOMPARE(sorted(paths()), sorted({"GET " + kItemPath, "GET " + kEpisodesPath, "POST " + kPlaybackPath}));
        QCOMPARE(idsOf(c->episodes()), (QStringList{"e1", "e2", "e3"}));
        QCOMPARE(c->episodeIndex(), 1);
        QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-e2"));
        QCOMPARE(c->mediaSourceIndex(), 1);
        QCOMPARE(c->subtitleIndex(), 1);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e2/stream.mkv?MediaSourceId=ms-b&Static=true");
        QCOMPARE(c->item().Name, QStringLiteral("Second Shift"));
        QVERIFY(!kv::Overlays::instance().snackbarVisible());

        // Only a slow item leaves a clear gap to measure. With a card the other two requests
        // arrive during its 300 ms, so both comparisons give true; without one they arrive after
        // it, so both give false.
        if (slowPath == kItemPath) {
            const qint64 itemAnswered = m_emby.firstTo(kItemPath)->answeredAtMs;
            QCOMPARE(m_emby.firstTo(kEpisodesPath)->receivedAtMs < itemAnswered, withCard);
            QCOMPARE(m_emby.firstTo(kPlaybackPath)->receivedAtMs < itemAnswered, withCard);
        }
    }

    // A card naming another season than the item's answer: its list is dropped, whenever it
    // answers, and the answer's season is asked for.
    void cardOfAnotherSeason_data()
    {
        // The item answers after 150 ms. A delay of 0 brings the unwanted list in before it, and
        // 400 brings it in after the right season has been asked for.
        QTest::addColumn<int>("droppedDelayMs");
        QTest::newRow("dropped answer first") << 0;
        QTest::newRow("dropped answer last") << 400;
    }

    void cardOfAnotherSeason()
    {
        QFETCH(int, droppedDelayMs);
        m_emby.delay("GET", kItemPath, 150);
        // This list also has e2 at position 1, so episodeIndex() would be 1 with either list. The
        // ids are what tell them apart.
        m_emby.on("GET", "/emby/Shows/old/Episodes", kvtest::FakeResponse::json(R"({"Items":[{"Id":"x1"},{"Id":"e2"}]})"));
        m_emby.delay("GET", "/emby/Shows/old/Episodes", droppedDelayMs);
        EmbyItem card;
        card.Id = QStringLiteral("e2");
        card.SeasonId = QStringLiteral("old-season");
        card.SeriesId = QStringLiteral("old");
        auto *c = open({{QStringLiteral("id"), QStringLiteral("e2")}}, {{QStringLiteral("media"), QVariant::fromValue(card)}});
        QVERIFY(c);
        QVERIFY(m_emby.waitForAnswers());
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(c->episodes()), (QStringList{"e1", "e2", "e3"}));
        QCOMPARE(c->episodeIndex(), 1);
        QCOMPARE(count(kEpisodesPath), 1);
        // The right season becomes known with the item's answer, so its list cannot have been
        // asked for earlier.
        QVERIFY(m_emby.firstTo(kEpisodesPath)->receivedAtMs >= m_emby.firstTo(kItemPath)->answeredAtMs);
        QCOMPARE(queryValue(*m_emby.firstTo(kEpisodesPath), QStringLiteral("SeasonId")), QStringLiteral("se1"));
        // The playback info only needed the id, which the card had right.
        QCOMPARE(count(kPlaybackPath), 1);
    }

    // A page closed while its requests run asks for nothing more once they answer (the .strm
    // probe included).
    void closedWhileLoading_data()
    {
        QTest::addColumn<bool>("withCard");
        // With a card the item, the season and the playback information are under way; without one
        // the item goes alone.
        QTest::addColumn<int>("sent"); // the requests out when the page closes
        QTest::newRow("card") << true << 3;
        QTest::newRow("no card") << false << 1;
    }

    void closedWhileLoading()
    {
        QFETCH(bool, withCard);
        QFETCH(int, sent);
        // With .strm sources a load that ran on would also send the probe, so the test would
        // notice that request too.
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        for (auto &source : item["MediaSources"])
            source["Container"] = "strm";
        serveItem(item);
        m_emby.setDelay(30);
        // Keeps the load open long enough for the page to close in the middle of it.
        m_emby.delay("GET", kItemPath, 250);
        QVariantMap arguments;
        if (withCard)
            arguments.insert(QStringLiteral("media"), QVariant::fromValue(episodeFixture()));
        // The pointer turns null when the controller is destroyed. The load must not be waited
        // for, as it has to be running at the close.
        QPointer<EmbyEpisodeDetailController> c = open({{QStringLiteral("id"), QStringLiteral("e2")}}, arguments, false);
        QVERIFY(c);
        // Closing earlier could stop requests that had not yet reached the server, and the count
        // below would not be steady.
        QVERIFY(m_emby.waitForRequests(sent));
        router.back();
        // Carries out the pending deleteLater() at once without a turn of the event loop, so no
        // answer is handled between the close and the destruction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!c);
        // Taken once the controller is gone, so a higher count later can only come from work that
        // outlived it.
        const qsizetype asked = m_emby.requests().size();
        QVERIFY(m_emby.waitForAnswers());
        // The answers' continuations run in these turns; a request they made would reach the
        // server within them.
        QTest::qWait(150);
        QCOMPARE(m_emby.requests().size(), asked);
    }

    void routeWithoutIdLoadsNothing()
    {
        EmbyItem media = episodeFixture();
        auto *c = open({}, {{QStringLiteral("media"), QVariant::fromValue(media)}});
        QVERIFY(c);
        // There is no signal for something that does not happen, so a fixed wait gives an unwanted
        // request time to show up.
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(state(c), QStringLiteral("APIState.idle"));
        QCOMPARE(c->item().Id, QStringLiteral("e2"));
        QCOMPARE(c->item().Name, QStringLiteral("Second Shift"));
    }

    void routeItemShowsBeforeTheAnswer()
    {
        // The delay is set on the answer itself, which leaves 300 ms in which the card's data must
        // be on show.
        m_emby.on("GET", kItemPath, [](const kvtest::RecordedRequest &) {
            auto r = kvtest::FakeResponse::fixture(QStringLiteral("episode_detail.json"));
            r.delayMs = 300;
            return r;
        });
        // A name that differs from the fixture's shows which of the two sources the page is using.
        EmbyItem media;
        media.Id = QStringLiteral("e2");
        media.Name = QStringLiteral("From the card");
        auto *c = open({{QStringLiteral("id"), QStringLiteral("e2")}}, {{QStringLiteral("media"), QVariant::fromValue(media)}},
                       false);
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.loading"));
        QCOMPARE(c->item().Name, QStringLiteral("From the card"));
        QVERIFY(waitLoadEnded(c));
        QCOMPARE(c->item().Name, QStringLiteral("Second Shift"));
    }

    void itemWithoutUserDataShowsBothFlagsOff()
    {
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        // Both flags start on, so the second half shows that missing user data turns them off
        // rather than leaving them as they were.
        item["UserData"] = {{"IsFavorite", true}, {"Played", true}};
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        QVERIFY(c->isFavorite());
        QVERIFY(c->isPlayed());

        item.erase("UserData");
        serveItem(item);
        // Switches to the same episode, now without user data; the load that follows gets the same
        // item from the server.
        c->changeEpisode(EmbyItem::fromJson(item));
        QVERIFY(waitLoadEnded(c));
        QVERIFY(!c->isFavorite());
        QVERIFY(!c->isPlayed());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An error status and an answer without an Id fail quietly. A field of the wrong type, as
        // in the last row, also shows a snackbar.
        QTest::addColumn<bool>("snackbar");

        QTest::newRow("not found") << 404 << QByteArray() << false;
        QTest::newRow("server error") << 500 << QByteArray("{}") << false;
        QTest::newRow("item without Id") << 200 << QByteArray("{\"Name\":\"x\"}") << false;
        QTest::newRow("unreadable answer") << 200 << QByteArray("{\"Id\":\"e2\",\"RunTimeTicks\":\"long\"}") << true;
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, snackbar);
        // Only the item fails. The season and playback requests still get good answers, which must
        // not show on a failed page.
        m_emby.on("GET", kItemPath, kvtest::FakeResponse::json(body, status));
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.failure"));
        // What the card let go beside the item is dropped with it.
        QVERIFY(m_emby.waitForAnswers());
        // Lets continuations of the late answers run, so the checks below see what they left
        // behind.
        QCoreApplication::processEvents();
        QVERIFY(c->episodes().empty());
        QVERIFY(!c->playbackInfo());
        QCOMPARE(c->playUrl(), QString());
        auto &overlays = kv::Overlays::instance();
        QCOMPARE(overlays.snackbarVisible(), snackbar);
        if (snackbar)
            QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Get episode detail failed"));

        // The retry loads again from the start.
        drainSnackbars();
        serveEpisode(m_emby);
        // Set up after the failure, so it counts the changes of the retry alone.
        QSignalSpy states(c, &EmbyEpisodeDetailController::apiStateChanged);
        QVERIFY(run(c->fetchData(true)));
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QVERIFY(states.count() >= 2); // loading, then success
        QCOMPARE(c->episodes().size(), size_t(3));
    }

    // The item alone decides whether the load succeeds. A failed season leaves an empty list at
    // position 0, and failed playback information leaves no URL; neither is reported.
    void seasonAndPlaybackFailuresStillSucceed()
    {
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::empty(500));
        m_emby.on("POST", kPlaybackPath, kvtest::FakeResponse::empty(503));
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QVERIFY(c->episodes().empty());
        QCOMPARE(c->episodeIndex(), 0);
        QVERIFY(!c->playbackInfo());
        QCOMPARE(c->playUrl(), QString());
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void episodeMissingFromItsSeason()
    {
        kv::Json season = fixtureJson(QStringLiteral("episode_season.json"));
        // Takes out e2, the page's own episode. The position then falls back to 0 rather than to a
        // negative value.
        season["Items"].erase(1);
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(dump(season)));
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(idsOf(c->episodes()), (QStringList{"e1", "e3"}));
        QCOMPARE(c->episodeIndex(), 0);
    }

    // ---- preferred version and subtitle ----

    void preferredVersion_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariant>("preferred");
        QTest::addColumn<int>("expected");

        // Positions 0 and 2 both hold 1080p once the names are lower-cased, and the later one
        // wins.
        QTest::newRow("last match wins") << QStringList{"A 1080p", "B 2160p", "C 1080P remux"} << QVariant("1080p") << 2;
        QTest::newRow("two matches") << QStringList{"x 1080p", "y 1080p"} << QVariant("1080p") << 1;
        QTest::newRow("no match keeps 0") << QStringList{"720p", "480p"} << QVariant("2160p") << 0;
        // The stored defaults prefer 1080p and would give 1 here, so 0 shows that an unset
        // preference is not filled from them.
        QTest::newRow("unset keeps 0") << QStringList{"720p", "1080p"} << QVariant() << 0;
        // The stored value is compared as it is; only the source name is lower-cased.
        QTest::newRow("preferred not lower-cased") << QStringList{"1080P", "4K"} << QVariant("1080P") << 0;
    }

    void preferredVersion()
    {
        QFETCH(QStringList, names);
        QFETCH(QVariant, preferred);
        QFETCH(int, expected);
        // The column is a QVariant so that a row can leave the preference out: an invalid one
        // becomes nullopt.
        setLibrarySetting(preferred.isValid() ? std::optional<QString>(preferred.toString()) : std::nullopt,
                          QStringLiteral("chinese"));
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        kv::Json sources = kv::Json::array();
        // The sources have no streams, so the row's names are the only thing the choice can depend
        // on.
        for (const QString &name : names)
            sources.push_back({{"Id", name.toStdString()}, {"Name", name.toStdString()}, {"Container", "mkv"},
                               {"MediaStreams", kv::Json::array()}});
        item["MediaSources"] = sources;
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QCOMPARE(c->mediaSourceIndex(), expected);
        QCOMPARE(c->audioIndex(), 0);
    }

    void preferredSubtitle_data()
    {
        QTest::addColumn<QStringList>("subtitles");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<int>("expected");

        // The preference chinese looks for simplified Chinese without regard to case. Titles 0 and
        // 2 match and the last match wins, as for versions.
        QTest::newRow("chinese means simplified")
            << QStringList{"Chinese Simplified (SRT)", "English", "chinese simplified forced"} << "chinese" << 2;
        // Without a match the first subtitle is taken, even though the second is also Chinese.
        QTest::newRow("traditional is not simplified") << QStringList{"English", "Chinese Traditional"} << "chinese" << 0;
        QTest::newRow("english") << QStringList{"Chinese Simplified", "English (SDH)"} << "english" << 1;
    }

    void preferredSubtitle()
    {
        QFETCH(QStringList, subtitles);
        QFETCH(QString, preferred);
        QFETCH(int, expected);
        setLibrarySetting(std::nullopt, preferred);
        // The video stream in front shifts the subtitles among the streams. In the "english" row
        // English (SDH) is stream 2 but subtitle 1, and 1 is expected.
        kv::Json streams = kv::Json::array({{{"Type", "Video"}, {"Codec", "h264"}}});
        for (const QString &title : subtitles)
            streams.push_back({{"Type", "Subtitle"}, {"DisplayTitle", title.toStdString()}});
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["MediaSources"] = kv::Json::array({{{"Id", "ms-a"}, {"Name", "only"}, {"Container", "mkv"},
                                                 {"MediaStreams", streams}}});
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(c->subtitleIndex(), expected);
    }

    // ---- mirrors and choices ----

    void defaultMirrorAndChoicesRebuildTheUrl()
    {
        // The server's own address becomes mirror 0, Office 1 and Tunnel 2. Tunnel is the one
        // flagged true, so the page starts on 2.
        Server s = server();
        s.mirrors = std::vector<ServerMirror>{
            httpsMirror(QStringLiteral("Office"), QStringLiteral("office.example.invalid"), 8920, false),
            httpsMirror(QStringLiteral("Tunnel"), QStringLiteral("tunnel.example.invalid"), 8920, true)};
        storeServers(m_prefs, {s});

        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(c->mirrors().size(), size_t(3));
        QCOMPARE(c->mirrors()[0].remark, QStringLiteral("Living room"));
        QCOMPARE(c->mirrorIndex(), 2);
        // Names under .invalid do not resolve, yet the load brought the playback information. The
        // requests therefore go to the server's own address, and the mirror is used for the play
        // URL.
        QCOMPARE(c->playUrl(),
                 QStringLiteral("https://tunnel.example.invalid:8920/emby/videos/e2/stream.mkv?MediaSourceId=ms-b&Static=true"));

        // Taken after the load, so the later comparisons show that the choices work on data
        // already held.
        const qsizetype before = m_emby.requests().size();
        c->setMirrorIndex(0);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e2/stream.mkv?MediaSourceId=ms-b&Static=true");

        // A version change resets the audio, picks the preferred subtitle and rebuilds the URL.
        c->setAudioIndex(1);
        // Audio and subtitle are moved away from what the version change should give, 0 and 1, so
        // a choice left standing would be seen.
        c->setSubtitleIndex(2);
        c->setMediaSourceIndex(0);
        QCOMPARE(c->audioIndex(), 0);
        QCOMPARE(titles(c->subtitles()), (QStringList{"English (SRT)", "Chinese Simplified (SRT)"}));
        QCOMPARE(c->subtitleIndex(), 1);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e2/stream.mkv?MediaSourceId=ms-a&Static=true");
        QCOMPARE(c->selectedMedia().mediaSourceIndex, 0);
        QCOMPARE(m_emby.requests().size(), before); // no request for any choice

        // A negative position is raised to 0.
        c->selectEpisodes(-3);
        QCOMPARE(c->episodeIndex(), 0);
        c->selectEpisodes(2);
        QCOMPARE(c->episodeIndex(), 2);
        QCOMPARE(m_emby.requests().size(), before);
    }

    void versionChangeWithoutSubtitleMatchStaysInRange()
    {
        // The second version is given a French subtitle alone, so the english preference finds
        // nothing there.
        setLibrarySetting(std::nullopt, QStringLiteral("english"));
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["MediaSources"][1]["MediaStreams"] =
            kv::Json::array({{{"Type", "Subtitle"}, {"DisplayTitle", "French"}}});
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(c->mediaSourceIndex(), 0);
        QCOMPARE(c->subtitleIndex(), 0); // "English (SRT)"
        // Position 1 exists in the first version but not in the second, which has a single
        // subtitle. Kept unchanged it would point past the end.
        c->setSubtitleIndex(1);
        c->setMediaSourceIndex(1);
        // No match there: the index stays only where it names one of the version's
        // subtitles, else the first is chosen.
        QCOMPARE(c->subtitleIndex(), 0);
        QCOMPARE(c->subtitles().size(), size_t(1));
        QCOMPARE(c->selectedMedia().subtitleIndex, 0);
    }

    // Saving through the controller changes its own copies for as long as the page lives. The text
    // in the store must stay the same, and reading it back must still give the rate 1.0.
    void settingsCopiesAreNotStored()
    {
        auto *c = openE2();
        QVERIFY(c);
        const QString stored = m_prefs->playSetting();
        c->savePlaySetting(c->playSetting().copyWith({.playRate = 1.5}));
        c->saveMpvSetting(c->mpvSetting().copyWith({.enableHardwareAcceleration = false}));
        QCOMPARE(c->playSetting().playRate, 1.5);
        QCOMPARE(c->mpvSetting().enableHardwareAcceleration, false);
        QCOMPARE(m_prefs->playSetting(), stored);
        QCOMPARE(PlaySetting::deserialize(m_prefs->playSetting()).playRate, 1.0);
    }

    // ---- switching episodes in place ----

    void changeEpisodeSwitchesAndKeepsChoices()
    {
        auto *c = openE2();
        QVERIFY(c);
        // A value other than 0, so that the reset after the switch can be seen.
        c->setAudioIndex(1);
        // From here on the recorded requests belong to the switch alone.
        m_emby.clearRequests();

        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        e3["Name"] = "Overtime";
        e3["UserData"] = {{"IsFavorite", true}, {"Played", true}};
        // The suffix changes the names but keeps the preferred text inside them, so the second
        // version is picked again.
        for (auto &source : e3["MediaSources"])
            source["Name"] = source["Name"].get<std::string>() + " (e3)";
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        kv::Json info = fixtureJson(QStringLiteral("episode_playback_info.json"));
        info["MediaSources"][1]["DirectStreamUrl"] = "/videos/e3/stream.mkv?MediaSourceId=ms-b";
        m_emby.on("POST", "/emby/Items/e3/PlaybackInfo", kvtest::FakeResponse::json(dump(info)));

        EmbyItem tapped = c->episodes()[2];
        c->changeEpisode(tapped);
        QCOMPARE(c->id(), QStringLiteral("e3"));
        // No answer can have come yet, so this name is the one from the tapped list entry.
        QCOMPARE(c->item().Name, QStringLiteral("Overtime")); // at once
        QCOMPARE(state(c), QStringLiteral("APIState.loading"));
        QVERIFY(waitLoadEnded(c));

        // A switch sends the same three requests as a first load, with the item and playback paths
        // of the new episode.
        QCOMPARE(sorted(paths()), sorted({"GET " + kUserPath + "/Items/e3", "GET " + kEpisodesPath,
                                          "POST /emby/Items/e3/PlaybackInfo"}));
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QVERIFY(c->isFavorite());
        QVERIFY(c->isPlayed());
        QCOMPARE(c->episodeIndex(), 2);
        QCOMPARE(c->mediaSourceIndex(), 1);
        QCOMPARE(c->audioIndex(), 0); // the preferred-version pick resets it
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e3/stream.mkv?MediaSourceId=ms-b");
        QCOMPARE(c->selectedMedia().id, QStringLiteral("e3"));
        // The controller stays registered under the route's id.
        QCOMPARE(registry.tryFind<EmbyEpisodeDetailController>(QStringLiteral("e2")), c);
    }

    // The version of an episode switched to is picked as a first open picks it (the last
    // whose name holds the preferred version, else the first), whatever position was chosen
    // on the episode before; its streams' choices stay within the new version.
    void switchPicksTheNewEpisodesVersion_data()
    {
        QTest::addColumn<QVariant>("preferred");
        // -1 leaves the version the first load picked; other values are set by hand before the
        // switch.
        QTest::addColumn<int>("chosenBefore");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<int>("expected");

        QTest::newRow("preferred second, one version now") << QVariant("1080p") << -1 << QStringList{"E3 720p"} << 0;
        QTest::newRow("second by hand, one version now") << QVariant() << 1 << QStringList{"E3 720p"} << 0;
        // Position 1 would still be valid among the two new versions, so 0 shows that the old
        // choice is dropped and not just limited to the range.
        QTest::newRow("second by hand, no match now")
            << QVariant("2160p") << 1 << QStringList{"E3 720p", "E3 1080p"} << 0;
        QTest::newRow("first by hand, preferred third now")
            << QVariant("1080p") << 0 << QStringList{"E3 480p", "E3 720p", "E3 1080p"} << 2;
    }

    void switchPicksTheNewEpisodesVersion()
    {
        QFETCH(QVariant, preferred);
        QFETCH(int, chosenBefore);
        QFETCH(QStringList, versions);
        QFETCH(int, expected);
        setLibrarySetting(preferred.isValid() ? std::optional<QString>(preferred.toString()) : std::nullopt,
                          QStringLiteral("english"));
        auto *c = openE2();
        QVERIFY(c);
        if (chosenBefore >= 0)
            c->setMediaSourceIndex(chosenBefore);
        c->setSubtitleIndex(1); // a Chinese Simplified of either version
        // With no choice by hand the row prefers 1080p, which the first load finds at position 1.
        QCOMPARE(c->mediaSourceIndex(), chosenBefore >= 0 ? chosenBefore : 1);

        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        e3["Name"] = "Overtime";
        kv::Json sources = kv::Json::array();
        kv::Json playbackSources = kv::Json::array();
        for (const QString &name : versions) {
            // The id takes the list's size before the push, so the sources are e3-0, e3-1 and so
            // on. An id thus names its position, which the URL check below uses.
            const std::string id = "e3-" + QString::number(sources.size()).toStdString();
            sources.push_back({{"Id", id}, {"Name", name.toStdString()}, {"Container", "mkv"},
                               {"MediaStreams", kv::Json::array({{{"Type", "Subtitle"}, {"DisplayTitle", "French"}}})}});
            // The playback sources are built in the same order and with the same ids as the
            // item's, so one position names the same version in both.
            playbackSources.push_back({{"Id", id}, {"Container", "mkv"}, {"MediaStreams", kv::Json::array()},
                                       {"DirectStreamUrl", "/videos/e3/stream.mkv?MediaSourceId=" + id}});
        }
        e3["MediaSources"] = sources;
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        m_emby.on("POST", "/emby/Items/e3/PlaybackInfo",
                  kvtest::FakeResponse::json(dump({{"MediaSources", playbackSources}, {"PlaySessionId", "session-e3"}})));

        c->changeEpisode(c->episodes()[2]);
        QVERIFY(waitLoadEnded(c));
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        QCOMPARE(c->item().Name, QStringLiteral("Overtime"));
        QCOMPARE(c->mediaSourceIndex(), expected);
        // Ties the URL to the picked version: an expected position of 2 must end in e3-2.
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + "/emby/videos/e3/stream.mkv?MediaSourceId=e3-" + QString::number(expected));
        QCOMPARE(titles(c->subtitles()), QStringList{"French"});
        QCOMPARE(c->subtitleIndex(), 0); // the one subtitle there, not the second of before
        const SelectedMedia media = c->selectedMedia();
        QCOMPARE(media.id, QStringLiteral("e3"));
        QCOMPARE(media.mediaSourceIndex, expected);
        QCOMPARE(media.subtitleIndex, 0);
        QCOMPARE(media.audioIndex, 0);
    }

    // ---- toggles and reloads ----

    void toggleFavoriteFlipsAtOnce()
    {
        auto *c = openE2();
        QVERIFY(c);
        m_emby.clearRequests();
        // A QCoro task starts running when it is called and stops at its first real wait. The flag
        // can therefore be checked before the request has been answered.
        auto task = c->toggleFavorite();
        QVERIFY(c->isFavorite());
        QVERIFY(run(std::move(task)));
        QCOMPARE(paths(), QList<QByteArray>{"POST " + kUserPath + "/FavoriteItems/e2"});
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::empty(500));
        QVERIFY(run(c->toggleFavorite()));
        QVERIFY(!c->isFavorite()); // stays flipped, not reported
        // Turning the flag off is also a POST, to the same path with /Delete at the end.
        QCOMPARE(m_emby.lastRequest().path(), kUserPath + "/FavoriteItems/e2/Delete");
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void togglePlayed_data()
    {
        QTest::addColumn<bool>("withHome");
        QTest::addColumn<bool>("percentage");
        // How often the home page's resume row is fetched: twice when the item has a played
        // percentage, once without one, and not at all without a home controller.
        QTest::addColumn<int>("resumeRequests");

        QTest::newRow("home, played percentage") << true << true << 2;
        QTest::newRow("home, no percentage before or after") << true << false << 1;
        QTest::newRow("no home page") << false << true << 0;
    }

    void togglePlayed()
    {
        QFETCH(bool, withHome);
        QFETCH(bool, percentage);
        QFETCH(int, resumeRequests);
        // The home controller must be registered before the toggle. Its own requests go to the
        // same fake server, which is why the list is cleared after the page has opened.
        if (withHome) {
            auto *api = new EmbyAPI;
            registry.put(api);
            registry.put(new EmbyHomeController(m_prefs, api));
        }
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        if (!percentage)
            item["UserData"].erase("PlayedPercentage");
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        m_emby.clearRequests();

        auto task = c->togglePlayed();
        QVERIFY(c->isPlayed());
        QVERIFY(run(std::move(task)));
        const QList<QByteArray> p = paths();
        QCOMPARE(p.value(0), "POST " + kUserPath + "/PlayedItems/e2");
        // The value changes with the clock, so only its length is checked.
        QVERIFY(queryValue(m_emby.requests()[0], QStringLiteral("DatePlayed")).size() == 14);
        QVERIFY(p.contains("GET " + kItemPath));
        QVERIFY(p.contains("GET " + kEpisodesPath));
        // The reload fetches the item and the season again but leaves the playback information
        // alone.
        QVERIFY(!p.contains("POST " + kPlaybackPath));
        QTRY_COMPARE(count(kUserPath + "/Items/Resume"), resumeRequests);
        // The wait above ends as soon as the count is reached, for 0 at once. The pause gives a
        // surplus request time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(count(kUserPath + "/Items/Resume"), resumeRequests);
        // The reload leaves the flag as flipped: the server's answer still says not played.
        QVERIFY(c->isPlayed());
    }

    void backFromPlayer_data()
    {
        // The position may come as a plain number of milliseconds or as a std::chrono duration.
        // Nothing or zero, in either form, means no reload.
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<bool>("reloads");

        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("zero duration") << QVariant::fromValue(std::chrono::milliseconds(0)) << false;
        QTest::newRow("milliseconds") << QVariant(12500) << true;
        QTest::newRow("duration") << QVariant::fromValue(std::chrono::milliseconds(42)) << true;
    }

    void backFromPlayer()
    {
        QFETCH(QVariant, position);
        QFETCH(bool, reloads);
        auto *c = openE2();
        QVERIFY(c);
        m_emby.clearRequests();
        // A reload ends with the season as the server now has it.
        kv::Json season = fixtureJson(QStringLiteral("episode_season.json"));
        // The changed name marks the end of the reload: once it appears in the list, both requests
        // have been answered.
        season["Items"][2]["Name"] = "Overtime (extended)";
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(dump(season)));
        // The callback the players get.
        c->backCallback()({position});
        if (reloads)
            QTRY_COMPARE_WITH_TIMEOUT(c->episodes().back().Name, QStringLiteral("Overtime (extended)"), 5000);
        else
            QTest::qWait(100);
        // Compared without sorting, so the item has to be asked for before the season.
        const QList<QByteArray> expected =
            reloads ? QList<QByteArray>{"GET " + kItemPath, "GET " + kEpisodesPath} : QList<QByteArray>{};
        QCOMPARE(paths(), expected);
    }

    void reloadKeepsFlagsAndPlayback()
    {
        auto *c = openE2();
        QVERIFY(c);
        // The page's flag is now on while the item served below still has it off, so a reload that
        // took the flag over would show.
        QVERIFY(run(c->toggleFavorite()));
        const QString url = c->playUrl();
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["Name"] = "Second Shift (reloaded)";
        item["UserData"].erase("PlayedPercentage");
        serveItem(item);
        // If the reload asked for playback information it would now get an error, so an unchanged
        // URL shows that it did not lose what the page had.
        m_emby.on("POST", kPlaybackPath, kvtest::FakeResponse::empty(500));
        QVERIFY(run(c->updateDataWhenBack(QVariant(1000))));
        QCOMPARE(c->item().Name, QStringLiteral("Second Shift (reloaded)"));
        QVERIFY(c->isFavorite()); // not refreshed by the reload
        QCOMPARE(c->playUrl(), url);
        QVERIFY(c->playbackInfo());
    }

    void reloadErrorShowsItsSnackbar()
    {
        auto *c = openE2();
        QVERIFY(c);
        // A number where a list belongs makes the answer unreadable. The page keeps the old item
        // and its success state, unlike a first load, which ends in failure.
        m_emby.on("GET", kItemPath, kvtest::FakeResponse::json("{\"Id\":\"e2\",\"MediaSources\":7}"));
        QVERIFY(run(c->updateData()));
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Get_movie_detail_failed"));
        QCOMPARE(c->item().Name, QStringLiteral("Second Shift"));
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
    }

    // ---- the .strm probe ----

    void strmProbeReloadsOnce()
    {
        // Without preferences the first version is chosen, which is the one turned into .strm
        // below.
        setLibrarySetting(std::nullopt, std::nullopt);
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["MediaSources"][0]["Container"] = "strm";
        serveItem(item);
        kv::Json info = fixtureJson(QStringLiteral("episode_playback_info.json"));
        info["MediaSources"][0]["Container"] = "strm";
        info["MediaSources"][0]["Path"] = "https://cdn.example.invalid/e2.mp4";
        // Copied after the container and path are set, so the two answers differ only in the
        // streams and the session id.
        kv::Json probed = info;
        probed["MediaSources"][0]["MediaStreams"] = kv::Json::array({{{"Type", "Video"}, {"Codec", "h264"}}});
        probed["PlaySessionId"] = "session-probed";
        // The same path serves the plain request and the probe; IsPlayback=true marks the probe.
        // The answers are captured by value and so stay valid for later requests.
        m_emby.on("POST", kPlaybackPath, [info, probed](const kvtest::RecordedRequest &r) {
            const bool strm = queryValue(r, QStringLiteral("IsPlayback")) == QStringLiteral("true");
            return kvtest::FakeResponse::json(dump(strm ? probed : info));
        });
        auto *c = openE2(false);
        QVERIFY(c);
        // The first load, then the reload the probe starts.
        QVERIFY(waitLoadEnded(c));
        // One request from the first load and one from the reload that the probe starts when its
        // answer has streams.
        QTRY_COMPARE(count(kItemPath), 2);
        QTest::qWait(300);
        QCOMPARE(count(kItemPath), 2); // bounded: the reload does not probe again
        const auto playback = m_emby.requestsTo(kPlaybackPath);
        // The plain request and the probe. The reload adds none, so the information from the probe
        // stays in use.
        QCOMPARE(playback.size(), 2);
        QCOMPARE(queryValue(playback[1], QStringLiteral("MediaSourceId")), QStringLiteral("ms-a"));
        QCOMPARE(queryValue(playback[1], QStringLiteral("AutoOpenLiveStream")), QStringLiteral("true"));
        // Unlike a reload after playback, this one does not ask for the season again.
        QCOMPARE(count(kEpisodesPath), 1);
        QCOMPARE(state(c), QStringLiteral("APIState.success"));
        QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-probed"));
        // A .strm source plays from its own Path, not through a stream URL on the server.
        QCOMPARE(c->playUrl(), QStringLiteral("https://cdn.example.invalid/e2.mp4"));
    }

    void strmProbeWithoutStreamsDoesNotReload()
    {
        setLibrarySetting(std::nullopt, std::nullopt);
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["MediaSources"][0]["Container"] = "strm";
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        // The second request is the probe. It gets the same fixture as the first, and the checks
        // below show that no reload follows and the first session stays.
        QTRY_COMPARE(count(kPlaybackPath), 2);
        QTest::qWait(200);
        QCOMPARE(count(kItemPath), 1);
        QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-e2"));
    }

    // ---- favourites after the close ----

    void favouritesStep_data()
    {
        QTest::addColumn<QVariant>("loaded"); // IsFavorite of the loaded item; invalid: no UserData
        QTest::addColumn<int>("toggles");
        QTest::addColumn<QStringList>("episodes"); // the favourites' episodes afterwards

        // The favourites list holds e2 then e1 before the page closes.
        QTest::newRow("no user data, no toggle") << QVariant() << 0 << QStringList{"e1"};
        // The flag goes from off to on: the old e2 leaves the front of the list and the page's
        // copy is added at the end, so e2, e1 becomes e1, e2.
        QTest::newRow("not favourite, toggled once") << QVariant(false) << 1 << QStringList{"e1", "e2"};
        QTest::newRow("favourite, toggled once") << QVariant(true) << 1 << QStringList{"e1"};
        // Two toggles end where they began, which counts as no change, so even a flag that is off
        // leaves e2 in the list.
        QTest::newRow("toggled twice") << QVariant(false) << 2 << QStringList{"e2", "e1"};
        QTest::newRow("unchanged") << QVariant(true) << 0 << QStringList{"e2", "e1"};
    }

    void favouritesStep()
    {
        QFETCH(QVariant, loaded);
        QFETCH(int, toggles);
        QFETCH(QStringList, episodes);
        auto *favorites = registry.put(new EmbyFavoriteController(m_prefs, nullptr));
        EmbyItem e1;
        e1.Id = QStringLiteral("e1");
        EmbyItem e2;
        e2.Id = QStringLiteral("e2");
        // A name unlike the fixture's, so the last check can tell the page's copy from the old
        // entry.
        e2.Name = QStringLiteral("old copy");
        favorites->setEpisodes({e2, e1});
        // Shows that closing the episode page does not take the favourites controller with it.
        QPointer<EmbyFavoriteController> alive(favorites);

        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        if (loaded.isValid())
            item["UserData"]["IsFavorite"] = loaded.toBool();
        else
            item.erase("UserData");
        serveItem(item);
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(c->itemCache(), m_prefs->items());
        // Each toggle runs to its end before the next, so the flag is settled when the page
        // closes.
        for (int i = 0; i < toggles; ++i)
            QVERIFY(run(c->toggleFavorite()));

        QPointer<EmbyEpisodeDetailController> controller(c);
        router.back();
        QCOMPARE(idsOf(favorites->episodes()), (QStringList{"e2", "e1"})); // deferred until after the close
        // Keeps the event loop turning until the page's controller is destroyed; the list is
        // compared only after that and one more round of events.
        QTRY_VERIFY(!controller);
        QCoreApplication::processEvents();
        QVERIFY(alive);
        QCOMPARE(idsOf(favorites->episodes()), episodes);
        if (episodes.size() == 2 && episodes.last() == QStringLiteral("e2"))
            QCOMPARE(favorites->episodes().back().Name, QStringLiteral("Second Shift")); // the page's copy
    }

    void noCurrentServerLoadsNothing()
    {
        // No stored server goes by this name, so the page has no current server although one is
        // stored.
        m_prefs->setSelected(QStringLiteral("nobody"));
        auto *c = openE2();
        QVERIFY(c);
        // The state stays idle and nothing signals an end, so a fixed wait gives a stray request
        // time to appear.
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(state(c), QStringLiteral("APIState.idle"));
        QVERIFY(c->mirrors().empty());
        // With no server there is no address to build from, so the site is invalid and the URL
        // stays empty.
        QVERIFY(!c->site().isValid());
        QCOMPARE(c->playUrl(), QString());
    }
};

QTEST_MAIN(TestEmbyEpisodeDetailController)
#include "tst_emby_episode_detail_controller.moc"
