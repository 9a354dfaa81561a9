// The screen of "/player" on the real router under Xvfb with OpenGL, playing a test video
// through real libmpv: spinner, error view with its buttons, bars that appear with the
// pointer and hide again, keyboard and mouse controls, full screen, Previous and Next,
// subtitle style and fit, the panels of the bars.

#include "player_test_support.h"
#include "bar_menus.h"
#include "xvfb_display.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/player_binding.h"
#include "controllers/player_controller.h"
#include "mpv/mpv_video.h"
#include "router/page_controller.h"
#include "screen_awake.h"

#include "api/emby_api.h"
#include "router/callback.h"
#include "router/router.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <climits>

using namespace std::chrono_literals;

namespace {

using kvtest::collect;

QByteArray playbackInfo(const QByteArray &item, const QByteArray &streams = QByteArray())
{
    return "{\"MediaSources\":[{\"Id\":\"ms-" + item + "\",\"Container\":\"mkv\",\"DirectStreamUrl\":\"/videos/" + item +
           "/stream.mkv\",\"Path\":\"\",\"Name\":\"v\",\"MediaStreams\":[" + streams + "]}],\"PlaySessionId\":\"s-" + item + "\"}";
}

// The clip's streams as the server lists them.
const QByteArray kClipStreams = "{\"Type\":\"Video\",\"Codec\":\"mpeg4\",\"Width\":160,\"Height\":90},"
                                "{\"Type\":\"Audio\",\"Codec\":\"pcm\",\"SampleRate\":22050,\"DisplayTitle\":\"PCM\"}";

EmbyItem episode(const QString &id, const QString &name)
{
    EmbyItem item;
    item.Id = id;
    item.Name = name;
    item.Type = QStringLiteral("Episode");
    return item;
}

// A clip of plain blue (320 x 180, 10 fps) with one subtitle cue over its whole length, made
// once in `dir`; empty when ffmpeg fails.
QString makeSubtitledClip(const QString &dir, int seconds)
{
    const QString path = dir + QStringLiteral("/subtitled.mkv");
    if (QFile::exists(path))
        return path;
    QFile cues(dir + QStringLiteral("/subtitled.srt"));
    if (!cues.open(QIODevice::WriteOnly))
        return {};
    cues.write("1\n00:00:00,000 --> 00:00:" + QByteArray::number(seconds).rightJustified(2, '0')
               + ",000\nA line of the subtitle across the picture\n");
    cues.close();
    const bool made = playertest::runFfmpeg(
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("color=c=0x2050c0:size=320x180:rate=10:duration=%1").arg(seconds),
         QStringLiteral("-i"), cues.fileName(), QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
         QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"),
         QStringLiteral("-c:s"), QStringLiteral("srt"), path});
    return made ? path : QString();
}

} // namespace

class TestPlayerView : public kvtest::ScreenTest
{
    Q_OBJECT

    std::optional<Server> m_server;
    QVariantList m_handedBack;
    QByteArray m_streams;

    QQuickItem *one(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(ui.window()->contentItem(), name, &out);
        return out.value(0);
    }
    bool visible(const QString &name) const
    {
        QQuickItem *item = one(name);
        return item && item->isVisible() && item->opacity() > 0;
    }
    // A click as a hand makes it: on an item that is visible, enabled, inside the window and
    // on top.
    void click(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        QVERIFY(kvtest::click(ui.window(), item, at));
    }
    // Moves the pointer over the video until the bars show.
    void showBars()
    {
        // A move even when the bars show: they may be about to hide, and it restarts their
        // auto-hide.
        for (int i = 0; i < 40 && (i == 0 || !visible(QStringLiteral("controls"))); ++i) {
            kvtest::move(ui.window(), QPoint(400 + i % 2 * 9, 220 + i % 3));
            QTest::qWait(50);
        }
        QTRY_VERIFY(visible(QStringLiteral("controls")));
        QTest::qWait(200); // the fade-in
    }
    // The shown button a screen reader names by the translation of `key` (and `suffix`).
    QQuickItem *named(const char *key, const char *suffix = "") const
    {
        return kvtest::findAccessible(ui.window()->contentItem(), kv::tr(QString::fromLatin1(key)) + QLatin1String(suffix),
                                      QAccessible::Button);
    }
    QObject *popupOf(const char *button, const char *popup) const
    {
        QQuickItem *b = one(QString::fromLatin1(button));
        return b ? b->findChild<QObject *>(QString::fromLatin1(popup)) : nullptr;
    }
    // Space toggles playback: the keys are the screen's whatever was clicked last.
    void spaceToggles(MpvPlayer *p, const char *after)
    {
        const bool was = p->playing();
        key(Qt::Key_Space);
        QTRY_VERIFY2(p->playing() != was, after);
        key(Qt::Key_Space);
        QTRY_VERIFY2(p->playing() == was, after);
    }
    void key(Qt::Key k, const std::source_location at = std::source_location::current())
    {
        QVERIFY(kvtest::key(ui.window(), k, Qt::NoModifier, at));
    }

