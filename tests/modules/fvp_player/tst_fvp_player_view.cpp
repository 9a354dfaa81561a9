// The second player's screen on the real router, headless, playing the clip from the fake
// Emby server: the spinner, the bars and their buttons (play/pause, rate, full screen, fit,
// track menus, media information, episode drawer, back), keyboard shortcuts, the bars
// hiding after the last mouse activity, the seek bar, the volume button, taps and drags on
// the picture, the screen kept awake while playing.
#include "fvp_test_support.h"
#include "view_test_support.h"
#include "screen_test.h"
#include "../player/bar_menus.h"
#include "../../fixtures/accessible.h"

#include "bindings/fvp_player_binding.h"
#include "controllers/fvp_player_controller.h"
#include "router/page_controller.h"
#include "screen_awake.h"
#include "widgets/extension/duration.h"

#include "overlay/overlays.h"
#include "router/router.h"
#include "theme/theme.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace fvptest;

namespace {

constexpr int kWait = 30000;

using kvtest::collect;

} // namespace

class TestFvpPlayerView : public kvtest::ScreenTest
{
    Q_OBJECT

    QTemporaryDir m_media;
    PlayAPI *m_play{nullptr};

    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(ui.window()->contentItem(), name, &out);
        return out;
    }
    QQuickItem *one(const QString &name) const
    {
        for (QQuickItem *item : all(name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    QVariant prop(const QString &name, const char *key) const
    {
        QQuickItem *item = one(name);
        return item ? item->property(key) : QVariant();
    }
    // Clicks the centre of the visible item `name`, once it is there.
    bool click(const QString &name)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = one(name)) != nullptr; }, kWait))
            return false;
        return kvtest::click(ui.window(), item);
    }
    // Clicks the shown button a screen reader names by the translation of `key` (and
    // `suffix`), once it is there.
    bool clickNamed(const char *key, const char *suffix = "")
    {
        QQuickItem *item = nullptr;
        const QString name = kv::tr(QString::fromLatin1(key)) + QLatin1String(suffix);
        const auto found = [&] {
            return (item = kvtest::findAccessible(ui.window()->contentItem(), name, QAccessible::Button)) != nullptr;
        };
        if (!QTest::qWaitFor(found, kWait))
            return false;
        return kvtest::click(ui.window(), item);
    }
    // The layer an open panel, menu or drawer lays over the window, which takes the press
    // beside it.
    QQuickItem *pressGuard() const
    {
        for (QQuickItem *item : kvtest::findAll(ui.window()->contentItem(), QStringLiteral("popupPressGuard"))) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    void moveMouse()
    {
        static int dx = 0;
        dx = (dx + 7) % 50;
        kvtest::move(ui.window(), QPoint(300 + dx, 200));
    }

    FvpPlayerController *openPlayer(const SelectedMedia &media, const std::vector<EmbyItem> &episodes)
    {
        PlaySetting setting = PlaySetting::defaults();
        setting.enableSkipOpening = false;
        setting.enableJumpToNext = false;
        QVariantMap args{{QStringLiteral("media"), QVariant::fromValue(media)},
                         {QStringLiteral("playerSetting"), QVariant::fromValue(setting)},
                         {QStringLiteral("playBackinfo"),
                          QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(playbackInfo(media.id->toUtf8()))))}};
        if (!episodes.empty())
            args.insert(QStringLiteral("episodes"), episodeValues(episodes));
        if (!router.toNamed(QStringLiteral("fvp-player"), {}, args))
            return nullptr;
        return kv::findPageController<FvpPlayerController>(*router.current());
    }

    // The film, once its engine plays; null when it does not.
    FvpPlayerController *openPlayingFilm()
    {
        SelectedMedia media;
        media.id = QStringLiteral("film");
        media.type = QStringLiteral("Movie");
        FvpPlayerController *c = openPlayer(media, {});
        const bool playing =
            c && QTest::qWaitFor([c] { return c->initialized() && c->engineController()->isPlaying(); }, kWait);
        return playing ? c : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_media.isValid());
        QVERIFY(startServing(m_emby, m_media.path()));
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        const Server server = serverAt(m_emby.host(), m_emby.port());
        storeServer(m_prefs, server);
        // As the detail page below the player would have left it.
        m_play = kv::Registry::instance().put(new PlayAPI);
        m_play->setBaseURL(server);
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/fvp-player"), std::make_shared<FvpPlayerBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/fvp_player/views/fvp_player_view.qml")),
                           kv::Transition::None, {}}});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        kvtest::activateAccessibility();
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        while (router.depth() > 1)
            router.back();
        QTest::qWait(200);
        m_emby.clearRequests();
    }

    // An episode with its bars shown and, in turn, each menu, panel and drawer they open (each
    // found by the name a screen reader gives its button): every control a hand can reach
    // has an accessible name.
    void everyControlHasAName_data() { playertest::openedPanelRows(); }
    void everyControlHasAName()
    {
        QFETCH(QString, opener);
        QFETCH(QString, shown);
        const std::vector<EmbyItem> list{episode(QStringLiteral("e1"), QStringLiteral("One"), 1, true),
                                         episode(QStringLiteral("e2"), QStringLiteral("Two"), 2)};
        SelectedMedia media;
        media.id = QStringLiteral("e1");
        media.type = QStringLiteral("Episode");
        media.title = QStringLiteral("One");
        auto *c = openPlayer(media, list);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->engineController()->isPlaying(), kWait);
        // Paused, so the bars' state holds while they are read.
        c->engineController()->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!c->engineController()->isPlaying(), kWait);
        QQuickItem *window = ui.window()->contentItem();
        moveMouse();
        QTRY_VERIFY(one(QStringLiteral("playRateButton")));
        if (!opener.isEmpty()) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = kvtest::findAccessible(window, kv::tr(opener), QAccessible::Button)), qPrintable(opener));
            QVERIFY(kvtest::click(ui.window(), button));
        }
        QTRY_VERIFY2(kvtest::shown(kvtest::findNamed(window, shown)), qPrintable(shown));
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        if (opener.isEmpty()) {
            // The bar buttons say what a press does.
            for (const char *name : {"Back", "Play", "Mute", "Audio_volume", "Next_episode", "Previous_episode", "Seek",
                                     "Fullscreen"})
                QVERIFY2(kvtest::findAccessible(window, kv::tr(QString::fromLatin1(name))), name);
        }
    }

    // An episode: play/pause with the morph and the screen kept awake, keys, the rate
    // stepper, full screen, the fit and subtitle menus, the media information, and the
    // episode drawer, which stays open while the bars fade out under it; a card switches.
    void episodeScreen()
    {
        ScreenAwake &awake = ScreenAwake::instance();
        const std::vector<EmbyItem> list{episode(QStringLiteral("e1"), QStringLiteral("One"), 1, true),
                                         episode(QStringLiteral("e2"), QStringLiteral("Two"), 2)};
        SelectedMedia media;
        media.id = QStringLiteral("e1");
        media.type = QStringLiteral("Episode");
        media.title = QStringLiteral("One");
        auto *c = openPlayer(media, list);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("videoContainer")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->engineController()->isPlaying(), kWait);
        QVERIFY(!one(QStringLiteral("startSpinner")));
        QTRY_VERIFY(awake.held());
        moveMouse();
        QTRY_COMPARE(prop(QStringLiteral("playerTitle"), "text").toString(), QStringLiteral("One"));
        auto *engine = c->engineController();

        // Play/pause, then the space key; the screen sleeps while paused.
        QVERIFY(clickNamed("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        QTRY_COMPARE(prop(QStringLiteral("playOrPauseButton"), "progress").toDouble(), 0.0);
        QTRY_VERIFY(!awake.held());

        // Seeks by key on the paused video are held within the stream: J at 4 s lands on 0,
        // I on the end. The position read is the pipeline's, on the key frame at or before
        // the target (one every 0.48 s in the clip). Volume keys are held between 0 and 1.
        const auto landed = [engine](qint64 target) {
            return engine->position() <= target + 50'000 && engine->position() >= target - 600'000;
        };
        engine->seekTo(4'000'000);
        QTRY_VERIFY_WITH_TIMEOUT(landed(4'000'000), kWait);
        kvtest::key(ui.window(), Qt::Key_J);
        QTRY_VERIFY_WITH_TIMEOUT(landed(0), kWait);
        kvtest::key(ui.window(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(landed(2'000'000), kWait);
        kvtest::key(ui.window(), Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(landed(0), kWait);
        kvtest::key(ui.window(), Qt::Key_I);
        QTRY_VERIFY_WITH_TIMEOUT(landed(engine->duration()), kWait);
        // Back at the start before playing on, else play would begin at the end and stop.
        engine->seekTo(0);
        QTRY_VERIFY_WITH_TIMEOUT(landed(0), kWait);
        for (int i = 0; i < 12; ++i)
            kvtest::key(ui.window(), Qt::Key_Up);
        QTRY_COMPARE(engine->volume(), 1.0);

        kvtest::key(ui.window(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(engine->isPlaying() && awake.held(), kWait);
        // The bars may have hidden during the keys: the mouse brings them back.
        moveMouse();
        QTRY_COMPARE(prop(QStringLiteral("playOrPauseButton"), "progress").toDouble(), 1.0);

        // The rate stepper from 1.0: minus disabled; plus gives 1.1 on the engine.
        moveMouse();
        QTRY_COMPARE(prop(QStringLiteral("rateValue"), "text").toString(), QStringLiteral("1.0"));
        QVERIFY(one(QStringLiteral("rateMinus")) && !one(QStringLiteral("rateMinus"))->isEnabled());
        QVERIFY(clickNamed("Play_rate", " +"));
        QTRY_COMPARE(c->playRate(), 1.1);
        QCOMPARE(engine->playbackSpeed(), 1.1);
        QTRY_COMPARE(prop(QStringLiteral("rateValue"), "text").toString(), QStringLiteral("1.1"));

        // Full screen on and off, with the icon.
        moveMouse();
        QVERIFY(clickNamed("Fullscreen"));
        QVERIFY(c->isFullscreen());
        QTRY_COMPARE(prop(QStringLiteral("fullscreenButton"), "iconName").toString(),
                     QStringLiteral("fullscreen_exit"));
        QVERIFY(clickNamed("Exit_fullscreen"));
        QVERIFY(!c->isFullscreen());
        QTRY_COMPARE(prop(QStringLiteral("fullscreenButton"), "iconName").toString(), QStringLiteral("fullscreen"));

        // Fit menu: five rows; a pick sets the controller's fit.
        moveMouse();
        QVERIFY(clickNamed("Video_fit"));
        QTRY_COMPARE(all(QStringLiteral("fitRow")).size(), 5);
        QTRY_VERIFY(all(QStringLiteral("fitRow")).value(2) && all(QStringLiteral("fitRow")).value(2)->isVisible());
        QTest::qWait(300);
        const auto rows = all(QStringLiteral("fitRow"));
        QCOMPARE(rows.size(), 5);
        QVERIFY(kvtest::click(ui.window(), rows[2]));
        QTRY_COMPARE(c->videoFit(), 2);
        QTRY_COMPARE(all(QStringLiteral("fitRow")).size(), 0);

        // Subtitle menu: the server's two streams; picking the selected one does nothing.
        moveMouse();
        // A pick re-initialises the engine, which sends a new start report.
        const auto starts = [this] { return m_emby.requestsTo("/emby/Sessions/Playing").size(); };
        const qsizetype startsBefore = starts();
        QVERIFY(clickNamed("Subtitle"));
        QTRY_COMPARE(all(QStringLiteral("trackRow")).size(), 2);
        QTest::qWait(300);
        const auto tracks = all(QStringLiteral("trackRow"));
        QCOMPARE(tracks.size(), 2);
        QStringList labels;
        for (auto *row : tracks) {
            QList<QQuickItem *> label;
            collect(row, QStringLiteral("rowLabel"), &label);
            labels << (label.isEmpty() ? QString() : label.first()->property("text").toString());
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Inner"), QStringLiteral("Outer")}));
        QVERIFY(kvtest::click(ui.window(), tracks[0]));
        QTRY_COMPARE(all(QStringLiteral("trackRow")).size(), 0);
        QTest::qWait(300);
        QCOMPARE(starts(), startsBefore);
        QCOMPARE(c->subtitleIndex(), 0);

        // Media information: the title and the five rows of the source.
        moveMouse();
        QVERIFY(clickNamed("Media_info"));
        QTRY_VERIFY(one(QStringLiteral("paramsTitle")));
        QCOMPARE(prop(QStringLiteral("paramsTitle"), "text").toString(), QStringLiteral("Media info"));
        QTRY_COMPARE(all(QStringLiteral("paramValue")).size(), 5);
        QStringList values;
        for (auto *value : all(QStringLiteral("paramValue")))
            values << value->property("text").toString();
        QCOMPARE(values, (QStringList{QStringLiteral("h264"), QStringLiteral("8.00 Mbps"), QStringLiteral("160x120"),
                                      QStringLiteral("aac"), QStringLiteral("48000 Hz")}));
        QVERIFY(kvtest::clickCovered(ui.window(), one(QStringLiteral("pictureArea")), pressGuard()));
        QTRY_VERIFY(!one(QStringLiteral("paramsTitle")));

        // Episode drawer: the played mark on the first, the current card is the first. The
        // bars fade out under it and the drawer stays; a tap on the second card switches.
        moveMouse();
        QVERIFY(clickNamed("All_episodes_of_season"));
        QTRY_COMPARE(all(QStringLiteral("episodeCard")).size(), 2);
        QQuickItem *controls = one(QStringLiteral("desktopControls"));
        QQuickItem *bars = one(QStringLiteral("bars"));
        QVERIFY(controls && bars);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->property("shown").toBool() && bars->opacity() == 0.0, 15000);
        QTest::qWait(300);
        QVERIFY(controls->property("mount").toBool());
        const auto cards = all(QStringLiteral("episodeCard"));
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards[0]->property("current").toBool());
        QVERIFY(cards[0]->property("played").toBool());
        QVERIFY(!cards[1]->property("current").toBool());
        QVERIFY(!cards[1]->property("played").toBool());
        QVERIFY(kvtest::click(ui.window(), cards[1]));
        QTRY_COMPARE(c->title(), QStringLiteral("Two"));
        QTRY_COMPARE_WITH_TIMEOUT(c->mediaId(), QStringLiteral("e2"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(c->started() && one(QStringLiteral("videoContainer")), kWait);
        QTRY_COMPARE(all(QStringLiteral("episodeCard")).size(), 0);

        // Back closes the screen and lets it sleep.
        QTRY_VERIFY_WITH_TIMEOUT(c->engineController() && c->engineController()->isPlaying() && awake.held(), kWait);
        moveMouse();
        QVERIFY(clickNamed("Back"));
        QTRY_COMPARE(router.depth(), 1);
        QTRY_VERIFY(!awake.held());
    }

    // The overlay's mouse controls on a paused film: the seek bar seeks once on release and
    // shows its label while pressed, the volume button mutes, unmutes and takes the wheel,
    // the bottom band ignores taps while the bars are built, a vertical drag changes the
    // volume, and the arrow keys hold the volume within 0 to 1.
    void desktopControls()
    {
        SelectedMedia media;
        media.id = QStringLiteral("film");
        media.type = QStringLiteral("Movie");
        auto *c = openPlayer(media, {});
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->engineController()->isPlaying(), kWait);
        auto *engine = c->engineController();
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        const qint64 duration = engine->duration();
        QVERIFY(duration > 5'000'000);
        moveMouse();
        QQuickItem *controls = one(QStringLiteral("desktopControls"));
        QVERIFY(controls);
        QObject *hideTimer = controls->findChild<QObject *>(QStringLiteral("hideTimer"));
        QVERIFY(hideTimer);

        // Position text: position / duration, both as minutes and seconds.
        const QString total = DurationExtension::label(duration, duration);
        QCOMPARE(total, QStringLiteral("00:06"));
        QTRY_COMPARE(prop(QStringLiteral("positionIndicator"), "text").toString(),
                     DurationExtension::label(engine->position(), duration) + QStringLiteral(" / ") + total);

        // Seek bar: pressing shows the label and holds the bars; dragging moves the position
        // layer and the label, not the engine; releasing seeks once.
        QTRY_VERIFY(one(QStringLiteral("seekArea")));
        QQuickItem *area = one(QStringLiteral("seekArea"));
        QQuickItem *positionLayer = one(QStringLiteral("positionLayer"));
        QVERIFY(positionLayer);
        const auto inArea = [area](double fraction) {
            return area->mapToScene(QPointF(area->width() * fraction, area->height() / 2)).toPoint();
        };
        // The paused pipeline's position settles on the frame it shows.
        qint64 before = -1;
        QTRY_VERIFY_WITH_TIMEOUT(std::exchange(before, engine->position()) == engine->position()
                                     && (QTest::qWait(200), before == engine->position()),
                                 kWait);
        kvtest::move(ui.window(), inArea(0.25));
        QVERIFY(kvtest::press(ui.window(), area, area->mapFromScene(inArea(0.25))));
        QTRY_VERIFY(controls->property("seekLabelVisible").toBool());
        QTRY_COMPARE(prop(QStringLiteral("seekLabel"), "opacity").toDouble(), 1.0);
        QVERIFY(!hideTimer->property("running").toBool());
        kvtest::move(ui.window(), inArea(0.75));
        QTRY_VERIFY(qAbs(controls->property("seekLabelPosition").toDouble() - 0.75 * double(duration)) < 0.02 * double(duration));
        const qint64 target = qint64(controls->property("seekLabelPosition").toDouble());
        QTRY_COMPARE(prop(QStringLiteral("seekLabelText"), "text").toString(),
                     DurationExtension::label(target, duration) + QStringLiteral(" / ") + total);
        QTRY_VERIFY(qAbs(positionLayer->width() / positionLayer->parentItem()->width() - 0.75) < 0.02);
        QTest::qWait(300);
        QCOMPARE(engine->position(), before);
        QCOMPARE(prop(QStringLiteral("positionIndicator"), "text").toString(),
                 DurationExtension::label(before, duration) + QStringLiteral(" / ") + total);
        kvtest::release(ui.window(), inArea(0.75));
        QTRY_VERIFY(!controls->property("seekLabelVisible").toBool());
        QVERIFY(hideTimer->property("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > target - 1'000'000 && engine->position() <= target + 200'000, kWait);
        QTRY_COMPARE(prop(QStringLiteral("seekLabel"), "opacity").toDouble(), 0.0);
        QVERIFY(!engine->isPlaying());
        // Far enough from the end for the plays below.
        engine->seekTo(1'000'000);

        // Volume button: mute at 0.7 and unmute; at 0 unmuted the icon gives 1; the wheel
        // steps by 0.1 over the button only.
        engine->setVolume(0.7);
        moveMouse();
        QVERIFY(click(QStringLiteral("volumeIcon")));
        QTRY_COMPARE(engine->volume(), 0.0);
        QTRY_COMPARE(prop(QStringLiteral("volumeIcon"), "iconName").toString(), QStringLiteral("volume_off"));
        QVERIFY(click(QStringLiteral("volumeIcon")));
        QTRY_VERIFY(qAbs(engine->volume() - 0.7) < 1e-6);
        QTRY_COMPARE(prop(QStringLiteral("volumeIcon"), "iconName").toString(), QStringLiteral("volume_up"));
        engine->setVolume(0.0);
        QVERIFY(click(QStringLiteral("volumeIcon")));
        QTRY_COMPARE(engine->volume(), 1.0);
        const auto wheel = [this](QPoint at, int delta) {
            QWheelEvent event(at, ui.window()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(ui.window(), &event);
        };
        QQuickItem *icon = one(QStringLiteral("volumeIcon"));
        QVERIFY(icon);
        const QPoint onIcon = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2)).toPoint();
        QVERIFY(kvtest::hover(ui.window(), icon));
        wheel(onIcon, -120);
        QTRY_VERIFY(qAbs(engine->volume() - 0.9) < 1e-6);
        QTRY_COMPARE(prop(QStringLiteral("volumeIcon"), "iconName").toString(), QStringLiteral("volume_up"));
        wheel(onIcon, 120);
        QTRY_COMPARE(engine->volume(), 1.0);
        wheel(QPoint(400, 300), -120);
        QTest::qWait(300);
        QCOMPARE(engine->volume(), 1.0);

        // Taps in the bottom band (60 px above the edge) do nothing while the bars are built;
        // 70 px above the edge a tap plays; with the bars gone the band plays too.
        const int height = ui.window()->height();
        const QPoint band(8, height - 60);
        const QPoint above(8, height - 70);
        kvtest::move(ui.window(), band);
        QTRY_VERIFY(controls->property("mount").toBool());
        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("fvpPlayerView")), band));
        QTest::qWait(300);
        QVERIFY(!engine->isPlaying());
        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("fvpPlayerView")), above));
        QTRY_VERIFY_WITH_TIMEOUT(engine->isPlaying(), kWait);
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        kvtest::move(ui.window(), band);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->property("mount").toBool(), 15000);
        QVERIFY(kvtest::clickAtScene(ui.window(), one(QStringLiteral("fvpPlayerView")), band));
        QTRY_VERIFY_WITH_TIMEOUT(engine->isPlaying(), kWait);

        // Three downward drag steps from 0.5 leave 0.2; two upward ones give 0.4.
        engine->setVolume(0.5);
        QVERIFY(kvtest::press(ui.window(), one(QStringLiteral("fvpPlayerView")),
                              one(QStringLiteral("fvpPlayerView"))->mapFromScene(QPointF(400, 300))));
        for (int y : {310, 320, 330})
            kvtest::move(ui.window(), QPoint(400, y));
        QTRY_VERIFY(qAbs(engine->volume() - 0.2) < 1e-6);
        for (int y : {320, 310})
            kvtest::move(ui.window(), QPoint(400, y));
        QTRY_VERIFY(qAbs(engine->volume() - 0.4) < 1e-6);
        kvtest::release(ui.window(), QPoint(400, 310));

        // Arrow keys at the edges of the range.
        moveMouse();
        engine->setVolume(0.95);
        kvtest::key(ui.window(), Qt::Key_Up);
        QTRY_COMPARE(engine->volume(), 1.0);
        engine->setVolume(0.05);
        kvtest::key(ui.window(), Qt::Key_Down);
        QTRY_COMPARE(engine->volume(), 0.0);
    }

    // A drag of the volume slider leaves the keys to the screen: the arrows then seek and
    // step the volume, they do not move the slider.
    void volumeSliderLeavesTheArrowKeys()
    {
        FvpPlayerController *c = openPlayingFilm();
        QVERIFY(c);
        auto *engine = c->engineController();
        moveMouse();
        QVERIFY(click(QStringLiteral("playOrPauseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = one(QStringLiteral("volumeButton"))) != nullptr);
        QVERIFY(kvtest::move(ui.window(), button->mapToScene(QPointF(10, button->height() / 2)).toPoint()));
        QQuickItem *slider = nullptr;
        QTRY_VERIFY((slider = one(QStringLiteral("volumeSlider"))) != nullptr);
        QTRY_COMPARE(one(QStringLiteral("volumePanel"))->width(), 82.0);
        const qreal y = slider->height() / 2;
        const QPoint from = slider->mapToScene(QPointF(slider->width() * 0.9, y)).toPoint();
        const QPoint to = slider->mapToScene(QPointF(slider->width() * 0.5, y)).toPoint();
        QVERIFY(kvtest::press(ui.window(), slider, QPointF(slider->width() * 0.9, y)));
        for (int i = 1; i <= 4; ++i)
            QVERIFY(kvtest::move(ui.window(), from + (to - from) * i / 4));
        QVERIFY(kvtest::release(ui.window(), to));
        QTRY_VERIFY(engine->volume() > 0.2 && engine->volume() < 0.8);
        const double dragged = engine->volume();
        const qint64 position = engine->position();

        // The pipeline lands on the key frame at or before the target.
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Right));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > position + 1'300'000
                                         && engine->position() <= position + 2'050'000,
                                 kWait);
        QCOMPARE(engine->volume(), dragged);
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Up));
        QTRY_VERIFY(qAbs(engine->volume() - std::min(1.0, dragged + 0.1)) < 1e-6);
    }

    // Each menu of the top bar under the mouse: the pointer goes from its button onto the
    // open menu and rests there a second; the menu stays, a click on an entry picks it, and
    // the click does not reach the picture below (which would play the paused film).
    void menusUnderTheMouse_data() { playertest::barMenuRows(2, 1, 1); }
    void menusUnderTheMouse()
    {
        QFETCH(QString, button);
        QFETCH(QString, popup);
        QFETCH(QString, row);
        QFETCH(int, pick);
        auto *c = openPlayingFilm();
        QVERIFY(c);
        GstVideoEngine *engine = c->engineController();
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        moveMouse();
        QVERIFY(click(button));
        QQuickItem *opener = one(button);
        QVERIFY(opener);
        // Gone with the bars when they are no longer built.
        QPointer<QObject> menu = opener->findChild<QObject *>(popup);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QList<QQuickItem *> rows;
        QTRY_VERIFY((rows = kvtest::findAll(ui.window()->contentItem(), row), rows.size() > pick));
        QQuickItem *entry = rows.at(pick);
        QVERIFY(playertest::restOn(ui.window(), opener, entry));
        QVERIFY2(menu && menu->property("visible").toBool(), "the menu went from under the pointer");
        QVERIFY(kvtest::click(ui.window(), entry));
        QTRY_VERIFY(!menu || !menu->property("visible").toBool());
        if (button == QLatin1String("boxfitButton")) {
            QCOMPARE(c->videoFit(), pick);
            QTest::qWait(300);
            QVERIFY2(!engine->isPlaying(), "the click went through to the picture");
        } else if (button == QLatin1String("audioButton")) {
            QTRY_COMPARE(c->audioIndex(), pick);
        } else {
            QTRY_COMPARE(c->subtitleIndex(), pick);
        }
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
        QTest::newRow("subtitle menu") << QStringLiteral("subtitleButton") << QStringLiteral("subtitleButton")
                                       << QStringLiteral("trackMenu");
    }

    // A tap on the paused picture beside an open panel, menu or drawer closes it and does not
    // set the video playing.
    void closingAPanelLeavesPlayback()
    {
        QFETCH(QString, opener);
        QFETCH(QString, holder);
        QFETCH(QString, popup);
        const std::vector<EmbyItem> list{episode(QStringLiteral("e1"), QStringLiteral("One"), 1),
                                         episode(QStringLiteral("e2"), QStringLiteral("Two"), 2)};
        SelectedMedia media;
        media.id = QStringLiteral("e1");
        media.type = QStringLiteral("Episode");
        auto *c = openPlayer(media, list);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized() && c->engineController()->isPlaying(), kWait);
        GstVideoEngine *engine = c->engineController();
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isPlaying(), kWait);
        moveMouse();
        QVERIFY(click(opener));
        QQuickItem *owner = one(holder);
        QVERIFY(owner);
        QPointer<QObject> shown = owner->findChild<QObject *>(popup);
        QVERIFY(shown);
        QTRY_VERIFY(shown->property("opened").toBool());
        QVERIFY(pressGuard());
        QVERIFY(kvtest::clickCovered(ui.window(), one(QStringLiteral("pictureArea")), pressGuard()));
        QTRY_VERIFY(!shown || !shown->property("visible").toBool());
        // A hand holding still: a tap that reached the picture would have set it playing by now.
        QTest::qWait(400);
        QVERIFY(!engine->isPlaying());
    }

    // Played to its end, the film shows its end: the position text reads the duration and the
    // seek bar is full.
    void positionStaysAtTheEnd()
    {
        FvpPlayerController *c = openPlayingFilm();
        QVERIFY(c);
        GstVideoEngine *engine = c->engineController();
        const qint64 duration = engine->duration();
        engine->seekTo(duration - 1'000'000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->isCompleted(), kWait);
        moveMouse();
        const QString total = DurationExtension::label(duration, duration);
        QTRY_COMPARE(prop(QStringLiteral("positionIndicator"), "text").toString(), total + QStringLiteral(" / ") + total);
        QQuickItem *layer = one(QStringLiteral("positionLayer"));
        QVERIFY(layer);
        QTRY_VERIFY(qAbs(layer->width() - layer->parentItem()->width()) < 1.0);
    }

    // A stream whose address refuses the connection: the error view with the engine's reason
    // in place of an endless spinner; Refresh asks the engine again and the error view stays
    // with its reason; Back leaves the screen.
    void streamThatCannotOpenShowsTheError()
    {
        SelectedMedia media;
        media.id = QStringLiteral("film");
        media.type = QStringLiteral("Movie");
        ServerMirror refused;
        refused.scheme = QStringLiteral("http");
        refused.host = QStringLiteral("127.0.0.1");
        refused.port = kvtest::FakeEmbyServer::unusedPort();
        PlaySetting setting = PlaySetting::defaults();
        QVariantMap args{{QStringLiteral("media"), QVariant::fromValue(media)},
                         {QStringLiteral("playerSetting"), QVariant::fromValue(setting)},
                         {QStringLiteral("site"), QVariant::fromValue(refused)},
                         {QStringLiteral("playBackinfo"),
                          QVariant::fromValue(PlaybackInfo::fromJson(kv::parse(playbackInfo("film"))))}};
        QVERIFY(router.toNamed(QStringLiteral("fvp-player"), {}, args));
        auto *c = kv::findPageController<FvpPlayerController>(*router.current());
        QVERIFY(c);

        // Well within the engine's own time-out for a source that does not answer (15 s).
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("playerError")), 10000);
        QQuickItem *error = one(QStringLiteral("playerError"));
        QVERIFY(!one(QStringLiteral("startSpinner")));
        QVERIFY(!c->initialized());
        const QString message = error->findChild<QQuickItem *>(QStringLiteral("message"))->property("text").toString();
        QCOMPARE(message, c->errorText());
        QVERIFY2(!message.isEmpty() && message != QLatin1String("the stream cannot be opened"), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("stream.mkv")), qPrintable(message));

        QSignalSpy engines(c, &FvpPlayerController::engineControllerChanged);
        QVERIFY(kvtest::click(ui.window(), error->findChild<QQuickItem *>(QStringLiteral("refreshButton"))));
        QTRY_COMPARE(engines.size(), 1);
        QCOMPARE(c->engineController()->dataSource().port(), int(refused.port.value_or(0)));
        QTRY_VERIFY_WITH_TIMEOUT(one(QStringLiteral("playerError")), 10000);
        QCOMPARE(one(QStringLiteral("playerError"))->findChild<QQuickItem *>(QStringLiteral("message"))->property("text").toString(),
                 message);

        QVERIFY(kvtest::click(ui.window(), one(QStringLiteral("playerError"))->findChild<QQuickItem *>(QStringLiteral("backButton"))));
        QTRY_COMPARE(router.depth(), 1);
    }

    // A film: no episode button; previous and next change nothing. With the mouse still the
    // bars go after 3 s and are no longer built; moving it brings them back.
    void filmAndHidingBars()
    {
        SelectedMedia media;
        media.id = QStringLiteral("film");
        media.type = QStringLiteral("Movie");
        auto *c = openPlayer(media, {});
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->initialized(), kWait);
        moveMouse();
        QTRY_VERIFY(one(QStringLiteral("skipNextButton")));
        QVERIFY(!one(QStringLiteral("episodeIcon")));
        QVERIFY(click(QStringLiteral("skipNextButton")));
        QVERIFY(click(QStringLiteral("skipPreviousButton")));
        QCOMPARE(c->mediaId(), QStringLiteral("film"));
        QVERIFY(c->started());

        QQuickItem *controls = one(QStringLiteral("desktopControls"));
        QVERIFY(controls);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->property("mount").toBool(), 15000);
        QVERIFY(!one(QStringLiteral("skipNextButton")));
        moveMouse();
        QTRY_VERIFY(controls->property("mount").toBool());
        QTRY_VERIFY(one(QStringLiteral("skipNextButton")));
    }
};

QTEST_MAIN(TestFvpPlayerView)
#include "tst_fvp_player_view.moc"
