// The answers' parsers, apart from the transfers so that the fuzz targets build them alone.

#include "webdav_client.h"

#include <QLocale>
#include <QXmlStreamReader>

namespace webdav_detail {

// A path without its leading and trailing slashes; the transfers use it too.
QString trimSlashes(QString path)
{
    // Repeated slashes go too, so that "//dav/a/" and "dav/a" compare equal; "/" ends up empty.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace webdav_detail

namespace {

// Elements are matched by this namespace and not by prefix, since a server may choose any prefix
// for it.
constexpr auto davNs = QLatin1StringView("DAV:");
using webdav_detail::trimSlashes;

} // namespace

std::optional<QDateTime> WebDavClient::parseHttpDate(const QString &text)
{
    const QString value = text.simplified();
    if (value.isEmpty())
        return std::nullopt;
    // The C locale reads English day and month names whatever the user's language is.
    const QLocale c = QLocale::c();
    static const char *const formats[] = {
        "ddd, dd MMM yyyy HH:mm:ss 'GMT'", // RFC 1123
        "ddd, d MMM yyyy HH:mm:ss 'GMT'",
        "dddd, dd-MMM-yy HH:mm:ss 'GMT'", // RFC 850
        "ddd MMM d HH:mm:ss yyyy",        // asctime
    };
    for (const char *format : formats) {
        QDateTime parsed = c.toDateTime(value, QString::fromLatin1(format));
        if (!parsed.isValid())
            continue;
        // A two-digit 24 that was read as 1924 becomes 2024.
        if (parsed.date().year() < 1970) // two-digit years of RFC 850
            parsed = parsed.addYears(100);
        // The quoted 'GMT' is matched as plain text and asctime names no zone, so the parser took
        // the clock reading as local. This relabels it as UTC without shifting it, and only then
        // may it be converted: 12:00:00 GMT becomes 13:00:00 at UTC+1.
        parsed.setTimeSpec(Qt::UTC);
        return parsed.toLocalTime();
    }
    // The fallback formats can carry an offset of their own, so their result is converted without
    // being relabelled.
    QDateTime parsed = QDateTime::fromString(value, Qt::RFC2822Date);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QList<WebDavEntry> WebDavClient::parseMultistatus(const QByteArray &xml, const QString &requestPath)
{
    QXmlStreamReader reader(xml);
    QList<WebDavEntry> entries;
    const QString self = trimSlashes(requestPath);

    if (!reader.readNextStartElement() || reader.namespaceUri() != davNs || reader.name() != u"multistatus")
        throw WebDavError(QStringLiteral("unreadable listing: no multistatus answer"));

    // Each branch below must consume its element to the end, by reading its text or skipping it,
    // or readNextStartElement would step into its children instead of on to its sibling.
    while (reader.readNextStartElement()) {
        if (reader.namespaceUri() != davNs || reader.name() != u"response") {
            reader.skipCurrentElement();
            continue;
        }
        QString href;
        WebDavEntry entry;
        while (reader.readNextStartElement()) {
            if (reader.namespaceUri() == davNs && reader.name() == u"href") {
                href = reader.readElementText().trimmed();
            } else if (reader.namespaceUri() == davNs && reader.name() == u"propstat") {
                // Collected apart and merged only once the status is known, which may come after
                // the properties.
                WebDavEntry found;
                QString status;
                while (reader.readNextStartElement()) {
                    if (reader.namespaceUri() == davNs && reader.name() == u"status") {
                        status = reader.readElementText();
                    } else if (reader.namespaceUri() == davNs && reader.name() == u"prop") {
                        while (reader.readNextStartElement()) {
                            if (reader.namespaceUri() != davNs) {
                                reader.skipCurrentElement();
                            } else if (reader.name() == u"getlastmodified") {
                                found.modified = parseHttpDate(reader.readElementText());
                            } else if (reader.name() == u"getcontentlength") {
                                // A length that is no number leaves size at -1, which the merge
                                // below takes as absent.
                                bool ok = false;
                                const qint64 size = reader.readElementText().trimmed().toLongLong(&ok);
                                if (ok)
                                    found.size = size;
                            } else if (reader.name() == u"resourcetype") {
                                while (reader.readNextStartElement()) {
                                    if (reader.namespaceUri() == davNs && reader.name() == u"collection")
                                        found.isDir = true;
                                    reader.skipCurrentElement();
                                }
                            } else {
                                reader.skipCurrentElement();
                            }
                        }
                    } else {
                        reader.skipCurrentElement();
                    }
                }
                // Properties of a propstat whose status is not 200 are not values.
                const QStringList statusParts = status.simplified().split(u' ');
                // "HTTP/1.1 404 Not Found" has "404" as its second part, so the group is dropped;
                // a group without a status counts as good.
                if (status.isEmpty() || (statusParts.size() > 1 && statusParts[1] == u"200")) {
                    if (found.modified)
                        entry.modified = found.modified;
                    if (found.size >= 0)
                        entry.size = found.size;
                    entry.isDir = entry.isDir || found.isDir;
                }
            } else {
                reader.skipCurrentElement();
            }
        }
        // Without an href the entry would have neither path nor name.
        if (href.isEmpty())
            continue;
        // Takes a full address or a bare path alike: "/dav/a%20b/" gives "/dav/a b/", from which
        // the name "a b" is cut below.
        entry.path = QUrl(href, QUrl::TolerantMode).path(QUrl::FullyDecoded);
        const QString trimmed = trimSlashes(entry.path);
        // A depth 1 listing includes the folder itself; comparing trimmed paths drops it whether
        // or not the server added a slash.
        if (trimmed == self)
            continue;
        entry.name = trimmed.section(u'/', -1);
        entries.append(entry);
    }
    // Malformed XML only ends the loops above, so the error has to be asked for here; otherwise a
    // cut-off listing would pass as a shorter one.
    if (reader.hasError())
        throw WebDavError(QStringLiteral("unreadable listing: %1").arg(reader.errorString()));
    return entries;
}
