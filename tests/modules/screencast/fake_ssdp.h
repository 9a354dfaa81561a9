#pragma once

// An SSDP responder for tests on 127.0.0.1: it answers each M-SEARCH that reaches it by
// unicast with one reply per location, so discovery runs without any multicast.

#include "dlna/control_point.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>

namespace casttest {

class FakeSsdp
{
public:
    FakeSsdp()
    {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                searches.append(d.data());
                for (const QString &location : locations) {
                    const QByteArray reply = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\nLOCATION: "
                                             + location.toUtf8()
                                             + "\r\nST: upnp:rootdevice\r\nUSN: uuid:x::upnp:rootdevice\r\n\r\n";
                    socket.writeDatagram(reply, d.senderAddress(), d.senderPort());
                }
            }
        });
    }

    // Options of a control point that searches this responder, a round every `intervalMs`.
    DlnaControlPoint::Options options(int intervalMs = 300) const
    {
        DlnaControlPoint::Options o;
        o.searchAddress = QHostAddress::LocalHost;
        o.searchPort = socket.localPort();
        o.interval = std::chrono::milliseconds(intervalMs);
        return o;
    }

    QUdpSocket socket;
    QStringList locations;
    QList<QByteArray> searches;
};

} // namespace casttest
