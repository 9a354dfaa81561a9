/*
 * Reads and writes the XML a control point exchanges with renderers, and converts the times found
 * in it. Everything parsed passes through readDocument(), which builds a bounded tree of elements;
 * the parse functions then look names up in that tree and throw DlnaError when a required part is
 * absent. Element names are compared without their namespace. In the other direction
 * soapEnvelope() and videoMetadata() build text by joining strings, with xmlEscape() applied to
 * the values. The functions share no state, so they can be called in any order.
 */
#include "dlna_xml.h"

#include "util/address.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace dlna {

namespace {

// Allows 32 nested elements and refuses the 33rd. This also bounds the recursion in find(), in
// collectServices() and in the destruction of the tree.
constexpr int kMaxDepth = 32;
// Counted over the whole document, so a flat but very long one is refused as well.
constexpr int kMaxElements = 20000;

// One element of a small document tree.
struct Element
{
    QString name; // local name
    QString ns;
    QString text; // the element's own character data, trimmed
    // Each element is held through a pointer so that its address stays the same when this vector
    // grows; readDocument() keeps raw pointers to elements that are still open.
    std::vector<std::unique_ptr<Element>> children;

    // Looks at direct children only and gives the first match. The pointer belongs to the tree and
    // is valid as long as the root lives.
    const Element *child(QStringView local) const
    {
        for (const auto &c : children)
            if (c->name == local)
                return c.get();
        return nullptr;
    }
    // A missing child and an empty one both give an empty string; callers that must tell them
    // apart use child() or find().
    QString childText(QStringView local) const
    {
        const Element *c = child(local);
        return c ? c->text : QString();
    }
    // The first element of that local name in document order, this one included.
    const Element *find(QStringView local) const
    {
        if (name == local)
            return this;
        for (const auto &c : children)
            if (const Element *hit = c->find(local))
                return hit;
        return nullptr;
    }
};

// The document element; DlnaError for malformed XML, a document type declaration, an entity
// reference or a document too deep or too large.
std::unique_ptr<Element> readDocument(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    std::unique_ptr<Element> root;
    // The path from the document element down to the current one. The pointers do not own: root
    // owns the first element and each parent owns the next.
    std::vector<Element *> open;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw DlnaError(QStringLiteral("XML with a document type declaration is refused"));
        // Predefined entities such as &amp; and character references do not come here; the reader
        // delivers them as Characters.
        case QXmlStreamReader::EntityReference:
            throw DlnaError(QStringLiteral("XML with an entity reference is refused"));
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= kMaxDepth || ++elements > kMaxElements)
                throw DlnaError(QStringLiteral("XML document too large"));
            auto element = std::make_unique<Element>();
            element->name = reader.name().toString();
            element->ns = reader.namespaceUri().toString();
            // Taken before the unique_ptr is moved into the tree, because element is null
            // afterwards.
            Element *raw = element.get();
            if (open.empty()) {
                if (root)
                    throw DlnaError(QStringLiteral("XML with more than one document element"));
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // Trimmed at the end tag, when all the text is present. Character data can come in
                // several pieces, and trimming each would lose the blanks between them.
                open.back()->text = open.back()->text.trimmed();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text outside the document element, such as a line break after the XML declaration,
            // has no owner and is skipped.
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, so it is checked here before the tree is used. A document cut
    // off halfway counts as an error and its partial tree is thrown away.
    if (reader.hasError())
        throw DlnaError(QStringLiteral("Malformed XML: %1").arg(reader.errorString()));
    if (!root)
        throw DlnaError(QStringLiteral("XML without a document element"));
    return root;
}

// Appends a device's own services before those of its embedded devices. The order matters:
// DlnaDevice::controlUrlOf() takes the first service that fits. An unusable entry is skipped
// without failing the whole description.
void collectServices(const Element &device, const QUrl &base, std::vector<ServiceInfo> &out)
{
    if (const Element *list = device.child(u"serviceList")) {
        for (const auto &service : list->children) {
            if (service->name != u"service")
                continue;
            ServiceInfo info;
            info.serviceType = service->childText(u"serviceType");
            info.serviceId = service->childText(u"serviceId");
            const QUrl control = QUrl(service->childText(u"controlURL"), QUrl::StrictMode);
            if (info.serviceType.isEmpty() || !control.isValid() || control.isEmpty())
                continue;
            info.controlUrl = base.resolved(control);
            // A control URL on another host would turn the renderer's description into a way
            // of making us post to arbitrary addresses.
            if (!sameOrigin(info.controlUrl, base))
                continue;
            out.push_back(std::move(info));
        }
    }
    if (const Element *list = device.child(u"deviceList"))
        for (const auto &embedded : list->children)
            if (embedded->name == u"device")
                collectServices(*embedded, base, out);
}

void writeCharacters(QString &out, QStringView text)
{
    out += xmlEscape(text.toString());
}

} // namespace

