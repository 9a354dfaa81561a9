// The media detail page's state against the fake Emby server and a real store: what a
// film's and a series' first load asks for, the preferred version and subtitle, mirrors and
// the play URL, the "strm" probe, failures, the toggles, the reload after playback, the
// favourites patch when the page closes, and the page's sharing of one controller per id.
#include "detail_mirror_support.h"
#include "media_detail_test_support.h"

#include "router/callback.h"

#include <QAbstractItemModelTester>

#include <memory>

using namespace detailtest;
using detailmirrors::httpsMirror;

// Drives a real detail controller through the router and checks both its state and the requests
// the fake server recorded. One store, one server and the process-wide router and registry serve
// the whole run, so init and cleanup put them back around each test and each data row. A test
// first registers its answers and settings, then opens the page, because the load starts with the
// opening and reads them from there. Order between requests is proved by the receive and answer
// times of the recorded requests, and that something did not happen by a short wait followed by a
// count.
class TestEmbyMediaDetailController : public QObject
{
    Q_OBJECT

private:
    // Holds the store's files. It is declared before the other members, so it is destroyed after
    // them and the directory outlasts the server object.
    QTemporaryDir m_home;
    // Set once in initTestCase and used by each test; init empties the store behind it, so the
    // pointer stays the same while its contents start afresh.
    PrefsService *m_prefs{nullptr};
    // Started once for the run. An answer registered by one test is not taken back by init, which
    // clears only recorded requests and delays, so a test registers each answer it depends on.
    kvtest::FakeEmbyServer m_emby;
    // The router is a singleton, so pages left open by one test would still be there in the next
    // without the resets in init and cleanup.
    kv::Router &router = kv::Router::instance();

    // Reads host and port at each call, so it may be used only once initTestCase has started the
    // server.
    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    // Answers the item request for one id. Registering the same id again replaces the answer,
    // which the retry in failures and the reload in backFromPlayer depend on. A positive delayMs
    // holds the answer back, so that a test can look at the page while it is loading.
    void serveItem(const QString &id, const kv::Json &item, int delayMs = 0)
    {
        auto response = kvtest::FakeResponse::json(dumped(item));
        response.delayMs = delayMs;
        m_emby.on("GET", itemPath(id.toUtf8()), response);
    }

    // Answers by path alone, whatever the query holds. A test that must tell two kinds of playback
    // request apart, such as strmProbe, registers a handler of its own instead.
    void servePlayback(const QString &id, const kv::Json &info)
    {
        m_emby.on("POST", playbackPath(id.toUtf8()), kvtest::FakeResponse::json(dumped(info)));
    }

    // Starts from the defaults, so only the two preferences differ from them. It has to run before
    // openDetail, since the version and subtitle are picked while the page loads.
    void setLibrarySetting(const QString &version, const QString &subtitle)
    {
        m_prefs->setLibrarySetting(
            LibrarySetting::defaults().copyWith({.preferredVersion = version, .preferredSubtitle = subtitle}).serialize());
    }

    // Registers a favourites controller whose list holds one film the detail page knows nothing
    // of; that entry has to survive whatever closing the page does to the list. It must be
    // registered before the page closes, and init and cleanup remove it.
    EmbyFavoriteController *registerFavorites()
    {
        auto *favorites = kv::Registry::instance().put(new EmbyFavoriteController(m_prefs, nullptr));
        EmbyItem other;
        other.Id = QStringLiteral("other");
        favorites->setMovies({other});
        return favorites;
    }

    // Keeps the list's order, so a comparison tells an entry left in its place from one removed
    // and appended at the end.
    QStringList movieIds(EmbyFavoriteController *favorites) const { return idsOf(favorites->movies()); }

    // Serves a series s1 whose next up is e7, then e8. Only e7 gets playback info, with the source
    // es0, so the play URL of a loaded series ends in /emby/videos/es0/stream. The next-up answer
    // is the same for any series, as the series is named in the query and not in the path.
    void serveSeries()
    {
        serveItem("s1", series("s1"));
        m_emby.on("GET", "/emby/Shows/s1/Seasons", kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Type":"Season"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Name":"Episode seven","Type":"Episode",
                      "SeasonId":"se1"},{"Id":"e8"}]})"));
        servePlayback("e7", playback(kv::Json::array({source("es0", "ep", "mkv")})));
    }

    // Sets only id and type. The name stays empty, so a name found on the page afterwards must
    // have come from the item's answer.
    static EmbyItem cardOf(const QString &id, const QString &type)
    {
        EmbyItem card;
        card.Id = id;
        card.Type = type;
        return card;
    }

