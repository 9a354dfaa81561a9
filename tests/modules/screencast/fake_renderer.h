#pragma once

// A DLNA renderer for tests: its description and the AVTransport and RenderingControl control
// URLs over HTTP on 127.0.0.1. Every action is recorded with its arguments; answers can be set
// per action (a position answer, a refusal with a UPnP fault).

#include "fake_emby_server.h"

#include "dlna/dlna_xml.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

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
    FakeRenderer()
    {
        server.on("GET", "/desc.xml", [this](const kvtest::RecordedRequest &) {
            kvtest::FakeResponse r;
            r.contentType = "text/xml";
            r.body = description();
            return r;
        });
        server.on("POST", "/ctl/*", [this](const kvtest::RecordedRequest &request) { return answer(request); });
    }

    bool start() { return server.start(); }
    QString baseUrl() const { return server.baseUrl(); }
    QString location() const { return server.baseUrl() + QStringLiteral("/desc.xml"); }

    QByteArray description() const
    {
        return QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                              "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                              "<deviceType>%1</deviceType><friendlyName>%2</friendlyName><UDN>uuid:fake-1</UDN>"
                              "<serviceList>"
                              "<service><serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
                              "<serviceId>urn:upnp-org:serviceId:AVTransport</serviceId><controlURL>/ctl/avt</controlURL></service>"
                              "<service><serviceType>urn:schemas-upnp-org:service:RenderingControl:1</serviceType>"
                              "<serviceId>urn:upnp-org:serviceId:RenderingControl</serviceId><controlURL>ctl/rc</controlURL></service>"
                              "</serviceList></device></root>")
            .arg(deviceType, friendlyName)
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

    kvtest::FakeEmbyServer server;
    QString deviceType{QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")};
    QString friendlyName{QStringLiteral("Living room")};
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

private:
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
        if (stopRewinds && action.name == QLatin1String("Stop"))
            position = positionAnswer(QStringLiteral("00:00:00"), QString(), QStringLiteral("00:00:00"), QStringLiteral("00:00:00"));
        if (action.name == QLatin1String("GetPositionInfo")) {
            r.body = position;
            return r;
        }
        r.body = QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<s:Body><u:%1Response xmlns:u=\"%2\"></u:%1Response></s:Body></s:Envelope>")
                     .arg(action.name, action.service)
                     .toUtf8();
        return r;
    }
};

} // namespace casttest
