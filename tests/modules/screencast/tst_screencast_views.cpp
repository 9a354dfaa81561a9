// The cast screen and the remote dialog loaded headless in the router's view with the
// overlay layer: devices from discovery, taps, the failure view, pulling to refresh, and the
// dialog's card and buttons against a fake renderer.
#include "../../fixtures/accessible.h"
#include "fake_renderer.h"
#include "fake_ssdp.h"
#include "run_task.h"
#include "screen_test.h"

#include "api/play_api.h"
#include "bindings/screencast_binding.h"
#include "controllers/screencast_controller.h"
#include "router/page_controller.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/callback.h"
#include "router/router.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <memory>

using casttest::FakeRenderer;
using casttest::FakeSsdp;

// Drives the cast screen and its remote dialog against in-process fakes: FakeSsdp answers the
// device search, and FakeRenderer serves a device description and records the actions sent to it.
// A typical test sets the responder's locations, calls open(), waits for device cards, clicks one
// and checks both the dialog and the recorded actions. The slots share m_ssdp, m_controller and
// m_backs, which init() and cleanup() bring back to a clean state around each test. The
// "/screencast" route hands out m_controller, so open() has to create the controller before it
// navigates. Results arrive through the event loop, which is why so many checks are QTRY ones.
class TestScreencastViews : public kvtest::ScreenTest
{
    Q_OBJECT

private:
    // Replaced by init() for each test. The controller's factory holds a raw pointer to it, so the
    // old controller must be gone before the replacement; cleanup() sees to that.
    std::unique_ptr<FakeSsdp> m_ssdp;
    // Made once in initTestCase() and lent to the controller of each open().
    std::unique_ptr<PlayAPI> m_play;
    // The registry holds this controller; here it is only borrowed. cleanup() sets it back to
    // null, so a test that doesn't call open() can't reach the previous one.
    ScreencastController *m_controller{nullptr};
    // Arguments of the onBack calls, joined into one flat list: a single call with one argument
    // leaves one entry, and a second call would make the list longer.
    QVariantList m_backs;

