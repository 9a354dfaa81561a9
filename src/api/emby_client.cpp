/*
 * Turns a server record into a base URL and sends requests that carry its token, then reads or
 * logs what comes back. The authorization value comes from a process-wide source that has to be
 * installed before a client takes its default one. A client copies that source when it is made,
 * but calls it afresh for each request. After set-up, setBaseURL must supply the address and the
 * server record, since request throws without a record that has a token. Success answers go
 * through jsonOf or takeJson, and failures through logFailure and statusTextOf.
 */
#include "emby_client.h"

#include "util/address.h"

#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcApi, "kavul.api")

ApiError::ApiError(const QString &message, int status)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

// An absent scheme or host enters the text as an empty string, so an incomplete server still gives
// a text here and no exception.
QString baseUrlOf(const Server &server)
{
    const QString text = addressOf(server.scheme.value_or(QString()), server.host.value_or(QString()).toLower(),
                                   server.port, PortShown::UnlessDefault);
    // Encoded (an international name in its ASCII form) when the text is an origin and
    // nothing more; otherwise kept as written, so that the request fails with the reason.
    const QUrl url(text, QUrl::StrictMode);
    // Each test rules out a part beyond scheme, host and port. A host typed as "media.example/tv"
    // parses with the path "/tv", so it fails the path test and comes back as typed, while
    // "bücher.example" passes and comes back as "xn--bcher-kva.example".
    if (url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery()
        && !url.hasFragment())
        return url.toString(QUrl::FullyEncoded);
    return text;
}

// The empty result for an unlisted code is what statusTextOf tests for before it falls back to the
// number.
QString standardReasonPhrase(int status)
{
    switch (status) {
    case 100: return QStringLiteral("Continue");
    case 101: return QStringLiteral("Switching Protocols");
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 203: return QStringLiteral("Non-Authoritative Information");
    case 204: return QStringLiteral("No Content");
    case 205: return QStringLiteral("Reset Content");
    case 206: return QStringLiteral("Partial Content");
    case 300: return QStringLiteral("Multiple Choices");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 303: return QStringLiteral("See Other");
    case 304: return QStringLiteral("Not Modified");
    case 307: return QStringLiteral("Temporary Redirect");
    case 308: return QStringLiteral("Permanent Redirect");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 402: return QStringLiteral("Payment Required");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 406: return QStringLiteral("Not Acceptable");
    case 407: return QStringLiteral("Proxy Authentication Required");
    case 408: return QStringLiteral("Request Timeout");
    case 409: return QStringLiteral("Conflict");
    case 410: return QStringLiteral("Gone");
    case 411: return QStringLiteral("Length Required");
    case 412: return QStringLiteral("Precondition Failed");
    case 413: return QStringLiteral("Payload Too Large");
    case 414: return QStringLiteral("URI Too Long");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 416: return QStringLiteral("Range Not Satisfiable");
    case 417: return QStringLiteral("Expectation Failed");
    case 421: return QStringLiteral("Misdirected Request");
    case 422: return QStringLiteral("Unprocessable Entity");
    case 425: return QStringLiteral("Too Early");
    case 426: return QStringLiteral("Upgrade Required");
    case 428: return QStringLiteral("Precondition Required");
    case 429: return QStringLiteral("Too Many Requests");
    case 431: return QStringLiteral("Request Header Fields Too Large");
    case 451: return QStringLiteral("Unavailable For Legal Reasons");
    case 500: return QStringLiteral("Internal Server Error");
    case 501: return QStringLiteral("Not Implemented");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    case 505: return QStringLiteral("HTTP Version Not Supported");
    case 511: return QStringLiteral("Network Authentication Required");
    default: return {};
    }
}

QString statusTextOf(const kv::HttpResponse &response)
{
    // Without a status code the text is the transport's, and it is returned even when empty
    // because there is no code to derive a phrase from.
    if (!response.statusText.isEmpty() || !response.statusCode)
        return response.statusText;
    // A 404 without a phrase gives "Not Found"; a code missing from the table, such as 599, gives
    // "599", so an answer with a status never yields an empty text.
    const QString standard = standardReasonPhrase(*response.statusCode);
    return standard.isEmpty() ? QString::number(*response.statusCode) : standard;
}

