// The second player's controller on real GStreamer playback of a small clip served by the
// fake Emby server: start position and reports, tracks, rate, completion, episode switches
// and the close; and the pure parts (neighbour search, the near-the-end rule, time texts,
// subtitle files).
#include "fvp_test_support.h"
#include "../player/menu_texts.h"

#include "controllers/fvp_player_controller.h"
#include "engine/subtitle_cues.h"
#include "widgets/extension/duration.h"

#include "router/callback.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>

using namespace fvptest;

namespace {

constexpr int kWait = 30000;
constexpr qint64 kSecond = 1'000'000;

SelectedMedia mediaOf(const QString &id, const QString &type, qint64 positionMs = 0, int subtitleIndex = 0,
                      int audioIndex = 0)
{
    SelectedMedia media;
    media.id = id;
    media.seasonId = QStringLiteral("season-1");
    media.type = type;
    media.title = QStringLiteral("title of ") + id;
    media.position = std::chrono::milliseconds(positionMs);
    media.subtitleIndex = subtitleIndex;
    media.audioIndex = audioIndex;
    return media;
}

PlaySetting settings(bool skipOpening, double skipThreshold, bool jump = false)
{
    PlaySetting s = PlaySetting::defaults();
    s.enableSkipOpening = skipOpening;
    s.skipOpeningThreshold = skipThreshold;
    s.enableJumpToNext = jump;
    return s;
}

} // namespace