    // Takes the first visible match, since several items can carry the same name. With no visible
    // match it falls back to the first hidden one, and with no match at all to null, so a non-null
    // result alone doesn't prove that the item is on screen.
    QQuickItem *one(const QString &name) const
    {
        const QList<QQuickItem *> out = ui.all(name);
        for (QQuickItem *item : out)
            if (item->isVisible())
                return item;
        return out.value(0);
    }
    // False both for an item that doesn't exist and for one that exists but is hidden.
    bool shown(const QString &name) const
    {
        QQuickItem *item = one(name);
        return item && item->isVisible();
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = one(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its own
    // body carries on after the call.
    void click(const QString &name)
    {
        QQuickItem *item = one(name);
        QVERIFY2(item && item->isVisible(), qPrintable(name));
        QVERIFY(ui.scrollClick(item));
    }

    // Opens "/screencast" on a controller that searches the fake responder.
    void open(qint64 positionMs = 0)
    {
        SelectedMedia media;
        media.id = QStringLiteral("item-7");
        // The start position decides which buttons the dialog offers: with zero,
        // readPlayRecordButton is hidden (remoteDialog), and with a positive one it is shown
        // (playRecordButtonsWithAPosition).
        media.position = std::chrono::milliseconds{positionMs};
        ScreencastController::Options options;
        options.arguments = QVariantMap{
            {QStringLiteral("url"), QStringLiteral("http://emby/Videos/7/stream.mkv?static=true")},
            {QStringLiteral("title"), QStringLiteral("Big Film")},
            {QStringLiteral("media"), QVariant::fromValue(media)},
            {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([this](const QVariantList &a) { m_backs << a; }))}};
        // The factory captures this pointer by value, so it keeps to the responder of the current
        // test instead of looking at m_ssdp when it is called.
        FakeSsdp *ssdp = m_ssdp.get();
        options.controlPoint = [ssdp] { return new DlnaControlPoint(ssdp->options(200)); };
        // Has to come before the navigation, because the route's lambda returns whatever
        // m_controller holds when the page is made.
        m_controller = kv::Registry::instance().put(new ScreencastController(m_play.get(), options));
        QVERIFY(router.toNamed(QStringLiteral("/screencast")));
        QTRY_VERIFY(shown(QStringLiteral("screencastView")));
    }

    // The window as a picture in the build's artifacts folder.
    void saveShot(const QString &name)
    {
        const QImage shot = ui.window()->grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("KAVUL_BINARY_DIR") + QStringLiteral("/artifacts");
        // QImage::save() doesn't create folders. mkpath() also succeeds when the folder is already
        // there, so a second picture can go into it.
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QLatin1Char('/') + name));
    }

    // Null while the list has no card of that index, so waiting for card(1) waits for two devices.
    QQuickItem *card(int index) const { return one(QStringLiteral("deviceCard_%1").arg(index)); }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        m_play = std::make_unique<PlayAPI>();
        // Both routes load the same view. The first takes the controller made by open(), read
        // through the lambda each time, so one set of routes serves all tests; the second goes
        // through the real ScreencastBinding, for bindingKeepsThePlaybackClient().
        router.setRoutes({
            kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
            kvtest::givenController(QStringLiteral("/screencast"),
                                    QUrl(QStringLiteral("qrc:/qt/qml/kavul/screencast/views/screencast_view.qml")),
                                    [this] { return m_controller; }),
            {QStringLiteral("/screencast-bound"), std::make_shared<ScreencastBinding>(),
             QUrl(QStringLiteral("qrc:/qt/qml/kavul/screencast/views/screencast_view.qml")), kv::Transition::None, {}},
        });
    }

    void init()
    {
        // The cache outlives a controller, so entries would carry over between tests. Two tests
        // fill it with pointers to their own local devices, which must not be seen by the next
        // one.
        ScreencastController::cacheDeviceList().clear();
        // A new responder per test also means that its recorded searches belong to this test
        // alone.
        m_ssdp = std::make_unique<FakeSsdp>();
        m_backs.clear();
        QVERIFY(openScreens(QSize(900, 700)));
    }

    void cleanup()
    {
        // The page goes first, while the controller it uses still exists; then the search is
        // stopped, and only then is the controller removed. The null checks cover tests that never
        // called open() and controllers without a searcher.
        closeScreens();
        if (m_controller && m_controller->searcher())
            m_controller->searcher()->stop();
        kv::Registry::instance().remove<ScreencastController>();
        m_controller = nullptr;
        // Runs the event loop for a moment so that queued events, deferred deletions among them,
        // are handled before init() replaces the responder.
        QTest::qWait(10);
    }

    // Opens the screen while the responder has nothing to report, so the empty list can be checked
    // before the devices turn up.
    void devicesFromDiscovery()
    {
        FakeRenderer tv, gateway;
        QVERIFY(tv.start());
        QVERIFY(gateway.start());
        gateway.deviceType = QStringLiteral("urn:schemas-upnp-org:device:InternetGatewayDevice:1");
        gateway.friendlyName = QStringLiteral("Router");
        open();
        QCOMPARE(text(QStringLiteral("titleLabel")), QStringLiteral("Cast screen"));
        QVERIFY(!card(0)); // nothing until the first event, and no text for it
        m_ssdp->locations = {tv.location(), gateway.location()};
        QTRY_VERIFY(card(1));
        // Each card has items with these same names, so the search is limited to one card's
        // subtree instead of the whole window.
        auto field = [&](int index, const QString &name) {
            QList<QQuickItem *> out;
            kvtest::collect(card(index), name, &out);
            return out.value(0);
        };
        QCOMPARE(field(0, QStringLiteral("deviceName"))->property("text").toString(), QStringLiteral("Living room"));
        QCOMPARE(field(0, QStringLiteral("deviceName"))->property("font").value<QFont>().bold(), true);
        // The subtitle is two lines joined by "\r\n": the device's base address, then its type.
        // The limit of two lines checked below leaves room for both.
        QCOMPARE(field(0, QStringLiteral("deviceSubtitle"))->property("text").toString(),
                 tv.baseUrl() + QStringLiteral("\r\nurn:schemas-upnp-org:device:MediaRenderer:1"));
        QCOMPARE(field(0, QStringLiteral("deviceSubtitle"))->property("maximumLineCount").toInt(), 2);
        QVERIFY(field(0, QStringLiteral("deviceIcon"))->property("supported").toBool());
        saveShot(QStringLiteral("screencast_devices.png"));
        // The gateway's type is InternetGatewayDevice and not MediaRenderer, so its card is listed
        // but marked as unsupported.
        QVERIFY(!field(1, QStringLiteral("deviceIcon"))->property("supported").toBool());

        // An unsupported device says so and opens nothing.
        click(QStringLiteral("deviceCard_1"));
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Castscreen failed"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Device not supported"));
        QVERIFY(!kv::Overlays::instance().dialogOpen());
        // Clears the message before the supported card is tried.
        kv::Overlays::instance().dismissSnackbar();

        click(QStringLiteral("deviceCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        QCOMPARE(text(QStringLiteral("friendlyName")), QStringLiteral("Living room"));
        QCOMPARE(text(QStringLiteral("deviceKey")), tv.baseUrl());
        QQuickItem *dialog = one(QStringLiteral("dlnaDialog"));
        // init() opens the window 900 wide, so the dialog is expected to be 900 - 100 = 800 wide,
        // while its height is a fixed 480. Item sizes are floating point, hence the casts.
        QCOMPARE(int(dialog->width()), ui.window()->width() - 100);
        QCOMPARE(int(dialog->height()), 480);
    }

    // Two devices served from one address and port: a card each, both showing that address;
    // each card opens its own device.
    void devicesOnOneAddress()
    {
        FakeRenderer media;
        media.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1");
        media.friendlyName = QStringLiteral("Shared media");
        media.udn = QStringLiteral("uuid:media");
        // Shares the server of `media` under its own path, so both devices have the same base
        // address and differ in path, name, type and UDN.
        FakeRenderer player(&media.server, QStringLiteral("/player"));
        player.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:2");
        player.friendlyName = QStringLiteral("Shared player");
        player.udn = QStringLiteral("uuid:player");
        player.serviceVersion = 2;
        // Starting `media` is enough for both, as the player answers on the same server.
        QVERIFY(media.start());
        m_ssdp->locations = {media.location(), player.location()};
        open();
        QTRY_VERIFY(card(1));
        QStringList names, subtitles;
        for (int i = 0; i < 2; ++i) {
            QList<QQuickItem *> name, subtitle;
            kvtest::collect(card(i), QStringLiteral("deviceName"), &name);
            kvtest::collect(card(i), QStringLiteral("deviceSubtitle"), &subtitle);
            names << name.value(0)->property("text").toString();
            // Keeps only the first line, the address. The second line holds the type, which
            // differs between the two devices.
            subtitles << subtitle.value(0)->property("text").toString().section(QStringLiteral("\r\n"), 0, 0);
        }
        // In the order their descriptions answered.
        const int playerCard = names.indexOf(QStringLiteral("Shared player"));
        names.sort();
        QCOMPARE(names, (QStringList{"Shared media", "Shared player"}));
        QCOMPARE(subtitles, (QStringList{media.baseUrl(), media.baseUrl()}));
        click(QStringLiteral("deviceCard_%1").arg(playerCard));
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        QCOMPARE(text(QStringLiteral("friendlyName")), QStringLiteral("Shared player"));
        QCOMPARE(text(QStringLiteral("deviceKey")), media.baseUrl());
        click(QStringLiteral("pauseButton"));
        // The two devices share an address, so the address alone can't tell them apart: the
        // command has to arrive at the player and leave the media server without any Pause.
        QTRY_COMPARE(player.actionsNamed(QStringLiteral("Pause")).size(), 1);
        QVERIFY(media.actionsNamed(QStringLiteral("Pause")).isEmpty());
        // Closing the dialog ends its polling while the local renderers still exist.
        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
    }

    // Every control of the cast screen and of its remote dialog has a name a screen reader
    // reads out; a renderer is opened by the name it is read out by.
    void everyControlHasAName()
    {
        FakeRenderer tv;
        QVERIFY(tv.start());
        m_ssdp->locations = {tv.location()};
        open(60'000);
        QTRY_VERIFY(card(0));
        QQuickItem *screen = one(QStringLiteral("screencastView"));
        // On failure the message lists the controls that still have no name, one per line.
        QTRY_VERIFY2(kvtest::unnamedControls(screen).isEmpty(), qPrintable(kvtest::unnamedControls(screen).join(u'\n')));
        QVERIFY(kvtest::findAccessible(screen, kv::tr(QStringLiteral("Back")), QAccessible::Button));
        // Found by accessible name and role, not by object name, and the item found is the one
        // clicked, so the name is shown to lead to a working control.
        QQuickItem *renderer = kvtest::findAccessible(screen, QStringLiteral("Living room"), QAccessible::ListItem);
        QVERIFY(renderer);
        QVERIFY(ui.scrollClick(renderer));
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        // Gives the renderer a current track, which brings up the playing card; its controls are
        // then part of the check below.
        tv.setPosition(QStringLiteral("01:30:00"), QStringLiteral("http://emby/Videos/7/stream.mkv?static=true"),
                       QStringLiteral("00:12:34"), QStringLiteral("00:12:34"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("currentPlayingCard")), 4000);
        // Searches from the window's content item instead of the cast screen, so that the dialog
        // in the overlay layer is covered too.
        QQuickItem *window = ui.window()->contentItem();
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        QTRY_VERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Stop")), QAccessible::Button));
        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
    }

    // The dialog with a renderer that plays nothing, then the cast title.
    void remoteDialog()
    {
        FakeRenderer tv;
        QVERIFY(tv.start());
        m_ssdp->locations = {tv.location()};
        open();
        QTRY_VERIFY(card(0));
        click(QStringLiteral("deviceCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        // Waits until the dialog has asked the renderer for its position at least once, so the
        // checks below don't just look at a dialog that has yet to send anything.
        QTRY_VERIFY(!tv.actionsNamed(QStringLiteral("GetPositionInfo")).isEmpty());
        QVERIFY(shown(QStringLiteral("videoInfoNotFound")));
        QCOMPARE(text(QStringLiteral("videoInfoNotFound")), QStringLiteral("Video info not found"));
        QVERIFY(!shown(QStringLiteral("currentPlayingCard")));
        // Start position zero: no "Read_play_record", but "Play" to start the cast title.
        QVERIFY(shown(QStringLiteral("castButton")));
        QVERIFY(shown(QStringLiteral("pauseButton")));
        QVERIFY(shown(QStringLiteral("stopButton")));
        QVERIFY(!shown(QStringLiteral("readPlayRecordButton")));
        QVERIFY(shown(QStringLiteral("playButton")));
        QCOMPARE(text(QStringLiteral("forward10Button")), QStringLiteral("Goforward 10 second"));
        QCOMPARE(text(QStringLiteral("backward30Button")), QStringLiteral("Backforward 30 second"));

        click(QStringLiteral("castButton"));
        // Waits for exactly one request: a cast sent twice would fail here.
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("SetAVTransportURI")).size(), 1);
        QCOMPARE(tv.actionsNamed(QStringLiteral("SetAVTransportURI")).first().args.value("CurrentURI"),
                 QStringLiteral("http://emby/Videos/7/stream.mkv?static=true"));

        tv.setPosition(QStringLiteral("01:30:00"), QStringLiteral("http://emby/Videos/7/stream.mkv?static=true"),
                       QStringLiteral("00:12:34"), QStringLiteral("00:12:34"));
        // The refresh 2 s after casting shows the card.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("currentPlayingCard")), 4000);
        QVERIFY(!shown(QStringLiteral("videoInfoNotFound")));
        // Casting only hands over the address. Playback starts with a separate Play action, which
        // is sent by the play button clicked next.
        QVERIFY(tv.actionsNamed(QStringLiteral("Play")).isEmpty());
        click(QStringLiteral("playButton"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("Play")).size(), 1);
        QCOMPARE(tv.actionsNamed(QStringLiteral("Play")).first().args.value("Speed"), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("playingTitle")), QStringLiteral("Big Film"));
        QCOMPARE(text(QStringLiteral("trackUri")), QStringLiteral("http://emby/Videos/7/stream.mkv?static=true"));
        // Position first, then duration, both as the renderer reported them.
        QCOMPARE(text(QStringLiteral("trackTime")), QStringLiteral("00:12:34 / 01:30:00"));
        saveShot(QStringLiteral("screencast_dialog.png"));

        click(QStringLiteral("muteButton"));
        click(QStringLiteral("increaseVolumeButton"));
        click(QStringLiteral("forward30Button"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("Seek")).size(), 1);
        // The target is absolute, worked out from the last known position: 00:12:34 plus 30
        // seconds is 00:13:04.
        QCOMPARE(tv.actionsNamed(QStringLiteral("Seek")).first().args.value("Target"), QStringLiteral("00:13:04"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("SetMute")).size(), 1);
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("SetVolume")).size(), 1);
        // The button toggles, so the first press asks for mute on.
        QCOMPARE(tv.actionsNamed(QStringLiteral("SetMute")).first().args.value("DesiredMute"), QStringLiteral("1"));
        QCOMPARE(tv.actionsNamed(QStringLiteral("SetVolume")).first().args.value("DesiredVolume"), QStringLiteral("22"));

        // Stop hands back the position the renderer had reached, though it reads 00:00:00
        // once stopped; the dialog and the screen stay.
        tv.stopRewinds = true;
        click(QStringLiteral("stopButton"));
        // 00:12:34 is 12 * 60 + 34 = 754 seconds, handed back as 754,000 milliseconds. Comparing
        // the whole list also proves that the callback ran once, with one argument.
        QTRY_COMPARE(m_backs, QVariantList{qint64(754'000)});
        QVERIFY(shown(QStringLiteral("dlnaDialog")));
        QVERIFY(shown(QStringLiteral("screencastView")));

        // Dismissing the dialog stops its poll and says nothing to the renderer.
        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
        // Counts every recorded action, so a further position request and a command such as Stop
        // would both show up as a difference.
        const qsizetype actions = tv.actions.size();
        QTest::qWait(300);
        QCOMPARE(tv.actions.size(), actions);
    }

    // A renderer that stops answering: each press fails once with the clear error, the dialog
    // stays usable, and another renderer chosen afterwards works.
    void unansweringRendererKeepsTheDialogUsable()
    {
        FakeRenderer mute, tv;
        QVERIFY(mute.start());
        QVERIFY(tv.start());
        mute.friendlyName = QStringLiteral("Switched off");
        m_ssdp->locations = {mute.location(), tv.location()};
        open();
        QTRY_VERIFY(card(1));
        // The order of the cards isn't fixed, so they are looked up by the device name they show.
        // Returns the card's object name, or an empty string when neither card matches.
        auto cardNamed = [&](const QString &name) -> QString {
            for (int i = 0; i < 2; ++i) {
                QList<QQuickItem *> out;
                kvtest::collect(card(i), QStringLiteral("deviceName"), &out);
                if (out.value(0) && out.value(0)->property("text").toString() == name)
                    return QStringLiteral("deviceCard_%1").arg(i);
            }
            return {};
        };
        const QString silentCard = cardNamed(QStringLiteral("Switched off"));
        const QString workingCard = cardNamed(QStringLiteral("Living room"));
        QVERIFY(!silentCard.isEmpty() && !workingCard.isEmpty());
        // Silenced only now, because the card can't appear before the renderer has answered with
        // its description.
        mute.server.setSilent(true);

        auto &overlays = kv::Overlays::instance();
        click(silentCard);
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        QCOMPARE(text(QStringLiteral("friendlyName")), QStringLiteral("Switched off"));
        // Built from the client's own timeout, so the expected text follows a change of that
        // constant.
        const QString noAnswer = QStringLiteral("No answer within %1 ms").arg(dlna::kRequestTimeout.count());
        // Stop reads the position first, so it waits out two requests.
        for (const auto &[button, requests] : {std::pair{QStringLiteral("pauseButton"), 1},
                                              std::pair{QStringLiteral("stopButton"), 2}}) {
            click(button);
            // The limit grows with the number of requests that have to time out one after another,
            // plus 3 seconds to spare: one timeout for pause, two for stop.
            QTRY_VERIFY_WITH_TIMEOUT(overlays.snackbarVisible(), requests * int(dlna::kRequestTimeout.count()) + 3000);
            QCOMPARE(overlays.snackbarMessage(), noAnswer);
            QVERIFY(shown(QStringLiteral("dlnaDialog")));
            // The message must be gone before the next button is pressed, or the next wait would
            // be met at once by the old one.
            overlays.dismissSnackbar();
            QTRY_VERIFY(!overlays.snackbarVisible());
        }
        QCOMPARE(overlays.queuedSnackbars(), 0); // the failed polls show nothing

        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!overlays.dialogOpen());
        click(workingCard);
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        QCOMPARE(text(QStringLiteral("friendlyName")), QStringLiteral("Living room"));
        // The same button that failed before now has to reach the other renderer, without a late
        // error from the silent one.
        click(QStringLiteral("pauseButton"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("Pause")).size(), 1);
        QVERIFY(!overlays.snackbarVisible());
    }

    void playRecordButtonsWithAPosition()
    {
        FakeRenderer tv;
        QVERIFY(tv.start());
        m_ssdp->locations = {tv.location()};
        // 1 h 2 min 3 s in milliseconds: (62 * 60 + 3) * 1000 = 3,723,000.
        open(((1 * 60 + 2) * 60 + 3) * 1000);
        QTRY_VERIFY(card(0));
        click(QStringLiteral("deviceCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("dlnaDialog")));
        QVERIFY(shown(QStringLiteral("readPlayRecordButton")));
        QVERIFY(shown(QStringLiteral("playButton")));
        click(QStringLiteral("readPlayRecordButton"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("Seek")).size(), 1);
        // This target has an unpadded hour and six decimals, unlike the "00:13:04" form that the
        // forward button sends in remoteDialog().
        QCOMPARE(tv.actionsNamed(QStringLiteral("Seek")).first().args.value("Target"), QStringLiteral("1:02:03.000000"));
        // Jumping to the stored position only seeks; it doesn't start playback.
        QVERIFY(tv.actionsNamed(QStringLiteral("Play")).isEmpty());
        click(QStringLiteral("playButton"));
        QTRY_COMPARE(tv.actionsNamed(QStringLiteral("Play")).size(), 1);
    }

    void cachedDevicesAndFailureView()
    {
        dlna::DeviceDescription d;
        d.key = QStringLiteral("http://10.0.0.9:1234");
        d.friendlyName = QStringLiteral("Cached TV");
        d.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        // The cache stores a plain pointer to this local device, so the device must stay alive
        // while the controller uses the list.
        DlnaDevice cached(d);
        // Filled before open(), since the controller made there is meant to find it.
        ScreencastController::cacheDeviceList() = {Device{d.key, &cached}};
        open();
        // A plain QVERIFY: the card comes from the cache, so there is no discovery to wait for.
        QVERIFY(card(0));
        // Compared as text, so that a failure prints the state names.
        QCOMPARE(APIStates::toString(m_controller->apiState()), APIStates::toString(APIState::idle));
        QVERIFY(m_ssdp->searches.isEmpty());

        // A stream error shows the failure view; its retry puts the cached devices back.
        QVERIFY(kvtest::runTask(m_controller->searchDevices()).finished());
        // Emitting the manager's signal directly plays the part of a network error without needing
        // a real one.
        emit m_controller->deviceManager()->failed(QStringLiteral("Network is unreachable"));
        QTRY_VERIFY(shown(QStringLiteral("failureView")));
        QVERIFY(!shown(QStringLiteral("deviceList")));
        QList<QQuickItem *> messages;
        kvtest::collect(one(QStringLiteral("failureView")), QStringLiteral("message"), &messages);
        QCOMPARE(messages.value(0)->property("text").toString(), QStringLiteral("Network is unreachable"));
        m_controller->searcher()->stop(); // ends the stream: success
        QTRY_VERIFY(!shown(QStringLiteral("failureView")));
        QVERIFY(card(0));
    }

    void pullToRefreshRestartsDiscovery()
    {
        FakeRenderer tv;
        QVERIFY(tv.start());
        m_ssdp->locations = {tv.location()};
        open();
        QTRY_VERIFY(card(0));
        // A QPointer turns null when its object is deleted. The wait below therefore also ends
        // when the new manager happens to be allocated at the address of the old one.
        QPointer<DlnaDeviceManager> before = m_controller->deviceManager();
        QQuickItem *list = one(QStringLiteral("deviceList"));
        // Pulls down 300 pixels from the middle of the list, starting 80 below its top edge.
        QVERIFY(kvtest::drag(ui.window(), list, QPointF(list->width() / 2, 80), QPoint(0, 300), 15, 16));
        QTRY_VERIFY(m_controller->deviceManager() && m_controller->deviceManager() != before.data());
        QTRY_VERIFY(!one(QStringLiteral("refreshIndicator"))->property("running").toBool());
        QVERIFY(card(0)); // kept until the new run reports
    }

    // The binding keeps the opening page's playback client; with a cache it starts nothing.
    void bindingKeepsThePlaybackClient()
    {
        dlna::DeviceDescription d;
        d.key = QStringLiteral("http://10.0.0.9:1234");
        d.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        DlnaDevice cached(d);
        // With a filled cache the controller has devices to show at once, which is why the
        // searcher is expected not to have started.
        ScreencastController::cacheDeviceList() = {Device{d.key, &cached}};
        auto &registry = kv::Registry::instance();
        // Registered before the page opens, as the opening page would have done. The binding must
        // leave this instance in place, which the pointer comparison below checks.
        auto *play = registry.put(new PlayAPI);
        SelectedMedia media;
        media.id = QStringLiteral("item-9");
        media.position = std::chrono::milliseconds{42'000};
        // The null values stand for arguments the opening page leaves out; the title then reads as
        // no value, not as an empty string.
        QVERIFY(router.toNamed(QStringLiteral("/screencast-bound"), {},
                               {{QStringLiteral("url"), QStringLiteral("http://emby/v9")},
                                {QStringLiteral("title"), QVariant()},
                                {QStringLiteral("media"), QVariant::fromValue(media)},
                                {QStringLiteral("playbackInfo"), QVariant()},
                                {QStringLiteral("onBack"), QVariant()}}));
        QTRY_VERIFY(shown(QStringLiteral("screencastView")));
        QCOMPARE(registry.find<PlayAPI>(), play);
        // Taken from the current page, since m_controller stays null in this test. The QPointer
        // shows later that going back destroyed the controller.
        QPointer<ScreencastController> controller = kv::findPageController<ScreencastController>(*router.current());
        QVERIFY(controller);
        QCOMPARE(controller->deviceList().size(), 1);
        QVERIFY(!controller->searcher()->hasStarted());
        // The controller reads the arguments of the route it was made for.
        QCOMPARE(controller->url(), QStringLiteral("http://emby/v9"));
        QCOMPARE(controller->positionMs(), qint64(42'000));
        QVERIFY(!controller->title().has_value());
        QTRY_VERIFY(card(0));
        router.back();
        QTRY_VERIFY(!controller);
        // cleanup() doesn't remove the playback client, so the test that registered it does.
        registry.remove<PlayAPI>();
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestScreencastViews)
#include "tst_screencast_views.moc"
