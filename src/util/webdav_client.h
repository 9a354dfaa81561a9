#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>

#include "http/http_auth.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kv {
struct HttpResponse;
}

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

Q_DECLARE_LOGGING_CATEGORY(lcWebDav)

// A failed WebDAV request. The text names the method, the path below the base address and
// the reason; it never holds a credential.
class WebDavError : public std::runtime_error
{
public:
    explicit WebDavError(const QString &message, int status = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_status(status)
    {
    }
    QString message() const { return m_message; }
    int status() const { return m_status; } // HTTP status, 0 when no answer came

private:
    QString m_message;
    int m_status;
};

// One entry of a folder listing.
struct WebDavEntry
{
    QString name; // last path segment, decoded
    QString path; // decoded path on the server
    bool isDir{false};
    qint64 size{-1};
    std::optional<QDateTime> modified; // getlastmodified as an instant, local time
};

// A small WebDAV client on QNetworkAccessManager: list (PROPFIND depth 1), make a folder,
// read and write a file. Paths are relative to the base address, which must be an http or
// https address; any other is refused before a request is sent. Credentials go in the scheme
// the server's first 401 asks for, Basic or Digest, and then with every later request of the
// client. Requests carry the default headers, verify TLS certificates and follow same-origin
// redirects only. Each gives up when no answer has begun within the time-out, when its body
// stops arriving for that long, when the whole answer takes longer than the whole-answer
// time-out, and when the answer is larger than its size limit. Listings are read off the UI
// thread.
class WebDavClient : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{20000};
    static constexpr std::chrono::milliseconds defaultWholeTimeout{60000};
    // A listing of some ten thousand entries; a GET's own limit is its caller's.
    static constexpr qint64 maxListingBytes = 4LL * 1024 * 1024;
    static constexpr qint64 defaultMaxReadBytes = 16LL * 1024 * 1024;

    // A user name and password inside the address are taken out of it; they are the
    // credentials when `username` is empty.
    WebDavClient(const QUrl &baseUrl, const QString &username, const QString &password,
                 QObject *parent = nullptr);
    // The address as typed; a failure to read it names it so.
    WebDavClient(const QString &address, const QString &username, const QString &password,
                 QObject *parent = nullptr);
    ~WebDavClient() override;

    QUrl baseUrl() const { return m_base; } // with a trailing "/", never with user info
    QString username() const { return m_username; }

    void setHeader(const QByteArray &name, const QByteArray &value);
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setWholeTimeout(std::chrono::milliseconds timeout) { m_wholeTimeout = timeout; }
    std::chrono::milliseconds wholeTimeout() const { return m_wholeTimeout; }

    // The entries of a folder ("" or "/" is the base address itself), without the folder.
    QCoro::Task<QList<WebDavEntry>> readDir(QString path);
    // Makes a folder; one that already exists is no failure.
    QCoro::Task<> mkdir(QString path);
    // Fails for a file larger than `maxBytes`.
    QCoro::Task<QByteArray> read(QString path, qint64 maxBytes = defaultMaxReadBytes);
    // Replaces an existing file; the parent folder must exist.
    QCoro::Task<> write(QString path, QByteArray data);

    // Parses a PROPFIND multistatus answer; `requestPath` is the decoded path listed.
    static QList<WebDavEntry> parseMultistatus(const QByteArray &xml, const QString &requestPath);
    // An HTTP date (RFC 1123, RFC 850 or asctime) as an instant.
    static std::optional<QDateTime> parseHttpDate(const QString &text);

    // Removes the password and any user:password part of an address from a text.
    QString redact(QString text) const;

private:
    struct Answer
    {
        int status{0};
        QString phrase;
        QByteArray body;
        QString statusText() const { return (QString::number(status) + u' ' + phrase).trimmed(); }
    };

    QUrl urlFor(const QString &path, bool folder) const;
    QNetworkRequest request(const QUrl &url) const;
    QCoro::Task<Answer> send(QByteArray method, QString path, bool folder, QByteArray body,
                             QList<std::pair<QByteArray, QByteArray>> headers, qint64 maxBytes);
    QString describe(const QByteArray &method, const QString &path, bool folder, const QString &reason) const;
    QString refusal(const kv::HttpResponse &response, kv::HttpSignIn::Verdict verdict) const;

    QNetworkAccessManager *m_nam;
    QUrl m_base;
    QString m_username;
    QString m_password;
    QString m_userInfo; // user info as it stood in the address, for redaction
    std::optional<QString> m_addressError; // why the base address cannot be used
    kv::HttpSignIn m_signIn;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    std::chrono::milliseconds m_timeout{defaultTimeout};
    std::chrono::milliseconds m_wholeTimeout{defaultWholeTimeout};
};
