// Discovery against an SSDP responder and fake renderers on 127.0.0.1: the device map, its
// order and keys, replies that point elsewhere, a flood of replies, devices that go silent,
// restarts and one run per process.
#include "fake_renderer.h"
#include "fake_ssdp.h"
#include "run_task.h"

#include "dlna/control_point.h"

#include <QSignalSpy>
#include <QTest>

using casttest::FakeRenderer;
using casttest::FakeSsdp;
using kvtest::runTask;

namespace {

QStringList keysOf(const QList<Device> &devices)
{
    QStringList keys;
    for (const Device &d : devices)
        keys << d.url;
    return keys;
}

} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void findsRenderersInOrder()
    {
        FakeRenderer first, second;
        QVERIFY(first.start());
        QVERIFY(second.start());
        second.friendlyName = QStringLiteral("Bedroom");
        FakeSsdp ssdp;
        ssdp.locations = {first.location(), second.location(), first.location()};

        DlnaControlPoint point(ssdp.options());
        QVERIFY(!point.isRunning());
        QVERIFY(ssdp.searches.isEmpty()); // creating it sends nothing
        auto started = runTask(point.start());
        QVERIFY(started.finished());
        DlnaDeviceManager *manager = *started.value;
        QSignalSpy events(manager, &DlnaDeviceManager::devicesChanged);
        QTRY_COMPARE(manager->devices().size(), 2);
        QTRY_VERIFY(!events.isEmpty());

        const QList<Device> devices = manager->devices();
        QCOMPARE(keysOf(devices), (QStringList{first.baseUrl(), second.baseUrl()}));
        auto *device = qobject_cast<DlnaDevice *>(devices[1].renderer.data());
        QVERIFY(device);
        QCOMPARE(device->friendlyName(), QStringLiteral("Bedroom"));
        QCOMPARE(device->deviceType(), QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        // Each event carries the whole map; later rounds report it again without duplicates.
        const int before = int(events.size());
        QTRY_VERIFY(events.size() > before);
        QCOMPARE(keysOf(events.last().first().value<QList<Device>>()), keysOf(devices));
        QCOMPARE(first.server.requestsTo("/desc.xml").size(), 1);

        const QByteArray search = ssdp.searches.first();
        QVERIFY(search.startsWith("M-SEARCH * HTTP/1.1\r\n"));
        QVERIFY(search.contains("MAN: \"ssdp:discover\"\r\n"));
        QVERIFY(search.contains("ST: upnp:rootdevice\r\n"));
        QVERIFY(search.contains(QByteArray("HOST: 127.0.0.1:") + QByteArray::number(ssdp.socket.localPort())));
    }

    // One address and port serving several devices (as rygel does): each is listed, under
    // the same base URL, with an object of its own; a device is known by its UDN, so the
    // same device described again at another location keeps its one entry.
    void devicesOnOneAddressEachListed()
    {
        FakeRenderer server;
        server.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1");
        server.friendlyName = QStringLiteral("Media on host");
        server.udn = QStringLiteral("uuid:server");
        FakeRenderer renderer(&server.server, QStringLiteral("/renderer"));
        renderer.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:2");
        renderer.friendlyName = QStringLiteral("Player on host");
        renderer.udn = QStringLiteral("uuid:renderer");
        FakeRenderer again(&server.server, QStringLiteral("/again"));
        again.udn = renderer.udn;
        again.friendlyName = QStringLiteral("Player on host, described again");
        QVERIFY(server.start());
        FakeSsdp ssdp;
        ssdp.locations = {server.location(), renderer.location()};

        DlnaControlPoint point(ssdp.options());
        DlnaDeviceManager *manager = *runTask(point.start()).value;
        QTRY_COMPARE(manager->devices().size(), 2);
        const QList<Device> devices = manager->devices();
        QCOMPARE(keysOf(devices), (QStringList{server.baseUrl(), server.baseUrl()}));
        // In the order their descriptions answered.
        auto *first = qobject_cast<DlnaDevice *>(devices[0].renderer.data());
        auto *second = qobject_cast<DlnaDevice *>(devices[1].renderer.data());
        QVERIFY(first && second && first != second);
        if (first->friendlyName() != QLatin1String("Media on host"))
            std::swap(first, second);
        QCOMPARE(first->friendlyName(), QStringLiteral("Media on host"));
        QCOMPARE(second->friendlyName(), QStringLiteral("Player on host"));

        // Each object controls its own device.
        QVERIFY(runTask(second->play()).finished());
        QCOMPARE(renderer.actionNames(), QStringList{"Play"});
        QVERIFY(server.actions.isEmpty());

        ssdp.locations.append(again.location());
        QTRY_COMPARE(second->friendlyName(), QStringLiteral("Player on host, described again"));
        QCOMPARE(manager->devices().size(), 2);
        QCOMPARE(manager->devices()[1].renderer.data(), second);
        QVERIFY(runTask(second->play()).finished());
        QCOMPARE(again.actionNames(), QStringList{"Play"});
    }

    // Replies may only name their sender as the description's host.
    void repliesForOtherHostsAreIgnored()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        FakeSsdp ssdp;
        const QString port = QString::number(renderer.server.port());
        ssdp.locations = {QStringLiteral("http://localhost:%1/desc.xml").arg(port),
                          QStringLiteral("http://127.0.0.2:%1/desc.xml").arg(port),
                          QStringLiteral("file:///etc/passwd"), renderer.location()};
        DlnaControlPoint point(ssdp.options());
        DlnaDeviceManager *manager = *runTask(point.start()).value;
        QTRY_COMPARE(manager->devices().size(), 1);
        QTest::qWait(700);
        QCOMPARE(keysOf(manager->devices()), QStringList{renderer.baseUrl()});
        QCOMPARE(renderer.server.requests().size(), 1);
    }

    void brokenDescriptionIsTriedAgain()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        renderer.server.on("GET", "/desc.xml", kvtest::FakeResponse::empty(500));
        FakeSsdp ssdp;
        ssdp.locations = {renderer.location()};
        DlnaControlPoint point(ssdp.options(200));
        DlnaDeviceManager *manager = *runTask(point.start()).value;
        QVERIFY(renderer.server.waitForRequests(2, 5000));
        QVERIFY(manager->devices().isEmpty());
        renderer.server.on("GET", "/desc.xml", [&renderer](const kvtest::RecordedRequest &) {
            kvtest::FakeResponse r;
            r.contentType = "text/xml";
            r.body = renderer.description();
            return r;
        });
        QTRY_COMPARE(manager->devices().size(), 1);
    }

    // A restart ends the earlier run's stream; the device objects stay valid.
    void restartEndsTheEarlierRun()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        FakeSsdp ssdp;
        ssdp.locations = {renderer.location()};
        DlnaControlPoint point(ssdp.options());
        QPointer<DlnaDeviceManager> first = *runTask(point.start()).value;
        QTRY_COMPARE(first->devices().size(), 1);
        QPointer<QObject> device = first->devices().first().renderer;
        QSignalSpy ended(first.data(), &DlnaDeviceManager::finished);

        QPointer<DlnaDeviceManager> second = *runTask(point.start()).value;
        QCOMPARE(ended.size(), 1);
        QVERIFY(second && second != first);
        QTRY_COMPARE(second->devices().size(), 1);
        QVERIFY(device);
        QCOMPARE(second->devices().first().renderer.data(), device.data()); // the same object again

        point.stop();
        QVERIFY(!point.isRunning());
    }

    // A flood of replies from one address, each naming a renderer of its own, fills no more
    // than the per-address share of the list; devices that stop answering leave it.
    void floodIsBoundedAndSilentDevicesExpire()
    {
        kvtest::FakeEmbyServer flood;
        QVERIFY(flood.start());
        flood.on("GET", "/flood/*", [&flood](const kvtest::RecordedRequest &request) {
            const QByteArray base = flood.url(QString::fromLatin1(request.path()).chopped(8)).toUtf8();
            kvtest::FakeResponse r;
            r.contentType = "text/xml";
            r.body = "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><URLBase>" + base
                     + "</URLBase><device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                       "<friendlyName>fake</friendlyName></device></root>";
            return r;
        });
        FakeSsdp ssdp;
        for (int i = 0; i < 300; ++i)
            ssdp.locations << flood.url(QStringLiteral("/flood/%1/desc.xml").arg(i));

        DlnaControlPoint::Options options = ssdp.options(200);
        options.expireAfter = std::chrono::milliseconds(1500);
        DlnaControlPoint point(options);
        DlnaDeviceManager *manager = *runTask(point.start()).value;
        QSignalSpy events(manager, &DlnaDeviceManager::devicesChanged);
        QTRY_COMPARE(manager->devices().size(), options.maxPerHost);
        QTest::qWait(1000);
        QCOMPARE(manager->devices().size(), options.maxPerHost);
        QCOMPARE(flood.requests().size(), options.maxPerHost); // no description fetched past the share
        QPointer<QObject> first = manager->devices().first().renderer;

        ssdp.locations.clear(); // every device goes silent
        QTRY_VERIFY_WITH_TIMEOUT(manager->devices().isEmpty(), 5000);
        QTRY_VERIFY(!events.isEmpty() && events.last().first().value<QList<Device>>().isEmpty());
        QVERIFY(first); // its object stays for whoever still holds it
    }

    void oneRunPerProcess()
    {
        FakeSsdp ssdp;
        DlnaControlPoint a(ssdp.options()), b(ssdp.options());
        QPointer<DlnaDeviceManager> first = *runTask(a.start()).value;
        QSignalSpy ended(first.data(), &DlnaDeviceManager::finished);
        QVERIFY(runTask(b.start()).finished());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!a.isRunning());
        QVERIFY(b.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
