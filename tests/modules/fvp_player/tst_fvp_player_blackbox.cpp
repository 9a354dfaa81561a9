// The second player as a user reaches it, on an X display with OpenGL: a film with a saved
// position on its detail page, "enable MPV" off, Play. The picture moves, and the server is
// told the position that really plays.
#include "../emby_media_detail/media_detail_test_support.h"
#include "../player/player_test_support.h"
#include "../player/xvfb_display.h"
#include "view_test_support.h"
#include "screen_test.h"

#include "bindings/fvp_player_binding.h"
#include "components/images/image_cache.h"
#include "controllers/fvp_player_controller.h"
#include "models/settings.h"
#include "theme/theme.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kWait = 30000;
constexpr qint64 kTicksPerSecond = 10'000'000;

// The share of pixels that differ between two grabs of the same area.
double changed(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
        }
    }
    return double(differing) / double(qint64(a.width()) * a.height());
}

} // namespace

class TestFvpPlayerBlackbox : public kvtest::ScreenTest
{
    Q_OBJECT

    QTemporaryDir m_media;

    QQuickItem *visibleItem(const QString &name) const { return ui.onScreenItems(name).value(0); }

    // The middle of the item, clear of the bars, the rate stepper and the seek label.
    QImage grab(QQuickItem *item) const
    {
        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF area = whole.adjusted(whole.width() * 0.1, whole.height() * 0.15, -whole.width() * 0.2,
                                           -whole.height() * 0.3);
        const qreal ratio = ui.window()->devicePixelRatio();
        return ui.window()->grabWindow().copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        const QString clip = playertest::makeVideo(m_media.path(), 40);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        QVERIFY(startScreens());
        detailtest::storeServers(m_prefs, {detailtest::serverAt(m_emby.host(), m_emby.port())});
        PlaySetting setting = PlaySetting::defaults();
        setting.enableMPV = false;
        m_prefs->setPlaySetting(setting.serialize());
        QVERIFY(kvtest::runTask(m_prefs->save()).finished());

        // A film saved at 12 s; its one source streams the clip with byte ranges.
        const kv::Json sources = kv::Json::array({detailtest::source("ms0", "Film", "mkv", {{"Video", "MPEG4"}})});
        const kv::Json item = detailtest::film(
            "m1", sources, {{"IsFavorite", false}, {"Played", false}, {"PlaybackPositionTicks", 12 * kTicksPerSecond}});
        m_emby.on("GET", detailtest::itemPath("m1"), kvtest::FakeResponse::json(detailtest::dumped(item)));
        m_emby.on("POST", detailtest::playbackPath("m1"),
                  kvtest::FakeResponse::json(detailtest::dumped(detailtest::playback(sources))));
        m_emby.on("GET", "/emby/Items/*", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        m_emby.on("GET", "/emby/Users/user-1/Items/*", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        playertest::serveVideo(m_emby, "/emby/videos/ms0/stream", clip);
        m_emby.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));

        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-media-detail/:id"), std::make_shared<EmbyMediaDetailBinding>(),
                           kvtest::modulePage(QStringLiteral("emby_media_detail"),
                                              QStringLiteral("emby_media_detail_view.qml")),
                           kv::Transition::None, {}},
                          {QStringLiteral("/fvp-player"), std::make_shared<FvpPlayerBinding>(),
                           kvtest::modulePage(QStringLiteral("fvp_player"), QStringLiteral("fvp_player_view.qml")),
                           kv::Transition::None, {}},
                          kvtest::stubRoute(QStringLiteral("/player"))});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        QVERIFY(openScreens());
    }

    void cleanupTestCase()
    {
        router.reset();
        ui.close();
    }

    // Twice in one run: the opening after a closed one (whose start was a seek) plays too.
    void playFromDetailPage()
    {
        QVERIFY(router.toNamed(QStringLiteral("/emby-media-detail/m1")));
        for (int opening = 1; opening <= 2; ++opening) {
            m_emby.clearRequests();
            playOnce();
            if (QTest::currentTestFailed()) {
                qWarning() << "opening" << opening << "failed";
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("playButton")), kWait);
        }
    }

private:
    void playOnce()
    {
        QQuickItem *play = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((play = visibleItem(QStringLiteral("playButton"))) && play->isEnabled(), kWait);
        QTest::qWait(400); // the loading layer fades out
        ui.click(play);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("fvpPlayerView")), kWait);

        // The start report carries the saved 12 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing").isEmpty(), kWait);
        QCOMPARE(playertest::ticksIn(m_emby.requestsTo("/emby/Sessions/Playing").first()), 12 * kTicksPerSecond);

        // The stream was asked for with the player's user agent.
        const auto streams = m_emby.requestsTo("/emby/videos/ms0/stream");
        QVERIFY(!streams.isEmpty());
        for (const auto &request : streams)
            QCOMPARE(request.header("user-agent"), QByteArray("kavul"));

        // The picture moves.
        QQuickItem *video = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(video = visibleItem(QStringLiteral("videoOutput")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(video->width() > 100, kWait);
        QTest::qWait(500);
        const QImage first = grab(video);
        QTest::qWait(1000);
        const QImage second = grab(video);
        QVERIFY(!first.isNull());
        const double share = changed(first, second);
        QVERIFY2(share > 0.01, qPrintable(QStringLiteral("%1 of the picture changed").arg(share)));
        // Not a black area that merely flickers: the test picture has colour.
        QVERIFY(first.pixelColor(first.width() / 4, first.height() / 4) != QColor(Qt::black)
                || second.pixelColor(second.width() / 4, second.height() / 4) != QColor(Qt::black));

        // The first progress report is where playback really is: some seconds past 12 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing/Progress").isEmpty(), kWait);
        const qint64 progress = playertest::ticksIn(m_emby.requestsTo("/emby/Sessions/Playing/Progress").first());
        QVERIFY2(progress >= 12 * kTicksPerSecond && progress < 20 * kTicksPerSecond,
                 qPrintable(QString::number(progress)));

        QQuickItem *back = visibleItem(QStringLiteral("backButton"));
        if (!back) {
            QTest::mouseMove(ui.window(), QPoint(600, 300));
            QTRY_VERIFY(back = visibleItem(QStringLiteral("backButton")));
        }
        ui.click(back);
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/Sessions/Playing/Stopped").isEmpty(), kWait);
        const qint64 stopped = playertest::ticksIn(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").first());
        QVERIFY2(stopped >= 12 * kTicksPerSecond, qPrintable(QString::number(stopped)));
    }
};

KAVUL_PLAYER_TEST_MAIN(TestFvpPlayerBlackbox)
#include "tst_fvp_player_blackbox.moc"
