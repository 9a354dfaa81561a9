#pragma once

// A DLNA renderer for tests: its description and the AVTransport and RenderingControl control
// URLs over HTTP on 127.0.0.1. Every action is recorded with its arguments; answers can be set
// per action (a position answer, a refusal with a UPnP fault).
//
// Several renderers can share one server, each under a path of its own, as one UPnP host
// serves all its devices from one port. A live renderer plays as a real one does: Play, Pause,
// Stop and Seek move its transport, its position runs while it plays and is answered with a
// fraction of a second, and it refuses a seek while stopped (UPnP error 711).

#include "fake_emby_server.h"

#include "dlna/dlna_xml.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

namespace casttest {

struct Action
{
    QString service; // the service type of SOAPACTION
    QString name;
    QMap<QString, QString> args; // in-arguments by name
};

class FakeRenderer
{
public:
    // On a server of its own, or on `shared` under `path` ("/second").
    explicit FakeRenderer(kvtest::FakeEmbyServer *shared = nullptr, QString path = {})
        : m_own(shared ? nullptr : std::make_unique<kvtest::FakeEmbyServer>()), server(shared ? *shared : *m_own),
          m_path(std::move(path))
    {
        server.on("GET", (m_path + QStringLiteral("/desc.xml")).toUtf8(), [this](const kvtest::RecordedRequest &) {
            kvtest::FakeResponse r;
            r.contentType = "text/xml";
            r.body = description();
            return r;
        });
        server.on("POST", (m_path + QStringLiteral("/ctl/*")).toUtf8(),
                  [this](const kvtest::RecordedRequest &request) { return answer(request); });
    }
    FakeRenderer(const FakeRenderer &) = delete;
    FakeRenderer &operator=(const FakeRenderer &) = delete;

    bool start() { return server.start(); }
    QString baseUrl() const { return server.baseUrl(); }
    QString location() const { return server.baseUrl() + m_path + QStringLiteral("/desc.xml"); }

    QByteArray description() const
    {
        const QString version = QString::number(serviceVersion);
        // One control URL from the root, one relative to the base URL.
        return QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                              "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                              "<deviceType>%1</deviceType><friendlyName>%2</friendlyName><UDN>%3</UDN>"
                              "<serviceList>"
                              "<service><serviceType>urn:schemas-upnp-org:service:ConnectionManager:%4</serviceType>"
                              "<serviceId>urn:upnp-org:serviceId:ConnectionManager</serviceId><controlURL>%5/ctl/cm</controlURL></service>"
                              "<service><serviceType>urn:schemas-upnp-org:service:AVTransport:%4</serviceType>"
                              "<serviceId>urn:upnp-org:serviceId:AVTransport</serviceId><controlURL>%5/ctl/avt</controlURL></service>"
                              "<service><serviceType>urn:schemas-upnp-org:service:RenderingControl:%4</serviceType>"
                              "<serviceId>urn:upnp-org:serviceId:RenderingControl</serviceId><controlURL>%6ctl/rc</controlURL></service>"
                              "</serviceList></device></root>")
            .arg(deviceType, friendlyName, udn, version, m_path, m_path.isEmpty() ? QString() : m_path.mid(1) + u'/')
            .toUtf8();
    }

    // The description of this renderer as discovery reads it.
    dlna::DeviceDescription parsed() const { return dlna::parseDescription(description(), QUrl(location())); }

    static QByteArray positionAnswer(const QString &duration, const QString &uri, const QString &rel, const QString &abs)
    {
        return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                              "<s:Body><u:GetPositionInfoResponse xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
                              "<Track>1</Track><TrackDuration>%1</TrackDuration><TrackMetaData></TrackMetaData>"
                              "<TrackURI>%2</TrackURI><RelTime>%3</RelTime><AbsTime>%4</AbsTime>"
                              "<RelCount>0</RelCount><AbsCount>0</AbsCount></u:GetPositionInfoResponse></s:Body></s:Envelope>")
            .arg(duration, dlna::xmlEscape(uri), rel, abs)
            .toUtf8();
    }
    void setPosition(const QString &duration, const QString &uri, const QString &rel, const QString &abs = QStringLiteral("00:00:00"))
    {
        position = positionAnswer(duration, uri, rel, abs);
    }

    QList<Action> actionsNamed(const QString &name) const
    {
        QList<Action> out;
        for (const Action &a : actions)
            if (a.name == name)
                out.append(a);
        return out;
    }
    QStringList actionNames() const
    {
        QStringList out;
        for (const Action &a : actions)
            out.append(a.name);
        return out;
    }

private:
    std::unique_ptr<kvtest::FakeEmbyServer> m_own;