// Everything up to the last colon must be equal, and the offered version must be at least the
// wanted one. "X:3" serves "X:1", but "X:1" does not serve "X:2".
bool servesType(QStringView offered, QStringView wanted)
{
    const qsizetype offeredColon = offered.lastIndexOf(QLatin1Char(':'));
    const qsizetype wantedColon = wanted.lastIndexOf(QLatin1Char(':'));
    if (offeredColon <= 0 || wantedColon <= 0 || offered.first(offeredColon) != wanted.first(wantedColon))
        return false;
    // Digits only: a version is a whole number.
    auto version = [](QStringView digits) {
        // Nine digits always fit an int. isDigit() also accepts digits of other scripts, hence the
        // limit to ASCII. A malformed version gives 0, which the test for at least 1 below turns
        // into no match.
        if (digits.isEmpty() || digits.size() > 9
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            return 0;
        return digits.toInt();
    };
    const int wantedVersion = version(wanted.sliced(wantedColon + 1));
    return wantedVersion >= 1 && version(offered.sliced(offeredColon + 1)) >= wantedVersion;
}

// One pass over the input, so the & of an entity just written is not escaped again. Quotes are
// covered too, which makes the result fit for attribute values, as soapEnvelope() needs for the
// namespace.
QString xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString originOf(const QUrl &url)
{
    return addressOf(url.scheme(), url.host(QUrl::FullyEncoded),
                     url.port() == -1 ? std::nullopt : std::optional(url.port()));
}

bool sameOrigin(const QUrl &url, const QUrl &base)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == base.scheme().toLower() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort) == base.port(defaultPort) && url.userInfo().isEmpty();
}

DeviceDescription parseDescription(const QByteArray &xml, const QUrl &location)
{
    const auto root = readDocument(xml);
    if (root->name != u"root")
        throw DlnaError(QStringLiteral("Not a device description"));
    const Element *device = root->child(u"device");
    if (!device)
        throw DlnaError(QStringLiteral("Device description without a device"));

    DeviceDescription description;
    description.deviceType = device->childText(u"deviceType");
    // The type is the one required field; a missing friendlyName or UDN stays empty.
    if (description.deviceType.isEmpty())
        throw DlnaError(QStringLiteral("Device description without a device type"));
    description.friendlyName = device->childText(u"friendlyName");
    description.udn = device->childText(u"UDN");

    // The key has two uses: it identifies the base address to callers and is the base for
    // resolving control URLs below. URLBase replaces it only when it has the origin of the
    // location, so a description cannot move its services to another host. A relative URLBase has
    // no http scheme and is ignored.
    description.key = originOf(location);
    const QString urlBase = root->childText(u"URLBase");
    if (!urlBase.isEmpty()) {
        const QUrl base(urlBase, QUrl::StrictMode);
        if (base.isValid() && sameOrigin(base, location))
            description.key = urlBase;
    }
    collectServices(*device, QUrl(description.key), description.services);
    return description;
}

// Arguments are written in the order given. Their values are escaped, but action and the argument
// names go in as they are, so callers must pass valid XML names.
QByteArray soapEnvelope(const QString &serviceType, const QString &action, const Arguments &arguments)
{
    QString body;
    body += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:");
    body += action + QLatin1String(" xmlns:u=\"") + xmlEscape(serviceType) + QLatin1String("\">");
    for (const auto &[name, value] : arguments) {
        body += QLatin1Char('<') + name + QLatin1Char('>');
        writeCharacters(body, value);
        body += QLatin1String("</") + name + QLatin1Char('>');
    }
    body += QLatin1String("</u:") + action + QLatin1String("></s:Body></s:Envelope>");
    return body.toUtf8();
}