    PlayerController *open(const QString &id, const QString &type, MpvSetting setting, QVariantMap extra = {})
    {
        SelectedMedia media;
        media.id = id;
        media.type = type;
        media.title = QStringLiteral("Title of ") + id;
        QVariantMap arguments{{QStringLiteral("media"), QVariant::fromValue(media)},
                              {QStringLiteral("playerSetting"), QVariant::fromValue(setting)},
                              {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([this](const QVariantList &a) {
                                   m_handedBack = a;
                               }))}};
        if (!id.isEmpty())
            arguments.insert(QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(
                                                                 kv::parse(playbackInfo(id.toUtf8(), m_streams)))));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            arguments.insert(it.key(), it.value());
        if (!router.toNamed(QStringLiteral("player"), {}, arguments))
            return nullptr;
        return kv::findPageController<PlayerController>(*router.current());
    }

    PlayerController *openPlaying(const QString &id, const QString &type, MpvSetting setting, QVariantMap extra = {})
    {
        PlayerController *c = open(id, type, std::move(setting), std::move(extra));
        if (!c)
            return nullptr;
        QDeadlineTimer deadline(20s);
        while (!(c->player() && c->player()->playing() && c->player()->positionSeconds() > 0.2) && !deadline.hasExpired())
            QTest::qWait(20);
        return c->player() && c->player()->playing() ? c : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString video = playertest::makeVideo(m_home.path(), 8);
        QVERIFY(!video.isEmpty());
        MpvPlayer::setDefaultOptions({{"ao", "null"}});
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        m_server = playertest::serverAt(m_emby.host(), m_emby.port());
        playertest::storeServer(m_prefs, *m_server);
        auto &registry = kv::Registry::instance();
        registry.put(new PlayAPI)->setBaseURL(*m_server);
        registry.put(new EmbyAPI)->setBaseURL(*m_server);
        m_emby.on("POST", "/emby/Sessions/*", kvtest::FakeResponse::empty(204));
        m_emby.on("POST", "/emby/Items/*", [](const kvtest::RecordedRequest &r) {
            return kvtest::FakeResponse::json(playbackInfo(r.path().split('/').value(3)));
        });
        playertest::serveVideo(m_emby, "/emby/videos/*", video);
        const QString subtitled = makeSubtitledClip(m_home.path(), 30);
        QVERIFY(!subtitled.isEmpty());
        playertest::serveVideo(m_emby, "/emby/videos/subtitled/stream.mkv", subtitled);
        for (const auto &[id, size] : {std::pair{"shape-43", QSize(160, 120)}, std::pair{"shape-235", QSize(188, 80)}}) {
            const QString clip = playertest::makeCircleClip(m_home.path(), size, 8, QString::fromLatin1(id) + ".mkv");
            QVERIFY(!clip.isEmpty());
            playertest::serveVideo(m_emby, "/emby/videos/" + QByteArray(id) + "/stream.mkv", clip);
        }

        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/player"), std::make_shared<PlayerBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/player/views/player_view.qml")), kv::Transition::None,
                           {}}});
        QVERIFY(showScreens(QSize(960, 540)));
    }

    void cleanupTestCase() { closeScreens(); }

    void init()
    {
        router.reset();
        router.toNamed(QStringLiteral("/home"));
        QTRY_VERIFY(one(QStringLiteral("stubPage")));
        m_emby.clearRequests();
        m_handedBack.clear();
        m_streams.clear();
        kvtest::move(ui.window(), QPoint(1, 1));
    }

    void cleanup()
    {
        const bool open = router.depth() > 1;
        router.reset();
        if (open)
            QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
    }

    // An episode with its bars shown and, in turn, each menu, panel and drawer they open (each
    // found by the name a screen reader gives its button): every control a hand can reach
    // has an accessible name.
    void everyControlHasAName_data() { playertest::openedPanelRows(); }
    void everyControlHasAName()
    {
        QFETCH(QString, opener);
        QFETCH(QString, shown);
        m_streams = kClipStreams;
        const QVariantList episodes{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One"))),
                                    QVariant::fromValue(episode(QStringLiteral("ep-2"), QStringLiteral("Two")))};
        PlayerController *c = openPlaying(QStringLiteral("ep-1"), QStringLiteral("Episode"),
                                          MpvSetting::defaults().copyWith({.enableSkipOpening = false}),
                                          {{QStringLiteral("episodes"), episodes}});
        QVERIFY(c);
        QTRY_VERIFY(c->audioTracks().size() == 3);
        QQuickItem *window = ui.window()->contentItem();
        showBars();
        if (!opener.isEmpty()) {
            QQuickItem *button = kvtest::findAccessible(window, kv::tr(opener), QAccessible::Button);
            QVERIFY2(button, qPrintable(opener));
            click(button);
        }
        QTRY_VERIFY2(kvtest::shown(kvtest::findNamed(window, shown)), qPrintable(shown));
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        if (opener.isEmpty()) {
            // The bar buttons say what a press does.
            for (const char *name : {"Back", "Mute", "Next_episode", "Previous_episode", "Seek", "Fullscreen"})
                QVERIFY2(kvtest::findAccessible(window, kv::tr(QString::fromLatin1(name))), name);
            QVERIFY(kvtest::findAccessible(window, kv::tr(c->player()->playing() ? QStringLiteral("Pause") : QStringLiteral("Play")),
                                           QAccessible::Button));
        }
    }

    // A film: the bars stay hidden until the pointer moves, have no Previous, Next or
    // episode button, and hide again after the last movement; Back closes with the stop
    // report.
    void filmBarsAndBack()
    {
        PlayerController *c = openPlaying(QStringLiteral("film-1"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        QTRY_VERIFY(visible(QStringLiteral("videoOutput")));
        QVERIFY(!visible(QStringLiteral("loadingSpinner")));
        QVERIFY(!visible(QStringLiteral("playerError")));
        QVERIFY(!visible(QStringLiteral("controls")));
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);

        kvtest::move(ui.window(), QPoint(480, 200));
        kvtest::move(ui.window(), QPoint(490, 210));
        QTRY_VERIFY(visible(QStringLiteral("controls")));
        QVERIFY(visible(QStringLiteral("topBar")));
        QCOMPARE(one(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Title of film-1"));
        QVERIFY(!visible(QStringLiteral("previousButton")));
        QVERIFY(!visible(QStringLiteral("nextButton")));
        QVERIFY(visible(QStringLiteral("playPauseButton")));
        QVERIFY(visible(QStringLiteral("volumeButton")));
        QVERIFY(visible(QStringLiteral("positionText")));
        QVERIFY(visible(QStringLiteral("fullScreenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("controls")), 10000);

        kvtest::move(ui.window(), QPoint(400, 200));
        QTRY_VERIFY(visible(QStringLiteral("backButton")));
        QTRY_VERIFY(named("Back"));
        click(named("Back"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
        QCOMPARE(router.depth(), 1);
        QCOMPARE(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").size(), 1);
        QVERIFY(m_handedBack.first().toLongLong() > 0);
    }

    // Keys after ordinary mouse use, with no focus forced between steps: each bar button,
    // the seek bar and each menu leave the keys to the screen; Space plays and pauses, the
    // arrows seek by 2 s and change the volume by 5, F and Escape switch full screen; clicks
    // on the bars between their buttons do not pause; two clicks on the video switch full
    // screen.
    void keysAfterMouseUse()
    {
        m_streams = kClipStreams;
        PlayerController *c = openPlaying(QStringLiteral("film-2"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QTRY_COMPARE(p->volume(), 50.0);
        QVERIFY(ui.activate());
        QQuickItem *page = one(QStringLiteral("playerView"));
        QVERIFY(page);
        spaceToggles(p, "at the start");

        // Play/pause button, then Space.
        showBars();
        QVERIFY(p->playing());
        click(named("Pause"));
        QTRY_VERIFY(!p->playing());
        spaceToggles(p, "after the play button");

        // The empty middle of the bars is not the video.
        showBars();
        QQuickItem *topBar = one(QStringLiteral("topBar"));
        QQuickItem *bottomBar = one(QStringLiteral("bottomBar"));
        for (QQuickItem *bar : {topBar, bottomBar}) {
            const QPointF gap = bar->mapToScene(QPointF(bar->width() * 0.55, bar->height() / 2));
            // Between the bottom bar's buttons the click lands on the controls' band.
            QQuickItem *target = bar == bottomBar ? one(QStringLiteral("bottomControlsBand")) : bar;
            QVERIFY(kvtest::clickAtScene(ui.window(), target, gap));
            QTest::qWait(300);
            QVERIFY2(!p->playing(), qPrintable(bar->objectName()));
        }
        // A click on the video plays.
        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("playerView")), QPointF(480, 250)));
        QTRY_VERIFY(p->playing());
        key(Qt::Key_Space);
        QTRY_VERIFY(!p->playing());

        // Drag the seek bar, then the arrows seek by 2 s from where it landed.
        showBars();
        QQuickItem *seekBar = one(QStringLiteral("seekBar"));
        QVERIFY(seekBar);
        QQuickTest::qWaitForPolish(ui.window());
        const qreal y = seekBar->height() / 2;
        const QPoint from = seekBar->mapToScene(QPointF(seekBar->width() * 0.2, y)).toPoint();
        const QPoint to = seekBar->mapToScene(QPointF(seekBar->width() * 0.5, y)).toPoint();
        QVERIFY(kvtest::press(ui.window(), seekBar, QPointF(seekBar->width() * 0.2, y)));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(kvtest::move(ui.window(), from + (to - from) * i / 6));
        QVERIFY(kvtest::release(ui.window(), to));
        QTRY_VERIFY2(std::abs(p->positionSeconds() - 4.0) < 0.8, qPrintable(QString::number(p->positionSeconds())));
        const double landed = p->positionSeconds();
        key(Qt::Key_Right);
        QTRY_VERIFY2(std::abs(p->positionSeconds() - (landed + 2)) < 0.5, qPrintable(QString::number(p->positionSeconds())));
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        QTRY_VERIFY2(std::abs(p->positionSeconds() - (landed - 2)) < 0.5, qPrintable(QString::number(p->positionSeconds())));
        key(Qt::Key_Up);
        QTRY_COMPARE(p->volume(), 55.0);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QTRY_COMPARE(p->volume(), 45.0);

        // Volume button, then the keys.
        showBars();
        click(named("Mute"));
        QTRY_VERIFY(p->muted());
        key(Qt::Key_Up);
        QTRY_COMPARE(p->volume(), 50.0);
        spaceToggles(p, "after the volume button");

        // The rate stepper, then the keys.
        showBars();
        click(named("Play_rate", " +"));
        QTRY_COMPARE(c->playRate(), 1.1);
        spaceToggles(p, "after the rate stepper");

        // A pick in each menu; the menu takes the keys while open and gives them back.
        struct Menu
        {
            const char *button;
            const char *popup;
            const char *row;
            int pick;
        };
        for (const Menu &m : {Menu{"boxfitButton", "fitMenu", "fitRow", 2}, Menu{"audioButton", "trackMenu", "trackRow", 2},
                              Menu{"subtitleButton", "trackMenu", "trackRow", 1}}) {
            showBars();
            QObject *menu = popupOf(m.button, m.popup);
            QVERIFY2(menu, m.button);
            click(one(QString::fromLatin1(m.button)));
            QTRY_VERIFY2(menu->property("opened").toBool(), m.button);
            QList<QQuickItem *> rows;
            QTRY_VERIFY((rows = kvtest::findAll(ui.window()->contentItem(), QString::fromLatin1(m.row)), rows.size() > m.pick));
            click(rows.at(m.pick));
            QTRY_VERIFY2(!menu->property("visible").toBool(), m.button);
            spaceToggles(p, m.button);
        }
        QCOMPARE(c->videoFit(), 2);
        QCOMPARE(c->audioTrackIndex(), 2);
        QTRY_COMPARE(p->propertyText("aid").value_or(QString()), QStringLiteral("1"));
        QCOMPARE(c->subtitleTrackIndex(), 1);

        // A menu closed with Escape gives the keys back, and Escape did nothing else.
        showBars();
        QObject *fitMenu = popupOf("boxfitButton", "fitMenu");
        click(one(QStringLiteral("boxfitButton")));
        QTRY_VERIFY(fitMenu->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!fitMenu->property("visible").toBool());
        QCOMPARE(c->videoFit(), 2);
        spaceToggles(p, "after a menu closed with Escape");

        // The media information panel leaves the keys to the player; Escape closes it first.
        showBars();
        QObject *panel = popupOf("videoparamsButton", "videoparamsPanel");
        QVERIFY(panel);
        click(one(QStringLiteral("videoparamsButton")));
        QTRY_VERIFY(panel->property("opened").toBool());
        spaceToggles(p, "with the information panel open");
        key(Qt::Key_F);
        QTRY_VERIFY(page->property("fullScreen").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!panel->property("visible").toBool());
        QVERIFY(page->property("fullScreen").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!page->property("fullScreen").toBool());

        // Full screen button, then Space does not leave full screen; only the default
        // bottom bar shows; Escape leaves.
        showBars();
        click(named("Fullscreen"));
        QTRY_VERIFY(page->property("fullScreen").toBool());
        spaceToggles(p, "after the full screen button");
        QVERIFY(page->property("fullScreen").toBool());
        showBars();
        QVERIFY(!visible(QStringLiteral("topBar")));
        QVERIFY(!visible(QStringLiteral("middleBand")));
        QVERIFY(visible(QStringLiteral("playPauseButton")));
        QVERIFY(visible(QStringLiteral("fullScreenButton")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!page->property("fullScreen").toBool());
        showBars();
        QTRY_VERIFY(visible(QStringLiteral("topBar")));
        key(Qt::Key_F);
        QTRY_VERIFY(page->property("fullScreen").toBool());
        key(Qt::Key_F);
        QTRY_VERIFY(!page->property("fullScreen").toBool());

        // Two clicks on the video: full screen, playback as it was.
        const bool playing = p->playing();
        QVERIFY(kvtest::doubleClick(ui.window(), one(QStringLiteral("playerView")), QPointF(480, 250)));
        QTRY_VERIFY(page->property("fullScreen").toBool());
        QTRY_COMPARE(p->playing(), playing);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!page->property("fullScreen").toBool());
    }

    // An episode: after Next, Space pauses (it does not skip another episode); the episode
    // drawer takes the keys while open, Escape closes it and gives them back.
    void episodeKeysAfterNextAndDrawer()
    {
        const QVariantList episodes{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One"))),
                                    QVariant::fromValue(episode(QStringLiteral("ep-2"), QStringLiteral("Two"))),
                                    QVariant::fromValue(episode(QStringLiteral("ep-3"), QStringLiteral("Three")))};
        // Without skip-opening: the next episode starts at 0, not past this clip's end.
        PlayerController *c = openPlaying(QStringLiteral("ep-1"), QStringLiteral("Episode"),
                                          MpvSetting::defaults().copyWith({.enableSkipOpening = false}),
                                          {{QStringLiteral("episodes"), episodes}});
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QVERIFY(ui.activate());
        showBars();
        click(one(QStringLiteral("nextButton")));
        QTRY_COMPARE_WITH_TIMEOUT(c->mediaId(), QStringLiteral("ep-2"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p->playing(), 10000);
        key(Qt::Key_Space);
        QTRY_VERIFY(!p->playing());
        QTest::qWait(500);
        QCOMPARE(c->mediaId(), QStringLiteral("ep-2"));

        showBars();
        QObject *drawer = popupOf("episodeButton", "episodeDrawer");
        QVERIFY(drawer);
        click(one(QStringLiteral("episodeIcon")));
        QTRY_VERIFY(drawer->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QCOMPARE(c->mediaId(), QStringLiteral("ep-2"));
        key(Qt::Key_Space);
        QTRY_VERIFY(p->playing());
    }

    // The media information of a source without an audio stream: the audio rows are there,
    // empty.
    void mediaInformationRows()
    {
        m_streams = "{\"Type\":\"Video\",\"Codec\":\"mpeg4\",\"Width\":160,\"Height\":90}";
        PlayerController *c = openPlaying(QStringLiteral("film-6"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        showBars();
        QObject *panel = popupOf("videoparamsButton", "videoparamsPanel");
        click(one(QStringLiteral("videoparamsButton")));
        QTRY_VERIFY(panel->property("opened").toBool());
        QList<QQuickItem *> labels;
        QTRY_VERIFY((labels = kvtest::findAll(ui.window()->contentItem(), QStringLiteral("paramLabel")), labels.size() == 5));
        const QList<QQuickItem *> values = kvtest::findAll(ui.window()->contentItem(), QStringLiteral("paramValue"));
        QCOMPARE(values.size(), 5);
        QCOMPARE(values.at(0)->property("text").toString(), QStringLiteral("mpeg4"));
        QCOMPARE(values.at(2)->property("text").toString(), QStringLiteral("160x90"));
        QCOMPARE(values.at(3)->property("text").toString(), QString());
        QCOMPARE(values.at(4)->property("text").toString(), QString());
    }

    // The screen stays awake while the video plays: a pause lets it sleep, playing again
    // holds it, and closing the screen while it plays lets go.
    void keepsTheScreenAwakeWhilePlaying()
    {
        ScreenAwake &awake = ScreenAwake::instance();
        QVERIFY(!awake.held());
        PlayerController *c = openPlaying(QStringLiteral("film-5"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QTRY_VERIFY(awake.held());
        QSignalSpy changes(&awake, &ScreenAwake::heldChanged);

        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("playerView")), QPointF(480, 250)));
        QTRY_VERIFY(!p->playing());
        QTRY_VERIFY(!awake.held());
        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("playerView")), QPointF(480, 250)));
        QTRY_VERIFY(p->playing());
        QTRY_VERIFY(awake.held());
        QCOMPARE(changes.size(), 2);

        router.back();
        QTRY_VERIFY(!awake.held());
        QCOMPARE(changes.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_handedBack.isEmpty(), 10000);
    }

    // An episode shows Previous and Next; Next switches to the following episode and sets
    // its title.
    void episodeNext()
    {
        const QVariantList episodes{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One"))),
                                    QVariant::fromValue(episode(QStringLiteral("ep-2"), QStringLiteral("Two")))};
        // Without skip-opening: a start past this clip's end would end it before it is seen playing.
        PlayerController *c = openPlaying(QStringLiteral("ep-1"), QStringLiteral("Episode"),
                                          MpvSetting::defaults().copyWith({.enableSkipOpening = false}),
                                          {{QStringLiteral("episodes"), episodes}});
        QVERIFY(c);
        kvtest::move(ui.window(), QPoint(480, 200));
        kvtest::move(ui.window(), QPoint(490, 200));
        QTRY_VERIFY(visible(QStringLiteral("nextButton")));
        QVERIFY(visible(QStringLiteral("previousButton")));
        click(one(QStringLiteral("nextButton")));
        QTRY_COMPARE_WITH_TIMEOUT(c->mediaId(), QStringLiteral("ep-2"), 10000);
        QTRY_COMPARE(one(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Two"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_emby.requestsTo("/emby/videos/ep-2/stream.mkv").isEmpty(), 10000);
    }

    // Hardware decoding on: "auto-safe" while a graphics processor draws the window, "no"
    // once the view turns out to render on the processor (Mesa's llvmpipe under Xvfb).
    void hardwareDecodingNeedsAGraphicsProcessor()
    {
        const MpvSetting setting = MpvSetting::defaults().copyWith({.enableHardwareAcceleration = true});
        PlayerController *c = openPlaying(QStringLiteral("film-6"), QStringLiteral("Movie"), setting);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);
        QTRY_COMPARE(c->player()->propertyText("hwdec").value_or(QString()),
                     playertest::glRendersOnProcessor() ? QStringLiteral("no") : QStringLiteral("auto-safe"));
    }

    void videoShowsInTheWindow_data()
    {
        QTest::addColumn<bool>("shaders");
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("bars");
        QTest::addColumn<QRect>("picture");
        // On this machine's software rasteriser libmpv converts the picture in memory; its
        // shaders, as on a graphics processor, can be asked for.
        for (const bool shaders : {false, true}) {
            const char *how = shaders ? "shaders" : "in memory";
            QTest::addRow("%s, contain: the whole 16:9 window", how) << shaders << 1 << false << QRect(0, 0, 960, 540);
            QTest::addRow("%s, original size: 160 x 90 in the middle", how)
                << shaders << 5 << false << QRect(400, 225, 160, 90);
            // The bars' frames leave their drawing state behind for the video's next frame.
            QTest::addRow("%s, contain, the bars shown over it", how) << shaders << 1 << true << QRect(60, 100, 800, 300);
        }
    }

    // What the user sees: the clip's colours where the fit puts the picture, with the page
    // and the root drawing nothing over them, and black around it.
    void videoShowsInTheWindow()
    {
        QFETCH(bool, shaders);
        QFETCH(int, fit);
        QFETCH(bool, bars);
        QFETCH(QRect, picture);
        MpvVideoOutput::setMemoryRendering(!shaders);
        const auto restore = qScopeGuard([] { MpvVideoOutput::setMemoryRendering(true); });
        PlayerController *c = openPlaying(QStringLiteral("film-6"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        c->setVideoFit(fit);
        QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);
        if (bars)
            showBars();
        else
            QVERIFY(!visible(QStringLiteral("controls")));
        const auto dark = [](QRgb p) { return qRed(p) < 24 && qGreen(p) < 24 && qBlue(p) < 24; };
        // Share of the samples in `area` (window coordinates) that are coloured, and black.
        const auto shares = [&](const QImage &shot, const QRect &area) {
            int coloured = 0, black = 0, all = 0;
            const qreal k = shot.width() / 960.0;
            for (int y = area.top(); y <= area.bottom(); y += 3) {
                for (int x = area.left(); x <= area.right(); x += 3) {
                    const QRgb p = shot.pixel(int(x * k), int(y * k));
                    ++all;
                    if (dark(p))
                        ++black;
                    else if (qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) - qMin(qMin(qRed(p), qGreen(p)), qBlue(p)) > 40)
                        ++coloured;
                }
            }
            return std::pair{double(coloured) / qMax(1, all), double(black) / qMax(1, all)};
        };
        // The engine takes the new placement a frame or two after the fit changes.
        QImage shot;
        QDeadlineTimer deadline(10s);
        for (int i = 0;; ++i) {
            // A hand resting on the mouse would let the bars hide: it keeps moving.
            if (bars)
                kvtest::move(ui.window(), QPoint(400 + i % 2 * 9, 220));
            QTest::qWait(100);
            shot = ui.window()->grabWindow();
            if (deadline.hasExpired()
                || (shares(shot, picture.adjusted(6, 6, -6, -6)).first > 0.4
                    && (bars || picture.width() == 960 || shares(shot, QRect(0, 0, 960, 200)).second > 0.98)))
                break;
        }
        QVERIFY2(shares(shot, picture.adjusted(6, 6, -6, -6)).first > 0.4, "the picture is not where the fit puts it");
        if (bars) {
            QVERIFY(visible(QStringLiteral("controls")));
        } else if (picture.width() < 960) {
            QVERIFY(shares(shot, QRect(0, 0, 960, 200)).second > 0.98);
            QVERIFY(shares(shot, QRect(0, 340, 960, 200)).second > 0.98);
            QVERIFY(shares(shot, QRect(0, 225, 380, 90)).second > 0.98);
        }
    }

    // The picture's shape as drawn in the 16:9 window, for a 4:3 and a 2.35:1 clip of a light
    // circle on blue, in each fit the menu offers: the drawn box is the part of the window
    // that is not black, and the circle stays round wherever the fit keeps the aspect.
    void pictureShapeByFit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("openedWith");
        const char *fits[] = {"fill", "contain", "cover", "fitWidth", "fitHeight"};
        for (const auto &[id, size] : {std::pair{"shape-43", QSize(160, 120)}, std::pair{"shape-235", QSize(188, 80)}}) {
            for (int fit = 0; fit < 5; ++fit)
                QTest::addRow("%s, %s", id, fits[fit]) << QString::fromLatin1(id) << size << fit << fit;
            // Picked while playing, after the stretched fill.
            QTest::addRow("%s, contain after fill", id) << QString::fromLatin1(id) << size << 1 << 0;
        }
    }
    void pictureShapeByFit()
    {
        QFETCH(QString, id);
        QFETCH(QSize, source);
        QFETCH(int, fit);
        QFETCH(int, openedWith);
        MpvSetting setting = MpvSetting::defaults();
        setting.videoFit = openedWith;
        PlayerController *c = openPlaying(id, QStringLiteral("Movie"), setting);
        QVERIFY(c);
        QCOMPARE(c->videoFit(), openedWith);
        if (fit != openedWith) {
            QTRY_VERIFY_WITH_TIMEOUT(c->videoController()->framesRendered() > 0, 10000);
            QTest::qWait(500);
            c->setVideoFit(fit);
        }
        const QSizeF window = ui.window()->size();
        const double sw = source.width(), sh = source.height();
        const double across = window.width() / sw, down = window.height() / sh;
        double kx = across, ky = down; // fill
        switch (fit) {
        case 1: kx = ky = std::min(across, down); break;
        case 2: kx = ky = std::max(across, down); break;
        case 3: kx = ky = across; break;
        case 4: kx = ky = down; break;
        }
        const QSizeF box(std::min(sw * kx, window.width()), std::min(sh * ky, window.height()));
        // The clip's circle covers 0.6 h - 1 whole pixels across.
        const QSizeF circle((0.6 * sh - 1) * kx, (0.6 * sh - 1) * ky);

        // Bounding boxes, in window coordinates, of what is not black and of the circle.
        struct Shape
        {
            QRect drawn;
            QRect circle;
        };
        const auto measure = [&](const QImage &shot) {
            const qreal k = shot.width() / window.width();
            int l = INT_MAX, t = INT_MAX, r = -1, b = -1, cl = INT_MAX, ct = INT_MAX, cr = -1, cb = -1;
            for (int y = 0; y < shot.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = line[x];
                    if (std::max({qRed(p), qGreen(p), qBlue(p)}) > 40)
                        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                    // Half way between the blue's red and the circle's, so that its blurred
                    // rim counts by half.
                    if (qRed(p) > 141)
                        cl = std::min(cl, x), ct = std::min(ct, y), cr = std::max(cr, x), cb = std::max(cb, y);
                }
            }
            const auto rect = [k](int x0, int y0, int x1, int y1) {
                return x1 < 0 ? QRect() : QRect(qRound(x0 / k), qRound(y0 / k), qRound((x1 - x0 + 1) / k), qRound((y1 - y0 + 1) / k));
            };
            return Shape{rect(l, t, r, b), rect(cl, ct, cr, cb)};
        };
        const auto within = [](double seen, double wanted) { return std::abs(seen - wanted) <= 0.02 * wanted; };
        const auto matches = [&](const Shape &s) {
            return within(s.drawn.width(), box.width()) && within(s.drawn.height(), box.height())
                   && within(s.circle.width(), circle.width()) && within(s.circle.height(), circle.height());
        };
        // The engine takes the placement a frame or two after the picture's size is known.
        Shape seen;
        QDeadlineTimer deadline(10s);
        do {
            QTest::qWait(100);
            seen = measure(ui.window()->grabWindow().convertToFormat(QImage::Format_RGB32));
        } while (!matches(seen) && !deadline.hasExpired());
        QVERIFY(!visible(QStringLiteral("controls")));
        const auto text = [](auto r) { return QStringLiteral("%1 x %2").arg(r.width()).arg(r.height()); };
        QVERIFY2(matches(seen), qPrintable(QStringLiteral("drawn %1 (wanted %2), circle %3 (wanted %4)")
                                               .arg(text(seen.drawn), text(box), text(seen.circle), text(circle))));
        if (fit == 1)
            QVERIFY(within(double(seen.drawn.width()) / seen.drawn.height(), sw / sh));
        // The picture is centred.
        QVERIFY(std::abs(seen.drawn.center().x() - window.width() / 2) <= 3);
        QVERIFY(std::abs(seen.drawn.center().y() - window.height() / 2) <= 3);
    }

    // The panels stand in the top bar and the middle band; a fit pick sets the controller's
    // fit (also when it is already that fit) and the video follows; the rate stepper's
    // presses reach the controller and the engine, and it starts from that rate the next
    // time the controls appear.
    void panels()
    {
        PlayerController *c = openPlaying(QStringLiteral("film-4"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        kvtest::move(ui.window(), QPoint(480, 200));
        kvtest::move(ui.window(), QPoint(490, 210));
        QTRY_VERIFY(visible(QStringLiteral("controls")));
        QQuickItem *topBar = one(QStringLiteral("topBar"));
        QVERIFY(topBar);
        for (const char *name : {"boxfitButton", "audioButton", "subtitleButton", "videoparamsButton"}) {
            QList<QQuickItem *> found;
            collect(topBar, QString::fromLatin1(name), &found);
            QVERIFY2(found.size() == 1 && found.first()->isVisible(), name);
        }
        QList<QQuickItem *> steppers;
        collect(one(QStringLiteral("middleBand")), QStringLiteral("playRateButton"), &steppers);
        QCOMPARE(steppers.size(), 1);
        QVERIFY(visible(QStringLiteral("playRateButton")));
        QVERIFY(!visible(QStringLiteral("episodeButton")));

        // Fit: fitWidth from the menu, then the same row again.
        QQuickItem *boxfit = one(QStringLiteral("boxfitButton"));
        QObject *menu = boxfit->findChild<QObject *>(QStringLiteral("fitMenu"));
        QVERIFY(menu);
        QSignalSpy fitChanged(c, &PlayerController::videoFitChanged);
        for (int round = 0; round < 2; ++round) {
            kvtest::move(ui.window(), QPoint(480 + round, 220));
            click(boxfit);
            QTRY_VERIFY(menu->property("opened").toBool());
            QList<QQuickItem *> rows;
            QTRY_VERIFY((rows.clear(), collect(ui.window()->contentItem(), QStringLiteral("fitRow"), &rows), rows.size() == 5));
            click(rows.at(3));
            QTRY_COMPARE(fitChanged.size(), round + 1);
            QCOMPARE(c->videoFit(), 3);
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
        QQuickItem *box = one(QStringLiteral("videoBox"));
        QQuickItem *output = one(QStringLiteral("videoOutput"));
        QTRY_COMPARE(output->width(), box->width());
        QTRY_COMPARE(qRound(output->height()), qRound(box->width() * 90 / 160));

        // Rate: minus is disabled at 1.0; two presses of plus give 1.2.
        QCOMPARE(c->playRate(), 1.0);
        QVERIFY(!one(QStringLiteral("rateMinus"))->isEnabled());
        click(one(QStringLiteral("ratePlus")));
        click(one(QStringLiteral("ratePlus")));
        QTRY_COMPARE(c->playRate(), 1.2);
        QTRY_COMPARE(c->player()->rate(), 1.2);
        QCOMPARE(one(QStringLiteral("rateValue"))->property("text").toString(), QStringLiteral("1.2"));
        QVERIFY(one(QStringLiteral("rateMinus"))->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("controls")), 10000);
        QVERIFY(!one(QStringLiteral("playRateButton")));
        // Moves to a new point each time, so every try is a real pointer move.
        for (int i = 0; i < 40 && !visible(QStringLiteral("playRateButton")); ++i) {
            kvtest::move(ui.window(), QPoint(400 + i % 2 * 7, 200 + i % 3));
            QTest::qWait(250);
        }
        QTRY_VERIFY(visible(QStringLiteral("playRateButton")));
        QCOMPARE(one(QStringLiteral("rateValue"))->property("text").toString(), QStringLiteral("1.2"));
    }

    // A menu of the top bar, open while the pointer rests, keeps the bars under it; once it
    // closes they hide 3 s later as usual.
    void barsStayWhileAMenuIsOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("popup");
        QTest::newRow("fit") << QStringLiteral("boxfitButton") << QStringLiteral("fitMenu");
        QTest::newRow("audio") << QStringLiteral("audioButton") << QStringLiteral("trackMenu");
        QTest::newRow("subtitle") << QStringLiteral("subtitleButton") << QStringLiteral("trackMenu");
    }
    void barsStayWhileAMenuIsOpen()
    {
        QFETCH(QString, button);
        QFETCH(QString, popup);
        PlayerController *c = openPlaying(QStringLiteral("film-5"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        showBars();
        QObject *menu = popupOf(button.toLatin1().constData(), popup.toLatin1().constData());
        QVERIFY(menu);
        click(one(button));
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::qWait(4500);
        QVERIFY(menu->property("opened").toBool());
        QVERIFY(visible(QStringLiteral("controls")));
        QVERIFY(visible(QStringLiteral("topBar")));
        QVERIFY(visible(button));

        key(Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTest::qWait(2000);
        QVERIFY(visible(QStringLiteral("controls")));
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("controls")), 5000);
    }

    // Each menu of the top bar under the mouse: the pointer goes from its button onto the
    // open menu and rests there a second; the menu stays, a click on an entry picks it, and
    // playback goes on as it was (the click does not reach the video).
    void menusUnderTheMouse_data() { playertest::barMenuRows(2, 0, 1); }
    void menusUnderTheMouse()
    {
        QFETCH(QString, button);
        QFETCH(QString, popup);
        QFETCH(QString, row);
        QFETCH(int, pick);
        m_streams = kClipStreams;
        PlayerController *c = openPlaying(QStringLiteral("film-8"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QTRY_VERIFY(c->audioTracks().size() == 3);
        showBars();
        QObject *menu = popupOf(button.toLatin1().constData(), popup.toLatin1().constData());
        QVERIFY(menu);
        QQuickItem *opener = one(button);
        click(opener);
        QTRY_VERIFY(menu->property("opened").toBool());
        QList<QQuickItem *> rows;
        QTRY_VERIFY((rows = kvtest::findAll(ui.window()->contentItem(), row), rows.size() > pick));
        QQuickItem *entry = rows.at(pick);
        QVERIFY(playertest::restOn(ui.window(), opener, entry));
        QVERIFY2(menu->property("visible").toBool(), "the menu went from under the pointer");
        QVERIFY(p->playing());
        click(entry);
        QTRY_VERIFY(!menu->property("visible").toBool());
        if (button == QLatin1String("boxfitButton"))
            QCOMPARE(c->videoFit(), pick);
        else if (button == QLatin1String("audioButton"))
            QTRY_COMPARE(c->audioTrackIndex(), pick);
        else
            QTRY_COMPARE(c->subtitleTrackIndex(), pick);
        QTest::qWait(500);
        QVERIFY2(p->playing(), "the click went through to the video");
    }

    // A start that fails shows the error view, not the spinner; Refresh fails again and the
    // view stays; Back leaves the screen.
    void failedStartShowsTheErrorView()
    {
        PlayerController *c = open(QString(), QString(), MpvSetting::defaults(),
                                   {{QStringLiteral("media"), QVariant()}});
        QVERIFY(c);
        QTRY_VERIFY(visible(QStringLiteral("playerError")));
        QVERIFY(!visible(QStringLiteral("loadingSpinner")));
        QQuickItem *error = one(QStringLiteral("playerError"));
        QVERIFY(!error->findChild<QQuickItem *>(QStringLiteral("message"))->property("text").toString().isEmpty());
        click(error->findChild<QQuickItem *>(QStringLiteral("refreshButton")));
        QTRY_COMPARE(c->errorText(), QStringLiteral("the player was not created"));
        QVERIFY(visible(QStringLiteral("playerError")));
        click(error->findChild<QQuickItem *>(QStringLiteral("backButton")));
        QTRY_COMPARE(router.depth(), 1);
        QTRY_VERIFY(!m_handedBack.isEmpty());
        QVERIFY(m_handedBack.first().isNull());
    }

    // A resume point past the end of the file: the position text never reads past the
    // duration on its way to the end.
    void positionTextStaysWithinTheDuration()
    {
        SelectedMedia media;
        media.id = QStringLiteral("film-7");
        media.type = QStringLiteral("Movie");
        media.position = std::chrono::milliseconds(2'500'000);
        QVariantMap arguments{{QStringLiteral("media"), QVariant::fromValue(media)},
                              {QStringLiteral("playerSetting"), QVariant::fromValue(MpvSetting::defaults())},
                              {QStringLiteral("playBackinfo"), QVariant::fromValue(PlaybackInfo::fromJson(
                                                                   kv::parse(playbackInfo("film-7"))))},
                              {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([this](const QVariantList &a) {
                                   m_handedBack = a;
                               }))}};
        QVERIFY(router.toNamed(QStringLiteral("player"), {}, arguments));
        QStringList texts;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [this, &texts] {
            if (QQuickItem *label = one(QStringLiteral("positionText"))) {
                const QString text = label->property("text").toString();
                if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text))
                    texts << text;
            }
        });
        sampler.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(texts.contains(QStringLiteral("00:08 / 00:08")), 20000);
        QTest::qWait(500);
        for (const QString &text : std::as_const(texts))
            QVERIFY2(text == QStringLiteral("00:00 / 00:00")
                         || (text.endsWith(QLatin1String(" / 00:08")) && text.section(QLatin1Char(' '), 0, 0) <= QStringLiteral("00:08")),
                     qPrintable(texts.join(QStringLiteral(", "))));
    }

    // A stream refused for TLS: the error view with the engine's reason, no token in it.
    void tlsRefusedStreamShowsTheErrorView()
    {
        playertest::TlsServer tls(m_home.path());
        QVERIFY2(tls.listening(), "openssl s_server did not start");
        const QByteArray info = playertest::infoStreamingFrom(
            "https://127.0.0.1:" + QByteArray::number(tls.port()) + "/videos/secure/stream.mkv?api_key=TLS-SECRET");
        PlayerController *c = open(QStringLiteral("tls"), QStringLiteral("Movie"), MpvSetting::defaults(),
                                   {{QStringLiteral("playBackinfo"),
                                     QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(info)))}});
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("playerError")), 20000);
        QVERIFY(!visible(QStringLiteral("loadingSpinner")));
        const QString message =
            one(QStringLiteral("playerError"))->findChild<QQuickItem *>(QStringLiteral("message"))->property("text").toString();
        QVERIFY2(message.contains(QLatin1String("Failed to open")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("TLS-SECRET")), qPrintable(message));
    }

    // The subtitle the screen draws stands clear of the seek bar and the bottom bar while they
    // show, and goes back down once they have gone: measured in grabs, its dark box on the
    // blue picture.
    void subtitleStaysAboveTheBars()
    {
        PlayerController *c = openPlaying(QStringLiteral("subtitled"), QStringLiteral("Movie"),
                                          MpvSetting::defaults().copyWith({.subtitleBackground = true}));
        QVERIFY(c);
        QQuickItem *subtitle = one(QStringLiteral("subtitleText"));
        QVERIFY(subtitle);
        QTRY_VERIFY_WITH_TIMEOUT(subtitle->isVisible(), 10000);
        QVERIFY(ui.activate());
        key(Qt::Key_Space);
        QTRY_VERIFY(!c->player()->playing());
        const qreal ratio = ui.window()->devicePixelRatio();
        // The lowest row of the box in the middle of the window, in window coordinates, -1
        // when there is none: far darker than the picture, which the bars' shade alone is not.
        const auto boxBottom = [&](const QImage &shot) {
            const int picture = qBlue(shot.pixel(int(20 * ratio), int(ui.window()->height() / 2 * ratio)));
            for (int y = shot.height() - 1; y >= 0; --y) {
                for (int x = int(shot.width() * 0.4); x < int(shot.width() * 0.6); x += 2) {
                    if (qBlue(shot.pixel(x, y)) < picture * 0.45)
                        return y / ratio;
                }
            }
            return -1.0;
        };
        QQuickItem *controls = one(QStringLiteral("controls"));
        QQuickItem *seekBar = one(QStringLiteral("seekBar"));
        QVERIFY(controls && seekBar);
        double bottom = -1;
        double barsTop = 0;
        QDeadlineTimer deadline(5s);
        for (int i = 0; !deadline.hasExpired(); ++i) {
            // A hand moving the mouse keeps the bars up.
            kvtest::move(ui.window(), QPoint(400 + i % 2 * 9, 220));
            QTest::qWait(100);
            if (controls->opacity() < 1.0)
                continue;
            barsTop = seekBar->mapToScene(QPointF(0, 0)).y();
            bottom = boxBottom(ui.window()->grabWindow());
            if (bottom >= 0 && bottom < barsTop)
                break;
        }
        QCOMPARE(controls->opacity(), 1.0);
        QVERIFY2(bottom >= 0, "no subtitle box in the grab");
        QVERIFY2(bottom < barsTop,
                 qPrintable(QStringLiteral("the subtitle's box reaches %1, the bars begin at %2").arg(bottom).arg(barsTop)));
        // With the mouse still the bars go, and the subtitle goes back down.
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("controls")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT((bottom = boxBottom(ui.window()->grabWindow())) > barsTop, 5000);
    }

    void closingAPanelLeavesPlayback_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("popup");
        QTest::newRow("media information") << QStringLiteral("videoparamsButton") << QStringLiteral("videoparamsButton")
                                           << QStringLiteral("videoparamsPanel");
        QTest::newRow("episode drawer") << QStringLiteral("episodeIcon") << QStringLiteral("episodeButton")
                                        << QStringLiteral("episodeDrawer");
        QTest::newRow("fit menu") << QStringLiteral("boxfitButton") << QStringLiteral("boxfitButton")
                                  << QStringLiteral("fitMenu");
        QTest::newRow("audio menu") << QStringLiteral("audioButton") << QStringLiteral("audioButton")
                                    << QStringLiteral("trackMenu");
    }

    // A click on the picture beside an open panel, menu or drawer closes it and does nothing
    // else: playing or paused, playback stays as it was.
    void closingAPanelLeavesPlayback()
    {
        QFETCH(QString, opener);
        QFETCH(QString, holder);
        QFETCH(QString, popup);
        m_streams = kClipStreams;
        const QVariantList episodes{QVariant::fromValue(episode(QStringLiteral("ep-1"), QStringLiteral("One"))),
                                    QVariant::fromValue(episode(QStringLiteral("ep-2"), QStringLiteral("Two")))};
        PlayerController *c = openPlaying(QStringLiteral("ep-1"), QStringLiteral("Episode"),
                                          MpvSetting::defaults().copyWith({.enableSkipOpening = false}),
                                          {{QStringLiteral("episodes"), episodes}});
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QVERIFY(ui.activate());
        for (const bool playing : {true, false}) {
            if (p->playing() != playing)
                key(Qt::Key_Space);
            QTRY_COMPARE(p->playing(), playing);
            showBars();
            QObject *shownPopup = popupOf(holder.toLatin1().constData(), popup.toLatin1().constData());
            QVERIFY(shownPopup);
            click(one(opener));
            QTRY_VERIFY(shownPopup->property("opened").toBool());
            QQuickItem *guard = nullptr;
            for (QQuickItem *item : kvtest::findAll(ui.window()->contentItem(), QStringLiteral("popupPressGuard"))) {
                if (item->isVisible())
                    guard = item;
            }
            QVERIFY(guard);
            QVERIFY(kvtest::clickCovered(ui.window(), one(QStringLiteral("videoMouseArea")), guard));
            QTRY_VERIFY(!shownPopup->property("visible").toBool());
            // A hand holding still: a click that reached the picture would have toggled by now.
            QTest::qWait(400);
            QCOMPARE(p->playing(), playing);
        }
    }

    // The volume keys and the wheel show where they leave the volume, over the picture, for
    // a moment.
    void volumeShowsOnTheScreen()
    {
        PlayerController *c = openPlaying(QStringLiteral("film-5"), QStringLiteral("Movie"), MpvSetting::defaults());
        QVERIFY(c);
        MpvPlayer *p = c->player();
        QTRY_COMPARE(p->volume(), 50.0);
        QVERIFY(ui.activate());
        QQuickItem *osd = one(QStringLiteral("volumeOsd"));
        QQuickItem *level = one(QStringLiteral("volumeOsdLevel"));
        QQuickItem *number = one(QStringLiteral("volumeOsdText"));
        QVERIFY(osd && level && number);
        QVERIFY(!visible(QStringLiteral("volumeOsd")));
        const qreal ratio = ui.window()->devicePixelRatio();
        // Shown in full, inside the window, with the number and, in a grab, the white part of
        // its level as long as the volume says.
        const auto reads = [&](int volume) {
            if (!visible(QStringLiteral("volumeOsd")) || osd->opacity() < 1.0
                || number->property("text").toString() != QString::number(volume))
                return false;
            const QRectF box = osd->mapRectToScene(QRectF(0, 0, osd->width(), osd->height()));
            if (!QRectF(QPointF(0, 0), QSizeF(ui.window()->size())).contains(box))
                return false;
            const QImage shot = ui.window()->grabWindow();
            QQuickItem *track = level->parentItem();
            const QPointF start = track->mapToScene(QPointF(0, track->height() / 2));
            int white = 0;
            for (int x = 0; x < int(track->width()); ++x) {
                const QRgb px = shot.pixel(((start + QPointF(x + 0.5, 0)) * ratio).toPoint());
                if (qRed(px) > 230 && qGreen(px) > 230 && qBlue(px) > 230)
                    ++white;
            }
            return std::abs(white - volume * track->width() / 100.0) <= 3;
        };
        key(Qt::Key_Up);
        QTRY_COMPARE(p->volume(), 55.0);
        QTRY_VERIFY(reads(55));
        QWheelEvent down(QPointF(480, 270), ui.window()->mapToGlobal(QPointF(480, 270)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ui.window(), &down);
        QTRY_COMPARE(p->volume(), 50.0);
        QTRY_VERIFY(reads(50));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QTRY_COMPARE(p->volume(), 40.0);
        QTRY_VERIFY(reads(40));
        // Then it goes.
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("volumeOsd")), 5000);
    }

    void subtitleStyle_data()
    {
        QTest::addColumn<bool>("absentSetting");
        QTest::addColumn<bool>("background");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");

        QTest::newRow("absent fields") << true << false << 32.0 << false;
        QTest::newRow("background, bold, 40") << false << true << 40.0 << true;
    }

    // The style of the subtitle text the screen draws; fit index 3 is fitWidth.
    void subtitleStyle()
    {
        QFETCH(bool, absentSetting);
        QFETCH(bool, background);
        QFETCH(double, size);
        QFETCH(bool, bold);
        MpvSetting setting;
        if (!absentSetting)
            setting = MpvSetting::defaults().copyWith(
                {.videoFit = 3, .subtitleFontsize = 40.0, .subtitleFontBold = true, .subtitleBackground = true});
        PlayerController *c = openPlaying(QStringLiteral("film-3"), QStringLiteral("Movie"), setting);
        QVERIFY(c);
        QQuickItem *subtitle = one(QStringLiteral("subtitleText"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("hasBackground").toBool(), background);
        const QFont font = subtitle->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), int(size));
        QCOMPARE(font.weight() == QFont::Bold, bold);
        auto *bg = qvariant_cast<QQuickItem *>(subtitle->property("background"));
        QVERIFY(bg);
        const QColor colour = bg->property("color").value<QColor>();
        QCOMPARE(colour.alpha(), background ? 170 : 0);
        if (!absentSetting) {
            QCOMPARE(c->videoFit(), 3);
            QQuickItem *box = one(QStringLiteral("videoBox"));
            QQuickItem *output = one(QStringLiteral("videoOutput"));
            QTRY_COMPARE(c->videoParams().value(QStringLiteral("dw")).toInt(), 160);
            QTRY_COMPARE(output->width(), box->width());
            QTRY_COMPARE(qRound(output->height()), qRound(box->width() * 90 / 160));
        }
    }
};

KAVUL_PLAYER_TEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