private slots:
    // Runs once, in an order that matters: the store needs the temporary directory, and the server
    // must listen before init builds a saved server from its port.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
        // The plain /home route has no binding and so registers no controller. Tests that close
        // the detail page open it first, to have a page underneath to go back to.
        router.setRoutes({detailRoute(), homeRoute(),
                          {QStringLiteral("/home"), nullptr, QUrl(QStringLiteral("qrc:/none.qml")),
                           kv::Transition::Standard, {}}});
    }

    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // lean on what an earlier row stored or opened.
    void init()
    {
        // Pages go first, so that no controller of an earlier row is still at work while the store
        // is emptied.
        router.reset();
        kv::Registry::instance().remove<EmbyFavoriteController>();
        // Runs to its end before storeServers below; an erase finishing later would take the newly
        // stored server with it.
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_emby.clearDelays();
        storeServers(m_prefs, {server()});
        // The wildcard stands in for the similar items of any id, such as /emby/Items/m1/Similar,
        // so tests need not register them and can expect sim1.
        m_emby.on("GET", "/emby/Items/*", kvtest::FakeResponse::json(R"({"Items":[{"Id":"sim1","Name":"S1"}],"TotalRecordCount":1})"));
        // Covers both setting and clearing the flag, as clearing only adds /Delete after the id.
        // The same holds for the played flag below.
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::fixture(QStringLiteral("user_data.json")));
        m_emby.on("POST", kUserPath + "/PlayedItems/*", kvtest::FakeResponse::fixture(QStringLiteral("user_data.json")));
        m_emby.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::fixture(QStringLiteral("resume.json")));
        // Several tests check that no message is showing, so one left from before would fail them.
        drainSnackbars();
    }

    // Closes the pages while the home and favourites controllers still exist, since a closing
    // detail page may patch the favourites. The messages are drained after the events have run,
    // because one of those events may still raise a message.
    void cleanup()
    {
        router.reset();
        kv::Registry::instance().remove<EmbyHomeController>();
        kv::Registry::instance().remove<EmbyFavoriteController>();
        QCoreApplication::processEvents();
        drainSnackbars();
    }

    // ---- a film ----

    void filmLoad()
    {
        // One audio stream and no subtitle, in an mkv container. The container matters for the
        // count at the end: a strm source would add a second playback request.
        const kv::Json sources = kv::Json::array({source("ms1", "Film 1080p", "mkv", {{"Audio", "AAC"}})});
        // The 100 ms delay keeps the page loading long enough to look at it. The position is in
        // ticks of 100 nanoseconds, so 600000000 ticks become the 60000 ms expected below.
        serveItem("m1", film("m1", sources, {{"IsFavorite", true}, {"Played", false}, {"PlaybackPositionTicks", 600000000}}), 100);
        servePlayback("m1", playback(sources));

        // The card carries another name than the answer's "Film m1", so each check of the name
        // tells which of the two the page is showing.
        EmbyItem card;
        card.Id = QStringLiteral("m1");
        card.Name = QStringLiteral("From the card");
        // Does not wait for the load, so the checks that follow run before the event loop can
        // deliver the delayed answer.
        auto *c = openDetail("m1", card, false);
        QVERIFY(c);
        // The card's item is shown at once, while the item loads.
        QCOMPARE(c->item().Name, QStringLiteral("From the card"));
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.loading"));
        QVERIFY(waitLoadEnded(c, 5000));

        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QCOMPARE(c->item().Name, QStringLiteral("Film m1"));
        QVERIFY(c->isFavorite());
        QVERIFY(!c->isPlayed());
        // The playback info gives /videos/ms1/stream; the controller puts the server's address and
        // /emby in front of it.
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms1/stream"));
        QVERIFY(c->playbackInfo());
        QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-1"));
        // Retries, because the similar items are not part of what ends the loading state and may
        // come in later.
        QTRY_COMPARE(idsOf(c->similar()), QStringList{"sim1"});
        QVERIFY(c->seasons().empty());
        QCOMPARE(m_emby.requestsTo("/emby/Shows/NextUp").size(), 0);

        const auto media = c->selectedMedia();
        QVERIFY(media);
        QCOMPARE(media->id, QStringLiteral("m1"));
        // For a film the player's title is the original title, while the cast title below is the
        // plain name. An episode's title is chosen differently, as seriesWithNextUp shows.
        QCOMPARE(media->title, QStringLiteral("Original m1"));
        QCOMPARE(media->type, QStringLiteral("Movie"));
        QCOMPARE(media->position.count(), 60000);
        QCOMPARE(c->castTitle(), QStringLiteral("Film m1"));
        QCOMPARE(c->audios().size(), size_t(1));
        QVERIFY(c->subtitles().empty());

        // The clients are bound to the current server.
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), 1);
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).front().header("x-emby-token"), QByteArray("tok-SECRET"));
        // Exactly one request, so neither the card nor the item's answer made the page ask twice.
        QCOMPARE(m_emby.requestsTo(playbackPath("m1")).size(), 1);
        QCOMPARE(m_emby.requestsTo("/emby/Items/m1/Similar").size(), 1);
    }

    // Both expected indexes are places in the filtered lists, from zero. Zero stands for a match
    // on the first entry as well as for no match or an empty list, so the rows meant to prove a
    // match expect another number.
    void preferredVersionAndSubtitle_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("subtitles"); // of every source
        QTest::addColumn<int>("sourceIndex");
        QTest::addColumn<int>("subtitleIndex");

        const QStringList none;
        // Entries 0 and 2 both contain "1080p" and the later one is taken, hence 2.
        QTest::newRow("last matching version wins")
            << "1080p" << "chinese" << QStringList{"1080p", "2160p", "1080p remux"} << none << 2 << 0;
        // "Remux 1080P" becomes "remux 1080p" before the comparison, so it matches too and, being
        // last, wins over entry 1.
        QTest::newRow("the name is lower-cased, the preference is not")
            << "1080p" << "chinese" << QStringList{"4K HDR", "1080p WEB-DL", "Remux 1080P"} << none << 2 << 0;
        // The names are lower-cased and the preference is left as it is, so "1080P" is looked for
        // in "remux 1080p" and not found; the index stays 0.
        QTest::newRow("an upper-case preference matches nothing")
            << "1080P" << "chinese" << QStringList{"a", "Remux 1080P"} << none << 0 << 0;
        QTest::newRow("no match keeps the first") << "2160p" << "chinese" << QStringList{"a", "b"} << none << 0 << 0;
        // Entries 0 and 2 contain "chinese simplified" once lower-cased, and the last match wins
        // as it does for versions, giving 2.
        QTest::newRow("chinese means chinese simplified")
            << "1080p" << "chinese" << QStringList{"x"}
            << QStringList{"Chinese Simplified (SRT)", "English", "chinese simplified forced"} << 0 << 2;
        QTest::newRow("traditional alone matches nothing")
            << "1080p" << "chinese" << QStringList{"x"} << QStringList{"English", "Chinese Traditional"} << 0 << 0;
        QTest::newRow("english") << "1080p" << "english" << QStringList{"x"}
                                 << QStringList{"Chinese Simplified", "English (SDH)"} << 0 << 1;
    }

    // Builds one source per name, each with the same streams, and checks that the chosen indexes
    // reach the play URL and the media handed to the player.
    void preferredVersionAndSubtitle()
    {
        QFETCH(QString, version);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, subtitles);
        QFETCH(int, sourceIndex);
        QFETCH(int, subtitleIndex);

        setLibrarySetting(version, subtitle);
        kv::Json list = kv::Json::array();
        for (int i = 0; i < sources.size(); ++i) {
            // Two audio streams come before the subtitles, so a subtitle's place among all streams
            // differs from its place among the subtitles. "English (SDH)" is stream 3 in its
            // source but the row expects 1, which pins down that only subtitles are counted.
            QList<std::pair<QString, QString>> streams{{"Audio", "A1"}, {"Audio", "A2"}};
            for (const QString &title : subtitles)
                streams.append({QStringLiteral("Subtitle"), title});
            // The id carries the place, ms0, ms1 and so on, so the play URL alone tells which
            // source was picked.
            list.push_back(source(QStringLiteral("ms%1").arg(i), sources[i], "mkv", streams));
        }
        serveItem("m1", film("m1", list));
        servePlayback("m1", playback(list));

        auto *c = openDetail("m1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QCOMPARE(c->mediaSourceIndex(), sourceIndex);
        QCOMPARE(c->audioIndex(), 0);
        QCOMPARE(c->subtitleIndex(), subtitleIndex);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms%1/stream").arg(sourceIndex));
        // The selected media carries the same picks, so that playback starts with what the page
        // shows.
        QCOMPARE(c->selectedMedia()->mediaSourceIndex, sourceIndex);
        QCOMPARE(c->selectedMedia()->subtitleIndex, subtitleIndex);
    }

    // The three versions differ in their number of audio and subtitle streams, so each change of
    // version has to rebuild the lists and bring the old indexes into the new ranges.
    void choices()
    {
        setLibrarySetting("1080p", "english");
        const kv::Json sources = kv::Json::array(
            {source("ms0", "one", "mkv", {{"Audio", "A"}, {"Audio", "B"}, {"Subtitle", "English"}}),
             source("ms1", "two", "mkv", {{"Audio", "C"}, {"Subtitle", "French"}, {"Subtitle", "english forced"}}),
             source("ms2", "three", "mkv", {{"Audio", "D"}})});
        serveItem("m1", film("m1", sources));
        servePlayback("m1", playback(sources));
        auto *c = openDetail("m1");
        QVERIFY(c);
        // The selectors' models stay sound through every change, and hold the rows of the
        // lists they show.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        // Attached before the first change, so each insert, removal or reset the models announce
        // from here on is checked, and a broken one fails the test.
        for (SelectOptionModel *model : {c->sourceOptions(), c->audioOptions(), c->subtitleOptions(), c->mirrorOptions()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Compares the rows as a whole and then what a view would read through the roles. A row
        // without a subtitle must read as an empty string.
        const auto shows = [](SelectOptionModel *model, const std::vector<Select> &rows) {
            if (model->rows() != rows || model->rowCount() != int(rows.size()))
                return false;
            for (int i = 0; i < model->rowCount(); ++i) {
                const QModelIndex at = model->index(i);
                if (at.data(SelectOptionModel::TitleRole).toString() != rows[size_t(i)].title
                    || at.data(SelectOptionModel::SubtitleRole).toString() != rows[size_t(i)].subtitle.value_or(QString())
                    || at.data(SelectOptionModel::ValueRole).toString() != rows[size_t(i)].value)
                    return false;
            }
            return true;
        };
        // Leaves the mirrors out, since their rows are built from servers' mirrors and not from a
        // list of options; the mirrors test checks them.
        const auto showsAll = [&] {
            return shows(c->sourceOptions(), c->sources()) && shows(c->audioOptions(), c->audios())
                   && shows(c->subtitleOptions(), c->subtitles());
        };
        QVERIFY(showsAll());
        QCOMPARE(c->sourceOptions()->titles(), (QStringList{"one", "two", "three"}));
        QCOMPARE(c->audioOptions()->count(), 2);

        // Moves the audio index off zero, as otherwise the reset by the next version change could
        // not be seen.
        c->setAudioIndex(1);
        QCOMPARE(c->audioIndex(), 1);
        QCOMPARE(c->mediaSourceIndex(), 0);

        // A version change resets the audio index, re-picks the subtitle and the URL.
        c->setMediaSourceIndex(1);
        QCOMPARE(c->audioIndex(), 0);
        // Version ms1 offers "French" and "english forced", so the preference for English picks
        // index 1 anew instead of keeping the 0 of the version before.
        QCOMPARE(c->subtitleIndex(), 1);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms1/stream"));
        QCOMPARE(c->subtitles().size(), size_t(2));
        QVERIFY(showsAll());
        QCOMPARE(c->audioOptions()->count(), 1);

        // No subtitle there: an index outside the new list goes back to the first.
        c->setMediaSourceIndex(2);
        // The index was 1 and this version has no subtitles at all, so it falls back to 0 even
        // though nothing stands at 0.
        QCOMPARE(c->subtitleIndex(), 0);
        QVERIFY(c->subtitles().empty());
        QVERIFY(showsAll());
        QCOMPARE(c->selectedMedia()->subtitleIndex, 0);

        c->setSubtitleIndex(0);
        QCOMPARE(c->subtitleIndex(), 0);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms2/stream"));

        // An index outside the sources gives no URL and no streams, and does not fail.
        c->setMediaSourceIndex(7);
        // Index 7 with three sources is taken as it is, not clamped, and what hangs on the source
        // becomes empty.
        QCOMPARE(c->playUrl(), QString());
        QVERIFY(c->audios().empty());
        QVERIFY(showsAll());
        QCOMPARE(c->audioOptions()->count(), 0);
    }

    void mirrors()
    {
        // The stored server is given two mirrors, with the default one last, so that choosing by
        // the flag and choosing the first give different results.
        Server s = server();
        s.mirrors = std::vector<ServerMirror>{
            httpsMirror(QStringLiteral("Far"), QStringLiteral("far.example"), 8443, false),
            httpsMirror(QStringLiteral("Default"), QStringLiteral("near.example"), 8443, true)};
        // Replaces the server that init stored, and must come before the page opens, because the
        // mirrors are taken from the stored server.
        storeServers(m_prefs, {s});

        const kv::Json sources = kv::Json::array({source("ms0", "one", "mkv")});
        serveItem("m1", film("m1", sources));
        servePlayback("m1", playback(sources));
        auto *c = openDetail("m1");
        QVERIFY(c);
        // The server's own address takes place 0 and the stored mirrors follow, so two mirrors
        // make three entries and the default one, second in the store, is at index 2.
        QCOMPARE(c->mirrors().size(), size_t(3));
        QCOMPARE(c->mirrors()[0].remark, QStringLiteral("Living room"));
        QCOMPARE(c->mirrors()[0].host, QStringLiteral("127.0.0.1"));
        QCOMPARE(c->mirrorIndex(), 2);
        // Only the stream address uses the mirror. The playback info it is built from still came
        // from the fake server, since near.example answers nothing here.
        QCOMPARE(c->playUrl(), QStringLiteral("https://near.example:8443/emby/videos/ms0/stream"));
        QCOMPARE(c->site().mirror->host, QStringLiteral("near.example"));

        // Picking another mirror changes the play URL at once from the info already loaded; there
        // is no wait before the check.
        c->setMirrorIndex(0);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms0/stream"));
        QCOMPARE(c->mirrorOptions()->titles().at(1), QStringLiteral("Far"));
        // The mirror selector's rows: each remark, valued by its place.
        QAbstractItemModelTester tester(c->mirrorOptions(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(c->mirrorOptions()->titles(), (QStringList{"Living room", "Far", "Default"}));
        // The value is the row's place written as text, so two mirrors with the same remark could
        // still be told apart.
        QCOMPARE(c->mirrorOptions()->values(), (QStringList{"0", "1", "2"}));
        QCOMPARE(c->mirrorOptions()->index(2).data(SelectOptionModel::TitleRole).toString(), QStringLiteral("Default"));
        QCOMPARE(c->mirrorOptions()->subtitles(), (QStringList{"", "", ""}));
    }

    void settingsCopies()
    {
        // Written to the store before opening, so the page's copy starts from values chosen here.
        m_prefs->setPlaySetting(PlaySetting::defaults().copyWith({.playRate = 1.25, .enableMPV = false}).serialize());
        // Kept as the raw stored text, so the check at the end notices any write to it, whichever
        // field it touched.
        const QString storedMpv = m_prefs->mpvSetting();
        serveItem("m1", film("m1"));
        servePlayback("m1", playback(kv::Json::array()));
        auto *c = openDetail("m1");
        QVERIFY(c);
        QVERIFY(!c->enableMPV());
        QCOMPARE(c->playSetting().playRate, 1.25);

        // Despite its name, this changes the page's own copy only; the last check compares the
        // store with the text kept above.
        c->saveMpvSetting(c->mpvSetting().copyWith({.enableHardwareAcceleration = false}));
        QCOMPARE(c->mpvSetting().enableHardwareAcceleration, false);
        // An assignment to the page's object replaces the copy, as the options dialog does.
        QSignalSpy playChanged(c, &EmbyDetailController::playSettingChanged);
        c->playSettingObject()->set_playRate(1.5);
        QCOMPARE(c->playSetting().playRate, 1.5);
        QCOMPARE(c->playSettingObject()->playRate(), 1.5);
        // One assignment must announce one change; a second signal would mean the copy is being
        // replaced twice.
        QCOMPARE(playChanged.count(), 1);
        // Changing the rate replaces the whole setting, so this checks that the other fields are
        // carried over from the page's copy.
        QCOMPARE(c->playSetting().enableMPV, false);
        // The copies never reach the store.
        QCOMPARE(PlaySetting::deserialize(m_prefs->playSetting()).playRate, 1.25);
        QCOMPARE(m_prefs->mpvSetting(), storedMpv);
    }

    // ---- a series ----

    void seriesWithNextUp()
    {
        serveItem("s1", series("s1"));
        m_emby.on("GET", "/emby/Shows/s1/Seasons", kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Type":"Season"}]})"));
        // The path is the same for any series, so the request has to name the series in its query,
        // which is checked below. The episode's original title is there to show that it is not
        // used.
        m_emby.on("GET", "/emby/Shows/NextUp",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Name":"Episode seven","OriginalTitle":"Orig",
                      "Type":"Episode","SeasonId":"se1","UserData":{"PlaybackPositionTicks":20000000}},{"Id":"e8"}]})"));
        const kv::Json sources = kv::Json::array({source("es0", "ep", "mkv")});
        servePlayback("e7", playback(sources));

        auto *c = openDetail("s1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(c->seasons()), QStringList{"se1"});
        QCOMPARE(idsOf(c->nextUps()), (QStringList{"e7", "e8"}));
        // Seasons and next up once the item tells a series; the first next-up episode's
        // playback info once next up has answered.
        QCOMPARE(m_emby.requestsTo("/emby/Shows/s1/Seasons").size(), 1);
        QCOMPARE(m_emby.requestsTo("/emby/Shows/NextUp").size(), 1);
        QCOMPARE(m_emby.requestsTo(playbackPath("e7")).size(), 1);
        // No card was given, so the type is known only from the item's answer, and what depends on
        // it cannot be asked for earlier.
        const qint64 itemAnswered = m_emby.firstTo(itemPath("s1"))->answeredAtMs;
        QVERIFY(m_emby.firstTo("/emby/Shows/s1/Seasons")->receivedAtMs >= itemAnswered);
        QVERIFY(m_emby.firstTo("/emby/Shows/NextUp")->receivedAtMs >= itemAnswered);
        QVERIFY(m_emby.firstTo(playbackPath("e7"))->receivedAtMs >= m_emby.firstTo("/emby/Shows/NextUp")->answeredAtMs);
        QCOMPARE(requestsWith(m_emby, "/emby/Shows/NextUp", "SeriesId", "s1"), 1);
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/es0/stream"));

        const auto media = c->selectedMedia();
        QVERIFY(media);
        // What plays is the first next-up episode, not the series the page is about.
        QCOMPARE(media->id, QStringLiteral("e7"));
        QCOMPARE(media->seasonId, QStringLiteral("se1"));
        QCOMPARE(media->type, QStringLiteral("Episode"));
        // An episode is titled by its name even though it has an original title, unlike a film.
        QCOMPARE(media->title, QStringLiteral("Episode seven"));
        // 20000000 ticks at 10000 ticks a millisecond make 2000 ms.
        QCOMPARE(media->position.count(), 2000);
        // The cast title is the series name of the page's item, "Show s1", and neither its own
        // name "Series s1" nor the episode's.
        QCOMPARE(c->castTitle(), QStringLiteral("Show s1"));
    }

    // With an empty next-up list there is no episode to play, so the load succeeds with no
    // selected media, no URL and no playback request for the series' own id.
    void seriesWithoutNextUp()
    {
        serveItem("s1", series("s1"));
        m_emby.on("GET", "/emby/Shows/s1/Seasons", kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1"},{"Id":"se2"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp", kvtest::FakeResponse::json(R"({"Items":[]})"));
        auto *c = openDetail("s1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(c->seasons()), (QStringList{"se1", "se2"}));
        QVERIFY(!c->selectedMedia());
        QVERIFY(!c->hasSelectedMedia());
        QCOMPARE(c->playUrl(), QString());
        QCOMPARE(m_emby.requestsTo(playbackPath("s1")).size(), 0);
    }

    // ---- requests side by side ----

    // What the page shows stays the same whichever answer comes first; the card's type lets
    // what the type decides go beside the item, and without a card it waits for the item.
    void answersInAnyOrder_data()
    {
        QTest::addColumn<bool>("isSeries");
        QTest::addColumn<bool>("withCard");
        QTest::addColumn<QByteArray>("slowPath");

        // Each path gets its turn as the slow one, once with and once without a card, which gives
        // 2 x (3 + 4) = 14 rows. The row name holds the path, which keeps the names distinct.
        const QList<QByteArray> filmPaths{itemPath("m1"), playbackPath("m1"), "/emby/Items/m1/Similar"};
        const QList<QByteArray> seriesPaths{itemPath("s1"), "/emby/Shows/s1/Seasons", "/emby/Shows/NextUp",
                                            playbackPath("e7")};
        for (const bool card : {true, false}) {
            const char *from = card ? "card" : "no card";
            for (const auto &path : filmPaths)
                QTest::addRow("film, %s, slow %s", from, path.constData()) << false << card << path;
            for (const auto &path : seriesPaths)
                QTest::addRow("series, %s, slow %s", from, path.constData()) << true << card << path;
        }
    }

    void answersInAnyOrder()
    {
        QFETCH(bool, isSeries);
        QFETCH(bool, withCard);
        QFETCH(QByteArray, slowPath);

        const kv::Json sources = kv::Json::array({source("ms1", "Film 1080p", "mkv", {{"Audio", "AAC"}})});
        serveItem("m1", film("m1", sources));
        servePlayback("m1", playback(sources));
        serveSeries();
        // The general delay of 20 ms is set first and the slow path gets 300 ms, a gap wide enough
        // that the order of the answers does not depend on the machine's speed.
        m_emby.setDelay(20);
        m_emby.delay("*", slowPath, 300);

        const QString id = isSeries ? QStringLiteral("s1") : QStringLiteral("m1");
        std::optional<EmbyItem> card;
        if (withCard)
            card = cardOf(id, isSeries ? QStringLiteral("Series") : QStringLiteral("Movie"));
        auto *c = openDetail(id, card);
        QVERIFY(c);
        // The state may leave loading while other requests still run, so the checks wait until
        // nothing is pending; a late answer that overwrote something would then show.
        QVERIFY(m_emby.waitForAnswers());
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        QCOMPARE(m_emby.requestsTo(itemPath(id.toUtf8())).size(), 1);
        QTRY_COMPARE(idsOf(c->similar()), QStringList{"sim1"});

        // A copy of the item's recorded request; its answer time is the mark that besideItem
        // measures against.
        const auto item = *m_emby.firstTo(itemPath(id.toUtf8()));
        // Asked beside the item with a card, after its answer without one.
        const auto besideItem = [&](const QByteArray &path) {
            const auto request = m_emby.firstTo(path);
            return request && request->receivedAtMs < item.answeredAtMs;
        };
        if (!isSeries) {
            QCOMPARE(c->item().Name, QStringLiteral("Film m1"));
            QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms1/stream"));
            QCOMPARE(c->playbackInfo()->MediaSources.front().Id, QStringLiteral("ms1"));
            QCOMPARE(m_emby.requestsTo(playbackPath("m1")).size(), 1);
            QVERIFY(c->seasons().empty());
            QCOMPARE(m_emby.requestsTo("/emby/Shows/NextUp").size(), 0);
            QCOMPARE(c->selectedMedia()->id, QStringLiteral("m1"));
            // Checked only when the item is the slow one. Its 300 ms leave clear room before its
            // answer, while at 20 ms the comparison would hang on a few milliseconds.
            if (slowPath == itemPath("m1"))
                QCOMPARE(besideItem(playbackPath("m1")), withCard);
        } else {
            QCOMPARE(c->item().Name, QStringLiteral("Series s1"));
            QCOMPARE(idsOf(c->seasons()), QStringList{"se1"});
            QCOMPARE(idsOf(c->nextUps()), (QStringList{"e7", "e8"}));
            QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/es0/stream"));
            QCOMPARE(c->selectedMedia()->id, QStringLiteral("e7"));
            QCOMPARE(m_emby.requestsTo("/emby/Shows/s1/Seasons").size(), 1);
            QCOMPARE(m_emby.requestsTo("/emby/Shows/NextUp").size(), 1);
            QCOMPARE(m_emby.requestsTo(playbackPath("e7")).size(), 1);
            // The series' own id must not be used for playback info, whether or not the card gave
            // the type away early.
            QCOMPARE(m_emby.requestsTo(playbackPath("s1")).size(), 0);
            QVERIFY(m_emby.firstTo(playbackPath("e7"))->receivedAtMs
                    >= m_emby.firstTo("/emby/Shows/NextUp")->answeredAtMs);
            if (slowPath == itemPath("s1")) {
                QCOMPARE(besideItem("/emby/Shows/s1/Seasons"), withCard);
                QCOMPARE(besideItem("/emby/Shows/NextUp"), withCard);
                // The episode's info needs the next-up answer first, yet with a card both fit well
                // within the 300 ms the item takes.
                QCOMPARE(besideItem(playbackPath("e7")), withCard);
            }
        }
    }

    // A card whose type the item's answer contradicts: what was asked for that type is
    // dropped, whenever it answers, and the item's own type is loaded.
    void cardOfAnotherType_data()
    {
        // Tells what the item really is; the card claims the opposite. The second column delays
        // the answers to the requests made for the wrong type: with the item at 150 ms, 0 brings
        // them in before it and 400 after it.
        QTest::addColumn<bool>("isSeries");
        QTest::addColumn<int>("droppedDelayMs");

        QTest::newRow("film card, a series, dropped answer first") << true << 0;
        QTest::newRow("film card, a series, dropped answer last") << true << 400;
        QTest::newRow("series card, a film, dropped answers first") << false << 0;
        QTest::newRow("series card, a film, dropped answers last") << false << 400;
    }

    void cardOfAnotherType()
    {
        QFETCH(bool, isSeries);
        QFETCH(int, droppedDelayMs);

        const kv::Json sources = kv::Json::array({source("ms1", "Film 1080p", "mkv")});
        serveItem("x1", isSeries ? series("x1") : film("x1", sources));
        m_emby.delay("*", itemPath("x1"), 150);
        // What the wrong type would show.
        kv::Json wrongInfo = playback(kv::Json::array({source("wrong", "wrong", "mkv")}));
        wrongInfo["PlaySessionId"] = "wrong";
        // One path serves two purposes. For a series it is the request the film card wrongly
        // caused, and for a film it is the right one, so the handler picks its answer by the
        // item's real type. It captures by value, as it is called after this statement is done.
        m_emby.on("POST", playbackPath("x1"), [isSeries, wrongInfo, right = playback(sources)](const kvtest::RecordedRequest &) {
            return kvtest::FakeResponse::json(dumped(isSeries ? wrongInfo : right));
        });
        m_emby.on("GET", "/emby/Shows/x1/Seasons", kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp", kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Type":"Episode"}]})"));
        servePlayback("e7", playback(kv::Json::array({source("es0", "ep", "mkv")})));
        // Delays only what the wrong card causes, so that the answers belonging to the real type
        // keep their own pace.
        if (isSeries) {
            m_emby.delay("POST", playbackPath("x1"), droppedDelayMs);
        } else {
            m_emby.delay("GET", "/emby/Shows/x1/Seasons", droppedDelayMs);
            m_emby.delay("GET", "/emby/Shows/NextUp", droppedDelayMs);
            m_emby.delay("POST", playbackPath("e7"), droppedDelayMs);
        }

        auto *c = openDetail("x1", cardOf("x1", isSeries ? QStringLiteral("Movie") : QStringLiteral("Series")));
        QVERIFY(c);
        QVERIFY(m_emby.waitForAnswers());
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        if (isSeries) {
            QCOMPARE(idsOf(c->seasons()), QStringList{"se1"});
            QCOMPARE(idsOf(c->nextUps()), QStringList{"e7"});
            // The dropped answer carries the session "wrong", so this fails if it overwrites the
            // episode's info, early or late.
            QCOMPARE(c->playbackInfo()->PlaySessionId, QStringLiteral("session-1"));
            QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/es0/stream"));
            QCOMPARE(c->selectedMedia()->id, QStringLiteral("e7"));
            // Asked again once the item told a series.
            QCOMPARE(m_emby.requestsTo("/emby/Shows/x1/Seasons").size(), 1);
            // The film card gives no reason to ask for seasons, so the single request must come
            // after the item has corrected the type.
            QVERIFY(m_emby.firstTo("/emby/Shows/x1/Seasons")->receivedAtMs
                    >= m_emby.firstTo(itemPath("x1"))->answeredAtMs);
        } else {
            QVERIFY(c->seasons().empty());
            // Next up was asked for because of the card; with the 400 ms delay its answer reaches
            // a page that already shows a film, and must leave nothing behind.
            QVERIFY(c->nextUps().empty());
            QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms1/stream"));
            QCOMPARE(c->selectedMedia()->id, QStringLiteral("x1"));
            QVERIFY(m_emby.requestsTo(playbackPath("x1")).size() >= 1);
        }
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    // A page closed while its requests run asks for nothing more once they answer.
    void closedWhileLoading_data()
    {
        QTest::addColumn<bool>("isSeries");
        QTest::addColumn<bool>("withCard");
        QTest::addColumn<QByteArray>("slowPath");
        // Counts the requests that can be out at closing. Item and similar always go out, which
        // makes 2 without a card. A film card adds the playback info for 3; a series card adds
        // seasons and next up for 4, and the first episode's playback info for 5 once next up has
        // answered.
        QTest::addColumn<int>("sent"); // the requests out when the page closes

        QTest::newRow("film, card, item pending") << false << true << itemPath("m1") << 3;
        QTest::newRow("film, no card, item pending") << false << false << itemPath("m1") << 2;
        QTest::newRow("series, card, item pending") << true << true << itemPath("s1") << 4;
        QTest::newRow("series, no card, item pending") << true << false << itemPath("s1") << 2;
        QTest::newRow("series, card, seasons pending") << true << true << QByteArray("/emby/Shows/s1/Seasons") << 5;
    }

    void closedWhileLoading()
    {
        QFETCH(bool, isSeries);
        QFETCH(bool, withCard);
        QFETCH(QByteArray, slowPath);
        QFETCH(int, sent);

        // A strm source gives the film one more follow-up request, the probe, which a closed page
        // must not send either.
        const kv::Json sources = kv::Json::array({source("st0", "remote", "strm")});
        serveItem("m1", film("m1", sources));
        servePlayback("m1", playback(sources));
        serveSeries();
        m_emby.setDelay(30);
        m_emby.delay("*", slowPath, 250);
        // Puts a page underneath, so that going back really closes the detail page.
        QVERIFY(router.toNamed(QStringLiteral("/home")));

        const QString id = isSeries ? QStringLiteral("s1") : QStringLiteral("m1");
        std::optional<EmbyItem> card;
        if (withCard)
            card = cardOf(id, isSeries ? QStringLiteral("Series") : QStringLiteral("Movie"));
        // A guarded pointer, because the controller is expected to be destroyed in the middle of
        // the test and this is how that is seen.
        QPointer<EmbyMediaDetailController> c = openDetail(id, card, false);
        QVERIFY(c);
        // Closed once the item has answered when something else is the slow one.
        if (slowPath != itemPath(id.toUtf8()))
            QTRY_VERIFY(m_emby.firstTo(itemPath(id.toUtf8())) && m_emby.firstTo(itemPath(id.toUtf8()))->answeredAtMs >= 0);
        QVERIFY(m_emby.waitForRequests(sent));
        router.back();
        // The controller is deleted later, not at once; delivering the deferred deletions here
        // destroys it before any pending answer can arrive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!c);
        // Counted once the controller is gone, while answers are still due, so anything above this
        // number was asked for by a closed page.
        const qsizetype asked = m_emby.requests().size();

        QVERIFY(m_emby.waitForAnswers());
        // The answers' continuations run in these turns; any request they made would be
        // taken by the server within them.
        QTest::qWait(150);
        QCOMPARE(m_emby.requests().size(), asked);
    }

    // ---- the "strm" probe ----

    void strmProbe_data()
    {
        // Counts the item requests in all: the first load, and one more only if the probe found
        // streams, so 2 or 1.
        QTest::addColumn<bool>("probeHasStreams");
        QTest::addColumn<int>("itemLoads");

        // A probe that finds streams reloads once; the reload does not probe again.
        QTest::newRow("streams found") << true << 2;
        QTest::newRow("no streams") << false << 1;
    }

    void strmProbe()
    {
        QFETCH(bool, probeHasStreams);
        QFETCH(int, itemLoads);

        // The container "strm" and the empty stream list are what call for a probe.
        const kv::Json sources = kv::Json::array({source("st0", "remote", "strm")});
        serveItem("m1", film("m1", sources));
        kv::Json probed = playback(sources);
        if (probeHasStreams)
            probed["MediaSources"][0]["MediaStreams"] = kv::Json::array({{{"Type", "Video"}, {"Codec", "h264"}}});
        const QByteArray regular = dumped(playback(sources));
        const QByteArray opened = dumped(probed);
        // The probe names a MediaSourceId in its query and the ordinary request does not; both go
        // to the same path, so the query decides the answer.
        m_emby.on("POST", playbackPath("m1"), [regular, opened](const kvtest::RecordedRequest &r) {
            const bool probe = QUrlQuery(QString::fromUtf8(r.query())).hasQueryItem(QStringLiteral("MediaSourceId"));
            return kvtest::FakeResponse::json(probe ? opened : regular);
        });

        auto *c = openDetail("m1");
        QVERIFY(c);
        // The probe follows the load; a reload, when there is one, follows the probe.
        QTRY_COMPARE(requestsWith(m_emby, playbackPath("m1"), "MediaSourceId", "st0"), 1);
        QTRY_COMPARE(int(m_emby.requestsTo(itemPath("m1")).size()), itemLoads);
        // Leaves time for a second probe or another reload. The counts were already reached above,
        // and only repeating them after a pause shows that they stay there.
        QTest::qWait(200);
        QCOMPARE(int(m_emby.requestsTo(itemPath("m1")).size()), itemLoads);
        QCOMPARE(requestsWith(m_emby, playbackPath("m1"), "MediaSourceId", "st0"), 1);
        // Each item load makes one ordinary request with IsPlayback=false. The probe is not among
        // them, so the number equals that of the item loads.
        QCOMPARE(requestsWith(m_emby, playbackPath("m1"), "IsPlayback", "false"), itemLoads);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
    }

    // ---- failures ----

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty text means that the failure must show no message at all.
        QTest::addColumn<QString>("snackbar");

        QTest::newRow("not found") << 404 << QByteArray() << QString();
        // The answer can be read but holds no id, which counts as a failure without a message. In
        // the next row a number stands where the name's text belongs, so reading it fails and that
        // is reported.
        QTest::newRow("item without id") << 200 << QByteArray(R"({"Name":"x"})") << QString();
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"Name":17})") << QStringLiteral("Get_media_detail_failed");
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snackbar);

        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(body, status));
        auto *c = openDetail("m1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.failure"));
        auto &overlays = kv::Overlays::instance();
        if (snackbar.isEmpty())
            QVERIFY(!overlays.snackbarVisible());
        else
            QCOMPARE(overlays.snackbarTitle(), kv::tr(snackbar));
        drainSnackbars();

        // The retry of the empty state loads again.
        serveItem("m1", film("m1"));
        servePlayback("m1", playback(kv::Json::array()));
        // The same controller loads again from the answers registered just above, and is back in
        // the loading state before the call returns.
        c->refresh();
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.loading"));
        QVERIFY(waitLoadEnded(c, 5000));
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        // Two in all: similar items were asked for with the failed load too, as they go out beside
        // the item and do not wait for it.
        QTRY_COMPARE(m_emby.requestsTo("/emby/Items/m1/Similar").size(), 2);
    }

    // Playback info that cannot be had does not fail the page: the item alone is enough for
    // success and for the selected media, and only the play URL stays empty.
    void playbackInfoFails()
    {
        const kv::Json sources = kv::Json::array({source("ms0", "one", "mkv")});
        serveItem("m1", film("m1", sources));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::empty(500));
        auto *c = openDetail("m1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QVERIFY(!c->playbackInfo());
        QCOMPARE(c->playUrl(), QString());
        QVERIFY(c->selectedMedia()); // the play row still shows
    }

    void noServer()
    {
        // Selects a server that is not in the store, so the page has no current server to ask.
        m_prefs->setSelected(QStringLiteral("nobody"));
        auto *c = openDetail("m1");
        QVERIFY(c);
        // The load does not start, so the state stays idle; openDetail accepts that, as its wait
        // only ends on a state other than loading.
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.idle"));
        QVERIFY(c->mirrors().empty());
        // Gives a wrongly sent request time to arrive before the count of zero is taken.
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QVERIFY(!c->site().isValid());
    }

    // ---- toggles ----

    void toggleFavorite()
    {
        serveItem("m1", film("m1", kv::Json::array(), {{"IsFavorite", false}}));
        servePlayback("m1", playback(kv::Json::array()));
        auto *c = openDetail("m1");
        QVERIFY(c);
        // Drops the requests of the load, so the last request and the counts below belong to the
        // toggles alone.
        m_emby.clearRequests();

        // The task is kept, not awaited, so that the next line can see the flag change before any
        // answer has been handled.
        auto task = c->toggleFavorite();
        QVERIFY(c->isFavorite()); // before the server answered
        QVERIFY(finish(std::move(task)));
        QCOMPARE(m_emby.lastRequest().method, QByteArray("POST"));
        QCOMPARE(m_emby.lastRequest().path(), kUserPath + "/FavoriteItems/m1");
        QVERIFY(finish(c->toggleFavorite()));
        QVERIFY(!c->isFavorite());
        // Clearing the flag is a POST as well, with /Delete after the id.
        QCOMPARE(m_emby.lastRequest().path(), kUserPath + "/FavoriteItems/m1/Delete");
        // The answer is not read and nothing is reloaded.
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), 0);
    }

    void togglePlayed()
    {
        serveItem("m1", film("m1", kv::Json::array(), {{"Played", false}}));
        servePlayback("m1", playback(kv::Json::array()));
        // Must be registered before the toggle, which refreshes the resume row of whatever home
        // controller it finds.
        auto *home = kv::Registry::instance().put(new EmbyHomeController(m_prefs, nullptr));
        Q_UNUSED(home);
        auto *c = openDetail("m1");
        QVERIFY(c);
        m_emby.clearRequests();

        // The home controller here has no client: its resume refresh shows its failure.
        auto task = c->togglePlayed();
        QVERIFY(c->isPlayed());
        QVERIFY(finish(std::move(task)));
        // The toggle itself must be the first request; the reload of the item comes after it.
        QCOMPARE(m_emby.requests().at(0).path(), kUserPath + "/PlayedItems/m1");
        QVERIFY(m_emby.requests().at(0).hasQuery());
        // The item is reloaded, but the flag stays as the user set it.
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), 1);
        // The reloaded item still says Played false, as the fake server's answer does not change,
        // so a flag taken from the reload would be back to false here.
        QVERIFY(c->isPlayed());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), kv::tr(QStringLiteral("Get_resume_failed")));

        QVERIFY(finish(c->togglePlayed()));
        QVERIFY(!c->isPlayed());
        QCOMPARE(m_emby.requestsTo(kUserPath + "/PlayedItems/m1/Delete").size(), 1);
    }

    // ---- the reload after playback ----

    void backFromPlayer_data()
    {
        // The players may hand back nothing, a null, an integer, a duration or a floating-point
        // number. Nothing, null and zero mean that playback did not start, and then neither
        // request is made. Any other position reloads the item, and the resume row is refreshed as
        // well if the item had a played percentage before or has one after.
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<bool>("oldPercentage");
        QTest::addColumn<bool>("newPercentage");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("resumes");

        QTest::newRow("no position") << QVariant() << true << true << false << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << true << true << false << false;
        QTest::newRow("zero") << QVariant(qint64(0)) << true << true << false << false;
        QTest::newRow("zero duration") << QVariant::fromValue(std::chrono::milliseconds(0)) << true << true << false
                                       << false;
        QTest::newRow("started, new percentage") << QVariant(qint64(5000)) << false << true << true << true;
        QTest::newRow("finished, old percentage") << QVariant::fromValue(std::chrono::milliseconds(5000)) << true
                                                  << false << true << true;
        // A position of 12.5 still reloads, but with no percentage on either side the item was not
        // in the resume row and does not enter it.
        QTest::newRow("neither has one") << QVariant(12.5) << false << false << true << false;
    }

    void backFromPlayer()
    {
        QFETCH(QVariant, position);
        QFETCH(bool, oldPercentage);
        QFETCH(bool, newPercentage);
        QFETCH(bool, reloads);
        QFETCH(bool, resumes);

        kv::Json oldData = {{"Played", false}};
        if (oldPercentage)
            oldData["PlayedPercentage"] = 10.0;
        serveItem("m1", film("m1", kv::Json::array(), oldData));
        servePlayback("m1", playback(kv::Json::array()));
        // A home page whose resume row the rule refreshes.
        storeServers(m_prefs, {server()});
        // Opened below the detail page, so that there is a home controller whose resume row can be
        // refreshed.
        auto *home = openHome(server(), false);
        QVERIFY(home);
        auto *c = openDetail("m1");
        QVERIFY(c);
        QCOMPARE(c->itemCache(), m_prefs->items());
        // Lets the home page's and the detail page's own requests finish before the log is
        // cleared; a late resume request of the opening would otherwise be counted as a refresh.
        QTest::qWait(50);
        m_emby.clearRequests();

        // The new answer says played, while the old one did not, so the last check can tell
        // whether the reload touched the flag.
        kv::Json newData = {{"Played", true}};
        if (newPercentage)
            newData["PlayedPercentage"] = 55.0;
        kv::Json reloaded = film("m1", kv::Json::array(), newData);
        // The new name marks the moment the reload has arrived, and shows in the other rows that
        // there was none.
        reloaded["Name"] = "Reloaded";
        serveItem("m1", reloaded);

        // Through the callback the players get.
        c->backCallback()({position});
        if (reloads) {
            QTRY_COMPARE_WITH_TIMEOUT(c->item().Name, QStringLiteral("Reloaded"), 5000);
        } else {
            QTest::qWait(150);
            QCOMPARE(c->item().Name, QStringLiteral("Film m1"));
        }
        // The resume refresh needs the new item's percentage and so may follow the reload; this
        // wait lets it reach the server.
        QTest::qWait(100);
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), reloads ? 1 : 0);
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items/Resume").size(), resumes ? 1 : 0);
        QVERIFY(!c->isPlayed()); // flags are not refreshed by the reload
    }

    // ---- the favourites patch on close ----

    void favouritesOnClose_data()
    {
        // An invalid value leaves the user data out of the item altogether, which is not the same
        // as a favourite flag of false.
        QTest::addColumn<QVariant>("loaded"); // IsFavorite of the item, or no UserData
        QTest::addColumn<int>("toggles");
        QTest::addColumn<QStringList>("movies");

        // Without user data there is no flag to compare with, so closing patches the list even
        // though nothing was toggled. The page's flag is off, and the film is removed.
        QTest::newRow("no user data, no toggle: removed") << QVariant() << 0 << QStringList{"other"};
        QTest::newRow("favourite, untouched") << QVariant(true) << 0 << QStringList{"other", "m1"};
        QTest::newRow("favourite, toggled off") << QVariant(true) << 1 << QStringList{"other"};
        QTest::newRow("not favourite, toggled on") << QVariant(false) << 1 << QStringList{"other", "m1"};
        QTest::newRow("toggled on and off again") << QVariant(false) << 2 << QStringList{"other", "m1"};
    }

    void favouritesOnClose()
    {
        QFETCH(QVariant, loaded);
        QFETCH(int, toggles);
        QFETCH(QStringList, movies);

        kv::Json item = film("m1");
        if (loaded.isValid())
            item["UserData"] = {{"IsFavorite", loaded.toBool()}};
        serveItem("m1", item);
        servePlayback("m1", playback(kv::Json::array()));
        auto *favorites = registerFavorites();
        // "m1" in the list shows whether it was left alone, removed or appended anew.
        EmbyItem stale;
        stale.Id = QStringLiteral("m1");
        stale.Name = QStringLiteral("stale");
        // The stale entry stands first and under another name. A patch that adds the film removes
        // this entry and appends the new one, so order and name both tell what happened.
        favorites->setMovies({stale, favorites->movies().front()});
        const QStringList before = movieIds(favorites);

        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *c = openDetail("m1");
        QVERIFY(c);
        QCOMPARE(c->itemCache(), m_prefs->items());
        // Each toggle is finished before the next, so with two of them the second turns off what
        // the first turned on.
        for (int i = 0; i < toggles; ++i)
            QVERIFY(finish(c->toggleFavorite()));
        // Only the net change counts: false toggled twice is false again and needs no patch. It
        // has to be worked out before going back, as the controller goes away with its page.
        const bool patched = !loaded.isValid() || c->isFavorite() != loaded.toBool();

        router.back();
        QTRY_VERIFY(!kv::Registry::instance().isRegistered<EmbyMediaDetailController>(QStringLiteral("m1")));
        QCoreApplication::processEvents();
        // The patch may run a few turns after the controller has left the registry, so the list is
        // read only after a short wait.
        QTest::qWait(20);
        if (patched) {
            QCOMPARE(movieIds(favorites), movies);
            if (movies.contains("m1"))
                QCOMPARE(favorites->movies().back().Name, QStringLiteral("Film m1"));
        } else {
            // Without a net change the list keeps its first order, the stale entry in front.
            QCOMPARE(movieIds(favorites), before);
        }
    }

    // Closes the page with no favourites controller registered, init having removed it. The film
    // has no user data, which is the case that patches on close, so the closing does come to look
    // for the controller. Getting through without a crash is the whole check.
    void noFavouritesController()
    {
        serveItem("m1", film("m1"));
        servePlayback("m1", playback(kv::Json::array()));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *c = openDetail("m1");
        QVERIFY(c);
        router.back();
        QCoreApplication::processEvents();
    }

    // ---- one controller per item id ----

    void registrationSharesPerId()
    {
        serveItem("m1", film("m1"));
        serveItem("m2", film("m2"));
        servePlayback("m1", playback(kv::Json::array()));
        servePlayback("m2", playback(kv::Json::array()));
        auto &registry = kv::Registry::instance();
        QVERIFY(router.toNamed(QStringLiteral("/home")));

        auto *lower = openDetail("m1");
        QVERIFY(lower);
        QCOMPARE(APIStates::toString(lower->apiState()), QStringLiteral("APIState.success"));
        // The number the shared page must not raise; it is taken after the first load has ended.
        const int loads = int(m_emby.requestsTo(itemPath("m1")).size());

        // A page for the same item above it shares the state and loads nothing.
        QVERIFY(router.toNamed(QStringLiteral("/emby-media-detail/m1"), {}, {}, false));
        // The same pointer, so the second page found the controller in the registry and did not
        // replace it.
        QCOMPARE(registry.find<EmbyMediaDetailController>(QStringLiteral("m1")), lower);
        QTest::qWait(100);
        QCOMPARE(int(m_emby.requestsTo(itemPath("m1")).size()), loads);

        // Another item stacks with its own controller, which goes with its route.
        QPointer<EmbyMediaDetailController> other = openDetail("m2");
        QVERIFY(other && other != lower);
        router.back();
        // The entry is gone from the registry as soon as the page is closed, while the object
        // itself lives until the deferred deletion is delivered below.
        QVERIFY(!registry.isRegistered<EmbyMediaDetailController>(QStringLiteral("m2")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!other);

        // Closing the sharing page leaves the controller in place; the owner's route removes it.
        router.back();
        QVERIFY(registry.isRegistered<EmbyMediaDetailController>(QStringLiteral("m1")));
        // This closes the first m1 page, the one whose opening registered the controller, so only
        // now does the entry go.
        router.back();
        QVERIFY(!registry.isRegistered<EmbyMediaDetailController>(QStringLiteral("m1")));
    }
};

// Runs on a plain core application without a display; the routes name a QML file only to fill the
// field. The moc include has to follow the class, because a Q_OBJECT class declared in a source
// file needs its generated code in that same file.
QTEST_GUILESS_MAIN(TestEmbyMediaDetailController)
#include "tst_emby_media_detail_controller.moc"
