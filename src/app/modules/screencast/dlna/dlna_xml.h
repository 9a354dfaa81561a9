#pragma once

// The texts a DLNA control point exchanges with a renderer: device descriptions, SOAP
// envelopes and answers, the position answer and the time texts of seeks. Everything read
// here comes from the network; readers refuse document type declarations and entity
// references, and give DlnaError for anything malformed.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dlna {

// The versions spoken. A device offering a later version of a service type offers these too:
// UPnP services stay backward compatible, so version 1 is asked of any version.
inline constexpr QLatin1String kAvTransport{"urn:schemas-upnp-org:service:AVTransport:1"};
inline constexpr QLatin1String kRenderingControl{"urn:schemas-upnp-org:service:RenderingControl:1"};

// Whether a service of type `offered` serves requests of type `wanted`: the same type, with
// a version at least the one wanted ("…:AVTransport:2" serves "…:AVTransport:1").
bool servesType(QStringView offered, QStringView wanted);

class DlnaError : public std::runtime_error
{
public:
    explicit DlnaError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// &, <, >, " and ' as character references.
QString xmlEscape(const QString &text);

struct ServiceInfo
{
    QString serviceType;
    QString serviceId;
    QUrl controlUrl; // absolute, on the device's own base URL
};

struct DeviceDescription
{
    QString key; // the base URL: URLBase when it is on the description's host, else the origin
    QString friendlyName;
    QString deviceType;
    QString udn; // identifies the device; several may share one base URL
    std::vector<ServiceInfo> services; // of the root device, then of its embedded devices
};

// The origin of an http URL: "http://host:port".
QString originOf(const QUrl &url);
// Whether `url` is an http(s) URL on the same scheme, host and port as `base`.
bool sameOrigin(const QUrl &url, const QUrl &base);

// A description fetched from `location`. Control URLs are resolved against the key; a
// service whose control URL leads to another origin is left out.
DeviceDescription parseDescription(const QByteArray &xml, const QUrl &location);

using Arguments = QList<QPair<QString, QString>>;

// The SOAP request body of `action` of `serviceType` with its in-arguments, in order.
QByteArray soapEnvelope(const QString &serviceType, const QString &action, const Arguments &arguments);
// The out-arguments of a success answer; DlnaError when the answer is not that action's. The
// answer may name any version of the service that serves `serviceType`.
QHash<QString, QString> parseSoapResponse(const QByteArray &xml, const QString &serviceType, const QString &action);
// "UPnP error 701: Transition not available" of a SOAP fault; none when the body holds none.
// The renderer's text is cut as shortText cuts it.
std::optional<QString> parseSoapFault(const QByteArray &xml);
// A text from a peer on one line of at most kMaxShownChars, ending in "…" when cut.
inline constexpr qsizetype kMaxShownChars = 160;
QString shortText(const QString &text);

// DIDL-Lite metadata of a video item titled `title` at `url`.
QString videoMetadata(const QString &url, const QString &title);

// A renderer's GetPositionInfo answer: the four texts, each with its fallback when empty.
struct PositionInfo
{
    QString TrackDuration{QStringLiteral("00:00:00")};
    QString TrackURI{};
    QString RelTime{QStringLiteral("00:00:00")};
    QString AbsTime{QStringLiteral("00:00:00")};

    friend bool operator==(const PositionInfo &, const PositionInfo &) = default;
};

// An empty answer gives the fallbacks; an answer that is not XML or lacks one of the four
// elements gives DlnaError.
PositionInfo parsePositionInfo(const QString &answer);

// A renderer's time "[+|-]H:M:S[.F]" or "[+|-]H:M:S.F0/F1" of whole numbers, to the
// millisecond (a fraction's further digits are dropped); zero when there are not exactly
// three parts; DlnaError when a part is not such a number. A part beyond 999999999 is held
// there.
std::chrono::milliseconds parseDuration(const QString &text);
// Hours, minutes and seconds joined by ":", each at least two digits ("02:00:00").
QString formatSeekTime(std::chrono::seconds time);
// RelTime + `seconds` to the nearest second, held between zero and TrackDuration; a
// negative RelTime counts as zero.
QString seekTarget(const PositionInfo &info, int seconds);
// Hours as a plain number, two-digit minutes and seconds, "." and six digits of
// microseconds ("1:02:03.000000").
QString formatPlayRecord(std::chrono::microseconds position);

} // namespace dlna