class TestFvpPlayerController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_media;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    std::unique_ptr<PlayAPI> m_play;
    std::unique_ptr<EmbyAPI> m_library;
    std::unique_ptr<FvpPlayerController> m_controller;
    // Set by the onBack open() gives a controller: its close has sent the stop report.
    bool m_handedBack{false};

    QVariantMap arguments(const SelectedMedia &media, const PlaySetting &setting, bool withInfo = true)
    {
        QVariantMap args{{QStringLiteral("media"), QVariant::fromValue(media)},
                         {QStringLiteral("playerSetting"), QVariant::fromValue(setting)}};
        if (withInfo)
            args.insert(QStringLiteral("playBackinfo"),
                        QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(playbackInfo(media.id->toUtf8())))));
        return args;
    }

    FvpPlayerController *open(QVariantMap args)
    {
        m_handedBack = false;
        if (!args.contains(QStringLiteral("onBack")))
            args.insert(QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([this](const QVariantList &) {
                            m_handedBack = true;
                        })));
        m_controller = std::make_unique<FvpPlayerController>(m_prefs, m_play.get(), m_library.get());
        const auto outcome = kvtest::runTask(m_controller->start(args), kWait);
        if (!outcome.finished()) {
            qWarning() << "start did not finish" << outcome.error;
            return nullptr;
        }
        return m_controller.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_media.isValid());
        QVERIFY(startServing(m_emby, m_media.path()));
        m_prefs = registerPrefs(m_home.path());
        const Server server = serverAt(m_emby.host(), m_emby.port());
        storeServer(m_prefs, server);
        m_play = playertest::boundClient(server);
        m_library = playertest::boundClient<EmbyAPI>(server);
        // Long enough to play on at 1.5 from a resume point past the first progress report.
        const QString longer = playertest::makeVideo(m_media.path(), 24, QStringLiteral("long.mkv"));
        QVERIFY2(!longer.isEmpty(), "ffmpeg could not make the clip");
        playertest::serveVideo(m_emby, "/emby/Videos/long/stream.mkv", longer);
    }

    void cleanup()
    {
        if (m_controller) {
            m_controller->onClose();
            // Its stop report, if any, reaches the server before the next test records; without
            // a play request nothing was read, onBack included, and nothing is sent.
            if (m_controller->media())
                (void)QTest::qWaitFor([this] { return m_handedBack; }, kWait);
            m_controller.reset();
        }
        m_emby.clearRequests();
    }

    // An episode at zero with skip-opening: the engine seeks to the threshold and the start
    // report carries it; stream lists, media information and the engine's size follow.
    void startsAtSkipOpeningAndReports()
    {
        auto *c = open(arguments(mediaOf(QStringLiteral("ep1"), QStringLiteral("Episode")), settings(true, 2.7)));
        QVERIFY(c);
        using Tester = QAbstractItemModelTester;
        Tester audioMenu(c->audioMenu(), Tester::FailureReportingMode::QtTest);
        Tester subtitleMenu(c->subtitleMenu(), Tester::FailureReportingMode::QtTest);
        Tester episodeList(c->episodeModel(), Tester::FailureReportingMode::QtTest);
        QVERIFY(c->started());
        QCOMPARE(c->positionSeconds(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        QCOMPARE(c->mediaId(), QStringLiteral("ep1"));
        QCOMPARE(c->mediaSourceId(), QStringLiteral("src-ep1"));
        QCOMPARE(c->playSessionId(), QStringLiteral("session-ep1"));
        QCOMPARE(c->videoKey(), QStringLiteral("ep1"));
        QCOMPARE(c->title(), QStringLiteral("title of ep1"));
        QVERIFY2(c->duration() > 5'500'000 && c->duration() < 6'500'000, qPrintable(QString::number(c->duration())));
        QCOMPARE(c->videoWidth(), 160.0);
        QCOMPARE(c->videoHeight(), 120.0);

        QTRY_COMPARE_WITH_TIMEOUT(reportTicks(m_emby, "/emby/Sessions/Playing"), (QList<qint64>{20000000}), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->engineController()->position() >= 2'000'000, kWait);

        QCOMPARE(c->audioSelects().size(), size_t(2));
        QCOMPARE(c->audioSelects()[1].displayTitle, QStringLiteral("AAC two"));
        QCOMPARE(c->audioSelects()[1].index, 1);
        QVERIFY(c->audioSelects()[1].url.isEmpty());
        QCOMPARE(c->subtitleSelects().size(), size_t(2));
        QVERIFY(!c->subtitleSelects()[0].isExternal);
        QVERIFY(c->subtitleSelects()[0].url.isEmpty());
        QVERIFY(c->subtitleSelects()[1].isExternal);
        QCOMPARE(c->subtitleSelects()[1].url,
                 m_emby.baseUrl() + QStringLiteral("/emby/Videos/ep1/Subtitles/4/Stream.srt"));
        // The menus: one entry per stream, its value the stream's index among its kind.
        QCOMPARE(playertest::menuTexts(*c->audioMenu()), (QStringList{"AAC one/first/0", "AAC two//1"}));
        QCOMPARE(playertest::menuTexts(*c->subtitleMenu()), (QStringList{"Inner//0", "Outer/side file/1"}));

        const QVariantMap info = c->videoInfoMap();
        QCOMPARE(info.value(QStringLiteral("videoCodec")).toString(), QStringLiteral("h264"));
        QCOMPARE(info.value(QStringLiteral("videoBitrate")).toString(), QStringLiteral("8.00 Mbps"));
        QCOMPARE(info.value(QStringLiteral("videoSize")).toString(), QStringLiteral("160x120"));
        QCOMPARE(info.value(QStringLiteral("audioSampleRate")).toString(), QStringLiteral("48000 Hz"));
        QCOMPARE(c->engineController()->engineProperty(QStringLiteral("subtitle.font.size")), QStringLiteral("32.0"));
        QCOMPARE(c->engineController()->httpHeaders().value(QStringLiteral("user-agent")), QStringLiteral("kavul"));
        // The embedded subtitle at index 0 is the active one.
        QTRY_COMPARE_WITH_TIMEOUT(c->engineController()->activeSubtitleTrack(), 0, kWait);

        // A progress report every 3 s while playing, then one stop report at the end; the
        // player stays paused there.
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing/Progress").isEmpty(), kWait);
        QVERIFY(c->positionSeconds() >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing/Stopped").isEmpty(), kWait);
        QVERIFY(c->engineController()->isCompleted());
        QVERIFY(!c->engineController()->isPlaying());
        const qint64 stopped = reportTicks(m_emby, "/emby/Sessions/Playing/Stopped").value(0);
        QVERIFY2(stopped > 50'000'000, qPrintable(QString::number(stopped)));
        // The value stays completed over later changes: no second report.
        const qsizetype stops = m_emby.requestsTo("/emby/Sessions/Playing/Stopped").size();
        c->engineController()->setVolume(0.2);
        c->engineController()->setVolume(0.4);
        QTest::qWait(300);
        QCOMPARE(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").size(), stops);
    }

    // A server saved with an IPv6 literal address ("http://[::1]:port" in the form): the
    // stream and the reports reach that server, the side file's address is bracketed, and
    // the clip plays.
    void playsFromAnIpv6Server()
    {
        kvtest::FakeEmbyServer six;
        QVERIFY(six.startOnIpv6Loopback());
        QFile clip(m_media.filePath(QStringLiteral("clip.mkv")));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        serve(six, clip.readAll());
        const Server server = serverAt(six.host(), six.port());
        const auto bindTo = [this](const Server &s) {
            storeServer(m_prefs, s);
            m_play->setBaseURL(s);
            m_library->setBaseURL(s);
        };
        bindTo(server);
        const auto restore = qScopeGuard([&] { bindTo(serverAt(m_emby.host(), m_emby.port())); });

        auto *c = open(arguments(mediaOf(QStringLiteral("six"), QStringLiteral("Movie")), settings(false, 0)));
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->engineController()->position() >= 1'000'000, kWait);
        QVERIFY(!six.requestsTo("/emby/Videos/six/stream.mkv").isEmpty());
        QCOMPARE(c->subtitleSelects().size(), size_t(2));
        QCOMPARE(c->subtitleSelects()[1].url,
                 QStringLiteral("http://[::1]:%1/emby/Videos/six/Subtitles/4/Stream.srt").arg(six.port()));
        QTRY_COMPARE_WITH_TIMEOUT(reportTicks(six, "/emby/Sessions/Playing"), (QList<qint64>{0}), kWait);
        QVERIFY(m_emby.requestsTo("/emby/Videos/six/stream.mkv").isEmpty());
        cleanup();
    }

    // A film starts at its resume position, skip-opening or not; at zero the start report has
    // no position.
    void filmStart_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("ticks");
        QTest::newRow("resume") << qint64(1700) << 1 << qint64(10000000);
        QTest::newRow("zero") << qint64(0) << 0 << qint64(0);
    }
    void filmStart()
    {
        QFETCH(qint64, positionMs);
        QFETCH(int, seconds);
        QFETCH(qint64, ticks);
        auto *c = open(arguments(mediaOf(QStringLiteral("film"), QStringLiteral("Movie"), positionMs), settings(true, 90)));
        QVERIFY(c);
        QCOMPARE(c->positionSeconds(), seconds);
        QTRY_COMPARE_WITH_TIMEOUT(reportTicks(m_emby, "/emby/Sessions/Playing"), (QList<qint64>{ticks}), kWait);
        QVERIFY(c->episodes().empty());
        QVERIFY(!c->isEpisode());
    }

    // Without playback information the controller asks the client as it was left, and
    // without the "media" argument nothing is read and nothing plays.
    void requestsAndMissingMedia()
    {
        auto *c = open(arguments(mediaOf(QStringLiteral("asked"), QStringLiteral("Movie")), settings(false, 0), false));
        QVERIFY(c);
        QCOMPARE(m_emby.requestsTo("/emby/Items/asked/PlaybackInfo").size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        QCOMPARE(c->mediaSourceId(), QStringLiteral("src-asked"));
        cleanup();

        auto *none = open({});
        QVERIFY(none);
        QVERIFY(!none->started());
        QVERIFY(!none->engineController());
        QVERIFY(m_emby.requests().isEmpty());
    }

    // An external subtitle pick loads the side file and re-initialises: playback goes on at
    // the second of the last report and a new start report goes out. An audio pick makes
    // the second stream active. Picking re-creates the timer.
    void trackPicks()
    {
        auto *c = open(arguments(mediaOf(QStringLiteral("tracks"), QStringLiteral("Movie")), settings(false, 0)));
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing").isEmpty(), kWait);
        QPointer<GstVideoEngine> engine = c->engineController();
        // The client may send a report again on a fresh connection: count at least.
        const auto starts = [this] { return m_emby.requestsTo("/emby/Sessions/Playing").size(); };
        const qsizetype first = starts();

        QSignalSpy loaded(engine.data(), &GstVideoEngine::externalSubtitleLoaded);
        c->selectSubtitle(1);
        QCOMPARE(c->subtitleIndex(), 1);
        // The re-initialisation ends by giving the same engine the side file.
        QTRY_COMPARE_WITH_TIMEOUT(engine->externalSubtitle().toString(),
                                  m_emby.baseUrl() + QStringLiteral("/emby/Videos/tracks/Subtitles/4/Stream.srt"), kWait);
        QCOMPARE(c->engineController(), engine.data());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWait);
        QCOMPARE(loaded.first().first().toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(engine->subtitleText(), QStringLiteral("external cue"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(starts() > first, kWait);
        QVERIFY(c->recordTimerActive());
        const qsizetype second = starts();

        c->selectAudioTrack(1);
        QCOMPARE(c->audioIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(engine->activeAudioTrack(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(starts() > second, kWait);
    }

    // The rate goes to the engine; a switch keeps it and the volume on the new engine.
    void rateAndVolume()
    {
        PlaySetting s = settings(false, 0);
        s.playRate = 1.5;
        s.volume = 0.3;
        auto *c = open(arguments(mediaOf(QStringLiteral("a"), QStringLiteral("Episode")), s));
        QVERIFY(c);
        QCOMPARE(c->playRate(), 1.5);
        QVERIFY(qAbs(c->volume() - 0.3) < 0.01);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        QCOMPARE(c->engineController()->playbackSpeed(), 1.5);
        QVERIFY(qAbs(c->engineController()->volume() - 0.3) < 0.01);

        c->engineController()->setVolume(0.8);
        QTRY_VERIFY(qAbs(c->volume() - 0.8) < 0.01);

        c->switchMedia(QStringLiteral("b"));
        QVERIFY(!c->started());
        // The new item's start report goes out once its engine is initialised. Awaited
        // here also so that it cannot reach the server after the next test has begun recording.
        QTRY_VERIFY_WITH_TIMEOUT(reportItems(m_emby, "/emby/Sessions/Playing").contains(QStringLiteral("b")), kWait);
        QVERIFY(c->started());
        QCOMPARE(c->mediaId(), QStringLiteral("b"));
        QCOMPARE(c->engineController()->playbackSpeed(), 1.5);
        QCOMPARE(c->playRate(), 1.5);
        QVERIFY(qAbs(c->engineController()->volume() - 0.8) < 0.01);
        QVERIFY(qAbs(c->volume() - 0.8) < 0.01);
        QVERIFY(c->engineController()->httpHeaders().isEmpty());
    }

    // A stored rate other than 1 with a resume point: every open plays on from the resume
    // point (the load's seek for the rate must not undo the start seek), and the first
    // progress report the server receives is where it got to from there.
    void rateKeepsTheResumePoint()
    {
        PlaySetting s = settings(false, 0);
        s.playRate = 1.5;
        constexpr qint64 kResume = 10 * kSecond;
        for (int round = 0; round < 10; ++round) {
            auto *c = open(arguments(mediaOf(QStringLiteral("long"), QStringLiteral("Movie"), kResume / 1000), s));
            QVERIFY(c);
            QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
            GstVideoEngine *engine = c->engineController();
            QCOMPARE(engine->playbackSpeed(), 1.5);
            QTRY_VERIFY_WITH_TIMEOUT(engine->isPlaying() && engine->position() > 0, kWait);
            QTest::qWait(500);
            const qint64 early = engine->position();
            QVERIFY2(early >= kResume - kSecond && early <= kResume + 2 * kSecond,
                     qPrintable(QStringLiteral("round %1 plays at %2 us").arg(round).arg(early)));
            QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing/Progress").isEmpty(), kWait);
            QCOMPARE(reportTicks(m_emby, "/emby/Sessions/Playing"), (QList<qint64>{kResume * 10}));
            // 3 s of playing at 1.5 from the resume point.
            const qint64 reported = reportTicks(m_emby, "/emby/Sessions/Playing/Progress").value(0) / 10;
            QVERIFY2(reported >= kResume + 3 * kSecond && reported <= kResume + 6 * kSecond,
                     qPrintable(QStringLiteral("round %1 reports %2 us").arg(round).arg(reported)));
            cleanup();
        }
    }

    // Next and previous walk the episode list; near the end of an episode the next one starts
    // after a progress report; the last episode has no next.
    void episodes()
    {
        const std::vector<EmbyItem> list{episode(QStringLiteral("e1"), QStringLiteral("One"), 1),
                                         episode(QStringLiteral("e2"), QStringLiteral("Two"), 2)};
        QVariantMap args = arguments(mediaOf(QStringLiteral("e1"), QStringLiteral("Episode")), settings(false, 0, true));
        args.insert(QStringLiteral("episodes"), episodeValues(list));
        auto *c = open(args);
        QVERIFY(c);
        QAbstractItemModelTester tester(c->episodeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(c->episodes().size(), size_t(2));
        QCOMPARE(c->episodeModel()->ids(), (QStringList{"e1", "e2"}));
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);

        // Six seconds left is within 180: the first progress report starts "Two".
        QTRY_COMPARE_WITH_TIMEOUT(c->mediaId(), QStringLiteral("e2"), kWait);
        QCOMPARE(c->title(), QStringLiteral("Two"));
        QCOMPARE(reportItems(m_emby, "/emby/Sessions/Playing/Progress").value(0), QStringLiteral("e1"));
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->started() && c->recordTimerActive(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(reportItems(m_emby, "/emby/Sessions/Playing").contains(QStringLiteral("e2")), kWait);

        c->playNext(); // no next after the last
        QCOMPARE(c->mediaId(), QStringLiteral("e2"));
        c->playPrevious();
        QCOMPARE(c->title(), QStringLiteral("One"));
        // "One" again once its engine is initialised: its second start report.
        QTRY_VERIFY_WITH_TIMEOUT(reportItems(m_emby, "/emby/Sessions/Playing").count(QStringLiteral("e1")) >= 2, kWait);
        QCOMPARE(c->mediaId(), QStringLiteral("e1"));
    }

    // Without an episode list an episode fetches its season's episodes.
    void fetchesEpisodes()
    {
        m_emby.on("GET", "/emby/Shows/season-1/Episodes",
                  kvtest::FakeResponse::json("{\"Items\":[{\"Id\":\"x1\",\"Name\":\"X\",\"Type\":\"Episode\"}]}"));
        auto *c = open(arguments(mediaOf(QStringLiteral("x1"), QStringLiteral("Episode")), settings(false, 0)));
        QVERIFY(c);
        QTRY_COMPARE_WITH_TIMEOUT(c->episodes().size(), size_t(1), kWait);
        const auto request = m_emby.requestsTo("/emby/Shows/season-1/Episodes").value(0);
        QVERIFY(request.query().contains("SeasonId=season-1"));
    }

    // Closing sends the stop report with the second of the last report, then calls onBack
    // with that position; at zero no report goes out and onBack still runs.
    void close_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("reports");
        QTest::addColumn<qint64>("handedBack");
        QTest::newRow("resumed") << qint64(2500) << 1 << qint64(2000);
        QTest::newRow("zero") << qint64(0) << 0 << qint64(0);
    }
    void close()
    {
        QFETCH(qint64, positionMs);
        QFETCH(int, reports);
        QFETCH(qint64, handedBack);
        QList<qint64> backs;
        QVariantMap args = arguments(mediaOf(QStringLiteral("c"), QStringLiteral("Movie"), positionMs), settings(false, 0));
        args.insert(QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([&backs](const QVariantList &a) {
                        backs << a.value(0).toLongLong();
                    })));
        auto *c = open(args);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        c->engineController()->pause();
        QPointer<GstVideoEngine> engine = c->engineController();
        c->onClose();
        QVERIFY(engine->isDisposed());
        QVERIFY(!c->recordTimerActive());
        QTRY_VERIFY_WITH_TIMEOUT(!backs.isEmpty(), kWait);
        QCOMPARE(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").size(), reports);
        if (reports)
            QCOMPARE(reportTicks(m_emby, "/emby/Sessions/Playing/Stopped").value(0), handedBack * 10000);
        QCOMPARE(backs, (QList<qint64>{handedBack}));
        m_controller.reset();
    }

    void fullscreenToggles()
    {
        QWindow window;
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FvpPlayerController c(m_prefs, m_play.get(), m_library.get());
        c.toggleFullscreen();
        QVERIFY(c.isFullscreen());
        QTRY_VERIFY(window.windowStates() & Qt::WindowFullScreen);
        c.toggleFullscreen();
        QVERIFY(!c.isFullscreen());
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowFullScreen));
    }

    void neighbours_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("expected");
        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("last, next") << abc << "C" << "next" << "";
        QTest::newRow("last, previous") << abc << "C" << "" << "B";
        QTest::newRow("first, previous") << abc << "A" << "" << "";
        QTest::newRow("first, next") << abc << "A" << "next" << "B";
        QTest::newRow("twice, first counts") << QStringList{"A", "B", "A", "C"} << "A" << "next" << "B";
        QTest::newRow("not in the list") << abc << "Z" << "next" << "";
        QTest::newRow("empty list") << QStringList{} << "A" << "next" << "";
    }
    void neighbours()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, current);
        QFETCH(QString, direction);
        QFETCH(QString, expected);
        std::vector<EmbyItem> list;
        for (const QString &id : ids)
            list.push_back(episode(id, id, 0));
        const auto found = FvpPlayerController::findNextOrPreviousMediaId(list, current, direction);
        QCOMPARE(found ? found->Id.value_or(QString()) : QString(), expected);
    }

    void nearEnd_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("jump");
        QTest::newRow("exactly the threshold") << qint64(2700'900'000) << qint64(2520'200'000) << 180.0 << true;
        QTest::newRow("one second more") << qint64(2701'000'000) << qint64(2520'200'000) << 180.0 << false;
        QTest::newRow("unknown duration") << qint64(0) << qint64(0) << 180.0 << false;
        QTest::newRow("absent threshold") << qint64(600'000'000) << qint64(420'000'000) << -1.0 << true;
    }
    void nearEnd()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, position);
        QFETCH(double, threshold);
        QFETCH(bool, jump);
        // The rule as the second player reads it from its settings record, for an episode.
        std::optional<PlaySetting> setting = settings(false, 0, true);
        setting->jumpToNextThreshold = threshold < 0 ? std::nullopt : std::optional(threshold);
        QCOMPARE(playback::nearEnd(playback::jumpRuleOf(true, setting), std::chrono::microseconds(duration),
                                   std::chrono::microseconds(position)),
                 jump);
    }

    void durationLabel_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("reference");
        QTest::addColumn<QString>("text");
        constexpr qint64 s = 1'000'000;
        QTest::newRow("75 s of 30 min") << 75 * s << 1800 * s << "01:15";
        QTest::newRow("1 h of 1 h") << 3600 * s << 3600 * s << "60:00";
        QTest::newRow("1 h 0 min 1 s") << 3601 * s << qint64(-1) << "01:00:01";
        QTest::newRow("5 s of 2 h") << 5 * s << 7200 * s << "00:00:05";
        QTest::newRow("1 day") << 86400 * s << qint64(-1) << "24:00:00";
        QTest::newRow("25 h 1 min 1 s") << (25 * 3600 + 61) * s << qint64(-1) << "001:01:01:01";
        QTest::newRow("3 s of 50 h") << 3 * s << 50 * 3600 * s << "000:00:00:03";
        QTest::newRow("-5 s of 1 min") << -5 * s << 60 * s << "00:05";
        QTest::newRow("4000 s of 3000 s") << 4000 * s << 3000 * s << "66:40";
        QTest::newRow("1 h and 1 us as reference") << 3600 * s << 3600 * s + 1 << "01:00:00";
        QTest::newRow("42 s of 45 min 10 s") << 42 * s << 2710 * s << "00:42";
        QTest::newRow("42 s of 90 min") << 42 * s << 5400 * s << "00:00:42";
    }
    void durationLabel()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, reference);
        QFETCH(QString, text);
        QCOMPARE(DurationExtension::label(duration, reference == -1 ? std::nullopt : std::optional(reference)), text);
    }

    void subtitleFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cues");
        const QByteArray srt = "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>Hello</i>\r\nthere\r\n\r\n"
                               "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n";
        QTest::newRow("srt, in a cue") << srt << qint64(1'200'000) << "Hello\nthere" << 2;
        QTest::newRow("srt, between cues") << srt << qint64(2'700'000) << "" << 2;
        const QByteArray vtt = "WEBVTT\n\n00:01.000 --> 00:02.000 align:start\nFirst\n\n"
                               "01:00:00.000 --> 01:00:01.000\nLate\n";
        QTest::newRow("vtt") << vtt << qint64(1'500'000) << "First" << 2;
        QTest::newRow("vtt, hours") << vtt << qint64(3'600'500'000) << "Late" << 2;
        const QByteArray ass = "[Script Info]\nTitle: x\n\n[Events]\n"
                               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                               "Dialogue: 0,0:00:01.00,0:00:03.50,Default,,0,0,0,,{\\b1}Bold, with comma\\Nnext\n";
        QTest::newRow("ass") << ass << qint64(3'400'000) << "Bold, with comma\nnext" << 1;
        QTest::newRow("not a subtitle") << QByteArray("{\"a\":1}") << qint64(0) << "" << 0;
        // An hour count whose time would overflow is refused; the cue after it still reads.
        const QByteArray huge = "1\n99999999999999:00:00,000 --> 99999999999999:00:01,000\nNever\n\n"
                                "2\n00:00:01,000 --> 00:00:02,000\nShown\n";
        QTest::newRow("srt, huge hours") << huge << qint64(1'500'000) << "Shown" << 1;
        const QByteArray large = "1\n999999999:00:00,000 --> 999999999:00:01,000\nLate\n";
        QTest::newRow("srt, nine digits of hours") << large << qint64(999'999'999) * 3'600'000'000 + 500'000
                                                   << "Late" << 1;
    }
    void subtitleFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, at);
        QFETCH(QString, text);
        QFETCH(int, cues);
        const auto parsed = subtitles::parse(content);
        QCOMPARE(int(parsed.size()), cues);
        QCOMPARE(subtitles::textAt(parsed, at), text);
    }
};

QTEST_MAIN(TestFvpPlayerController)
#include "tst_fvp_player_controller.moc"
