/*
 * Lists, creates, reads and writes files on a WebDAV server, as coroutines that report failure by
 * throwing WebDavError. The constructors settle the base folder and the credentials; a bad address
 * is only remembered there and thrown by the first request. Every operation goes through send(),
 * which signs in, applies the limits and turns a missing answer or a final 401 into an error.
 * Other statuses go back to the calling method, which decides what counts as success. Error texts
 * pass through redact() before they are logged or thrown.
 */
#include "webdav_client.h"

#include "http/answer_pool.h"
#include "http/http_exchange.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcWebDav, "kavul.webdav")

namespace {

const QByteArray propfindBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
    "<d:resourcetype/><d:getlastmodified/><d:getcontentlength/>"
    "</d:prop></d:propfind>");

} // namespace

namespace webdav_detail {
QString trimSlashes(QString path); // webdav_listing.cpp
}
using webdav_detail::trimSlashes;

namespace {

// Why an address cannot be a WebDAV server's, naming it as it was written; none when it can.
std::optional<QString> addressError(const QUrl &url, QString shown)
{
    // Without a scheme, "me:pw@host/dav" reads as scheme "me": hide all before an "@".
    shown.replace(QRegularExpression(QStringLiteral("^[^/]*@")), QStringLiteral("***@"));
    // The stored account adds the folder's slash; it was most likely not typed.
    if (shown.endsWith(u'/'))
        shown.chop(1);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("The WebDAV address \"%1\" does not begin with http:// or https://").arg(shown);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The WebDAV address \"%1\" names no server").arg(shown);
    return std::nullopt;
}

} // namespace

WebDavClient::WebDavClient(const QUrl &baseUrl, const QString &username, const QString &password,
                           QObject *parent)
    : QObject(parent), m_nam(new QNetworkAccessManager(this)), m_signIn(QString(), QString())
{
    m_base = baseUrl;
    m_userInfo = baseUrl.userInfo(QUrl::FullyEncoded);
    // The address's own name and password are used only as a pair and only when no user name was
    // passed; a password passed without a name is then ignored.
    if (username.isEmpty() && !baseUrl.userName().isEmpty()) {
        m_username = baseUrl.userName();
        m_password = baseUrl.password();
    } else {
        m_username = username;
        m_password = password;
    }
    m_addressError = addressError(baseUrl, baseUrl.toString(QUrl::RemoveUserInfo));
    // The initializer list could only build this with empty strings, since the credentials are
    // chosen in the body.
    m_signIn = kv::HttpSignIn(m_username, m_password);
    // From here on the URLs made by urlFor() carry no credentials; m_userInfo keeps the encoded
    // original so that redact() can find it.
    m_base.setUserInfo(QString());
    // urlFor() appends relative paths directly, so "/dav" must become "/dav/", or "a.txt" would
    // end up as "/dava.txt".
    if (!m_base.path().endsWith(u'/'))
        m_base.setPath(m_base.path(QUrl::FullyDecoded) + u'/', QUrl::DecodedMode);
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

WebDavClient::WebDavClient(const QString &address, const QString &username, const QString &password,
                           QObject *parent)
    : WebDavClient(QUrl(address.trimmed()), username, password, parent)
{
    // An address Qt cannot read has no text of its own: name it as it was written.
    const QUrl url(address.trimmed());
    if (!url.isValid())
        m_addressError = addressError(url, address.trimmed());
}

WebDavClient::~WebDavClient() = default;

void WebDavClient::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Header names are case-insensitive in HTTP, so "depth" replaces the value of "Depth" instead
    // of adding a second entry; the first spelling stays.
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

QUrl WebDavClient::urlFor(const QString &path, bool folder) const
{
    QString relative = trimSlashes(path);
    // The path is joined in decoded form and set in DecodedMode, so a "%", "#" or "?" in a file
    // name stands for itself and is encoded, rather than starting an escape, a fragment or a
    // query.
    QString full = m_base.path(QUrl::FullyDecoded) + relative;
    if (folder && !full.endsWith(u'/'))
        full += u'/';
    QUrl url = m_base;
    url.setPath(full, QUrl::DecodedMode);
    return url;
}

QNetworkRequest WebDavClient::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : m_headers)
        request.setRawHeader(name, value);
    return request;
}

