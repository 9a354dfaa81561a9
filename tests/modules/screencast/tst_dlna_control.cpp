// The control point's texts and SOAP actions: descriptions, answers and time texts, and each
// remote action against a fake renderer on 127.0.0.1.
#include "fake_renderer.h"
#include "run_task.h"

#include "dlna/dlna_device.h"
#include "dlna/dlna_xml.h"

#include <QElapsedTimer>
#include <QTest>
#include <QXmlStreamReader>

using namespace std::chrono;
using casttest::Action;
using casttest::FakeRenderer;
using kvtest::runTask;

// Builds the canned XML answers that failures() and brokenRendererTwice() put in place of the fake
// renderer's own SOAP replies. The status and body are free, so a test can pair a success status
// with a body that answers nothing.
static kvtest::FakeResponse xmlAnswer(int status, const QByteArray &body)
{
    kvtest::FakeResponse r;
    r.status = status;
    r.contentType = "text/xml";
    r.body = body;
    return r;
}

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix. The text tests call the dlna parsers directly. The
// action tests start a FakeRenderer, build a DlnaDevice from its parsed() description, run each
// task to its end with runTask, and then compare what the renderer recorded in actions and bodies.
class TestDlnaControl : public QObject
{
    Q_OBJECT

private slots:
    // A renderer's times: "H+:MM:SS" with an optional fraction and sign, to the millisecond.
    void parseDuration_data()
    {
        // A row with fails set must throw; its ms is a filler that is fetched but not compared.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("fails");
        // 1 h, 2 min and 3 s are 3600 + 120 + 3 = 3723 s. The next row gives the same value
        // without leading zeros.
        QTest::newRow("hms") << "01:02:03" << qint64(3'723'000) << false;
        QTest::newRow("plain hours") << "1:2:3" << qint64(3'723'000) << false;
        // Text that does not split into three parts at its colons counts as "no time" and gives
        // zero without an error. That covers the empty text and NOT_IMPLEMENTED below, so a
        // renderer that reports no time does not break the caller.
        QTest::newRow("two parts") << "12:34" << qint64(0) << false;
        QTest::newRow("four parts") << "0:0:1:2" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("not a time") << "NOT_IMPLEMENTED" << qint64(0) << false;
        // The digits after the point are a decimal fraction of a second, so .5 is 500 ms and the
        // whole is 62 000 + 500.
        QTest::newRow("fraction") << "0:01:02.5" << qint64(62'500) << false;
        QTest::newRow("milliseconds (rygel)") << "0:02:00.000" << qint64(120'000) << false;
        QTest::newRow("microseconds (gmediarender)") << "0:00:10.000000" << qint64(10'000) << false;
        // Digits past the third are cut, not rounded: .123999 stays at 123 ms.
        QTest::newRow("digits past the millisecond") << "1:02:03.123999" << qint64(3'723'123) << false;
        // The fraction may also be a quotient, here 1/4 of a second, which adds 250 ms to the one
        // whole second.
        QTest::newRow("fraction F0/F1") << "0:00:01.1/4" << qint64(1'250) << false;
        QTest::newRow("negative") << "-00:00:30" << qint64(-30'000) << false;
        // The sign covers the whole time, fraction included: -(60 000 + 250), not -60 000 + 250.
        QTest::newRow("negative with a fraction") << "-0:01:00.250" << qint64(-60'250) << false;
        QTest::newRow("plus sign") << "+0:00:30" << qint64(30'000) << false;
        QTest::newRow("spaces around") << " 0:00:05 " << qint64(5'000) << false;
        // Three parts make this a time, so parts that are not numbers are an error. Compare
        // NOT_IMPLEMENTED above, which has no colons and gives zero.
        QTest::newRow("not a number") << "NOT:IMPLE:MENTED" << qint64(0) << true;
        QTest::newRow("empty fraction") << "0:01:02." << qint64(0) << true;
        QTest::newRow("letters in the fraction") << "0:01:02.5s" << qint64(0) << true;
        // A sign is accepted once and only in front of the whole text; one on an inner part fails,
        // as does a doubled one.
        QTest::newRow("sign inside") << "0:-1:00" << qint64(0) << true;
        QTest::newRow("two signs") << "--0:00:01" << qint64(0) << true;
        // The quotient must be below one second. 4/4 would be a full second, and a zero divisor
        // has no value at all, so both throw.
        QTest::newRow("F0 not below F1") << "0:00:01.4/4" << qint64(0) << true;
        QTest::newRow("F1 zero") << "0:00:01.1/0" << qint64(0) << true;
        QTest::newRow("empty part") << "0::05" << qint64(0) << true;
        // Parts past 64 bits or whose sum would overflow are held at the largest.
        QTest::newRow("huge hours") << "9999999999999999:00:00" << qint64(999'999'999) * 3'600'000 << false;
        // The hours are held at 999 999 999, which is about 3.6e15 ms and fits well within 64
        // bits. The qint64 cast comes before the multiplication so that the expected value is
        // itself computed in 64 bits.
        QTest::newRow("hours past 64 bits") << "99999999999999999999999:00:00" << qint64(999'999'999) * 3'600'000
                                            << false;
        // This is the largest signed 64-bit number, so it can still be read as one, but as
        // milliseconds it would overflow. It is held at 999 999 999 s before the conversion.
        QTest::newRow("huge seconds") << "0:0:9223372036854775807" << qint64(999'999'999'000) << false;
        // An oversized divisor is no error either: one part in so many is less than a millisecond
        // and comes out as zero.
        QTest::newRow("huge fraction") << "0:00:00.1/99999999999999999999" << qint64(0) << false;
    }
    void parseDuration()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(bool, fails);
        // The throwing rows return here, so the comparison below sees only texts that have a
        // value.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(dlna::DlnaError, dlna::parseDuration(text));
            return;
        }
        QCOMPARE(dlna::parseDuration(text).count(), ms);
    }

    void seekTarget_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("target");
        QTest::newRow("forward within") << "00:10:00" << "01:00:00" << 30 << "00:10:30";
        QTest::newRow("held at the end") << "01:59:50" << "02:00:00" << 30 << "02:00:00";
        QTest::newRow("held at zero") << "00:00:04" << "01:00:00" << -10 << "00:00:00";
        QTest::newRow("no duration") << "00:00:00" << "00:00:00" << 10 << "00:00:00";
        QTest::newRow("over a day") << "99:59:55" << "120:00:00" << 10 << "100:00:05";
        QTest::newRow("huge duration") << "00:10:00" << "9999999999999999:00:00" << 30 << "00:10:30";
        QTest::newRow("fractions (rygel)") << "0:02:00.000" << "0:10:00.000" << -10 << "00:01:50";
        QTest::newRow("the dialog's own seek echoed") << "0:00:10.000000" << "0:00:30.000000" << 10 << "00:00:20";
        QTest::newRow("to the nearest second") << "0:00:10.600" << "1:00:00" << 10 << "00:00:21";
        QTest::newRow("not past a fractional end") << "0:01:59.600" << "0:01:59.800" << 10 << "00:01:59";
        QTest::newRow("negative position") << "-00:00:30" << "01:00:00" << 10 << "00:00:10";
        QTest::newRow("negative duration") << "00:00:30" << "-01:00:00" << 10 << "00:00:00";
    }
    // A service of a later version serves the version asked for; nothing else does.
    void serviceVersions_data()
    {
        // Each offered type is compared with kAvTransport, the type the control point asks for.
        // The rows change one part of the name at a time: version, service, then domain.
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("serves");
        QTest::newRow("same version") << "urn:schemas-upnp-org:service:AVTransport:1" << true;
        QTest::newRow("version 2") << "urn:schemas-upnp-org:service:AVTransport:2" << true;
        QTest::newRow("version 3") << "urn:schemas-upnp-org:service:AVTransport:3" << true;
        // Later versions serve earlier ones but not the reverse, so a version below the one asked
        // for is refused.
        QTest::newRow("version 0") << "urn:schemas-upnp-org:service:AVTransport:0" << false;
        QTest::newRow("other service") << "urn:schemas-upnp-org:service:ConnectionManager:2" << false;
        // The service name has to match up to the colon before the version. Comparing just the
        // beginning of the text would let this one through.
        QTest::newRow("longer name") << "urn:schemas-upnp-org:service:AVTransportX:1" << false;
        QTest::newRow("other domain") << "urn:schemas-example-com:service:AVTransport:1" << false;
        QTest::newRow("no version") << "urn:schemas-upnp-org:service:AVTransport" << false;
        QTest::newRow("empty version") << "urn:schemas-upnp-org:service:AVTransport:" << false;
        // The version must be plain digits, so a sign or a dot makes the type unusable even though
        // a number could be read from part of it.
        QTest::newRow("signed version") << "urn:schemas-upnp-org:service:AVTransport:+2" << false;
        QTest::newRow("dotted version") << "urn:schemas-upnp-org:service:AVTransport:2.1" << false;
        // This number does not fit in 32 bits. It has to be refused rather than wrapped round to
        // some smaller version.
        QTest::newRow("huge version") << "urn:schemas-upnp-org:service:AVTransport:99999999999" << false;
    }
    void serviceVersions()
    {
        QFETCH(QString, offered);
        QFETCH(bool, serves);
        QCOMPARE(dlna::servesType(offered, QString(dlna::kAvTransport)), serves);
    }

    // Hours are written with as many digits as they need, minutes and seconds with two, and the
    // fraction with six. For example 754 000 250 µs is 12 min 34 s and 250 µs, hence
    // 0:12:34.000250. actions() sends a text of this form as a seek target.
    void playRecordTime()
    {
        QCOMPARE(dlna::formatPlayRecord(hours{1} + minutes{2} + seconds{3}), QStringLiteral("1:02:03.000000"));
        QCOMPARE(dlna::formatPlayRecord(microseconds{754'000'250}), QStringLiteral("0:12:34.000250"));
        QCOMPARE(dlna::formatPlayRecord(hours{12}), QStringLiteral("12:00:00.000000"));
    }

    void positionAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("duration");
        // The helper takes the duration first and then the URI, while the expected columns run
        // URI, position, duration. The & in the URI must come back as a single character after the
        // XML has been read.
        QTest::newRow("full") << QString::fromUtf8(FakeRenderer::positionAnswer("00:42:00", "http://h/v?a=1&b=2", "00:01:02", "00:01:02"))
                              << true << "http://h/v?a=1&b=2" << "00:01:02" << "00:42:00";
        // Empty times are replaced by 00:00:00, so callers get a text that can be parsed as a
        // time. An empty URI stays empty.
        QTest::newRow("empty elements") << QString::fromUtf8(FakeRenderer::positionAnswer("", "", "", ""))
                                        << true << "" << "00:00:00" << "00:00:00";
        // A wholly empty answer is accepted as "nothing playing, position zero", unlike the next
        // row, where there is text but it is not XML.
        QTest::newRow("empty answer") << "" << true << "" << "00:00:00" << "00:00:00";
        QTest::newRow("not xml") << "HTTP error" << false << "" << "" << "";
        // An element may be empty, as TrackURI and AbsTime are here, but it must be present:
        // without RelTime the answer is refused.
        QTest::newRow("no RelTime") << "<r><TrackDuration>1</TrackDuration><TrackURI/><AbsTime/></r>" << false << "" << "" << "";
        // An answer that declares its own entity is refused as a whole instead of having the
        // entity expanded into the duration.
        QTest::newRow("entity") << "<!DOCTYPE r [<!ENTITY x \"y\">]><r><TrackDuration>&x;</TrackDuration><TrackURI/><RelTime/><AbsTime/></r>"
                                << false << "" << "" << "";
    }
    void positionAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, parses);
        if (!parses) {
            QVERIFY_THROWS_EXCEPTION(dlna::DlnaError, dlna::parsePositionInfo(answer));
            return;
        }
        const dlna::PositionInfo info = dlna::parsePositionInfo(answer);
        QFETCH(QString, uri);
        QFETCH(QString, rel);
        QFETCH(QString, duration);
        QCOMPARE(info.TrackURI, uri);
        QCOMPARE(info.RelTime, rel);
        QCOMPARE(info.TrackDuration, duration);
        // AbsTime has no column of its own. It must be non-empty in the empty rows too, so the
        // same default is filled in there.
        QVERIFY(!info.AbsTime.isEmpty());
    }

    // The key is URLBase only on the description's own host; control URLs must stay there.
    void description_data()
    {
        QTest::addColumn<QString>("urlBase");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("controlUrl"); // empty: the service is left out
        // Without a URLBase the key is scheme, host and port with no path and no trailing slash.
        QTest::newRow("origin") << "" << "/upnp/control" << "http://10.0.0.2:49494" << "http://10.0.0.2:49494/upnp/control";
        QTest::newRow("relative") << "" << "upnp/c" << "http://10.0.0.2:49494" << "http://10.0.0.2:49494/upnp/c";
        // An accepted URLBase becomes the key exactly as written, path and trailing slash
        // included. The slash matters for the control address: "c" resolves below /base/ and not
        // beside it.
        QTest::newRow("own URLBase") << "http://10.0.0.2:49494/base/" << "c" << "http://10.0.0.2:49494/base/"
                                     << "http://10.0.0.2:49494/base/c";
        // A URLBase on another host is dropped rather than failing the description: the key and
        // the control address both fall back to the address the description came from.
        QTest::newRow("foreign URLBase") << "http://192.168.1.1/" << "/c" << "http://10.0.0.2:49494"
                                         << "http://10.0.0.2:49494/c";
        // Only the service is lost in this case; the description still parses with its key, name
        // and type. DlnaDevice then has no address to send that service's actions to.
        QTest::newRow("foreign control") << "" << "http://192.168.1.1:80/admin" << "http://10.0.0.2:49494" << "";
        // The host alone is not enough: port 80 on the same address is a different server from
        // port 49494.
        QTest::newRow("other port") << "" << "http://10.0.0.2:80/c" << "http://10.0.0.2:49494" << "";
        QTest::newRow("other scheme") << "" << "file:///etc/passwd" << "http://10.0.0.2:49494" << "";
        // Host and port match here, but an address carrying a user name is left out as well.
        QTest::newRow("user info") << "" << "http://u@10.0.0.2:49494/c" << "http://10.0.0.2:49494" << "";
    }
    void description()
    {
        QFETCH(QString, urlBase);
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, controlUrl);
        // The two-argument arg() fills both places in one pass, so a percent sign in the first
        // text cannot be taken for a place marker. An empty urlBase leaves the whole element out,
        // which is a different input from an empty element.
        const QString xml = QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">%1"
                                           "<device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                                           "<friendlyName>TV &amp; more</friendlyName><serviceList><service>"
                                           "<serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
                                           "<controlURL>%2</controlURL></service></serviceList></device></root>")
                                .arg(urlBase.isEmpty() ? QString() : QStringLiteral("<URLBase>%1</URLBase>").arg(urlBase),
                                     dlna::xmlEscape(control));
        const auto d = dlna::parseDescription(xml.toUtf8(), QUrl(QStringLiteral("http://10.0.0.2:49494/desc.xml")));
        QCOMPARE(d.key, key);
        // The &amp; in the description must be decoded exactly once.
        QCOMPARE(d.friendlyName, QStringLiteral("TV & more"));
        QCOMPARE(d.deviceType, QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        if (controlUrl.isEmpty()) {
            QVERIFY(d.services.empty());
        } else {
            QCOMPARE(d.services.size(), std::size_t(1));
            QCOMPARE(d.services.front().controlUrl.toString(), controlUrl);
        }
    }

    // A renderer found at an IPv6 address: its key and control address keep the host in
    // brackets.
    void ipv6Description()
    {
        const QByteArray xml = "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                               "<device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                               "<friendlyName>TV</friendlyName><serviceList><service>"
                               "<serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
                               "<controlURL>/upnp/control</controlURL></service></serviceList></device></root>";
        const auto d = dlna::parseDescription(xml, QUrl(QStringLiteral("http://[fd00::2]:49494/desc.xml")));
        // The address has colons of its own, so without the brackets the port could not be told
        // from its last group.
        QCOMPARE(d.key, QStringLiteral("http://[fd00::2]:49494"));
        QCOMPARE(d.services.size(), std::size_t(1));
        QCOMPARE(d.services.front().controlUrl.toString(), QStringLiteral("http://[fd00::2]:49494/upnp/control"));
    }

    void badDescriptions_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("not xml") << QByteArray("<html>");
        // This is well-formed XML with a device and a type inside, so the name of the root element
        // is what is wrong with it.
        QTest::newRow("other root") << QByteArray("<html><device><deviceType>x</deviceType></device></html>");
        // A name is not enough to list a device; without a deviceType the description is refused.
        QTest::newRow("no type") << QByteArray("<root><device><friendlyName>x</friendlyName></device></root>");
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE root SYSTEM \"http://evil/x.dtd\"><root><device><deviceType>x</deviceType></device></root>");
        // Expanded, &b; would be just 12 characters, so this must be refused for what it declares
        // and not for its size.
        QTest::newRow("entity bomb") << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                                                   "<root><device><deviceType>&b;</deviceType></device></root>");
        QByteArray deep;
        for (int i = 0; i < 100; ++i)
            deep += "<a>";
        QTest::newRow("too deep") << QByteArray("<root><device><deviceType>x</deviceType>" + deep);
    }
    void badDescriptions()
    {
        QFETCH(QByteArray, xml);
        QVERIFY_THROWS_EXCEPTION(dlna::DlnaError, dlna::parseDescription(xml, QUrl(QStringLiteral("http://10.0.0.2/d.xml"))));
    }

    // Each action reaches the right service with its arguments, on instance 0.
    void actions()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        DlnaDevice device(renderer.parsed());
        // The key parsed from the description is the same base URL under which discovery lists the
        // renderer.
        QCOMPARE(device.key(), renderer.baseUrl());

        // The URL holds the characters that XML reserves: &, <, > and both quotes. Any missing or
        // doubled escaping changes the text compared below.
        const QString url = QStringLiteral("http://emby.local/Videos/1/stream?api_key=a&b=<c>\"'");
        QVERIFY(runTask(device.setUrl(url)).finished());
        QVERIFY(runTask(device.play()).finished());
        QVERIFY(runTask(device.pause()).finished());
        QVERIFY(runTask(device.seek(QStringLiteral("1:02:03.000000"))).finished());
        QVERIFY(runTask(device.volume(-2)).finished());
        QVERIFY(runTask(device.mute(true)).finished());
        QVERIFY(runTask(device.mute(false)).finished());
        QVERIFY(runTask(device.stop()).finished());
        // The recorded order is also what the fixed indexes below rely on: 0 is SetAVTransportURI,
        // 3 is Seek, 4 is SetVolume, and 5 and 6 are the two SetMute calls.
        QCOMPARE(renderer.actionNames(), (QStringList{"SetAVTransportURI", "Play", "Pause", "Seek", "SetVolume", "SetMute",
                                                      "SetMute", "Stop"}));
        for (const auto &a : renderer.actions) {
            QCOMPARE(a.args.value("InstanceID"), QStringLiteral("0"));
            // SetVolume and SetMute belong to RenderingControl. SetAVTransportURI also begins with
            // "Set" but is a transport action, so it is excluded by name.
            const bool rendering = a.name.startsWith(QLatin1String("Set")) && a.name != QLatin1String("SetAVTransportURI");
            QCOMPARE(a.service, rendering ? QStringLiteral("urn:schemas-upnp-org:service:RenderingControl:1")
                                          : QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"));
        }
        const auto &set = renderer.actions[0];
        QCOMPARE(set.args.value("CurrentURI"), url);
        // The metadata is a document of its own, titled with the URL.
        QXmlStreamReader didl(set.args.value("CurrentURIMetaData"));
        QStringList titles, classes;
        // atEnd() also becomes true on a parse error, so the loop cannot hang on broken metadata;
        // hasError() afterwards tells the two endings apart.
        while (!didl.atEnd()) {
            if (didl.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (didl.name() == u"title")
                titles << didl.readElementText();
            else if (didl.name() == u"class")
                classes << didl.readElementText();
        }
        QVERIFY2(!didl.hasError(), qPrintable(didl.errorString()));
        QCOMPARE(titles, QStringList{url});
        QCOMPARE(classes, QStringList{"object.item.videoItem"});
        QCOMPARE(renderer.actions[1].args.value("Speed"), QStringLiteral("1"));
        QCOMPARE(renderer.actions[3].args.value("Unit"), QStringLiteral("REL_TIME"));
        QCOMPARE(renderer.actions[3].args.value("Target"), QStringLiteral("1:02:03.000000"));
        QCOMPARE(renderer.actions[4].args.value("Channel"), QStringLiteral("Master"));
        // A negative volume is passed on unchanged; the device object does not limit it to a
        // range.
        QCOMPARE(renderer.actions[4].args.value("DesiredVolume"), QStringLiteral("-2"));
        QCOMPARE(renderer.actions[5].args.value("DesiredMute"), QStringLiteral("1"));
        QCOMPARE(renderer.actions[6].args.value("DesiredMute"), QStringLiteral("0"));
        // The raw URL never appears unescaped in a body.
        QVERIFY(!renderer.bodies[0].contains("<c>"));

        renderer.setPosition(QStringLiteral("00:30:00"), url, QStringLiteral("00:00:10"));
        // position() gives the renderer's raw answer text, and parsePositionInfo() turns it into
        // fields. Callers do the two steps themselves.
        auto position = runTask(device.position());
        QVERIFY(position.finished());
        QCOMPARE(dlna::parsePositionInfo(*position.value).TrackURI, url);

        // The step is in seconds and starts from the position passed in: 10 s + 30 s gives
        // 00:00:40, well below the 30-minute duration.
        auto seek = runTask(device.seekByCurrent(dlna::parsePositionInfo(*position.value), 30));
        QVERIFY(seek.finished());
        QCOMPARE(renderer.actions.last().args.value("Target"), QStringLiteral("00:00:40"));
    }

    // A version-2 renderer is asked in version 1 (the action header and the body's namespace)
    // and answers in its own version; RenderingControl:2 takes the volume actions.
    void versionTwoRenderer()
    {
        FakeRenderer renderer;
        // The version is set before parsed() is called, so that the description the device is
        // built from already offers version 2.
        renderer.serviceVersion = 2;
        QVERIFY(renderer.start());
        DlnaDevice device(renderer.parsed());
        QVERIFY(runTask(device.setUrl(QStringLiteral("http://emby/v"))).finished());
        QVERIFY(runTask(device.play()).finished());
        QVERIFY(runTask(device.volume(12)).finished());
        QVERIFY(runTask(device.mute(true)).finished());
        renderer.setPosition(QStringLiteral("0:10:00.000"), QStringLiteral("http://emby/v"), QStringLiteral("0:00:10.500"));
        auto position = runTask(device.position());
        QVERIFY2(position.finished(), qPrintable(position.error));
        // The answer names version 2 although the request named version 1, so the reply must be
        // matched by service and not by the exact type sent.
        QVERIFY(position.value->contains("AVTransport:2"));
        QCOMPARE(dlna::parsePositionInfo(*position.value).RelTime, QStringLiteral("0:00:10.500"));
        QVERIFY(runTask(device.seekByCurrent(dlna::parsePositionInfo(*position.value), -10)).finished());
        // A single GetPositionInfo is recorded, from the explicit position() call: seekByCurrent()
        // uses the position it is given and does not ask again.
        QCOMPARE(renderer.actionNames(),
                 (QStringList{"SetAVTransportURI", "Play", "SetVolume", "SetMute", "GetPositionInfo", "Seek"}));
        // 10.5 s - 10 s leaves 0.5 s, and the target is rounded to the nearest whole second with
        // the half going up, hence 1 s.
        QCOMPARE(renderer.actions.last().args.value("Target"), QStringLiteral("00:00:01"));
        for (int i = 0; i < renderer.actions.size(); ++i) {
            const Action &a = renderer.actions[i];
            // The prefix "SetV" matches SetVolume but not SetAVTransportURI, whose fourth letter
            // is A.
            const QString type = a.name.startsWith(QLatin1String("SetV")) || a.name == u"SetMute"
                                     ? QStringLiteral("urn:schemas-upnp-org:service:RenderingControl:1")
                                     : QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");
            QCOMPARE(a.service, type);
            QVERIFY(renderer.bodies[i].contains("xmlns:u=\"" + type.toUtf8() + "\""));
        }
        // The first request the server saw is already the first action, so its indexes match those
        // of actions: 0 is the URI and 2 is the volume, each at its own service's control path.
        const auto paths = renderer.server.requests();
        QCOMPARE(paths[2].path(), QByteArray("/ctl/rc"));
        QCOMPARE(paths[0].path(), QByteArray("/ctl/avt"));
    }

    void failures()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        DlnaDevice device(renderer.parsed());

        // The fake now answers Play with a SOAP fault holding this code and text, and the device
        // joins both into the message checked below.
        renderer.refuse.insert(QStringLiteral("Play"), {701, QStringLiteral("Transition not available")});
        auto refused = runTask(device.play());
        QVERIFY(refused.threw);
        QCOMPARE(refused.error, QStringLiteral("UPnP error 701: Transition not available"));

        // A success status whose body is not the action's answer is no success.
        renderer.server.on("POST", "/ctl/avt", xmlAnswer(200, "<html/>"));
        QVERIFY(runTask(device.pause()).threw);

        // Registering the same method and path again replaces the earlier answer, so each step
        // here changes what /ctl/avt replies to the next action.
        renderer.server.on("POST", "/ctl/avt", kvtest::FakeResponse::empty(404));
        auto missing = runTask(device.stop());
        QVERIFY(missing.threw);
        QVERIFY2(missing.error.startsWith(QLatin1String("HTTP 404")), qPrintable(missing.error));

        // A redirect is not followed.
        kvtest::FakeResponse redirect = xmlAnswer(307, {});
        redirect.headers = {{"Location", "http://127.0.0.1:1/x"}};
        renderer.server.on("POST", "/ctl/avt", redirect);
        QVERIFY(runTask(device.stop()).threw);

        // No answer in time, from a renderer that reads requests and never answers.
        FakeRenderer silentRenderer;
        QVERIFY(silentRenderer.start());
        silentRenderer.server.setSilent(true);
        DlnaDevice silentDevice(silentRenderer.parsed());
        // The task is given 15 s so that the device's own request time-out is what ends it, with
        // the message compared below.
        auto silent = runTask(silentDevice.stop(), 15000);
        QVERIFY(silent.threw);
        QCOMPARE(silent.error, QStringLiteral("No answer within %1 ms").arg(dlna::kRequestTimeout.count()));

        // A device without RenderingControl fails its volume actions without sending.
        dlna::DeviceDescription onlyTransport = renderer.parsed();
        // The service is removed from a copy of the parsed description, which leaves the device
        // with a transport service and nothing to send the volume to.
        std::erase_if(onlyTransport.services,
                      [](const dlna::ServiceInfo &s) { return s.serviceType.contains(QLatin1String("RenderingControl")); });
        DlnaDevice partial(onlyTransport);
        auto volume = runTask(partial.volume(10));
        QVERIFY(volume.threw);
        // The error has to name the missing service, so that it can be told apart from a network
        // failure.
        QVERIFY(volume.error.contains(QLatin1String("RenderingControl")));
    }

    // Renderers that accept the request and then fail it: two actions in a row each end with
    // the clear error, and a working renderer answers the next one.
    void brokenRendererTwice_data()
    {
        // kind selects the way the renderer fails, error is the whole expected message, and
        // withinMs is the upper limit for each single action.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("never answers") << "silent"
                                       << QStringLiteral("No answer within %1 ms").arg(dlna::kRequestTimeout.count())
                                       << int(dlna::kRequestTimeout.count()) + 2000;
        // The cap ends these before the time-out would: the rest is never read.
        QTest::newRow("answer beyond the cap") << "large" << "Answer too large" << int(dlna::kRequestTimeout.count());
        QTest::newRow("answer announced beyond the cap") << "announced" << "Answer too large"
                                                         << int(dlna::kRequestTimeout.count());
        // A body that keeps coming a byte at a time is cut at the whole-answer time-out.
        QTest::newRow("dripping answer") << "drip"
                                         << QStringLiteral("No answer within %1 ms").arg(dlna::kRequestTimeout.count())
                                         << int(dlna::kRequestTimeout.count()) + 2000;
    }
    void brokenRendererTwice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(int, withinMs);
        FakeRenderer broken;
        QVERIFY(broken.start());
        kvtest::FakeResponse answer = xmlAnswer(200, {});
        if (kind == u"silent") {
            broken.server.setSilent(true);
        } else if (kind == u"large") {
            // 300 << 20 is 314 572 800 bytes, produced on the fly. With no length announced, the
            // device has to count what arrives and stop by itself once past its cap.
            answer.generatedBytes = 300 << 20;
            answer.announceLength = false;
        } else if (kind == u"announced") {
            // 3 << 20 is 3 145 728 bytes. The body is held back from its first byte, so the
            // announced length alone must be enough to end the exchange.
            answer.body = QByteArray(3 << 20, 'x');
            answer.stallAt = 0; // the connection stays open: only the cap ends the exchange
        } else {
            // 200 bytes at one every 500 ms would take 100 s. Data keeps arriving, so a time-out
            // that restarts with each byte would not fire; the limit has to cover the whole
            // exchange.
            answer.body = QByteArray(200, 'x');
            answer.dripBytes = 1;
            answer.dripIntervalMs = 500;
        }
        // The pattern covers the control paths of both services. The silent case needs no handler,
        // since setSilent() already keeps the server from answering.
        if (kind != u"silent")
            broken.server.on("POST", "/ctl/*", answer);
        DlnaDevice device(broken.parsed());
        // The second round uses the same device object, so an aborted first exchange must not
        // leave anything behind that blocks or changes the next. The clock is restarted each time,
        // so the limit applies to each action alone.
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer clock;
            clock.start();
            auto outcome = round == 0 ? runTask(device.stop(), 15000) : runTask(device.play(), 15000);
            QVERIFY2(outcome.threw, qPrintable(kind));
            QCOMPARE(outcome.error, error);
            QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
        }
        FakeRenderer working;
        QVERIFY(working.start());
        DlnaDevice other(working.parsed());
        QVERIFY(runTask(other.play()).finished());
        QCOMPARE(working.actionNames(), QStringList{"Play"});
    }

    // A renderer's fault text reaches the user as one short line.
    void longFaultIsCut()
    {
        FakeRenderer renderer;
        QVERIFY(renderer.start());
        // The text is far longer than can be shown and ends in line breaks, so it needs both
        // cutting and joining into one line.
        renderer.refuse.insert(QStringLiteral("Play"), {701, QString(100'000, u'é') + QStringLiteral("\n\nmore")});
        DlnaDevice device(renderer.parsed());
        auto refused = runTask(device.play());
        QVERIFY(refused.threw);
        // The limit covers the complete message: the "UPnP error 701: " prefix, the part of the
        // text that is kept and the closing ellipsis (U+2026) together.
        QCOMPARE(refused.error.size(), dlna::kMaxShownChars);
        QVERIFY2(refused.error.startsWith(QStringLiteral("UPnP error 701: éé")), qPrintable(refused.error));
        QVERIFY(refused.error.endsWith(QChar(0x2026)));
        // Runs of spaces, tabs and line breaks become one space, and those at either end are
        // dropped.
        QCOMPARE(dlna::shortText(QStringLiteral(" a\n b\t c ")), QStringLiteral("a b c"));
    }

    void refusedRendererIsUnreachable()
    {
        // The description is filled in by hand because no server is running here. The port is one
        // that nothing listens on, so the connection itself fails before any HTTP is exchanged.
        dlna::DeviceDescription d;
        d.key = QStringLiteral("http://127.0.0.1:%1").arg(kvtest::FakeEmbyServer::unusedPort());
        d.deviceType = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        d.services.push_back({QString(dlna::kAvTransport), {}, QUrl(d.key + QStringLiteral("/c"))});
        DlnaDevice device(d);
        auto outcome = runTask(device.play());
        QVERIFY(outcome.threw);
        // Just the presence of a message is checked, not its wording, so the user is not left with
        // an empty error.
        QVERIFY(!outcome.error.isEmpty());
    }
};

// This generates a main() with a QCoreApplication, which gives the network code its event loop
// without needing a display. The moc file follows because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDlnaControl)
#include "tst_dlna_control.moc"
