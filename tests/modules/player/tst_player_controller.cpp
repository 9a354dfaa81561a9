// PlayerController with real libmpv: a tiny video made with ffmpeg, served with byte ranges
// by the fake Emby server, which also records the playback reports. No sound device here:
// the engine runs with "ao" "null".

#include "player_test_support.h"
#include "menu_texts.h"
#include "xvfb_display.h"

#include "bindings/player_binding.h"
#include "controllers/lifecycle.h"
#include "router/page_controller.h"
#include "controllers/player_controller.h"
#include "mpv/mpv_library.h"

#include "api/emby_api.h"
#include "router/callback.h"
#include "router/router.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class NoBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override {}
};

QByteArray playbackInfo(const QByteArray &item, int sources = 1)
{
    QByteArray list;
    for (int i = 0; i < sources; ++i) {
        if (i)
            list += ',';
        list += "{\"Id\":\"ms-" + item + '-' + QByteArray::number(i) + "\",\"Container\":\"mkv\","
                "\"DirectStreamUrl\":\"/videos/" + item + "/stream.mkv?Static=true\",\"Path\":\"/media/" + item +
                ".mkv\",\"Name\":\"" + item + " version " + QByteArray::number(i) + "\",\"MediaStreams\":["
                "{\"Type\":\"Video\",\"Codec\":\"mpeg4\",\"BitRate\":1500000,\"Width\":160,\"Height\":90},"
                "{\"Type\":\"Audio\",\"Codec\":\"pcm\",\"SampleRate\":22050,\"DisplayTitle\":\"PCM mono\",\"Title\":\"main\"},"
                "{\"Type\":\"Subtitle\",\"DisplayTitle\":\"Chinese\",\"Title\":\"\"},"
                "{\"Type\":\"Subtitle\",\"DisplayTitle\":\"English\",\"Title\":\"SDH\"}]}";
    }
    return "{\"MediaSources\":[" + list + "],\"PlaySessionId\":\"session-" + item + "\"}";
}

EmbyItem episode(const QString &id, const QString &name)
{
    EmbyItem item;
    item.Id = id;
    item.Name = name;
    item.Type = QStringLiteral("Episode");
    return item;
}

// A source of the clip with embedded subtitles: its streams in the server's order, an
// external subtitle (served by the fake server under /emby/Videos/...) before the
// embedded one, as Emby lists sidecar files.
QByteArray subtitledInfo(const QByteArray &item)
{
    return "{\"MediaSources\":[{\"Id\":\"ms-" + item + "\",\"Container\":\"mkv\",\"DirectStreamUrl\":\"/videos/" + item
           + "/stream.mkv\",\"Path\":\"\",\"Name\":\"v\",\"MediaStreams\":["
             "{\"Type\":\"Video\",\"Codec\":\"mpeg4\"},{\"Type\":\"Audio\",\"Codec\":\"pcm\"},"
             "{\"Type\":\"Subtitle\",\"DisplayTitle\":\"Sidecar\",\"IsExternal\":true,"
             "\"DeliveryUrl\":\"/Videos/" + item + "/ms/Subtitles/3/0/Stream.srt?api_key=SUB-SECRET\"},"
             "{\"Type\":\"Subtitle\",\"DisplayTitle\":\"Embedded\",\"IsExternal\":false}]}],"
             "\"PlaySessionId\":\"s-" + item + "\"}";
}

QByteArray srt(const QByteArray &line)
{
    return "1\n00:00:00,000 --> 00:00:30,000\n" + line + "\n\n";
}

SelectedMedia mediaOf(const QString &id, const QString &type, std::chrono::milliseconds position = 0ms)
{
    SelectedMedia media;
    media.id = id;
    media.seasonId = QStringLiteral("season-1");
    media.type = type;
    media.title = QStringLiteral("Title of ") + id;
    media.position = position;
    return media;
}

} // namespace

