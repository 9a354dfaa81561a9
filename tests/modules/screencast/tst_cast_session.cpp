// Whole casts against live fixture renderers found by discovery: two devices served from one
// address, times with fractions of a second, a seek refused while stopped (UPnP error 711),
// services of version 1 or 2; each cast gives one start report and one stop report at the
// position reached.
#include "api_test_support.h"
#include "cast_session.h"
#include "fake_renderer.h"
#include "fake_ssdp.h"

#include "api/play_api.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "router/callback.h"

#include <QTest>

using namespace std::chrono;
using casttest::FakeRenderer;
using casttest::FakeSsdp;
using kvtest::runTask;

// Each data row runs one whole cast with its own renderers, responder and controller, while the
// fake Emby server and the API client serve all rows. The report counts still hold for a single
// row because runSession clears the recorded requests before it casts.
class TestCastSession : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    kvtest::FakeEmbyServer m_emby;
    std::unique_ptr<PlayAPI> m_play;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        apitest::registerPrefs(m_home.path());
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        // The locale is fixed because the session compares snackbar titles with their English
        // text.
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("en_US"));
        QVERIFY(m_emby.start());
        // The wildcard takes both the start report and the one to /Stopped.
        m_emby.on("POST", "/emby/Sessions/Playing*", kvtest::FakeResponse::empty(204));
        m_play = apitest::makeClient<PlayAPI>();
        m_play->setBaseURL(apitest::serverAt(m_emby));
    }

    void cast_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("fractionDigits");
        QTest::addColumn<qint64>("recordMs");
        // A record above zero makes the session read it twice. With 5,000 ms the stopped renderer
        // refuses the first seek, so the start report must carry 0 ticks; the second, while
        // playing, must bring the position to at least 4,500 ms. Rows with 0 skip both reads.
        QTest::newRow("version 2, milliseconds, play record") << 2 << 3 << qint64(5'000);
        QTest::newRow("version 1, microseconds, play record") << 1 << 6 << qint64(4'000);
        QTest::newRow("version 2, whole seconds, from the start") << 2 << 0 << qint64(0);
        QTest::newRow("version 1, milliseconds, from the start") << 1 << 3 << qint64(0);
    }
    void cast()
    {
        QFETCH(int, version);
        QFETCH(int, fractionDigits);
        QFETCH(qint64, recordMs);
        // The list is static and so outlives a row's controller; it is emptied so that the count
        // of two below concerns this row's devices.
        ScreencastController::cacheDeviceList().clear();
        // A media server and a renderer on one port, as rygel serves its devices.
        FakeRenderer media;
        media.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaServer:%1").arg(version);
        media.friendlyName = QStringLiteral("Fixture media");
        media.udn = QStringLiteral("uuid:fixture-media");
        FakeRenderer renderer(&media.server, QStringLiteral("/renderer"));
        renderer.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:%1").arg(version);
        renderer.friendlyName = QStringLiteral("Fixture renderer");
        renderer.udn = QStringLiteral("uuid:fixture-renderer");
        renderer.serviceVersion = version;
        renderer.live = true;
        renderer.fractionDigits = fractionDigits;
        // Ten minutes. The live position is capped at this duration and seeks beyond it are
        // refused; left at its default of 0, the position would never move and the session would
        // fail waiting for 1,500 ms.
        renderer.durationMs = 600'000;
        // Starting media is enough for both devices, since they share its server.
        QVERIFY(media.start());
        FakeSsdp ssdp;
        ssdp.locations = {media.location(), renderer.location()};

        SelectedMedia title;
        title.id = QStringLiteral("item-7");
        // The same value goes into session.record below; the two must agree, as the session
        // derives its expected positions from it.
        title.position = milliseconds{recordMs};
        PlaybackInfo info;
        info.PlaySessionId = QStringLiteral("session-1");
        PlayMediaSource source;
        source.Id = QStringLiteral("source-a");
        info.MediaSources = {source};
        QVariantList backs;
        ScreencastController::Options options;
        // The fake renderer only stores the url and answers it as the track's URI, without
        // fetching it. The onBack callback holds a reference to backs, which is declared before
        // the controller and so outlives it. It appends the arguments themselves, so the session's
        // check for one entry means one call with one value, the stop position in milliseconds.
        options.arguments = {
            {QStringLiteral("url"), QStringLiteral("http://emby/Videos/7/stream.mkv?static=true")},
            {QStringLiteral("title"), QStringLiteral("Film")},
            {QStringLiteral("media"), QVariant::fromValue(title)},
            {QStringLiteral("playbackInfo"), QVariant::fromValue(info)},
            {QStringLiteral("onBack"), QVariant::fromValue(kv::Callback([&backs](const QVariantList &a) { backs << a; }))}};
        options.controlPoint = [&ssdp] { return new DlnaControlPoint(ssdp.options(200)); };
        ScreencastController controller(m_play.get(), options);
        controller.onInit();

        // Both devices of the one address are listed.
        QTRY_COMPARE(controller.deviceList().size(), 2);
        // In the order their descriptions answered.
        DlnaDevice *device = nullptr;
        QStringList names;
        for (const Device &listed : controller.deviceList()) {
            // Both devices have the same url, so it cannot tell them apart; the renderer is picked
            // by its friendly name.
            QCOMPARE(listed.url, media.baseUrl());
            auto *found = qobject_cast<DlnaDevice *>(listed.renderer.data());
            QVERIFY(found);
            names << found->friendlyName();
            if (found->friendlyName() == QLatin1String("Fixture renderer"))
                device = found;
        }
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Fixture media"), QStringLiteral("Fixture renderer")}));
        QVERIFY(device);

        casttest::Session session;
        session.controller = &controller;
        session.device = device;
        session.emby = &m_emby;
        // The session's tolerance stays at zero because this renderer's clock counts only while
        // playing: once paused, its position changes only by a seek, and the stop report must
        // match exactly.
        session.record = milliseconds{recordMs};
        session.backs = &backs;
        casttest::runSession(session);
        // A failed check inside runSession returns only from that function. Without this test the
        // code below could index a stop report that was never sent.
        if (QTest::currentTestFailed())
            return;
        if (recordMs > 0) {
            // This renderer refuses a seek while stopped; the dialog says so in its words.
            QVERIFY(session.recordRefusedWhileStopped);
            QCOMPARE(session.refusal, QStringLiteral("UPnP error 711: Illegal seek target"));
        }
        // The stop report is the renderer's last answer before Stop, to the millisecond.
        QCOMPARE(session.reachedMs, dlna::parseDuration(renderer.relTimesAnswered.last()).count());
        // Makes sure that the exact comparison above was made on a time with a fraction, such as
        // 0:00:07.345, in the rows that ask for one.
        if (fractionDigits > 0)
            QVERIFY(renderer.relTimesAnswered.last().contains(QLatin1Char('.')));
        // The ids must be those of the title and media source passed in the arguments above.
        const auto stop = kv::parse(m_emby.requestsTo("/emby/Sessions/Playing/Stopped")[0].body);
        QCOMPARE(QString::fromStdString(stop["ItemId"].get<std::string>()), QStringLiteral("item-7"));
        QCOMPARE(QString::fromStdString(stop["MediaSourceId"].get<std::string>()), QStringLiteral("source-a"));
        // No action may reach the other device on the same port, which only the control path tells
        // apart.
        QVERIFY(media.actions.isEmpty());
        QCOMPARE(renderer.transportState, QStringLiteral("STOPPED"));
        controller.searcher()->stop();
    }
};

QTEST_MAIN(TestCastSession)
#include "tst_cast_session.moc"