QString WebDavClient::describe(const QByteArray &method, const QString &path, bool folder,
                               const QString &reason) const
{
    const QString where = urlFor(path, folder).toDisplayString(QUrl::RemoveUserInfo);
    // All three texts go into one arg() call on purpose. With chained calls, an escape such as
    // "%3F" in the URL would be taken for the place marker %3.
    return redact(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(method), where, reason));
}

QString WebDavClient::refusal(const kv::HttpResponse &response, kv::HttpSignIn::Verdict verdict) const
{
    const QString status = (QStringLiteral("401 ") + response.statusText).trimmed();
    // The order matters: a sign-in method that is not supported is reported as such even when
    // credentials exist, and only a client that has some can be told they were not accepted.
    if (verdict == kv::HttpSignIn::Unsupported) {
        const QString offered = m_signIn.offered();
        return offered.isEmpty() ? status + QStringLiteral(": the server names no way to sign in")
                                 : status + QStringLiteral(": the server asks for a sign-in this program lacks (%1)").arg(offered);
    }
    if (!m_signIn.hasCredentials())
        return status + QStringLiteral(": the server asks for a user name and password");
    return status + QStringLiteral(": the user name or password was not accepted");
}

QString WebDavClient::redact(QString text) const
{
    const auto hide = [&text](const QString &secret) {
        // Replacing an empty string would insert "***" throughout the text.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    };
    // The whole "name:password" goes first. If the password were hidden before it, this pair would
    // no longer match and the name would stay readable.
    hide(m_userInfo);
    hide(m_password);
    hide(QString::fromUtf8(QUrl::toPercentEncoding(m_password)));
    return text;
}

QCoro::Task<WebDavClient::Answer> WebDavClient::send(QByteArray method, QString path, bool folder,
                                                     QByteArray body,
                                                     QList<std::pair<QByteArray, QByteArray>> headers,
                                                     qint64 maxBytes)
{
    // The parameters are taken by value because the coroutine outlives its suspensions, when a
    // caller's temporaries may be gone.
    if (m_addressError) {
        qCWarning(lcWebDav).noquote() << redact(*m_addressError);
        throw WebDavError(redact(*m_addressError));
    }
    const QUrl url = urlFor(path, folder);
    kv::ExchangeLimits limits;
    limits.timeoutMs = int(m_timeout.count());
    limits.stallMs = int(m_timeout.count());
    limits.wholeMs = int(m_wholeTimeout.count());
    limits.maxBodyBytes = maxBytes;
    limits.redirects = kv::Redirects::SameOrigin;
    std::optional<QByteArray> payload;
    // Null and empty differ here: a null body sends no payload, an empty one sends a payload of
    // zero bytes. write() depends on this.
    if (!body.isNull())
        payload = body;

    kv::HttpResponse response;
    // The first 401 says how to sign in; one more may say that a Digest nonce went stale.
    for (int attempt = 0;; ++attempt) {
        // The request is built anew for each attempt because the authorization can change after a
        // challenge. Headers of this call are set after those from setHeader(), so on the same
        // name they win.
        QNetworkRequest req = request(url);
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        // Method and URL are passed in because a Digest response is computed over both.
        const QByteArray authorization = m_signIn.authorization(method, url);
        if (!authorization.isEmpty())
            req.setRawHeader("Authorization", authorization);
        // A named task, not temporaries inside the co_await expression.
        QCoro::Task<kv::HttpResponse> exchange = kv::httpExchange(req, method, payload, limits, m_nam);
        response = co_await std::move(exchange);
        // An exchange without any status also leaves the loop here, since an empty optional is
        // unequal to 401; it is handled below.
        if (response.statusCode != 401)
            break;
        const auto challenge = response.headers.value(QStringLiteral("www-authenticate"));
        const kv::HttpSignIn::Verdict verdict =
            m_signIn.challenged(challenge.value_or(QString()).toUtf8(), authorization);
        // Attempts count from 0, so only the first two can be repeated. A third 401 throws
        // whatever the verdict, which bounds a call to three exchanges.
        if (verdict == kv::HttpSignIn::Retry && attempt < 2)
            continue;
        const QString message = describe(method, path, folder, refusal(response, verdict));
        qCWarning(lcWebDav).noquote() << message;
        throw WebDavError(message, 401);
    }

    if (!response.statusCode) {
        QString reason;
        switch (response.failure) {
        // Both limits were set from m_timeout, so they share one text; 1500 ms reads as "1.5 s".
        case kv::HttpFailure::TimedOut:
        case kv::HttpFailure::Stalled:
            reason = tr("no answer within %1 s").arg(double(m_timeout.count()) / 1000.0);
            break;
        case kv::HttpFailure::Overtime:
            reason = tr("the answer did not arrive within %1 s").arg(double(m_wholeTimeout.count()) / 1000.0);
            break;
        case kv::HttpFailure::TooLarge:
            reason = tr("the answer is larger than %1").arg(kv::sizeText(maxBytes));
            break;
        default:
            reason = response.statusText;
        }
        const QString message = describe(method, path, folder, reason);
        qCWarning(lcWebDav).noquote() << message;
        throw WebDavError(message);
    }
    Answer answer;
    answer.status = *response.statusCode;
    answer.phrase = response.statusText;
    answer.body = response.body;
    // Not thrown, because a status outside 2xx can still be a success for the caller, as 405 is
    // for mkdir().
    if (answer.status < 200 || answer.status > 299)
        qCDebug(lcWebDav).noquote() << describe(method, path, folder, answer.statusText());
    co_return answer;
}

QCoro::Task<QList<WebDavEntry>> WebDavClient::readDir(QString path)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Depth 1 asks for the folder itself and its direct children, not the whole tree below.
    headers.append({QByteArrayLiteral("Depth"), QByteArrayLiteral("1")});
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml; charset=utf-8")});
    const Answer answer =
        co_await send(QByteArrayLiteral("PROPFIND"), path, true, propfindBody, headers, maxListingBytes);
    if (answer.status != 207 && answer.status != 200)
        throw WebDavError(describe("PROPFIND", path, true, answer.statusText()), answer.status);
    try {
        // The body and the decoded folder path are captured by value, so the parsing job needs
        // neither this client nor the coroutine's locals.
        auto parse = [body = answer.body, listed = urlFor(path, true).path(QUrl::FullyDecoded)] {
            return parseMultistatus(body, listed);
        };
        QCoro::Task<QList<WebDavEntry>> parsing = kv::onAnswerPool(std::move(parse));
        co_return co_await std::move(parsing);
    } catch (const WebDavError &error) {
        // The parser's message does not come through describe(), so the method and address are
        // added here. The error carries no status, as the request itself was answered.
        throw WebDavError(describe("PROPFIND", path, true, error.message()));
    }
}