class TestPlayerController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    kvtest::FakeEmbyServer m_fake;
    PrefsService *m_prefs{nullptr};
    std::optional<Server> m_server;
    QString m_video;
    QString m_shortVideo;
    QString m_longVideo;
    kv::Router &router = kv::Router::instance();
    // The screen's video output, given each controller's video controller.
    std::unique_ptr<QQuickWindow> m_window;
    MpvVideoOutput *m_output{nullptr};

    // What onBack received, and how many stop reports had arrived by then.
    QVariantList m_handedBack;
    int m_stopsAtBack{-1};

    QVariant onBack()
    {
        return QVariant::fromValue(kv::Callback([this](const QVariantList &args) {
            m_handedBack = args;
            m_stopsAtBack = int(m_fake.requestsTo("/emby/Sessions/Playing/Stopped").size());
        }));
    }

    // With `waitForStart`, returns once the start-up has ended: in the error view, or with
    // the start report, its last step, received by `reports` (the server the play request
    // names).
    PlayerController *open(QVariantMap arguments, bool waitForStart = true, const kvtest::FakeEmbyServer *reports = nullptr)
    {
        const kvtest::FakeEmbyServer &server = reports ? *reports : m_fake;
        const qsizetype startsBefore = server.requestsTo("/emby/Sessions/Playing").size();
        kv::Route *route = router.toNamed(QStringLiteral("player"), {}, arguments);
        if (!route)
            return nullptr;
        auto *controller = kv::findPageController<PlayerController>(*route);
        connect(controller, &PlayerController::playerChanged, m_output,
                [this, controller] { m_output->setVideo(controller->videoController()); });
        const auto ended = [&server, controller, startsBefore] {
            return !controller->errorText().isEmpty()
                || server.requestsTo("/emby/Sessions/Playing").size() > startsBefore;
        };
        if (waitForStart && !QTest::qWaitFor(ended, 20000))
            return nullptr;
        return controller;
    }

    // What the engine was told to play: the track option as set, where the track property
    // reads back the track chosen automatically.
    static QString chosen(PlayerController *c, const char *option)
    {
        return c->player() ? c->player()->propertyText(option).value_or(QString()) : QString();
    }

    static MpvSetting setting(MpvSetting::Changes changes)
    {
        return MpvSetting::defaults().copyWith(changes);
    }

    QVariantMap request(const SelectedMedia &media, const MpvSetting &s, bool withInfo = true)
    {
        QVariantMap arguments{{QStringLiteral("media"), QVariant::fromValue(media)},
                              {QStringLiteral("playerSetting"), QVariant::fromValue(s)},
                              {QStringLiteral("onBack"), onBack()}};
        if (withInfo)
            arguments.insert(QStringLiteral("playBackinfo"),
                             QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(playbackInfo(media.id->toUtf8())))));
        return arguments;
    }

    QList<kvtest::RecordedRequest> reports(const QByteArray &path) const { return m_fake.requestsTo(path); }

    // The items of the start reports, in the order they came.
    QStringList startedItems() const
    {
        QStringList items;
        for (const auto &report : reports("/emby/Sessions/Playing"))
            items << playertest::textIn(report, "ItemId");
        return items;
    }

    qsizetype playbackInfoRequests() const
    {
        const auto all = m_fake.requests();
        return std::count_if(all.begin(), all.end(),
                             [](const kvtest::RecordedRequest &r) { return r.path().endsWith("/PlaybackInfo"); });
    }

    // The clip with one embedded subtitle track, served by `server` under /emby/videos/<item>/.
    void serveSubtitledClip(kvtest::FakeEmbyServer &server, const QByteArray &item)
    {
        const QString out = m_home.filePath(QStringLiteral("subtitled.mkv"));
        if (!QFile::exists(out)) {
            const QString embedded = m_home.filePath(QStringLiteral("embedded.srt"));
            QFile file(embedded);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(srt("from the file"));
            file.close();
            QVERIFY(playertest::runFfmpeg({QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-i"), m_video, QStringLiteral("-i"), embedded,
                                           QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                                           QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                                           QStringLiteral("-c:s"), QStringLiteral("srt"), out}));
        }
        playertest::serveVideo(server, "/emby/videos/" + item + "/stream.mkv", out);
        server.on("GET", "/emby/Videos/*", [](const kvtest::RecordedRequest &) {
            kvtest::FakeResponse response;
            response.contentType = "application/x-subrip";
            response.body = srt("from the sidecar");
            return response;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_video = playertest::makeVideo(m_home.path(), 8);
        m_shortVideo = playertest::makeVideo(m_home.path(), 2, QStringLiteral("short.mkv"));
        m_longVideo = playertest::makeVideo(m_home.path(), 30, QStringLiteral("long.mkv"));
        QVERIFY2(!m_video.isEmpty() && !m_shortVideo.isEmpty() && !m_longVideo.isEmpty(), "ffmpeg made no test video");
        MpvPlayer::setDefaultOptions({{"ao", "null"}});
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(320, 180);
        m_output = new MpvVideoOutput(m_window->contentItem());
        m_output->setSize(QSizeF(320, 180));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        m_prefs = playertest::registerPrefs(m_home.path());
        QVERIFY(m_fake.start());
        m_server = playertest::serverAt(m_fake.host(), m_fake.port());
        playertest::storeServer(m_prefs, *m_server);

        // The detail page below the player registered and bound both clients.
        auto &registry = kv::Registry::instance();
        auto *play = registry.put(new PlayAPI);
        play->setBaseURL(*m_server);
        auto *emby = registry.put(new EmbyAPI);
        emby->setBaseURL(*m_server);

        router.setRoutes({{QStringLiteral("/home"), std::make_shared<NoBinding>(), QUrl(QStringLiteral("qrc:/none.qml")),
                           kv::Transition::Standard, {}},
                          {QStringLiteral("/player"), std::make_shared<PlayerBinding>(),
                           QUrl(QStringLiteral("qrc:/none.qml")), kv::Transition::Standard, {}}});
    }

    void init()
    {
        router.reset();
        router.toNamed(QStringLiteral("/home"));
        m_fake.clearRequests();
        m_handedBack.clear();
        m_stopsAtBack = -1;
        m_fake.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        m_fake.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &r) {
            const QByteArray item = r.path().split('/').value(3);
            return kvtest::FakeResponse::json(playbackInfo(item));
        });
        m_fake.on("GET", "/emby/Shows/*", kvtest::FakeResponse::json(
            "{\"Items\":[{\"Id\":\"ep-1\",\"Name\":\"Episode 1\",\"Type\":\"Episode\"},"
            "{\"Id\":\"ep-2\",\"Name\":\"Episode 2\",\"Type\":\"Episode\"}]}"));
        playertest::serveVideo(m_fake, "/emby/videos/*", m_video);
        playertest::serveVideo(m_fake, "/emby/videos/short/stream.mkv", m_shortVideo);
    }

    void cleanup()
    {
        // A player still open sends its stop report and calls onBack once it is closed.
        const bool playerOpen = router.depth() > 1;
        router.reset();
        if (playerOpen)
            QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
        QCoreApplication::processEvents();
    }

    // A resumed episode opens at its position even with skip-opening on; every report
    // carries ticks of 100 ns; closing sends the stop report before onBack gets the
    // position.
    void resumedEpisodeReportsAndClose()
    {
        MpvSetting s = setting({.enableSkipOpening = true, .skipOpeningThreshold = 5.0, .playerbufferSize = 64.5});
        s.enableHardwareAcceleration.reset();
        // Long enough that a loaded machine cannot reach the end (and the next episode)
        // before the checks below.
        playertest::serveVideo(m_fake, "/emby/videos/ep-1/stream.mkv", m_longVideo);
        PlayerController *c = open(request(mediaOf(QStringLiteral("ep-1"), QStringLiteral("Episode"), 1500ms), s));
        QVERIFY(c);
        using Tester = QAbstractItemModelTester;
        Tester audioMenu(c->audioMenu(), Tester::FailureReportingMode::QtTest);
        Tester subtitleMenu(c->subtitleMenu(), Tester::FailureReportingMode::QtTest);
        Tester episodeList(c->episodeModel(), Tester::FailureReportingMode::QtTest);
        QVERIFY(kv::Registry::instance().isRegistered<Lifecycle>());
        QCOMPARE(c->errorText(), QString());
        QVERIFY(c->started());
        QCOMPARE(c->title(), QStringLiteral("Title of ep-1"));
        QCOMPARE(c->lastStart(), 1500000us);
        QVERIFY(c->player() && c->videoController());

        // Engine options.
        QCOMPARE(c->player()->propertyText("demuxer-max-bytes").value_or(QString()), QStringLiteral("67108864"));
        QCOMPARE(c->player()->propertyText("demuxer-max-back-bytes").value_or(QString()), QStringLiteral("67108864"));
        QCOMPARE(c->player()->propertyText("vo").value_or(QString()), QStringLiteral("libmpv"));
        QCOMPARE(c->player()->propertyText("hwdec").value_or(QString()), QStringLiteral("no")); // absent in the defaults
        QCOMPARE(c->player()->propertyText("sub-visibility").value_or(QString()), QStringLiteral("no"));
        QCOMPARE(c->player()->propertyText("sub-ass").value_or(QString()), QStringLiteral("no"));
        QVERIFY(c->player()->propertyText("demuxer-lavf-o")->contains(QStringLiteral("protocol_whitelist")));
        // The server reports a 160 x 90 picture.
        QCOMPARE(c->player()->propertyText("vd-lavc-threads").value_or(QString()),
                 QString::number(std::min(4, QThread::idealThreadCount() + 1)));

        // Frames reach the window through the render interface.
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->rendering(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c->videoParams().value(QStringLiteral("w")).toInt(), 160, 10000);

        // The stream, asked for with the user agent, from the current server's address.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake.requestsTo("/emby/videos/ep-1/stream.mkv").isEmpty(), 10000);
        for (const auto &r : m_fake.requestsTo("/emby/videos/ep-1/stream.mkv"))
            QCOMPARE(r.header("user-agent"), QByteArray("kavul"));

        // Ids, selects and media information of the chosen source.
        QCOMPARE(c->mediaId(), QStringLiteral("ep-1"));
        QCOMPARE(c->mediaSourceId(), QStringLiteral("ms-ep-1-0"));
        QCOMPARE(c->playSessionId(), QStringLiteral("session-ep-1"));
        QCOMPARE(c->subtitleSelects().size(), std::size_t(2));
        QCOMPARE(c->subtitleSelects()[1].displayTitle, QStringLiteral("English"));
        QCOMPARE(c->subtitleSelects()[1].title, QStringLiteral("SDH"));
        QCOMPARE(c->audioSelects().size(), std::size_t(1));
        // The menus name the engine's tracks after the server's streams.
        QTRY_COMPARE_WITH_TIMEOUT(playertest::menuTexts(*c->audioMenu()),
                                  (QStringList{"auto//0", "no//1", "PCM mono/main/2"}), 10000);
        QCOMPARE(playertest::menuTexts(*c->subtitleMenu()).mid(0, 2), (QStringList{"auto//0", "no//1"}));
        QCOMPARE(c->videoInfo().videoCodec, QStringLiteral("mpeg4"));
        QCOMPARE(c->videoInfo().videoBitrate, QStringLiteral("1.50 Mbps"));
        QCOMPARE(c->videoInfo().videoSize, QStringLiteral("160x90"));
        QCOMPARE(c->videoInfo().audioSampleRate, QStringLiteral("22050 Hz"));

        // The start report carries the resume position.
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size(), 1, 10000);
        const auto startReport = reports("/emby/Sessions/Playing").first();
        QCOMPARE(playertest::ticksIn(startReport), qint64(15000000));
        QCOMPARE(playertest::textIn(startReport, "ItemId"), QStringLiteral("ep-1"));
        QCOMPARE(playertest::textIn(startReport, "MediaSourceId"), QStringLiteral("ms-ep-1-0"));

        // The episode list, fetched for an episode opened without one.
        QTRY_COMPARE_WITH_TIMEOUT(c->episodes().size(), std::size_t(2), 10000);
        QCOMPARE(c->episodeModel()->ids(), (QStringList{"ep-1", "ep-2"}));
        const auto episodes = m_fake.requestsTo("/emby/Shows/season-1/Episodes");
        QCOMPARE(episodes.size(), 1);
        QVERIFY(episodes.first().query().contains("SeasonId=season-1"));

        // Progress every 3 s while playing.
        QTRY_VERIFY_WITH_TIMEOUT(!reports("/emby/Sessions/Playing/Progress").isEmpty(), 15000);
        const qint64 progress = playertest::ticksIn(reports("/emby/Sessions/Playing/Progress").first());
        QVERIFY2(progress > 15000000, qPrintable(QString::number(progress)));
        QCOMPARE(playertest::textIn(reports("/emby/Sessions/Playing/Progress").first(), "EventName"),
                 QStringLiteral("timeupdate"));
        QTRY_VERIFY2_WITH_TIMEOUT(c->player()->positionSeconds() > 1.5,
                                  qPrintable(QString::number(c->player()->positionSeconds())), 10000);

        router.back();
        QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
        const auto stops = reports("/emby/Sessions/Playing/Stopped");
        QCOMPARE(stops.size(), 1);
        QCOMPARE(m_stopsAtBack, 1);
        const qint64 stopTicks = playertest::ticksIn(stops.first());
        QVERIFY(stopTicks >= progress);
        // onBack gets the same position, in milliseconds.
        QCOMPARE(m_handedBack.first().toLongLong(), stopTicks / 10000);
        QCOMPARE(stops.first().header("x-emby-token"), QByteArray("tok-SECRET"));
    }

    // At position zero with skip-opening on, the engine starts at the threshold and the
    // start report carries no position.
    void decoderThreadsFollowThePictureSize_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("threads");
        QTest::newRow("size unknown") << qint64(0) << qint64(0) << 8 << 0;
        QTest::newRow("width only") << qint64(1280) << qint64(0) << 8 << 0;
        QTest::newRow("720p") << qint64(1280) << qint64(720) << 8 << 4;
        QTest::newRow("smaller") << qint64(640) << qint64(360) << 8 << 4;
        QTest::newRow("1080p") << qint64(1920) << qint64(1080) << 8 << 6;
        QTest::newRow("1088 lines") << qint64(1920) << qint64(1088) << 16 << 6;
        QTest::newRow("past full HD: libmpv's own choice") << qint64(2560) << qint64(1440) << 8 << 0;
        QTest::newRow("4K") << qint64(3840) << qint64(2160) << 32 << 0;
        QTest::newRow("two processors") << qint64(1280) << qint64(720) << 2 << 3;
        QTest::newRow("processors unknown") << qint64(1920) << qint64(1080) << 0 << 2;
    }
    void decoderThreadsFollowThePictureSize()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(int, processors);
        QFETCH(int, threads);
        QCOMPARE(PlayerController::decoderThreads(width, height, processors), threads);
    }

    void skipOpeningAtZero()
    {
        const MpvSetting s = setting({.enableLibass = false, .enableSkipOpening = true,
                                      .skipOpeningThreshold = 3.7, .enableHardwareAcceleration = true});
        QVariantMap arguments = request(mediaOf(QStringLiteral("ep-1"), QStringLiteral("Episode")), s);
        arguments.insert(QStringLiteral("enableLibass"), true);
        arguments.insert(QStringLiteral("episodes"),
                         QVariantList{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One")))});
        PlayerController *c = open(arguments);
        QVERIFY(c);
        QCOMPARE(c->lastStart(), 3000000us);
        // The test's window renders too: without a graphics processor hardware decoding goes off.
        QTRY_COMPARE(c->player()->propertyText("hwdec").value_or(QString()),
                     playertest::glRendersOnProcessor() ? QStringLiteral("no") : QStringLiteral("auto-safe"));
        QCOMPARE(c->player()->propertyText("sub-ass").value_or(QString()), QStringLiteral("yes"));
        QCOMPARE(c->player()->propertyText("sub-visibility").value_or(QString()), QStringLiteral("yes"));
        QCOMPARE(c->player()->propertyText("secondary-sub-visibility").value_or(QString()), QStringLiteral("yes"));
        QVERIFY(c->enableLibass());
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size(), 1, 10000);
        QCOMPARE(playertest::ticksIn(reports("/emby/Sessions/Playing").first()), qint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(c->player()->positionSeconds() >= 3.0, 10000);
        // The list given is used; nothing is fetched.
        QCOMPARE(c->episodes().size(), std::size_t(1));
        QVERIFY(m_fake.requestsTo("/emby/Shows/season-1/Episodes").isEmpty());
    }

    // The engine's audio list is "auto", "no" and one track: the stored index moves on by 2
    // over the leading entries, and an index past the end applies "auto".
    void trackListShift_data()
    {
        QTest::addColumn<int>("audioIndex");
        QTest::addColumn<int>("storedIndex");
        QTest::addColumn<int>("audioChoice");
        QTest::addColumn<QString>("engineAid");

        QTest::newRow("first stream") << 0 << 2 << 2 << "1";
        QTest::newRow("past the end") << 1 << 3 << 0 << "auto";
    }

    void trackListShift()
    {
        QFETCH(int, audioIndex);
        QFETCH(int, storedIndex);
        QFETCH(int, audioChoice);
        QFETCH(QString, engineAid);
        SelectedMedia media = mediaOf(QStringLiteral("film-1"), QStringLiteral("Movie"));
        media.audioIndex = audioIndex;
        PlayerController *c = open(request(media, setting({})), false);
        QVERIFY(c);
        // The engine's first list, before the file is open, holds only "auto" and "no".
        QTRY_COMPARE_WITH_TIMEOUT(c->audioTracks().size(), 3, 20000);
        // The choice reaches the engine once it has buffered.
        QTRY_COMPARE_WITH_TIMEOUT(chosen(c, "options/aid"), engineAid, 10000);
        QCOMPARE(c->audioTracks().at(audioChoice).id, engineAid);
        // Only "auto" and "no" for subtitles: entry 0 is applied, the index stays.
        QCOMPARE(chosen(c, "options/sid"), c->subtitleTracks().at(0).id);
        QCOMPARE(c->subtitleTrackIndex(), 0);
        QCOMPARE(c->audioTrackIndex(), storedIndex);
        QCOMPARE(c->audioTracks().size(), 3);
        // "auto" picks the one track.
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->propertyText("aid").value_or(QString()), QStringLiteral("1"), 5000);

        // A later list of the same item (here: a subtitle added to the engine) keeps the
        // stored index and applies it again: an audio choice changed on the engine alone
        // is set back.
        QVERIFY(c->player()->setPropertyText("aid", QStringLiteral("no")));
        QSignalSpy tracks(c->player(), &MpvPlayer::tracksChanged);
        QVERIFY(kvtest::runTask(c->player()->addSubtitle(QStringLiteral("memory://1\n00:00:00,000 --> 00:00:09,000\nx\n"),
                                                         QString()))
                    .finished());
        QTRY_VERIFY_WITH_TIMEOUT(!tracks.isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chosen(c, "options/aid"), engineAid, 10000);
        QCOMPARE(c->audioTrackIndex(), storedIndex);
        QCOMPARE(c->audioTracks().at(audioChoice).id, engineAid);

        // A pick stores the position of the last entry with that id.
        c->pickAudioTrack(1);
        QCOMPARE(c->audioTrackIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->propertyText("aid").value_or(QString()), QStringLiteral("no"), 5000);
    }

    // Another episode in the same player: its first list shifts from the stream position
    // the user wanted, once, so the choice stays on the same stream.
    void switchKeepsTheChosenStream()
    {
        SelectedMedia media = mediaOf(QStringLiteral("ep-1"), QStringLiteral("Episode"));
        media.audioIndex = 0;
        PlayerController *c = open(request(media, setting({})));
        QVERIFY(c);
        // Entry 2 of the engine's list is the server's first audio stream, the engine's track 1.
        QTRY_COMPARE_WITH_TIMEOUT(chosen(c, "options/aid"), QStringLiteral("1"), 10000);
        QCOMPARE(c->audioTrackIndex(), 2);
        // Changed on the engine alone: only the choice made for the new item sets it back.
        QVERIFY(c->player()->setPropertyText("aid", QStringLiteral("no")));
        c->switchMedia(QStringLiteral("ep-2"));
        // The switch ends with the new item's start report.
        QTRY_VERIFY_WITH_TIMEOUT(startedItems().contains(QStringLiteral("ep-2")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(c->audioTracks().size() == 3 && chosen(c, "options/aid") == c->audioTracks().at(2).id,
                                 10000);
        QCOMPARE(c->audioTrackIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->propertyText("aid").value_or(QString()), QStringLiteral("1"), 5000);
    }

    // External subtitle streams of the source reach the engine before the choice is applied,
    // from the stream's server with the stream's headers, and the engine's list follows the
    // source's order, so a subtitle index means the same stream in both.
    void externalSubtitles_data()
    {
        QTest::addColumn<int>("subtitleIndex");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<bool>("external");

        QTest::newRow("the sidecar file, listed first") << 0 << "from the sidecar" << true;
        QTest::newRow("the embedded track, listed after it") << 1 << "from the file" << false;
    }
    void externalSubtitles()
    {
        QFETCH(int, subtitleIndex);
        QFETCH(QString, shownText);
        QFETCH(bool, external);
        serveSubtitledClip(m_fake, "subbed");
        SelectedMedia media = mediaOf(QStringLiteral("subbed"), QStringLiteral("Movie"));
        media.subtitleIndex = subtitleIndex;
        QVariantMap arguments = request(media, setting({}), false);
        arguments.insert(QStringLiteral("playBackinfo"),
                         QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(subtitledInfo("subbed")))));
        PlayerController *c = open(arguments, false);
        QVERIFY(c);
        // Applied once, to the whole list: the first choice the engine is given is already
        // the stream's entry in the list of four.
        QTRY_VERIFY_WITH_TIMEOUT(!chosen(c, "options/sid").isEmpty() && chosen(c, "options/sid") != QLatin1String("auto"),
                                 20000);
        QCOMPARE(c->subtitleTracks().size(), 4);
        QCOMPARE(c->subtitleTrackIndex(), subtitleIndex + 2);
        QCOMPARE(chosen(c, "options/sid"), c->subtitleTracks().at(subtitleIndex + 2).id);
        const QString sidecar = QStringLiteral("http://%1:%2/emby/Videos/subbed/ms/Subtitles/3/0/Stream.srt?api_key=SUB-SECRET")
                                    .arg(m_fake.host())
                                    .arg(m_fake.port());
        QCOMPARE(c->subtitleTracks().at(2).externalFile, sidecar);
        QVERIFY(c->subtitleTracks().at(3).externalFile.isEmpty());
        const auto fetched = m_fake.requestsTo("/emby/Videos/subbed/ms/Subtitles/3/0/Stream.srt");
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched.first().header("user-agent"), QByteArray("kavul"));

        const QString sid = c->subtitleTracks().at(subtitleIndex + 2).id;
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->propertyText("sid").value_or(QString()), sid, 5000);
        QCOMPARE(!c->player()->propertyValue("current-tracks/sub/external-filename").toString().isEmpty(), external);
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->subtitleText(), shownText, 10000);
    }

    // A server saved with an IPv6 literal address ("http://[::1]:port" in the form): the
    // stream, its sidecar subtitle and the reports all reach that server, and the clip plays.
    void playsFromAnIpv6Server()
    {
        kvtest::FakeEmbyServer six;
        QVERIFY(six.startOnIpv6Loopback());
        six.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        serveSubtitledClip(six, "six");
        const Server server = playertest::serverAt(six.host(), six.port());
        QCOMPARE(server.host, std::optional(QStringLiteral("::1")));
        auto &registry = kv::Registry::instance();
        const auto bindTo = [&](const Server &s) {
            playertest::storeServer(m_prefs, s);
            registry.find<PlayAPI>()->setBaseURL(s);
            registry.find<EmbyAPI>()->setBaseURL(s);
        };
        bindTo(server);
        const auto restore = qScopeGuard([&] { bindTo(*m_server); });

        SelectedMedia media = mediaOf(QStringLiteral("six"), QStringLiteral("Movie"));
        media.subtitleIndex = 0;
        QVariantMap arguments = request(media, setting({}), false);
        arguments.insert(QStringLiteral("playBackinfo"),
                         QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(subtitledInfo("six")))));
        PlayerController *c = open(arguments, true, &six);
        QVERIFY(c);
        QCOMPARE(c->errorText(), QString());
        QTRY_VERIFY2_WITH_TIMEOUT(c->player()->positionSeconds() > 1.0,
                                  qPrintable(QString::number(c->player()->positionSeconds())), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);
        QVERIFY(!six.requestsTo("/emby/videos/six/stream.mkv").isEmpty());
        QCOMPARE(c->subtitleTracks().at(2).externalFile,
                 QStringLiteral("http://[::1]:%1/emby/Videos/six/ms/Subtitles/3/0/Stream.srt?api_key=SUB-SECRET")
                     .arg(six.port()));
        QTRY_COMPARE_WITH_TIMEOUT(six.requestsTo("/emby/Videos/six/ms/Subtitles/3/0/Stream.srt").size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->subtitleText(), QStringLiteral("from the sidecar"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(six.requestsTo("/emby/Sessions/Playing").size(), 1, 10000);

        router.back();
        QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
        QCOMPARE(six.requestsTo("/emby/Sessions/Playing/Stopped").size(), 1);
        QVERIFY(m_fake.requestsTo("/emby/videos/six/stream.mkv").isEmpty());
    }

    // loadfile in libmpv's named form: every key is an argument libmpv itself lists for the
    // command, here (0.35: url, flags, options) and in 0.38 and later (url, flags, index,
    // options), where the positional form would read the options as an index.
    void loadCommandUsesNamedArguments()
    {
        PlayerController *c = open(request(mediaOf(QStringLiteral("film-9"), QStringLiteral("Movie"), 2000ms), setting({})));
        QVERIFY(c);
        QCOMPARE(c->errorText(), QString());
        QStringList engineArgs;
        for (const QVariant &command : c->player()->propertyValue("command-list").toList()) {
            const QVariantMap entry = command.toMap();
            if (entry.value(QStringLiteral("name")).toString() != QLatin1String("loadfile"))
                continue;
            for (const QVariant &arg : entry.value(QStringLiteral("args")).toList())
                engineArgs << arg.toMap().value(QStringLiteral("name")).toString();
        }
        QVERIFY2(engineArgs.size() >= 3, qPrintable(engineArgs.join(u',')));
        const QStringList newerArgs{QStringLiteral("url"), QStringLiteral("flags"), QStringLiteral("index"),
                                    QStringLiteral("options")};
        QCOMPARE(newerArgs.indexOf(QStringLiteral("options")), 3);

        const QVariantMap command =
            MpvPlayer::loadCommand(QStringLiteral("http://h/x"), QStringLiteral("replace"),
                                   {{QStringLiteral("start"), QStringLiteral("2.000")}});
        QCOMPARE(command.value(QStringLiteral("name")).toString(), QStringLiteral("loadfile"));
        for (auto it = command.begin(); it != command.end(); ++it) {
            if (it.key() == QLatin1String("name"))
                continue;
            QVERIFY2(engineArgs.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(newerArgs.contains(it.key()), qPrintable(it.key()));
        }
        QCOMPARE(command.value(QStringLiteral("options")).toMap().value(QStringLiteral("start")).toString(),
                 QStringLiteral("2.000"));
        // The engine took the options of the real open: its start and its header.
        QTRY_VERIFY_WITH_TIMEOUT(c->player()->positionSeconds() >= 2.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake.requestsTo("/emby/videos/film-9/stream.mkv").isEmpty(), 10000);
        QCOMPARE(m_fake.requestsTo("/emby/videos/film-9/stream.mkv").first().header("user-agent"), QByteArray("kavul"));
    }

    // A resume point past the end: the position the screen and the stop report read stays
    // within the duration.
    void positionStaysWithinTheDuration()
    {
        PlayerController *c = open(request(mediaOf(QStringLiteral("film-8"), QStringLiteral("Movie"), 2500000ms), setting({})),
                                   false);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->player(), 10000);
        MpvPlayer *p = c->player();
        QList<std::pair<double, double>> seen;
        connect(p, &MpvPlayer::positionChanged, this, [&seen, p] { seen.append({p->positionSeconds(), p->durationSeconds()}); });
        QTRY_VERIFY_WITH_TIMEOUT(p->durationSeconds() > 0 && !seen.isEmpty(), 20000);
        QTest::qWait(1000);
        for (const auto &[position, duration] : seen)
            QVERIFY2(position <= (duration > 0 ? duration : 8.5),
                     qPrintable(QStringLiteral("%1 / %2").arg(position).arg(duration)));
    }

    // A stream that fails: the engine's log lines and errors, and the error the screen
    // shows, carry no credential; the web-video helper is off, so the address goes to no
    // other program.
    void failingStreamLeaksNoToken()
    {
        const QByteArray info = playertest::infoStreamingFrom("/nothing/gone.mkv?Static=true&api_key=TOKEN-SECRET");
        m_fake.on("GET", "/emby/nothing/*", kvtest::FakeResponse::empty(404));
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            messages << m;
        });
        QVariantMap arguments = request(mediaOf(QStringLiteral("gone"), QStringLiteral("Movie")), setting({}), false);
        arguments.insert(QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(info))));
        PlayerController *c = open(arguments, false);
        QStringList engineTexts;
        if (c) {
            QTRY_VERIFY_WITH_TIMEOUT(c->player(), 10000);
            connect(c->player(), &MpvPlayer::logMessage, this,
                    [&engineTexts](const QString &, const QString &, const QString &text) { engineTexts << text; });
            connect(c->player(), &MpvPlayer::errorOccurred, this, [&engineTexts](const QString &text) { engineTexts << text; });
            (void)QTest::qWaitFor([c] { return !c->errorText().isEmpty(); }, 20000);
        }
        qInstallMessageHandler(previous);
        QVERIFY(c);
        QVERIFY(!c->errorText().isEmpty());
        QVERIFY(c);
        QCOMPARE(c->player()->propertyText("ytdl").value_or(QString()), QStringLiteral("no"));
        QVERIFY(!m_fake.requestsTo("/emby/nothing/gone.mkv").isEmpty());
        QVERIFY(std::any_of(engineTexts.begin(), engineTexts.end(),
                            [](const QString &t) { return t.contains(QLatin1String("api_key=***")); }));
        for (const QString &text : engineTexts + messages + QStringList{c->errorText()})
            QVERIFY2(!text.contains(QLatin1String("TOKEN-SECRET")), qPrintable(text));
    }

    void maskCredentials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("query") << "Opening http://h/v?Static=true&api_key=abc123&x=1"
                               << "Opening http://h/v?Static=true&api_key=***&x=1";
        QTest::newRow("first query key, any case") << "http://h/v?API_KEY=abc" << "http://h/v?API_KEY=***";
        QTest::newRow("encoded") << "url=http%3A//h/v%3Fapi_key%3Dabc%26y" << "url=http%3A//h/v%3Fapi_key%3D***%26y";
        QTest::newRow("header line") << "X-Emby-Token: abc, user-agent: kavul" << "X-Emby-Token: ***, user-agent: kavul";
        QTest::newRow("quoted token") << "Emby UserId=\"u\", Token=\"abc\"" << "Emby UserId=\"u\", Token=\"***\"";
        QTest::newRow("nothing secret") << "tokens are fine; mytoken=1" << "tokens are fine; mytoken=1";
    }
    void maskCredentials()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(mpvlib::maskCredentials(text), masked);
    }

    // A stream refused for TLS (a server whose certificate the engine does not trust): the
    // error view's text, not a black screen; the refresh fails the same way.
    void tlsRefusedStreamShowsTheError()
    {
        playertest::TlsServer tls(m_home.path());
        QVERIFY2(tls.listening(), "openssl s_server did not start");
        const QByteArray info = playertest::infoStreamingFrom(
            "https://127.0.0.1:" + QByteArray::number(tls.port()) + "/videos/secure/stream.mkv?api_key=TLS-SECRET");
        QVariantMap arguments = request(mediaOf(QStringLiteral("tls"), QStringLiteral("Movie")), setting({}), false);
        arguments.insert(QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(info))));
        PlayerController *c = open(arguments, false);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(!c->errorText().isEmpty(), 20000);
        QVERIFY2(!c->errorText().contains(QLatin1String("TLS-SECRET")), qPrintable(c->errorText()));
        // The engine's reason. The certificate's own line comes from ffmpeg, which libmpv
        // hands to one core per process, so an earlier core may have taken it.
        QVERIFY2(c->errorText().contains(QLatin1String("Failed to open")),
                 qPrintable(c->errorText()));
        QVERIFY(c->player());
        QVERIFY(!c->player()->playing());
        QVERIFY(kvtest::runTask(c->retry()).finished());
        QTRY_VERIFY_WITH_TIMEOUT(!c->errorText().isEmpty(), 20000);
    }

    // Completion pauses the engine and sends one stop report; the screen stays.
    void completionSendsStopReport()
    {
        SelectedMedia media = mediaOf(QStringLiteral("short"), QStringLiteral("Movie"));
        PlayerController *c = open(request(media, setting({})));
        QVERIFY(c);
        const int depth = router.depth();
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing/Stopped").size(), 1, 20000);
        QTRY_VERIFY(!c->player()->playing());
        QVERIFY(playertest::ticksIn(reports("/emby/Sessions/Playing/Stopped").first()) > 0);
        QCOMPARE(router.depth(), depth);
        QVERIFY(m_handedBack.isEmpty());
    }

    // Closed before the engine exists: no stop report, and onBack gets no position.
    void closedBeforeTheEngine()
    {
        m_fake.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &r) {
            auto response = kvtest::FakeResponse::json(playbackInfo(r.path().split('/').value(3)));
            response.delayMs = 1500;
            return response;
        });
        PlayerController *c = open(request(mediaOf(QStringLiteral("film-2"), QStringLiteral("Movie")), setting({}), false),
                                   false);
        QVERIFY(c);
        QVERIFY(!c->started());
        router.back();
        QTRY_COMPARE_WITH_TIMEOUT(m_handedBack.size(), 1, 10000);
        QVERIFY(m_handedBack.first().isNull());
        QTest::qWait(1800); // the late answer reaches nobody
        QVERIFY(reports("/emby/Sessions/Playing/Stopped").isEmpty());
    }

    // Without playback information the item id is fetched first; without an item the
    // start fails into the error view, and its refresh fails again.
    void startWithoutMediaShowsTheError()
    {
        PlayerController *c = open({{QStringLiteral("onBack"), onBack()}});
        QVERIFY(c);
        QVERIFY(!c->errorText().isEmpty());
        QVERIFY(!c->player());
        const auto outcome = kvtest::runTask(c->retry());
        QVERIFY(outcome.finished());
        QCOMPARE(c->errorText(), QStringLiteral("the player was not created"));
    }

    // Near the end of an episode the next one plays in the same player, from the
    // skip-opening start, with a start report without position.
    void jumpsToTheNextEpisode()
    {
        const MpvSetting s = setting({.enableJumpToNext = true, .jumpToNextThreshold = 180.0,
                                      .enableSkipOpening = true, .skipOpeningThreshold = 1.0});
        QVariantMap arguments = request(mediaOf(QStringLiteral("ep-1"), QStringLiteral("Episode"), 500ms), s);
        arguments.insert(QStringLiteral("episodes"),
                         QVariantList{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One"))),
                                      QVariant::fromValue(episode(QStringLiteral("ep-2"), QStringLiteral("Two")))});
        PlayerController *c = open(arguments);
        QVERIFY(c);
        // The switch ends with the next item's start report.
        QTRY_VERIFY_WITH_TIMEOUT(startedItems().size() >= 2, 20000);
        QCOMPARE(startedItems().value(1), QStringLiteral("ep-2"));
        QCOMPARE(c->mediaId(), QStringLiteral("ep-2"));
        QCOMPARE(c->title(), QStringLiteral("Two"));
        QCOMPARE(c->mediaSourceId(), QStringLiteral("ms-ep-2-0"));
        QCOMPARE(c->playSessionId(), QStringLiteral("session-ep-2"));
        QCOMPARE(c->lastStart(), 1000000us);
        const auto starts = reports("/emby/Sessions/Playing");
        QCOMPARE(starts.size(), 2);
        QCOMPARE(playertest::textIn(starts[1], "ItemId"), QStringLiteral("ep-2"));
        QCOMPARE(playertest::ticksIn(starts[1]), qint64(0));
        // No stop report for the item left.
        QVERIFY(reports("/emby/Sessions/Playing/Stopped").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake.requestsTo("/emby/videos/ep-2/stream.mkv").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(c->player()->playing(), 10000);

        // The last episode has no next one (no switch: nothing asked, nothing started);
        // previous goes back.
        const qsizetype asked = playbackInfoRequests();
        c->playNext();
        QTest::qWait(500);
        QCOMPARE(playbackInfoRequests(), asked);
        QCOMPARE(startedItems().size(), 2);
        QCOMPARE(c->mediaId(), QStringLiteral("ep-2"));
        c->playPrevious();
        QTRY_COMPARE_WITH_TIMEOUT(c->mediaId(), QStringLiteral("ep-1"), 10000);
        QCOMPARE(c->title(), QStringLiteral("One"));
    }

    // A switch without playback information stays paused on the item it had.
    void switchWithoutPlaybackInfo()
    {
        PlayerController *c = open(request(mediaOf(QStringLiteral("ep-1"), QStringLiteral("Episode")), setting({})));
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->player()->playing(), 10000);
        m_fake.on("POST", "/emby/Items/*", kvtest::FakeResponse::empty(404));
        c->switchMedia(QStringLiteral("ep-9"));
        // The switch ends with the server's answer, without an item: nothing started.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake.requestsTo("/emby/Items/ep-9/PlaybackInfo").isEmpty(), 10000);
        QTest::qWait(300);
        QCOMPARE(startedItems(), QStringList{QStringLiteral("ep-1")});
        QCOMPARE(c->mediaId(), QStringLiteral("ep-1"));
        QTRY_VERIFY(!c->player()->playing());
    }

    // The entries of a track menu from the engine's tracks and the server's streams.
    void menuRows_data()
    {
        QTest::addColumn<QStringList>("tracks");  // engine tracks past "auto" and "no": "id/title"
        QTest::addColumn<QStringList>("streams"); // the server's: "displayTitle/title"
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no engine tracks yet") << QStringList{} << QStringList{"English/SDH"}
                                              << QStringList{"auto//0", "no//1"};
        QTest::newRow("named after the streams") << QStringList{"1/eng", "2/"} << QStringList{"English/SDH", "French/"}
                                                 << QStringList{"auto//0", "no//1", "English/SDH/2", "French//3"};
        QTest::newRow("no server streams") << QStringList{"1/eng"} << QStringList{} << QStringList{"auto//0", "no//1"};
        QTest::newRow("past the server's list") << QStringList{"1/", "2/added", "3/"} << QStringList{"English/"}
                                                << QStringList{"auto//0", "no//1", "English//2", "added//3", "3//4"};
    }
    void menuRows()
    {
        QFETCH(QStringList, tracks);
        QFETCH(QStringList, streams);
        QFETCH(QStringList, rows);
        QList<MpvTrack> engine{MpvTrack::automatic(), MpvTrack::off()};
        for (const QString &track : tracks)
            engine.append({track.section(QLatin1Char('/'), 0, 0), track.section(QLatin1Char('/'), 1), {}, {}, {}});
        std::vector<TrackSelect> selects;
        for (const QString &stream : streams)
            selects.push_back({stream.section(QLatin1Char('/'), 0, 0), stream.section(QLatin1Char('/'), 1)});
        TrackMenuModel model;
        model.setRows(PlayerController::menuRows(engine, selects));
        QCOMPARE(playertest::menuTexts(model), rows);
    }
};

KAVUL_PLAYER_TEST_MAIN(TestPlayerController)
#include "tst_player_controller.moc"
