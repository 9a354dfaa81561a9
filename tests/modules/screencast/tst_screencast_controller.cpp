// The cast screen's controller: the route arguments, the two playback reports against the
// fake Emby server, discovery with the process-wide cache, and what a device tap opens.
#include "api_test_support.h"
#include "fake_renderer.h"
#include "fake_ssdp.h"

#include "api/play_api.h"
#include "controllers/dlna_dialog_state.h"
#include "controllers/screencast_controller.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/callback.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;
using casttest::FakeRenderer;
using casttest::FakeSsdp;
using kvtest::runTask;

namespace {

// The default index 1 is zero-based and picks the second entry of playbackInfo(), "source-b". A
// controller that ignored the index and took the first source would therefore fail the rows that
// expect "source-b".
SelectedMedia media(qint64 positionMs, int sourceIndex = 1)
{
    SelectedMedia m;
    m.id = QStringLiteral("item-7");
    m.type = QStringLiteral("Movie");
    m.position = milliseconds{positionMs};
    m.mediaSourceIndex = sourceIndex;
    return m;
}

// Two sources are needed so that index 0 and index 1 give different ids, while an index such as 7
// lies outside the list.
PlaybackInfo playbackInfo()
{
    PlaybackInfo info;
    info.PlaySessionId = QStringLiteral("session-1");
    PlayMediaSource a, b;
    a.Id = QStringLiteral("source-a");
    b.Id = QStringLiteral("source-b");
    info.MediaSources = {a, b};
    return info;
}

kv::Json bodyOf(const kvtest::RecordedRequest &request)
{
    return kv::parse(request.body);
}

} // namespace