QCoro::Task<> WebDavClient::mkdir(QString path)
{
    const Answer answer = co_await send(QByteArrayLiteral("MKCOL"), path, true, QByteArray(), {}, maxListingBytes);
    // 405: the folder is already there.
    if (answer.status == 405 || (answer.status >= 200 && answer.status <= 299))
        co_return;
    // MKCOL creates one level only: for "a/b" without an existing "a", the standard's answer is
    // 409, which is thrown with that status.
    throw WebDavError(describe("MKCOL", path, true, answer.statusText()), answer.status);
}

QCoro::Task<QByteArray> WebDavClient::read(QString path, qint64 maxBytes)
{
    const Answer answer = co_await send(QByteArrayLiteral("GET"), path, false, QByteArray(), {}, maxBytes);
    // Only 200 will do; another 2xx, such as 206 with partial content, is an error here. A body
    // above maxBytes already fails in send().
    if (answer.status != 200)
        throw WebDavError(describe("GET", path, false, answer.statusText()), answer.status);
    co_return answer.body;
}

QCoro::Task<> WebDavClient::write(QString path, QByteArray data)
{
    // Turns null into empty but not null, so that send() passes a payload and an empty file can be
    // written.
    if (data.isNull())
        data = QByteArray("");
    const Answer answer = co_await send(QByteArrayLiteral("PUT"), path, false, data, {}, maxListingBytes);
    // Servers answer 201 for a new file and commonly 204 for a replaced one, so the whole 2xx
    // range is accepted.
    if (answer.status < 200 || answer.status > 299)
        throw WebDavError(describe("PUT", path, false, answer.statusText()), answer.status);
}
