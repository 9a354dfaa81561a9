/*
 * Turns a caller's request into one HTTP exchange and its answer into a response with decoded
 * JSON. The verb helpers all go through send(), which builds headers, lets the request hooks
 * change them, forms the address, awaits httpExchange() and then runs the response hooks. Settings
 * and hooks are read from the client before the first suspension; after it the client is reached
 * only through a guarded pointer. Large JSON bodies are parsed on a small thread pool shared by
 * all clients.
 */
#include "http_client.h"
#include "http_exchange.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMutex>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace kv {
namespace {

std::optional<Json> tryParse(const QByteArray &body)
{
    try {
        return kv::parse(body);
    } catch (const std::exception &) {
        // Malformed JSON is no failure of the request: the caller keeps status and raw body, and
        // json stays empty.
        return std::nullopt;
    }
}

QCoro::Task<std::optional<Json>> decodeJson(QByteArray body)
{
    // A body of 65535 bytes is parsed in place; one of 65536 goes to the pool.
    if (body.size() < HttpClient::kBackgroundParseBytes)
        co_return tryParse(body);
    // The future hands over a pointer: its result is copied out, and a deep copy of a
    // large document on the UI thread is what parsing elsewhere avoids.
    using Parsed = std::shared_ptr<std::optional<Json>>;
    // Shared because the pool takes a copyable callable, while a QPromise can only be moved.
    auto promise = std::make_shared<QPromise<Parsed>>();
    QFuture<Parsed> future = promise->future();
    promise->start();
    HttpClient::answerPool()->start([promise, body = std::move(body)] {
        promise->addResult(std::make_shared<std::optional<Json>>(tryParse(body)));
        promise->finish();
    });
    Parsed parsed = co_await future;
    co_return std::move(*parsed);
}

bool namesJson(const HttpHeaders &headers)
{
    // A substring match, so "application/json; charset=utf-8" counts, while
    // "application/problem+json" does not and stays undecoded.
    const auto type = headers.value(QStringLiteral("content-type"));
    return type && type->contains(QLatin1String("application/json"), Qt::CaseInsensitive);
}

} // namespace

HttpClient::HttpClient(QObject *parent) : Service(parent) {}

HttpClient::~HttpClient() = default;

void HttpClient::setBaseUrl(const QString &baseUrl)
{
    // An unchanged value emits nothing, so bound properties do not trigger each other in a loop.
    if (baseUrl == m_baseUrl)
        return;
    m_baseUrl = baseUrl;
    emit baseUrlChanged();
}

void HttpClient::setTimeout(int timeoutMs)
{
    if (timeoutMs == m_timeoutMs)
        return;
    m_timeoutMs = timeoutMs;
    emit timeoutChanged();
}

void HttpClient::setUserAgent(const QString &userAgent)
{
    if (userAgent == m_userAgent)
        return;
    m_userAgent = userAgent;
    emit userAgentChanged();
}

void HttpClient::addRequestHook(RequestHook hook)
{
    m_requestHooks.push_back(std::move(hook));
}

void HttpClient::addResponseHook(ResponseHook hook)
{
    m_responseHooks.push_back(std::move(hook));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // A client may be released while its request is under way; the answer then still
    // reaches the caller, but no hook of the gone client runs.
    QPointer<HttpClient> self(this);

    // Upper case first, so that "post" also meets the POST comparison below.
    request.method = request.method.toUpper();
    const bool hasBody = request.body.has_value();
    const QByteArray data = hasBody ? QByteArray::fromStdString(kv::dump(*request.body)) : QByteArray();

    HttpHeaders headers;
    headers.set(QStringLiteral("content-type"), QStringLiteral("application/json; charset=utf-8"));
    // A POST without a body still announces a length of 0; a GET without one announces none.
    if (hasBody || request.method == QLatin1String("POST"))
        headers.set(QStringLiteral("content-length"), QString::number(data.size()));
    if (!m_userAgent.isEmpty())
        headers.set(QStringLiteral("User-Agent"), m_userAgent);
    for (const auto &[name, value] : request.headers)
        headers.set(name, value);
    request.headers = std::move(headers);
    // Iterates over a copy: a hook that adds another may reallocate the member vector. The added
    // hook first runs for the next request.
    const auto requestHooks = m_requestHooks;
    for (const auto &hook : requestHooks)
        hook(request);

    // Built after the hooks, so their changes to path and query count. No slash is inserted
    // between base and path.
    QString address = m_baseUrl + request.path;
    const QByteArray query = request.query.toEncoded();
    if (!query.isEmpty())
        address += QLatin1Char('?') + QString::fromLatin1(query);
    const QUrl url(address, QUrl::TolerantMode);

    HttpResponse response;
    // An empty base address leaves a relative URL such as "/emby/System/Info/Public", which QUrl
    // deems valid, hence the separate checks for scheme and host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        const QString reason = url.isValid() ? QStringLiteral("No scheme or host in \"%1\"").arg(address)
                                             : url.errorString();
        response.statusText = QStringLiteral("Can not connect to server. Reason: ") + reason;
        // No early return: response hooks see this failure too.
        response.failure = HttpFailure::Transport;
    } else {
        QNetworkRequest outgoing(url);
        for (const auto &[name, value] : request.headers)
            outgoing.setRawHeader(name.toLatin1(), value.toUtf8());
        // Named, not temporaries of the awaited call: GCC 12 destroys a conditional's
        // temporary there twice.
        std::optional<QByteArray> body;
        if (hasBody)
            body = data;
        // Positional: time-out, whole, stall, size. The first three are all int, so a swap would
        // still compile. Redirects keep their default, Follow.
        const ExchangeLimits limits{m_timeoutMs, m_wholeTimeoutMs, m_stallTimeoutMs, m_maxBodyBytes};
        response = co_await httpExchange(std::move(outgoing), request.method.toLatin1(), std::move(body), limits);
        if (!response.body.isEmpty() && namesJson(response.headers))
            response.json = co_await decodeJson(response.body);
    }

    // Checked after both awaits, since the client can go during the exchange or the parsing.
    if (!self)
        co_return response;
    const auto responseHooks = self->m_responseHooks;
    // Each hook may alter the response, and the next hook and the caller see the change.
    for (const auto &hook : responseHooks)
        hook(request, response);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::get(const QString &path, Query query, HttpHeaders headers)
{
    // The path is copied into the request, so the caller's string need not outlive the task.
    return send({QStringLiteral("GET"), path, std::move(query), std::move(headers), std::nullopt});
}

QCoro::Task<HttpResponse> HttpClient::post(const QString &path, std::optional<Json> body, Query query,
                                           HttpHeaders headers)
{
    return send({QStringLiteral("POST"), path, std::move(query), std::move(headers), std::move(body)});
}

QCoro::Task<HttpResponse> HttpClient::del(const QString &path, Query query, HttpHeaders headers)
{
    return send({QStringLiteral("DELETE"), path, std::move(query), std::move(headers), std::nullopt});
}

QThreadPool *HttpClient::answerPool()
{
    // Owned by the application object, whose end waits for the work under way.
    static QMutex mutex;
    static QPointer<QThreadPool> pool;
    QMutexLocker lock(&mutex);
    // The guarded pointer becomes null once the application object has deleted the pool, so a
    // stale address is never returned. The lock keeps two threads from each creating one.
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(kAnswerThreads);
        pool->setObjectName(QStringLiteral("kavul-answers"));
    }
    return pool;
}

} // namespace kv