QString redactUrl(const QString &url)
{
    // The group captures the separator, the key and "=", and the value runs up to the next "&" or
    // "#". So "/a?api_key=abc&x=1" becomes "/a?api_key=***&x=1". The leading "?" or "&" keeps a
    // longer key that merely ends in "token" from matching, and the pattern is built once because
    // it is static.
    static const QRegularExpression credential(
        QStringLiteral("([?&](?:api_key|apikey|x-emby-token|accesstoken|access_token|token)=)[^&#]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString redacted = url;
    redacted.replace(credential, QStringLiteral("\\1***"));
    return redacted;
}

// ---- the authorization source ----

namespace {
// A local static is built on first use, so the source can be installed or read during start-up
// whatever the order in which other globals are initialised.
AuthorizationSource &installedSource()
{
    static AuthorizationSource source;
    return source;
}
} // namespace

// Replaces the source for clients made afterwards; existing clients keep the copy they were given.
void installAuthorizationSource(AuthorizationSource source)
{
    installedSource() = std::move(source);
}

AuthorizationSource installedAuthorizationSource()
{
    // An empty std::function tests false. Throwing here makes a wrong start-up order show when the
    // client is made and not at its first request.
    if (!installedSource())
        throw std::logic_error("no authorization source is installed (the settings service installs it)");
    return installedSource();
}

// ---- EmbyClient ----

EmbyClient::EmbyClient(AuthorizationSource authorization, QObject *parent)
    : kv::HttpClient(parent)
    , m_authorization(std::move(authorization))
{
}

// The address and the record change together because request takes the token and user from m_site
// while the base URL decides where they are sent.
void EmbyClient::setBaseURL(const Server &server)
{
    setBaseUrl(baseUrlOf(server));
    m_site = server;
}

QString EmbyClient::authorization() const
{
    return m_authorization();
}

// Call this before setBaseURL, because it sets the base URL to an empty string. m_site is left as
// it was.
void EmbyClient::setUpLibraryClient()
{
    setUserAgent(QStringLiteral("kavul"));
    setBaseUrl(QString());
    setTimeout(kLibraryTimeoutMs);
    // The hook captures this and asks for the authorization value when it runs, so a value changed
    // after set-up is picked up without registering the hook again.
    addRequestHook([this](kv::HttpRequest &request) {
        request.headers.set(QStringLiteral("Accept"), QStringLiteral("*/*"));
        request.headers.set(QStringLiteral("User-Agent"), QStringLiteral("kavul"));
        request.headers.set(QStringLiteral("X-Emby-Authorization"), authorization());
        request.headers.set(QStringLiteral("X-Emby-Client"), QStringLiteral("kavul"));
    });
}

QString EmbyClient::userId() const
{
    return m_site ? m_site->userId.value_or(QString()) : QString();
}

// With no site, or a site without a userId, the result is just "/emby/Users/".
QString EmbyClient::userPath() const
{
    return QStringLiteral("/emby/Users/") + userId();
}

// This is a plain function that returns the task of send, not a coroutine, so both logic_error
// checks throw at the call itself, before there is a task to await.
QCoro::Task<kv::HttpResponse> EmbyClient::request(const QString &method, const QString &path, kv::Query query,
                                                  std::optional<kv::Json> body)
{
    if (!m_site)
        throw std::logic_error("the client is not bound to a server (setBaseURL)");
    if (!m_site->token)
        throw std::logic_error("the server has no access token");
    kv::HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = std::move(query);
    request.headers.set(QStringLiteral("X-Emby-Authorization"), authorization());
    request.headers.set(QStringLiteral("x-emby-token"), *m_site->token);
    request.body = std::move(body);
    return send(std::move(request));
}

// The reference points into the response, so the response must outlive its use.
const kv::Json &EmbyClient::jsonOf(const kv::HttpResponse &response, const QString &what)
{
    if (!response.json) {
        qCWarning(lcApi).noquote() << what << "answered" << response.body.size() << "bytes that are not JSON";
        throw kv::JsonError("the answer is not JSON");
    }
    return *response.json;
}

// The call to jsonOf is made for its check alone, so that the dereference below has a value. The
// JSON is then moved out, and the response's json must not be read afterwards. Shared ownership
// lets a readAnswer step hold the tree and still be copyable.
std::shared_ptr<const kv::Json> EmbyClient::takeJson(kv::HttpResponse &response, const QString &what)
{
    jsonOf(response, what);
    return std::make_shared<const kv::Json>(std::move(*response.json));
}

// A missing status code means no HTTP answer arrived, so the transport's text is logged in place
// of a status.
void EmbyClient::logFailure(const QString &what, const kv::HttpResponse &response)
{
    if (response.statusCode)
        qCWarning(lcApi).noquote() << what << "failed with status" << *response.statusCode << statusTextOf(response);
    else
        qCWarning(lcApi).noquote() << what << "got no answer:" << response.statusText;
}
