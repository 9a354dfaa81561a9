/*
 * Finds UPnP devices by SSDP search and keeps a list of those that still answer. start() opens a
 * UDP socket and queues search rounds; takeReply() checks each answer, describe() fetches the
 * description it points to, and add() turns that into a DlnaDevice and a list entry, which
 * emitDevices() sends through the run's manager. A run number ties delayed work to the run that
 * began it. m_locations and m_heard hold the accepted description URLs and when each last
 * answered, while m_objects keeps device objects across runs.
 */
#include "control_point.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kMaxDatagram = 8192;

std::vector<DlnaControlPoint *> &activeControlPoints()
{
    static std::vector<DlnaControlPoint *> all;
    return all;
}

// The value of header `name` of an SSDP answer, empty when absent.
QString headerValue(const QList<QByteArray> &lines, QByteArrayView name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Cut at the first colon, so the colons of a URL stay in the value. trimmed() also removes
        // the carriage return left by the split at line feeds.
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

} // namespace

DlnaControlPoint::DlnaControlPoint(QObject *parent) : DlnaControlPoint(Options{}, parent) {}

DlnaControlPoint::DlnaControlPoint(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_timer.setInterval(m_options.interval);
    // Expiry comes first, so listeners get the shortened list before the next search goes out.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        expireSilent();
        emitDevices();
        searchRound();
    });
    m_clock.start();
    activeControlPoints().push_back(this);
}

DlnaControlPoint::~DlnaControlPoint()
{
    // Ends a run while its socket and manager still exist; leaving the register then keeps another
    // control point's start() from reaching a deleted object.
    stop();
    auto &all = activeControlPoints();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

QCoro::Task<DlnaDeviceManager *> DlnaControlPoint::start()
{
    // This control point is in the register too, so calling start() again is a restart, and the
    // process has one run at a time.
    for (DlnaControlPoint *other : activeControlPoints())
        other->stop();
    // Local until bound: a failed bind throws and leaves m_socket empty, the mark of a stopped
    // control point. Port 0 lets the system choose the port that replies come back to.
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        throw dlna::DlnaError(QStringLiteral("Cannot open the discovery socket: %1").arg(socket->errorString()));
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(2));
    m_socket = std::move(socket);
    connect(m_socket.get(), &QUdpSocket::readyRead, this, &DlnaControlPoint::readReplies);
    connect(m_socket.get(), &QUdpSocket::errorOccurred, this, [this] {
        if (m_manager && m_socket)
            emit m_manager->failed(m_socket->errorString());
    });
    ++m_run;
    m_started = true;
    // Devices must answer anew in each run. m_objects is left alone, so a device found again gets
    // the object it had before.
    m_locations.clear();
    m_heard.clear();
    m_manager = new DlnaDeviceManager(this);
    m_timer.start();
    // The first round after the caller has connected to the new manager; two more soon
    // after, as datagrams get lost and devices answer late.
    for (const int delay : {0, 1000, 3000}) {
        // The run number is copied, so a delayed round of an earlier run does nothing after a
        // restart.
        QTimer::singleShot(delay, this, [this, run = m_run] {
            if (run == m_run && m_socket)
                searchRound();
        });
    }
    qCDebug(lcDlna) << "discovery started";
    co_return m_manager.data();
}

void DlnaControlPoint::stop()
{
    // The socket marks a run. As it is reset before finished() is emitted, a slot that calls
    // stop() again returns here.
    if (!m_socket)
        return;
    m_timer.stop();
    m_socket->close();
    m_socket.reset();
    ++m_run; // descriptions still under way belong to the ended run
    if (DlnaDeviceManager *manager = m_manager) {
        manager->m_finished = true;
        emit manager->finished();
        // Deleted later, because this call may come from a slot of the manager's own signal.
        manager->deleteLater();
    }
    m_manager = nullptr;
}

void DlnaControlPoint::searchRound()
{
    if (!m_socket)
        return;
    // An IPv6 address needs brackets, or its colons would run into the one before the port.
    const QString host = m_options.searchAddress.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + m_options.searchAddress.toString() + QLatin1Char(']')
                             : m_options.searchAddress.toString();
    for (const QString &target : m_options.targets) {
        const QByteArray message = QStringLiteral("M-SEARCH * HTTP/1.1\r\n"
                                                  "HOST: %1:%2\r\n"
                                                  "MAN: \"ssdp:discover\"\r\n"
                                                  "MX: %3\r\n"
                                                  "ST: %4\r\n"
                                                  "USER-AGENT: Kavul/1.0 UPnP/1.1\r\n\r\n")
                                       .arg(host)
                                       .arg(m_options.searchPort)
                                       .arg(m_options.mx)
                                       .arg(target)
                                       .toUtf8();
        if (m_socket->writeDatagram(message, m_options.searchAddress, m_options.searchPort) < 0)
            qCWarning(lcDlna) << "search not sent:" << m_socket->errorString();
    }
}

void DlnaControlPoint::readReplies()
{
    // Reads on until nothing is pending, as readyRead may not come again for datagrams left
    // behind. The socket is tested on each pass in case handling a reply ends the run.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxDatagram);
        if (datagram.isValid())
            takeReply(datagram.data(), datagram.senderAddress());
    }
}