public:
    kvtest::FakeEmbyServer &server;
    QString deviceType{QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")};
    QString friendlyName{QStringLiteral("Living room")};
    QString udn{QStringLiteral("uuid:fake-%1").arg(nextId())};
    int serviceVersion{1}; // of the services described; answers name this version too
    QByteArray position{positionAnswer(QStringLiteral("00:00:00"), QString(), QStringLiteral("00:00:00"),
                                       QStringLiteral("00:00:00"))};
    // Action name -> (error code, description) of a refusal.
    QHash<QString, std::pair<int, QString>> refuse;
    // Refuses SetVolume for values below zero.
    bool refuseNegativeVolume{false};
    // As gmediarender does: after Stop the position reads 00:00:00 on the track it played.
    bool stopRewinds{false};
    int delayMs{0}; // before each action's answer
    QList<Action> actions;
    QList<QByteArray> bodies; // raw request bodies, in order

    // The live renderer: its transport follows the actions and `position` is not used.
    bool live{false};
    qint64 durationMs{0}; // of the track a cast sets
    QString transportState{QStringLiteral("NO_MEDIA_PRESENT")};
    // The position in milliseconds now, and each RelTime answered, in order.
    qint64 positionMs() const
    {
        return std::min(m_positionMs + (transportState == u"PLAYING" ? m_since.elapsed() : 0), durationMs);
    }
    QStringList relTimesAnswered;
    // Digits of the fraction in the live renderer's times: 3 as rygel writes them
    // ("0:02:00.000"), 6 as gmediarender echoes a seek, 0 for none.
    int fractionDigits{3};
    QString liveTime(qint64 ms) const
    {
        QString text = QStringLiteral("%1:%2:%3")
                           .arg(ms / 3'600'000)
                           .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                           .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
        if (fractionDigits > 0)
            text += QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'))
                    + QString(std::max(fractionDigits - 3, 0), QLatin1Char('0'));
        return text;
    }

private:
    // The answer of a live renderer, or a refusal (code, description).
    std::optional<std::pair<int, QString>> act(const Action &action)
    {
        const QString &name = action.name;
        if (name == u"SetAVTransportURI") {
            m_uri = action.args.value(QStringLiteral("CurrentURI"));
            m_positionMs = 0;
            transportState = QStringLiteral("STOPPED");
        } else if (name == u"Play") {
            if (transportState == u"NO_MEDIA_PRESENT")
                return std::pair{701, QStringLiteral("Transition not available")};
            m_positionMs = positionMs();
            m_since.start();
            transportState = QStringLiteral("PLAYING");
        } else if (name == u"Pause") {
            if (transportState != u"PLAYING")
                return std::pair{701, QStringLiteral("Transition not available")};
            m_positionMs = positionMs();
            transportState = QStringLiteral("PAUSED_PLAYBACK");
        } else if (name == u"Stop") {
            m_positionMs = 0;
            if (transportState != u"NO_MEDIA_PRESENT")
                transportState = QStringLiteral("STOPPED");
        } else if (name == u"Seek") {
            if (transportState == u"STOPPED" || transportState == u"NO_MEDIA_PRESENT")
                return std::pair{711, QStringLiteral("Illegal seek target")};
            const qint64 target = dlna::parseDuration(action.args.value(QStringLiteral("Target"))).count();
            if (target < 0 || target > durationMs)
                return std::pair{711, QStringLiteral("Illegal seek target")};
            m_positionMs = target;
            m_since.start();
        } else if (name == u"GetPositionInfo") {
            const bool media = transportState != u"NO_MEDIA_PRESENT";
            relTimesAnswered.append(liveTime(positionMs()));
            position = positionAnswer(media ? liveTime(durationMs) : QStringLiteral("0:00:00.000"), media ? m_uri : QString(),
                                      relTimesAnswered.last(), relTimesAnswered.last());
        }
        return std::nullopt;
    }

    kvtest::FakeResponse answer(const kvtest::RecordedRequest &request)
    {
        Action action;
        const QString soapAction = QString::fromUtf8(request.header("SOAPACTION")).remove(QLatin1Char('"'));
        action.service = soapAction.section(QLatin1Char('#'), 0, 0);
        action.name = soapAction.section(QLatin1Char('#'), 1);
        QXmlStreamReader reader(request.body);
        int depth = 0;
        int actionDepth = -1;
        QString current;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (reader.name() == action.name)
                    actionDepth = depth;
                else if (actionDepth > 0 && depth == actionDepth + 1) {
                    const QString name = reader.name().toString();
                    action.args.insert(name, reader.readElementText()); // consumes the end element
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        actions.append(action);
        bodies.append(request.body);

        kvtest::FakeResponse r;
        r.delayMs = delayMs;
        r.contentType = "text/xml; charset=\"utf-8\"";
        std::optional<std::pair<int, QString>> refusal;
        if (refuse.contains(action.name))
            refusal = refuse.value(action.name);
        if (refuseNegativeVolume && action.name == QLatin1String("SetVolume")
            && action.args.value(QStringLiteral("DesiredVolume")).toInt() < 0)
            refusal = std::pair{501, QStringLiteral("Action Failed")};
        if (!refusal && live)
            refusal = act(action);
        if (refusal) {
            r.status = 500;
            r.body = QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                    "<s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                                    "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>%1</errorCode>"
                                    "<errorDescription>%2</errorDescription></UPnPError></detail></s:Fault></s:Body></s:Envelope>")
                         .arg(refusal->first)
                         .arg(refusal->second)
                         .toUtf8();
            return r;
        }
        if (!live && stopRewinds && action.name == QLatin1String("Stop"))
            position = positionAnswer(QStringLiteral("00:00:00"), QString(), QStringLiteral("00:00:00"), QStringLiteral("00:00:00"));
        if (action.name == QLatin1String("GetPositionInfo")) {
            r.body = position;
            if (serviceVersion != 1)
                r.body.replace("urn:schemas-upnp-org:service:AVTransport:1",
                               offered(QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1")).toUtf8());
            return r;
        }
        r.body = QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<s:Body><u:%1Response xmlns:u=\"%2\"></u:%1Response></s:Body></s:Envelope>")
                     .arg(action.name, offered(action.service))
                     .toUtf8();
        return r;
    }

    static int nextId()
    {
        static int id = 0;
        return ++id;
    }

    // `asked` in the version this renderer describes.
    QString offered(const QString &asked) const
    {
        return asked.section(QLatin1Char(':'), 0, -2) + QLatin1Char(':') + QString::number(serviceVersion);
    }

    QString m_path;
    QString m_uri;
    qint64 m_positionMs{0};
    QElapsedTimer m_since;
};

} // namespace casttest
