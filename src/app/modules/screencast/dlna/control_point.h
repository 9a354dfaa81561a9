#pragma once

#include "dlna_device.h"

#include "models/device.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QUdpSocket;

// The devices one discovery run has found, one entry per device (its UDN on its host) with
// its base URL as key: devices served from one address and port share that key. Its stream
// is the three signals: devicesChanged with every device found so far (in the order first
// found) whenever a new one is found and after each search round, failed when the run's
// socket fails, finished once when the run is stopped or restarted.
class DlnaDeviceManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QList<Device> devices() const { return m_devices; }
    bool isFinished() const { return m_finished; }

    Q_SIGNAL void devicesChanged(const QList<Device> &devices);
    Q_SIGNAL void failed(const QString &error);
    Q_SIGNAL void finished();

private:
    friend class DlnaControlPoint;

    QList<Device> m_devices;
    bool m_finished{false};
};

// A DLNA/UPnP control point: SSDP M-SEARCH discovery on the local network and description
// fetches. Creating one opens nothing. Only one run is active in the process: starting one
// ends the earlier run of every control point. Device objects belong to the control point
// and stay valid after their run ended.
//
// SSDP replies are taken only when their LOCATION is on the address that sent them. A run
// keeps at most maxDevices descriptions, maxPerHost of them from one address, and drops a
// device whose location has not answered a search for expireAfter: a flood of replies
// cannot grow the list, and a device that went away leaves it.
class DlnaControlPoint : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QHostAddress searchAddress{QStringLiteral("239.255.255.250")};
        quint16 searchPort{1900};
        std::chrono::milliseconds interval{10000}; // between search rounds
        QStringList targets{QStringLiteral("upnp:rootdevice"),
                            QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")};
        int mx{2};
        int maxDevices{64};
        int maxPerHost{8};
        std::chrono::milliseconds expireAfter{35000}; // three rounds and the answers' wait
    };

    explicit DlnaControlPoint(QObject *parent = nullptr);
    explicit DlnaControlPoint(Options options, QObject *parent = nullptr);
    ~DlnaControlPoint() override;

    // Ends the earlier run, opens the search socket and sends the first round. Gives the
    // new run's manager; DlnaError when the socket cannot be opened.
    QCoro::Task<DlnaDeviceManager *> start();
    // Ends the current run, if any.
    void stop();
    bool hasStarted() const { return m_started; }
    bool isRunning() const { return m_socket != nullptr; }
    DlnaDeviceManager *manager() const { return m_manager; }

private:
    void searchRound();
    void readReplies();
    void takeReply(const QByteArray &datagram, const QHostAddress &sender);
    QCoro::Task<> describe(QUrl location, quint64 run);
    static QString identityOf(const dlna::DeviceDescription &description, const QString &location);
    void add(const dlna::DeviceDescription &description, const QString &location);
    void expireSilent();
    void dropUnlistedObjects();
    void emitDevices();

    Options m_options;
    std::unique_ptr<QUdpSocket> m_socket;
    QTimer m_timer;
    QPointer<DlnaDeviceManager> m_manager;
    quint64 m_run{0};
    bool m_started{false};
    QSet<QString> m_locations;           // fetched or under way in this run
    QHash<QString, qint64> m_heard;      // location → last reply, on m_clock
    QHash<QString, QString> m_locationOf; // device identity → the location it was described at
    QElapsedTimer m_clock;
    QHash<QString, DlnaDevice *> m_objects; // by identity (host and UDN), across runs
};
