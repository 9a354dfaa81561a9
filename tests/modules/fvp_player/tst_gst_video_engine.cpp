// The second player's GStreamer engine against the loopback server serving a 40 s clip with
// byte ranges: what the pipeline plays, read back from it, and what the server received.
#include "fvp_test_support.h"

#include "controllers/fvp_player_controller.h"
#include "engine/gst_video_engine.h"

#include "router/callback.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>

#include <glib.h>

#include <memory>

using namespace fvptest;

namespace {

constexpr int kWait = 30000;
constexpr qint64 kSecond = 1'000'000;
constexpr int kClipSeconds = 40;
const QByteArray kPath = "/emby/Videos/long/stream.mkv";

// The first byte of a "Range: bytes=a-" header, -1 without one.
qint64 rangeStart(const kvtest::RecordedRequest &request)
{
    const QByteArray range = request.header("range");
    if (!range.startsWith("bytes="))
        return -1;
    const QByteArray first = range.mid(6, range.indexOf('-') - 6);
    bool ok = false;
    const qint64 start = first.toLongLong(&ok);
    return ok ? start : -1;
}

} // namespace

class TestGstVideoEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_media;
    kvtest::FakeEmbyServer m_emby;
    qint64 m_clipBytes{0};
    PrefsService *m_prefs{nullptr};
    std::unique_ptr<PlayAPI> m_play;

    QString url() const { return m_emby.baseUrl() + QString::fromLatin1(kPath); }

    // An engine for the clip, initialised, drawing into `sink` when one is given.
    std::unique_ptr<GstVideoEngine> opened(QHash<QString, QString> headers = {{"user-agent", "kavul"}},
                                           QVideoSink *sink = nullptr)
    {
        auto engine = std::make_unique<GstVideoEngine>(QUrl(url()), std::move(headers));
        if (sink)
            engine->attachVideoOutput(sink);
        const auto outcome = kvtest::runTask(engine->initialize(), kWait);
        if (!outcome.finished() || !*outcome.value) {
            qWarning() << "initialisation failed:" << engine->errorDescription();
            return nullptr;
        }
        return engine;
    }

    // Ranged requests for a byte at or after `fraction` of the clip, less than 15 % of it
    // past that point, made since the last clearRequests.
    bool rangeRequestedNear(double fraction) const
    {
        for (const auto &request : m_emby.requestsTo(kPath)) {
            const qint64 start = rangeStart(request);
            if (start >= qint64(double(m_clipBytes) * (fraction - 0.15))
                && start <= qint64(double(m_clipBytes) * (fraction + 0.15)))
                return true;
        }
        return false;
    }

    static bool near(qint64 position, qint64 target) { return qAbs(position - target) < kSecond; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_media.isValid());
        const QString clip = playertest::makeVideo(m_media.path(), kClipSeconds);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        m_clipBytes = QFileInfo(clip).size();
        QVERIFY(m_emby.start());
        playertest::serveVideo(m_emby, kPath, clip);
        m_emby.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        m_prefs = registerPrefs(m_home.path());
        const Server server = serverAt(m_emby.host(), m_emby.port());
        storeServer(m_prefs, server);
        m_play = playertest::boundClient(server);
    }

    void cleanup() { m_emby.clearRequests(); }

    // Opened, it knows the clip's duration and size; played, the position the pipeline
    // answers moves on; every stream request carries the user agent and the other headers.
    void playsWithHeaders()
    {
        auto engine = opened({{"user-agent", "kavul"}, {"X-Emby-Client", "kavul-test"}});
        QVERIFY(engine);
        QVERIFY(engine->isInitialized());
        QVERIFY2(near(engine->duration(), kClipSeconds * kSecond), qPrintable(QString::number(engine->duration())));
        QCOMPARE(engine->size(), QSize(160, 90));
        QVERIFY(engine->position() < kSecond);
        engine->play();
        QVERIFY(engine->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 1'500'000, kWait);
        QVERIFY(engine->position() < 10 * kSecond);

        const auto requests = m_emby.requestsTo(kPath);
        QVERIFY(!requests.isEmpty());
        for (const auto &request : requests) {
            QCOMPARE(request.header("user-agent"), QByteArray("kavul"));
            QCOMPARE(request.header("x-emby-client"), QByteArray("kavul-test"));
        }
    }

    // A seek to 20 s, while playing or paused, lands within a second of it in the pipeline's
    // own position, is fetched from there with a byte range, and playback goes on from
    // there (or stays there when paused).
    void seeks_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("playing") << true;
        QTest::newRow("paused") << false;
    }
    void seeks()
    {
        QFETCH(bool, playing);
        auto engine = opened();
        QVERIFY(engine);
        engine->play();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > kSecond, kWait);
        if (!playing) {
            engine->pause();
            QVERIFY(!engine->isPlaying());
        }
        m_emby.clearRequests();
        engine->seekTo(20 * kSecond);
        QTRY_VERIFY_WITH_TIMEOUT(near(engine->position(), 20 * kSecond), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(rangeRequestedNear(0.5), kWait);

        QTest::qWait(1500);
        if (playing) {
            QVERIFY2(engine->position() > 20 * kSecond && engine->position() < 24 * kSecond,
                     qPrintable(QString::number(engine->position())));
        } else {
            QVERIFY2(near(engine->position(), 20 * kSecond), qPrintable(QString::number(engine->position())));
            QVERIFY(!engine->isPlaying());
            engine->play();
            QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 20'500'000, kWait);
        }
    }

    // An item with a saved position of 12 s starts there: the pipeline plays from about
    // 12 s, fetched from there, and the start report carries the 12 s.
    void startsAtSavedPosition()
    {
        SelectedMedia media;
        media.id = QStringLiteral("long");
        media.type = QStringLiteral("Movie");
        media.title = QStringLiteral("long clip");
        media.position = std::chrono::milliseconds(12'000);
        PlaySetting setting = PlaySetting::defaults();
        setting.enableSkipOpening = false;
        setting.enableJumpToNext = false;
        // Its DirectStreamUrl is /Videos/long/stream.mkv under the server's /emby.
        const QByteArray info = playbackInfo("long");
        bool handedBack = false;
        const QVariantMap args{{QStringLiteral("media"), QVariant::fromValue(media)},
                               {QStringLiteral("playerSetting"), QVariant::fromValue(setting)},
                               {QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(info)))},
                               {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([&handedBack](const QVariantList &) {
                                    handedBack = true;
                                }))}};
        FvpPlayerController controller(m_prefs, m_play.get(), nullptr);
        QVERIFY(kvtest::runTask(controller.start(args), kWait).finished());
        QTRY_VERIFY_WITH_TIMEOUT(controller.initialized(), kWait);
        GstVideoEngine *engine = controller.engineController();
        QVERIFY(engine);
        QCOMPARE(engine->dataSource().path(), QString::fromLatin1(kPath));
        QTRY_COMPARE_WITH_TIMEOUT(reportTicks(m_emby, "/emby/Sessions/Playing"), (QList<qint64>{120'000'000}), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 11 * kSecond, kWait);
        QVERIFY2(engine->position() < 15 * kSecond, qPrintable(QString::number(engine->position())));
        QVERIFY(rangeRequestedNear(0.3));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 13 * kSecond, kWait);
        controller.onClose();
        // onBack runs once the stop report has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(handedBack, kWait);
    }

    // Five openings in one process, each after seeks in the one before: each plays past 3 s
    // with frames reaching its sink all along, and each is closed with its pipeline gone.
    void reopensAfterSeeks()
    {
        // A half-disposed sink shows as a GLib critical or warning, from GStreamer or GObject.
        static QStringList complaints;
        complaints.clear();
        const GLogFunc previous = g_log_set_default_handler(
            [](const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
                if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR))
                    complaints << QString::fromUtf8(domain ? domain : "") + QStringLiteral(": ")
                                      + QString::fromUtf8(message);
            },
            nullptr);
        const auto restore = qScopeGuard([previous] { g_log_set_default_handler(previous, nullptr); });
        for (int round = 0; round < 5; ++round) {
            QVideoSink sink;
            QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
            auto engine = opened({{"user-agent", "kavul"}}, &sink);
            QVERIFY2(engine, qPrintable(QStringLiteral("round %1").arg(round)));
            engine->play();
            QTRY_VERIFY2_WITH_TIMEOUT(engine->position() > 3 * kSecond, qPrintable(QStringLiteral("round %1").arg(round)),
                                      kWait);
            // 10 frames a second: a picture that froze early would have far fewer.
            QVERIFY2(frames.size() > 20, qPrintable(QStringLiteral("round %1: %2 frames").arg(round).arg(frames.size())));
            QVERIFY(engine->framesShown() > 20);
            QCOMPARE(sink.videoFrame().size(), QSize(160, 90));

            // Playing on from the target: a slow poll may see it a little further on.
            QElapsedTimer sinceSeek;
            sinceSeek.start();
            engine->seekTo(25 * kSecond);
            QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 24 * kSecond
                                         && engine->position() < 26 * kSecond + sinceSeek.elapsed() * 1000,
                                     kWait);
            engine->pause();
            engine->seekTo(5 * kSecond);
            QTRY_VERIFY_WITH_TIMEOUT(near(engine->position(), 5 * kSecond), kWait);
            engine->dispose();
            QVERIFY(engine->isDisposed());
            QVERIFY(!engine->isPlaying());
            engine.reset();
        }
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    }

    // A rate set before the opening holds from the first frame: at 2 the pipeline's position
    // moves about two seconds a second; back at 1, about one.
    void rate()
    {
        auto engine = std::make_unique<GstVideoEngine>(QUrl(url()));
        engine->setPlaybackSpeed(2.0);
        QVERIFY(kvtest::runTask(engine->initialize(), kWait).finished());
        QCOMPARE(engine->playbackSpeed(), 2.0);
        engine->play();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 500'000, kWait);
        const auto advance = [&engine](int ms) {
            const qint64 from = engine->position();
            QElapsedTimer clock;
            clock.start();
            QTest::qWait(ms);
            return double(engine->position() - from) / 1000.0 / double(clock.elapsed());
        };
        const double fast = advance(2000);
        QVERIFY2(fast > 1.6 && fast < 2.4, qPrintable(QString::number(fast)));
        engine->setPlaybackSpeed(1.0);
        QTest::qWait(300);
        const double normal = advance(2000);
        QVERIFY2(normal > 0.7 && normal < 1.3, qPrintable(QString::number(normal)));
    }

    // Played to the end: completed, paused, the position on the end; play starts it again
    // from the beginning.
    void completesAndReplays()
    {
        auto engine = opened();
        QVERIFY(engine);
        engine->seekTo(38 * kSecond);
        engine->play();
        QTRY_VERIFY_WITH_TIMEOUT(engine->isCompleted(), kWait);
        QVERIFY(!engine->isPlaying());
        QCOMPARE(engine->position(), engine->duration());
        engine->play();
        QVERIFY(!engine->isCompleted());
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 500'000 && engine->position() < 5 * kSecond, kWait);
        QVERIFY(engine->isPlaying());
    }

    // An external subtitle comes through the program's HTTP exchange with the stream's
    // headers: a good file shows its cue; a server that never answers or sends far more than
    // a subtitle fails it with the reason in the log, and the video plays on.
    void externalSubtitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cues");
        QTest::addColumn<QString>("failure");
        QTest::newRow("good file") << "good" << 1 << "";
        QTest::newRow("never answers") << "silent" << -1 << "Request timed out after 10000 ms";
        QTest::newRow("300 MB, no length") << "huge" << -1 << "The answer is larger than 8 MiB";
        QTest::newRow("9 MiB announced") << "announced" << -1 << "The answer is larger than 8 MiB";
        QTest::newRow("missing") << "missing" << -1 << "HTTP 404 Not Found";
    }
    void externalSubtitle()
    {
        QFETCH(QString, kind);
        QFETCH(int, cues);
        QFETCH(QString, failure);
        kvtest::FakeEmbyServer side;
        QVERIFY(side.start());
        const QByteArray path = "/emby/Videos/long/Subtitles/4/Stream.srt";
        kvtest::FakeResponse answer = kvtest::FakeResponse::text(fvptest::kSrt);
        if (kind == u"silent") {
            side.setSilent(true);
        } else if (kind == u"huge") {
            answer.generatedBytes = 300LL << 20;
            answer.announceLength = false;
        } else if (kind == u"announced") {
            answer.body = QByteArray(9 << 20, 'x');
            answer.stallAt = 0; // only the announced length can end it
        }
        if (kind != u"missing")
            side.on("GET", path, answer);

        auto engine = opened({{"user-agent", "kavul"}, {"X-Emby-Token", "secret"}});
        QVERIFY(engine);
        engine->play();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 500'000, kWait);
        QSignalSpy loaded(engine.get(), &GstVideoEngine::externalSubtitleLoaded);
        if (!failure.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("external subtitle failed: ") + failure));
        QElapsedTimer clock;
        clock.start();
        engine->setExternalSubtitle(QUrl(side.url(QString::fromLatin1(path))));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 15000);
        QCOMPARE(loaded.first().first().toInt(), cues);
        QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
        if (kind == u"good") {
            QCOMPARE(engine->subtitleText(), QStringLiteral("external cue"));
            const auto requests = side.requestsTo(path);
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.first().header("user-agent"), QByteArray("kavul"));
            QCOMPARE(requests.first().header("x-emby-token"), QByteArray("secret"));
        } else {
            QCOMPARE(engine->subtitleText(), QString());
        }
        const qint64 at = engine->position();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > at + kSecond, kWait);
        QVERIFY(engine->isPlaying());
        QCOMPARE(engine->errorDescription(), QString());
    }

    // At rate 1.5, a seek a second before the end plays out that second: neither the
    // position the engine publishes nor the picture goes back further than a key frame's
    // distance from the target, and the stream ends on its end. Several rounds, as the
    // fault showed once in a few.
    void seekNearTheEndAtARate()
    {
        auto engine = std::make_unique<GstVideoEngine>(QUrl(url()));
        QVideoSink sink;
        engine->attachVideoOutput(&sink);
        engine->setPlaybackSpeed(1.5);
        QVERIFY(kvtest::runTask(engine->initialize(), kWait).finished());
        QVERIFY(engine->isInitialized());
        bool tracking = false;
        QList<qint64> positions;
        QList<qint64> pictures;
        connect(engine.get(), &GstVideoEngine::valueChanged, this, [&] {
            if (tracking)
                positions << engine->position();
        });
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
            if (tracking && frame.startTime() >= 0)
                pictures << frame.startTime();
        });
        engine->play();
        for (int round = 0; round < 4; ++round) {
            QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 500'000 && !engine->isCompleted(), kWait);
            const qint64 target = engine->duration() - kSecond;
            positions.clear();
            pictures.clear();
            tracking = true;
            engine->seekTo(target);
            QTRY_VERIFY_WITH_TIMEOUT(engine->isCompleted(), kWait);
            tracking = false;
            QCOMPARE(engine->position(), engine->duration());
            // Until the pipeline reaches the target the position may read where it was.
            const auto landed = [&](const QList<qint64> &seen) {
                return std::find_if(seen.cbegin(), seen.cend(), [&](qint64 at) { return at >= target - kSecond; });
            };
            QVERIFY(landed(positions) != positions.cend());
            for (auto it = landed(positions); it != positions.cend(); ++it)
                QVERIFY2(*it >= target - kSecond, qPrintable(QStringLiteral("round %1: position %2 us").arg(round).arg(*it)));
            QTRY_VERIFY(landed(pictures) != pictures.cend());
            for (auto it = landed(pictures); it != pictures.cend(); ++it)
                QVERIFY2(*it >= target - kSecond, qPrintable(QStringLiteral("round %1: picture %2 us").arg(round).arg(*it)));
            engine->play();
        }
    }

    // A stream the server does not have fails the initialisation with the source's text.
    void missingStream()
    {
        GstVideoEngine engine(QUrl(m_emby.baseUrl() + QStringLiteral("/emby/Videos/none/stream.mkv")));
        const auto outcome = kvtest::runTask(engine.initialize(), kWait);
        QVERIFY(outcome.finished());
        QVERIFY(!*outcome.value);
        QCOMPARE(engine.errorDescription(), QStringLiteral("Not Found"));
        QVERIFY(!engine.isInitialized());
    }
};

QTEST_MAIN(TestGstVideoEngine)
#include "tst_gst_video_engine.moc"
