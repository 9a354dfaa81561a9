#pragma once

// What HttpClient sends and gets back.

#include "json/json.h"
#include "query.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kv {

// Header fields in order. Names compare without regard to case; setting a name that is
// present replaces its value in place.
class HttpHeaders
{
public:
    using Field = std::pair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    std::optional<QString> value(const QString &name) const;

    bool isEmpty() const { return m_fields.isEmpty(); }
    qsizetype size() const { return m_fields.size(); }
    const QList<Field> &fields() const { return m_fields; }
    QList<Field>::const_iterator begin() const { return m_fields.cbegin(); }
    QList<Field>::const_iterator end() const { return m_fields.cend(); }

private:
    QList<Field> m_fields;
};

struct HttpRequest
{
    QString method{QStringLiteral("GET")};
    QString path; // appended to the client's base address
    Query query;
    HttpHeaders headers;
    std::optional<Json> body; // sent as UTF-8 JSON text
};

// Why no answer came.
enum class HttpFailure {
    None,
    Transport, // unreachable, refused, reset, TLS, an address that cannot be built
    TimedOut,  // no status line and headers in time
    Overtime,  // the whole answer not in time
    Stalled,   // the body stopped arriving
    TooLarge,  // beyond the size limit
    Redirect,  // a redirect that is not followed
};

struct HttpResponse
{
    // Absent when no answer came (unreachable, refused, TLS failure, time-out, an address
    // that cannot be built); statusText then holds the reason and failure its kind.
    std::optional<int> statusCode;
    QString statusText;
    HttpFailure failure{HttpFailure::None};
    HttpHeaders headers;
    QByteArray body;
    // Set when the content type names JSON and the body parses.
    std::optional<Json> json;

    bool ok() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
    QString text() const { return QString::fromUtf8(body); }
};

} // namespace kv