QHash<QString, QString> parseSoapResponse(const QByteArray &xml, const QString &serviceType, const QString &action)
{
    const auto root = readDocument(xml);
    const Element *body = root->name == u"Envelope" ? root->child(u"Body") : nullptr;
    if (!body)
        throw DlnaError(QStringLiteral("Not a SOAP answer"));
    const QString expected = action + QLatin1String("Response");
    for (const auto &answer : body->children) {
        // An answer without a namespace is accepted. One with a namespace may name a later version
        // than was asked for, so a reply in version 2 satisfies a request in version 1.
        if (answer->name != expected || (!answer->ns.isEmpty() && !servesType(answer->ns, serviceType)))
            continue;
        QHash<QString, QString> out;
        // When an argument name is repeated, the last value stays, unlike child(), which takes the
        // first.
        for (const auto &argument : answer->children)
            out.insert(argument->name, argument->text);
        return out;
    }
    throw DlnaError(QStringLiteral("The answer holds no %1").arg(expected));
}

QString shortText(const QString &text)
{
    // The first cut bounds the work on a long text before simplified() collapses its white space.
    // The second keeps the result within kMaxShownChars, with one place given to the ellipsis.
    QString line = text.left(kMaxShownChars * 4).simplified();
    if (line.size() > kMaxShownChars)
        line = line.left(kMaxShownChars - 1) + QChar(0x2026);
    return line;
}

// Gives nullopt for a body that is not XML or has no fault, and invoke() then reports the HTTP
// status. Code 701 with the description "Transition not available" gives "UPnP error 701:
// Transition not available".
std::optional<QString> parseSoapFault(const QByteArray &xml)
{
    std::unique_ptr<Element> root;
    try {
        root = readDocument(xml);
    } catch (const DlnaError &) {
        return std::nullopt;
    }
    const Element *fault = root->find(u"Fault");
    if (!fault)
        return std::nullopt;
    if (const Element *error = fault->find(u"UPnPError")) {
        const QString code = error->childText(u"errorCode");
        const QString description = error->childText(u"errorDescription");
        return shortText(description.isEmpty() ? QStringLiteral("UPnP error %1").arg(code)
                                                : QStringLiteral("UPnP error %1: %2").arg(code, description));
    }
    const QString text = fault->childText(u"faultstring");
    return text.isEmpty() ? QStringLiteral("SOAP fault") : shortText(text);
}

// The title and URL are escaped for this document alone. The result is itself markup and must be
// escaped once more when it becomes a SOAP argument.
QString videoMetadata(const QString &url, const QString &title)
{
    return QLatin1String("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                         "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
                         "<item id=\"0\" parentID=\"-1\" restricted=\"1\"><dc:title>")
           + xmlEscape(title)
           + QLatin1String("</dc:title><upnp:class>object.item.videoItem</upnp:class>"
                           "<res protocolInfo=\"http-get:*:video/*:*\">")
           + xmlEscape(url) + QLatin1String("</res></item></DIDL-Lite>");
}

// Three cases differ: an empty answer gives the default PositionInfo, an absent element throws,
// and an element without text leaves that field at its default.
PositionInfo parsePositionInfo(const QString &answer)
{
    PositionInfo info;
    if (answer.isEmpty())
        return info;
    const auto root = readDocument(answer.toUtf8());
    auto field = [&](QStringView name, QString &target) {
        const Element *element = root->find(name);
        if (!element)
            throw DlnaError(QStringLiteral("The position answer has no %1").arg(name));
        if (!element->text.isEmpty())
            target = element->text;
    };
    field(u"TrackDuration", info.TrackDuration);
    field(u"TrackURI", info.TrackURI);
    field(u"RelTime", info.RelTime);
    field(u"AbsTime", info.AbsTime);
    return info;
}