// Each data row runs between init() and cleanup(), but the Emby server and the API client live for
// the whole run. The device cache is process-wide, so its content when make() is called decides
// whether a controller searches: empty starts discovery, while one entry is enough to prevent it.
class TestScreencastController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    kvtest::FakeEmbyServer m_emby;
    std::unique_ptr<PlayAPI> m_play;
    std::unique_ptr<FakeSsdp> m_ssdp;
    // Declared last, so destroyed first: the controllers use raw pointers to the client and,
    // through their factory, to the fake SSDP above.
    std::vector<std::unique_ptr<ScreencastController>> m_controllers;

    // Fill or leave empty the device cache before calling this, because onInit() runs here and
    // acts on it. The returned pointer is owned by m_controllers and is valid only until that
    // vector is cleared.
    ScreencastController *make(QVariantMap arguments)
    {
        ScreencastController::Options options;
        options.arguments = std::move(arguments);
        // The lambda captures the plain pointer, not the member, so a control point stays tied to
        // the fake that existed when its controller was made, even after init() has put a new one
        // in m_ssdp.
        FakeSsdp *ssdp = m_ssdp.get();
        options.controlPoint = [ssdp] { return new DlnaControlPoint(ssdp->options(200)); };
        m_controllers.push_back(std::make_unique<ScreencastController>(m_play.get(), options));
        m_controllers.back()->onInit();
        return m_controllers.back().get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        apitest::registerPrefs(m_home.path());
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        // The locale is fixed so that tests can compare message texts literally, such as "Device
        // not supported", whatever language the machine uses.
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("en_US"));
        QVERIFY(m_emby.start());
        // The wildcard covers both the start report and the one ending in /Stopped. Both are
        // answered with an empty 204.
        m_emby.on("POST", "/emby/Sessions/Playing*", kvtest::FakeResponse::empty(204));
        m_play = apitest::makeClient<PlayAPI>();
        m_play->setBaseURL(apitest::serverAt(m_emby));
    }

    // The cache outlives controllers and would otherwise carry devices from one row to the next,
    // turning a test that expects a search into one that finds a filled list. Clearing the
    // recorded requests lets tests compare absolute counts.
    void init()
    {
        ScreencastController::cacheDeviceList().clear();
        m_ssdp = std::make_unique<FakeSsdp>();
        m_emby.clearRequests();
    }

    // Controllers go first, so none is left when init() replaces the fake SSDP. The overlays are a
    // process-wide instance that may hold several entries, hence the loops rather than single
    // calls.
    void cleanup()
    {
        m_controllers.clear();
        auto &overlays = kv::Overlays::instance();
        while (overlays.snackbarVisible())
            overlays.dismissSnackbar();
        while (overlays.dialogOpen())
            overlays.closeDialog();
    }

    void arguments_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("sessionId");
        const QVariantMap base{{"url", "http://emby/v"}, {"title", "Film"}};
        QVariantMap all = base;
        all.insert("media", QVariant::fromValue(media(90'000)));
        all.insert("playbackInfo", QVariant::fromValue(playbackInfo()));
        // Source index 1 of the two sources gives "source-b".
        QTest::newRow("all") << all << qint64(90'000) << "item-7" << "source-b" << "session-1";
        QVariantMap noInfo = base;
        noInfo.insert("media", QVariant::fromValue(media(90'000)));
        // The key is present with an invalid QVariant, which differs from reports(), where the key
        // is left out altogether. Both must read as no playback info.
        noInfo.insert("playbackInfo", QVariant());
        // The position still comes from the media, but the media id is empty although the media
        // has one: without playback info all three ids are blank.
        QTest::newRow("no playbackInfo") << noInfo << qint64(90'000) << "" << "" << "";
        QVariantMap noMedia = base;
        noMedia.insert("media", QVariant());
        noMedia.insert("playbackInfo", QVariant::fromValue(playbackInfo()));
        // Without media there is no index to use, so the first source, "source-a", is taken and
        // the position is 0.
        QTest::newRow("no media") << noMedia << qint64(0) << "" << "source-a" << "session-1";
        QVariantMap outside = base;
        outside.insert("media", QVariant::fromValue(media(5'000, 7)));
        outside.insert("playbackInfo", QVariant::fromValue(playbackInfo()));
        // Index 7 with two sources gives an empty source id. The media id, session id and position
        // are unaffected.
        QTest::newRow("source index outside the list") << outside << qint64(5'000) << "item-7" << "" << "session-1";
    }
    void arguments()
    {
        QFETCH(QVariantMap, arguments);
        ScreencastController::cacheDeviceList().append(Device{QStringLiteral("http://x"), nullptr}); // no search
        auto *c = make(arguments);
        QCOMPARE(c->url(), QStringLiteral("http://emby/v"));
        QCOMPARE(c->titleText(), QStringLiteral("Film"));
        // QTEST compares with the data column of the given name, so these names must match the
        // ones declared in arguments_data().
        QTEST(c->positionMs(), "position");
        QTEST(c->mediaId(), "mediaId");
        QTEST(c->mediaSourceId(), "sourceId");
        QTEST(c->playSessionId(), "sessionId");
    }

    void reports_data()
    {
        QTest::addColumn<bool>("withInfo");
        QTest::newRow("with playbackInfo") << true;
        QTest::newRow("without playbackInfo") << false;
    }
    void reports()
    {
        QFETCH(bool, withInfo);
        ScreencastController::cacheDeviceList().append(Device{QStringLiteral("http://x"), nullptr});
        QVariantMap arguments{{"url", "u"}, {"media", QVariant::fromValue(media(0))}};
        if (withInfo)
            arguments.insert("playbackInfo", QVariant::fromValue(playbackInfo()));
        auto *c = make(arguments);

        // A stop at position zero finishes normally but sends nothing. This check has to come
        // before the other reports, while the request list is still empty.
        QVERIFY(runTask(c->stopRecordPosition(milliseconds{0})).finished());
        QVERIFY(m_emby.requests().isEmpty());
        // Stop takes a duration: 1 min 30 s is 90,000 ms, and at 10,000 ticks per millisecond that
        // makes 900,000,000 ticks.
        QVERIFY(runTask(c->stopRecordPosition(minutes{1} + seconds{30})).finished());
        // Start takes microseconds, not milliseconds: 90,000,000 µs times 10 is also 900,000,000
        // ticks. Mixing up the two units would put the result off by a factor of 1000.
        QVERIFY(runTask(c->startRecordPosition(90'000'000)).finished());
        // Without an argument the position is 0, and unlike a stop at zero this start is still
        // sent.
        QVERIFY(runTask(c->startRecordPosition()).finished());
        const auto &requests = m_emby.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path(), QByteArray("/emby/Sessions/Playing/Stopped"));
        QCOMPARE(requests[1].path(), QByteArray("/emby/Sessions/Playing"));
        QCOMPARE(requests[2].path(), QByteArray("/emby/Sessions/Playing"));
        const QList<qint64> ticks{900'000'000, 900'000'000, 0};
        for (int i = 0; i < 3; ++i) {
            const kv::Json body = bodyOf(requests[i]);
            QCOMPARE(body["PositionTicks"].get<qint64>(), ticks[i]);
            // Without playback info the id fields must still be in the body, as empty strings,
            // even though the arguments did contain media with an id.
            QCOMPARE(body["ItemId"].get<std::string>(), withInfo ? "item-7" : "");
            QCOMPARE(body["PlaySessionId"].get<std::string>(), withInfo ? "session-1" : "");
            QCOMPARE(body["MediaSourceId"].get<std::string>(), withInfo ? "source-b" : "");
        }
    }

    // The dialog's callbacks reach the reports without being waited for.
    void dialogCallbacksSendReports()
    {
        ScreencastController::cacheDeviceList().append(Device{QStringLiteral("http://x"), nullptr});
        auto *c = make({{"url", "u"}, {"media", QVariant::fromValue(media(3'723'000))},
                        {"playbackInfo", QVariant::fromValue(playbackInfo())}});
        const QVariantMap properties = c->dialogProperties(Device{QStringLiteral("http://x"), nullptr});
        QCOMPARE(properties.value("url").toString(), QStringLiteral("u"));
        QCOMPARE(properties.value("position").toLongLong(), qint64(3'723'000));
        QCOMPARE(properties.value("title").toString(), QString());
        // The start callback takes microseconds: 3,723,000,000 µs is 1:02:03, or 37,230,000,000
        // ticks.
        kv::invokeCallback(properties.value("startRecordPosition"), {qint64(3'723'000'000)});
        // The stop callback takes milliseconds: 754,000 ms is 12:34, or 7,540,000,000 ticks.
        kv::invokeCallback(properties.value("stopRecordPosition"), {qint64(754'000)});
        // The callbacks return before their requests have arrived, so the test waits for both.
        // Looking them up by path afterwards makes the order of arrival irrelevant.
        QVERIFY(m_emby.waitForRequests(2));
        QCOMPARE(bodyOf(m_emby.requestsTo("/emby/Sessions/Playing").value(0))["PositionTicks"].get<qint64>(),
                 qint64(37'230'000'000));
        QCOMPARE(bodyOf(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").value(0))["PositionTicks"].get<qint64>(),
                 qint64(7'540'000'000));
    }

    // Stop in the remote dialog: the page below reloads on onBack, so onBack comes once the
    // stop report has been answered, with the renderer's position.
    void stopHandsBackAfterTheReport()
    {
        // This handler takes over the stop path from the wildcard set in initTestCase(). The 400
        // ms delay opens a gap between sending the report and its answer, in which an onBack that
        // did not wait would show up.
        m_emby.on("POST", "/emby/Sessions/Playing/Stopped", [](const kvtest::RecordedRequest &) {
            auto response = kvtest::FakeResponse::empty(204);
            response.delayMs = 400;
            return response;
        });
        FakeRenderer tv;
        QVERIFY(tv.start());
        // The renderer reports 00:12:34, that is 754,000 ms, while the media starts at 60,000 ms.
        // The differing values show which of the two positions reaches onBack and the report.
        tv.setPosition(QStringLiteral("01:30:00"), QStringLiteral("u"), QStringLiteral("00:12:34"),
                       QStringLiteral("NOT_IMPLEMENTED"));
        DlnaDevice device(tv.parsed());
        QVariantList backs;
        // Stays -1 if onBack never runs; otherwise it holds the number of stop requests recorded
        // at that moment.
        int stopsAtBack = -1;
        const QVariant onBack = QVariant::fromValue(kv::Callback([&](const QVariantList &a) {
            // Appending a list to a list adds its elements, so backs holds the arguments of all
            // calls in one flat list, and a second call with an argument would make it longer.
            backs << a;
            stopsAtBack = int(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").size());
        }));
        auto *c = make({{"url", "u"}, {"media", QVariant::fromValue(media(60'000))},
                        {"playbackInfo", QVariant::fromValue(playbackInfo())}, {"onBack", onBack}});
        const QVariantMap properties = c->dialogProperties(Device{tv.location(), &device});
        // The dialog state is wired by hand from the properties the controller hands out, so the
        // real stop path runs without any dialog being opened.
        DlnaDialogState state;
        state.setDevice(&device);
        state.setOnBack(properties.value("backCallback").value<kv::Callback>());
        state.setStopRecordPosition(properties.value("stopRecordPosition").value<kv::Callback>());
        QVERIFY(runTask(state.stopTask()).finished());
        QTRY_COMPARE_WITH_TIMEOUT(backs, QVariantList{qint64(754'000)}, 5000);
        QCOMPARE(stopsAtBack, 1);
        QCOMPARE(bodyOf(m_emby.requestsTo("/emby/Sessions/Playing/Stopped").value(0))["PositionTicks"].get<qint64>(),
                 qint64(7'540'000'000));
        // Both the back callback and the stop callback were handed over, so onBack could be
        // reached twice. The extra wait gives a second call time to appear before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(backs.size(), 1);
        // The server is shared by all tests, so the delayed answer is replaced by an immediate one
        // for the stop reports that follow.
        m_emby.on("POST", "/emby/Sessions/Playing/Stopped", kvtest::FakeResponse::empty(204));
    }

    // A renderer's time outside any real position (one that would overflow the ticks, one
    // below zero) is not reported; a real one is, and onBack comes either way.
    void rendererTimeOutsideRealPositionsIsNotReported_data()
    {
        QTest::addColumn<QString>("relTime");
        QTest::addColumn<qint64>("ticks"); // -1: no stop report
        // 999,999,999 hours is about 3.6e19 ticks, beyond the signed 64-bit maximum of about
        // 9.2e18.
        QTest::newRow("999999999:0:0") << "999999999:0:0" << qint64(-1);
        QTest::newRow("-1:01:01") << "-1:01:01" << qint64(-1);
        // The hour field is zero here, so the minus sign is lost if only the number of hours is
        // checked for being negative.
        QTest::newRow("-00:00:30") << "-00:00:30" << qint64(-1);
        QTest::newRow("-0:05:00.500") << "-0:05:00.500" << qint64(-1);
        QTest::newRow("49 hours") << "49:00:00" << qint64(-1);
        // 48 hours is still accepted: 172,800 s times 10,000,000 is 1,728,000,000,000 ticks.
        // Together with the row above, this places the limit at 48 hours or more but below 49.
        QTest::newRow("48 hours") << "48:00:00" << qint64(1'728'000'000'000);
        QTest::newRow("00:12:34") << "00:12:34" << qint64(7'540'000'000);
        // Fractions of a second are kept: 754.567 s is 7,545,670,000 ticks.
        QTest::newRow("0:12:34.567") << "0:12:34.567" << qint64(7'545'670'000);
    }
    void rendererTimeOutsideRealPositionsIsNotReported()
    {
        QFETCH(QString, relTime);
        QFETCH(qint64, ticks);
        FakeRenderer tv;
        QVERIFY(tv.start());
        tv.setPosition(QStringLiteral("01:30:00"), QStringLiteral("u"), relTime, QStringLiteral("NOT_IMPLEMENTED"));
        DlnaDevice device(tv.parsed());
        int backs = 0;
        const QVariant onBack = QVariant::fromValue(kv::Callback([&](const QVariantList &) { ++backs; }));
        auto *c = make({{"url", "u"}, {"media", QVariant::fromValue(media(60'000))},
                        {"playbackInfo", QVariant::fromValue(playbackInfo())}, {"onBack", onBack}});
        const QVariantMap properties = c->dialogProperties(Device{tv.location(), &device});
        DlnaDialogState state;
        state.setDevice(&device);
        // No back callback is set on the state here, so the one onBack counted below comes by way
        // of the controller's stop callback, also when that callback sends no report.
        state.setStopRecordPosition(properties.value("stopRecordPosition").value<kv::Callback>());
        QVERIFY(runTask(state.stopTask()).finished());
        QTRY_COMPARE_WITH_TIMEOUT(backs, 1, 5000);
        // An absent report cannot be waited for directly, so a short pause gives a wrongly sent
        // one time to arrive.
        QTest::qWait(200);
        const auto stops = m_emby.requestsTo("/emby/Sessions/Playing/Stopped");
        if (ticks < 0) {
            QVERIFY(stops.isEmpty());
            return;
        }
        QCOMPARE(stops.size(), 1);
        QCOMPARE(bodyOf(stops.first())["PositionTicks"].get<qint64>(), ticks);
    }

    void firstOpeningSearches()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        m_ssdp->locations = {renderer.location()};
        auto *c = make({{"url", "u"}});
        // The state is loading as soon as make() returns, before the event loop has delivered any
        // device.
        QCOMPARE(APIStates::toString(c->apiState()), APIStates::toString(APIState::loading));
        QVERIFY(c->deviceList().isEmpty());
        QTRY_COMPARE(c->deviceList().size(), 1);
        QCOMPARE(c->deviceList().first().url, renderer.baseUrl());
        QCOMPARE(ScreencastController::cacheDeviceList().size(), 1);
        QAbstractItemModel *model = c->deviceListModel();
        QCOMPARE(model->rowCount(), 1);
        // Roles are looked up by name, as a view would do it, so the test doesn't depend on their
        // numeric values.
        auto role = [model](const QByteArray &name) {
            return model->data(model->index(0, 0), model->roleNames().key(name));
        };
        QCOMPARE(role("key").toString(), renderer.baseUrl());
        QCOMPARE(role("friendlyName").toString(), QStringLiteral("Living room"));
        QCOMPARE(role("subtitle").toString(),
                 renderer.baseUrl() + QStringLiteral("\r\nurn:schemas-upnp-org:device:MediaRenderer:1"));
        QVERIFY(role("supported").toBool());

        // A second renderer: the next event replaces the whole list and the cache.
        FakeRenderer other;
        QVERIFY(other.start());
        // The running search reads the fake's list again in later rounds, so appending a location
        // is enough for the device to be found without a refresh.
        m_ssdp->locations.append(other.location());
        QTRY_COMPARE(c->deviceList().size(), 2);
        QCOMPARE(ScreencastController::cacheDeviceList().size(), 2);

        // Discovery goes on after the screen closed, and keeps the cache current.
        QPointer<DlnaControlPoint> searcher = c->searcher();
        m_controllers.clear();
        QVERIFY(searcher && searcher->isRunning());
        FakeRenderer third;
        QVERIFY(third.start());
        m_ssdp->locations.append(third.location());
        QTRY_COMPARE(ScreencastController::cacheDeviceList().size(), 3);

        // A second opening shows the cache at once and searches nothing.
        const int searches = int(m_ssdp->searches.size());
        auto *again = make({{"url", "u"}});
        QCOMPARE(again->deviceList().size(), 3);
        QCOMPARE(APIStates::toString(again->apiState()), APIStates::toString(APIState::idle));
        QVERIFY(!again->searcher()->hasStarted());
        // The first searcher has to be stopped here because closing its controller did not stop
        // it. After that, only the second controller could add searches during the wait.
        searcher->stop();
        QTest::qWait(300);
        QCOMPARE(m_ssdp->searches.size(), searches);
        QCOMPARE(again->deviceList().size(), 3);
    }

    // Each pull restarts discovery: the earlier run's end sets success, the list keeps its
    // devices until the new run's first event.
    void refreshRestarts()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        m_ssdp->locations = {renderer.location()};
        auto *c = make({{"url", "u"}});
        QTRY_COMPARE(c->deviceList().size(), 1);
        for (int pull = 0; pull < 2; ++pull) {
            QPointer<DlnaDeviceManager> before = c->deviceManager();
            // Emptied before the restart, so the one device still listed right after
            // searchDevices() was kept from the earlier run and cannot have been found again.
            m_ssdp->locations.clear();
            QVERIFY(runTask(c->searchDevices()).finished());
            QCOMPARE(APIStates::toString(c->apiState()), APIStates::toString(APIState::success));
            // The manager must be a new one. If the old one is already deleted, the QPointer is
            // null and the check demands that a manager exists at all.
            QVERIFY(c->deviceManager() != before.data());
            QCOMPARE(c->deviceList().size(), 1);
            QTRY_COMPARE(c->deviceList().size(), 0); // the new run's rounds report an empty map
            m_ssdp->locations = {renderer.location()};
            // The device has to be back before the next pull, which again starts from a list of
            // one.
            QTRY_COMPARE(c->deviceList().size(), 1);
        }
        c->searcher()->stop();
    }

    void streamError()
    {
        auto *c = make({{"url", "u"}});
        // The manager may not exist yet when make() returns, so it is waited for before its signal
        // is emitted.
        QTRY_VERIFY(c->deviceManager());
        // Emitting the signal directly stands for a network failure. The state is checked with no
        // wait, so the controller must handle it before emit returns.
        emit c->deviceManager()->failed(QStringLiteral("Network unreachable"));
        QCOMPARE(APIStates::toString(c->apiState()), APIStates::toString(APIState::failure));
        QCOMPARE(c->errorMessage(), QStringLiteral("Network unreachable"));
        // The failure view's retry with a cache only puts the cached devices back.
        ScreencastController::cacheDeviceList().append(Device{QStringLiteral("http://x"), nullptr});
        c->init();
        QCOMPARE(c->deviceList().size(), 1);
        // Stopped by hand, since a search does not end with its controller and would run on into
        // the next test.
        c->searcher()->stop();
    }

    void supported_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("supported");
        QTest::newRow("renderer") << "http://10.0.0.2:49494" << "urn:schemas-upnp-org:device:MediaRenderer:1" << true;
        // Matching ignores case.
        QTest::newRow("server mixed case") << "http://10.0.0.3" << "urn:schemas-upnp-org:device:mEdIaSeRvEr:1" << true;
        // The word occurs only in the key, not in the type. It counts because isSupported() is
        // given the subtitle, which joins both.
        QTest::newRow("key holds the word") << "http://nas/MediaServer" << "urn:x:device:Storage:1" << true;
        QTest::newRow("transport") << "http://10.0.0.4" << "urn:x:AVTransport" << true;
        QTest::newRow("gateway") << "http://192.168.1.1" << "urn:schemas-upnp-org:device:InternetGatewayDevice:1" << false;
    }
    void supported()
    {
        QFETCH(QString, key);
        QFETCH(QString, type);
        QFETCH(bool, supported);
        dlna::DeviceDescription d;
        d.key = key;
        d.deviceType = type;
        DlnaDevice device(d);
        const QString subtitle = ScreencastController::subtitleOf(Device{key, &device});
        QCOMPARE(subtitle, key + QStringLiteral("\r\n") + type);
        QCOMPARE(ScreencastController::isSupported(subtitle), supported);
    }

    void tapOpensTheDialogOrSaysNotSupported()
    {
        dlna::DeviceDescription gateway;
        gateway.key = QStringLiteral("http://192.168.1.1");
        gateway.deviceType = QStringLiteral("urn:schemas-upnp-org:device:InternetGatewayDevice:1");
        // Copied from the gateway, then given its own key and type, so those two fields are the
        // only differences between the devices.
        dlna::DeviceDescription tv = gateway;
        tv.key = QStringLiteral("http://10.0.0.2");
        tv.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        DlnaDevice gatewayDevice(gateway), tvDevice(tv);
        // Set before make() so that no search runs and the order is known: row 0 is the gateway,
        // row 1 the renderer.
        ScreencastController::cacheDeviceList() = {Device{gateway.key, &gatewayDevice}, Device{tv.key, &tvDevice}};
        auto *c = make({{"url", "u"}});
        auto &overlays = kv::Overlays::instance();
        // The unsupported device must leave the dialog closed and explain itself in a snackbar. It
        // is tapped first, because afterwards an open dialog would hide a wrong result.
        c->openDevice(0);
        QVERIFY(!overlays.dialogOpen());
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Castscreen failed"));
        QCOMPARE(overlays.snackbarMessage(), QStringLiteral("Device not supported"));
        c->openDevice(1);
        QVERIFY(overlays.dialogOpen());
    }
};

QTEST_MAIN(TestScreencastController)
#include "tst_screencast_controller.moc"