void DlnaControlPoint::takeReply(const QByteArray &datagram, const QHostAddress &sender)
{
    const QList<QByteArray> lines = datagram.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("HTTP/1.1 200"))
        return;
    const QString location = headerValue(lines, "LOCATION");
    const QUrl url(location, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    // A reply may only point at its sender: otherwise anyone on the network could make us
    // fetch any address.
    QHostAddress host;
    // setAddress fails for a host name, so the URL must hold a literal address. The conversion
    // lets an IPv4 sender in IPv6-mapped form equal the plain one.
    if (!host.setAddress(url.host()) || !host.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4)) {
        qCDebug(lcDlna) << "reply from" << sender.toString() << "for another host ignored";
        return;
    }
    const QString where = url.toString();
    // A device may answer for several targets and again in later rounds; a known location just has
    // its time renewed and is not fetched again.
    if (m_locations.contains(where)) {
        m_heard[where] = m_clock.elapsed();
        return;
    }
    const auto fromHost = std::count_if(m_locations.cbegin(), m_locations.cend(), [&url](const QString &known) {
        return QUrl(known).host() == url.host();
    });
    // Locations still being fetched count too. With a maxPerHost of 4, a host's fifth location is
    // passed over.
    if (m_locations.size() >= m_options.maxDevices || fromHost >= m_options.maxPerHost) {
        qCDebug(lcDlna) << "reply from" << sender.toString() << "passed over: the device list is full";
        return;
    }
    // Entered before the fetch, so another reply during it does not start a second one.
    m_locations.insert(where);
    m_heard[where] = m_clock.elapsed();
    describe(url, m_run);
}

QCoro::Task<> DlnaControlPoint::describe(QUrl location, quint64 run)
{
    QPointer<DlnaControlPoint> self(this);
    try {
        const QByteArray xml = co_await dlna::fetch(location);
        // After the wait the control point may be gone or in another run; the description is then
        // dropped.
        if (!self || run != self->m_run)
            co_return;
        self->add(dlna::parseDescription(xml, location), location.toString());
    } catch (const dlna::DlnaError &error) {
        qCWarning(lcDlna).noquote() << "description of" << location.toDisplayString() << "not read:" << error.message();
        // The run is compared because a later run may have entered the same location, which must
        // then stay.
        if (self && run == self->m_run) {
            self->m_locations.remove(location.toString()); // tried again next round
            self->m_heard.remove(location.toString());
        }
    }
}

QString DlnaControlPoint::identityOf(const dlna::DeviceDescription &description, const QString &location)
{
    // A device is its UDN (one address and port may serve several), on the host that
    // described it: a device elsewhere naming the same UDN does not take the entry over.
    const QString host = QUrl(location).host();
    // Without a UDN the location stands in, so two such devices on one host stay apart.
    return host + QLatin1Char(' ') + (description.udn.isEmpty() ? location : description.udn);
}

void DlnaControlPoint::add(const dlna::DeviceDescription &description, const QString &location)
{
    if (!m_manager || !m_locations.contains(location))
        return;
    const QString identity = identityOf(description, location);
    // Done before the reference below is taken, as erasing from the map could leave it dangling.
    if (!m_objects.contains(identity))
        dropUnlistedObjects();
    DlnaDevice *&object = m_objects[identity];
    const auto listed = std::find_if(m_manager->m_devices.begin(), m_manager->m_devices.end(),
                                     [found = object](const Device &d) { return found && d.renderer == found; });
    // Updated in place, so whoever holds the object sees the new description. One kept from an
    // earlier run but not listed now is appended again below.
    if (object)
        object->setDescription(description);
    else
        object = new DlnaDevice(description, this);
    // A device heard at a new location (restarted on another port) keeps its entry.
    m_locationOf[identity] = location;
    if (listed != m_manager->m_devices.end())
        listed->url = description.key;
    else
        m_manager->m_devices.append(Device{description.key, object});
    emitDevices();
}

void DlnaControlPoint::expireSilent()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_locations.begin(); it != m_locations.end();) {
        // An age equal to expireAfter still stays. The time is removed first, as erase makes the
        // iterator invalid.
        if (now - m_heard.value(*it) > m_options.expireAfter.count()) {
            qCDebug(lcDlna) << "no answer from" << *it << "for" << m_options.expireAfter.count() << "ms";
            m_heard.remove(*it);
            it = m_locations.erase(it);
        } else {
            ++it;
        }
    }
    if (m_manager) {
        // Looks up the object's identity and from it the latest location, so a device that moved
        // stays when its old location expires.
        m_manager->m_devices.removeIf([this](const Device &device) {
            return !m_locations.contains(m_locationOf.value(m_objects.key(qobject_cast<DlnaDevice *>(device.renderer.data()))));
        });
    }
}

// The objects of devices no longer listed stay for whoever still holds one (an open remote
// dialog) while they are few; past that, they go.
void DlnaControlPoint::dropUnlistedObjects()
{
    // With a maxDevices of 50, nothing is dropped below 200 objects.
    if (m_objects.size() < 4 * m_options.maxDevices)
        return;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        DlnaDevice *object = it.value();
        const bool listed = m_manager && std::any_of(m_manager->m_devices.cbegin(), m_manager->m_devices.cend(),
                                                     [object](const Device &d) { return d.renderer == object; });
        if (listed) {
            ++it;
            continue;
        }
        // Deleted from the event loop, so code now using the object can finish. Both maps lose the
        // identity together.
        object->deleteLater();
        m_locationOf.remove(it.key());
        it = m_objects.erase(it);
    }
}

void DlnaControlPoint::emitDevices()
{
    // The whole list goes out each time, changed or not, so a receiver can simply replace its own.
    if (m_manager)
        emit m_manager->devicesChanged(m_manager->m_devices);
}