std::chrono::milliseconds parseDuration(const QString &text)
{
    using namespace std::chrono;
    QStringView rest = QStringView(text).trimmed();
    // Renderers send words such as NOT_IMPLEMENTED where they have no time; text without exactly
    // two colons therefore counts as zero. With two colons the parts must be numbers, or the call
    // throws.
    if (rest.count(QLatin1Char(':')) != 2)
        return milliseconds{0};
    auto invalid = [&text] { return DlnaError(QStringLiteral("Invalid time \"%1\"").arg(text)); };
    bool negative = false;
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+'))) {
        negative = rest.front() == QLatin1Char('-');
        rest = rest.mid(1);
    }
    // A renderer's field past this is held there: milliseconds of a larger sum would overflow.
    constexpr qint64 kLargestPart = 999'999'999;
    auto whole = [&](QStringView digits) {
        if (digits.isEmpty())
            throw invalid();
        qint64 value = 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                throw invalid();
            // Held at the limit after each digit, so value * 10 cannot overflow however many
            // digits come.
            value = std::min(value * 10 + (c.unicode() - '0'), kLargestPart);
        }
        return value;
    };
    const qsizetype first = rest.indexOf(QLatin1Char(':'));
    const qsizetype second = rest.indexOf(QLatin1Char(':'), first + 1);
    const qint64 h = whole(rest.first(first));
    const qint64 m = whole(rest.sliced(first + 1, second - first - 1));
    QStringView secondsPart = rest.sliced(second + 1);
    qint64 fractionMs = 0;
    if (const qsizetype point = secondsPart.indexOf(QLatin1Char('.')); point >= 0) {
        const QStringView fraction = secondsPart.sliced(point + 1);
        secondsPart = secondsPart.first(point);
        if (const qsizetype slash = fraction.indexOf(QLatin1Char('/')); slash >= 0) {
            // F0/F1, a fraction of a second with F0 < F1.
            const qint64 numerator = whole(fraction.first(slash));
            const qint64 denominator = whole(fraction.sliced(slash + 1));
            // This also refuses a denominator of zero, since no numerator is below it, so the
            // division is defined. For "0:00:10.1/4" the result is 1 * 1000 / 4 = 250 ms.
            if (numerator >= denominator)
                throw invalid();
            fractionMs = numerator * 1000 / denominator;
        } else {
            (void)whole(fraction);
            // Digits after the third are checked but cut off, and shorter fractions are scaled up:
            // ".1239" gives 123 ms and ".5" goes 5, 50, 500.
            fractionMs = whole(fraction.first(std::min<qsizetype>(fraction.size(), 3)));
            for (qsizetype i = fraction.size(); i < 3; ++i)
                fractionMs *= 10;
        }
    }
    const qint64 s = whole(secondsPart);
    // Minutes and seconds above 59 are simply added, so "0:90:00" is ninety minutes.
    const milliseconds total = hours{h} + minutes{m} + seconds{s} + milliseconds{fractionMs};
    return negative ? -total : total;
}

// Expects a time of zero or more, as seekTarget() gives. 3725 seconds become "01:02:05"; hours
// above 99 take more digits.
QString formatSeekTime(std::chrono::seconds time)
{
    const qint64 total = time.count();
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') + two(total % 60);
}

// With RelTime "0:00:58", TrackDuration "0:01:02.700" and 15 seconds, the target is 73 s, which is
// held to 62 s and gives "00:01:02". Adding 500 ms before floor() rounds to the nearest second:
// 12.6 s becomes 13 s.
QString seekTarget(const PositionInfo &info, int seconds)
{
    using namespace std::chrono;
    const milliseconds duration = std::max(parseDuration(info.TrackDuration), milliseconds{0});
    const milliseconds target = std::max(parseDuration(info.RelTime), milliseconds{0}) + std::chrono::seconds{seconds};
    // Whole seconds: to the nearest, and never past the track's last whole second.
    const auto nearest = std::max(floor<std::chrono::seconds>(target + milliseconds{500}), std::chrono::seconds{0});
    return formatSeekTime(std::min(nearest, floor<std::chrono::seconds>(duration)));
}

// Negative positions count as zero. 3725000042 µs split into 3725 s and 42 µs and give
// "1:02:05.000042": the hours are not padded, and the fraction has six digits so that its leading
// zeros are kept.
QString formatPlayRecord(std::chrono::microseconds position)
{
    const qint64 us = std::max<qint64>(position.count(), 0);
    const qint64 secs = us / 1000000;
    auto pad = [](qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
    return QString::number(secs / 3600) + QLatin1Char(':') + pad(secs / 60 % 60, 2) + QLatin1Char(':')
           + pad(secs % 60, 2) + QLatin1Char('.') + pad(us % 1000000, 6);
}

} // namespace dlna
