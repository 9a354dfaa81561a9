// The one exchange (http_exchange.h) and the thread's shared managers (HttpClient::Lease):
// a library of its own, which the framework and the second player's engine library both link.
#include "http_exchange.h"
#include "http_client.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedPointer>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcHttp, "kavul.http")

namespace kv {
namespace {

// Failures below HTTP: no connection, a closed or reset connection, TLS, time-out,
// redirect limits. An HTTP error status is an answer, not a failure.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
}

HttpResponse failure(const QString &text, HttpFailure kind = HttpFailure::Transport)
{
    HttpResponse response;
    response.statusText = text;
    response.failure = kind;
    return response;
}

struct Prepared
{
    QNetworkRequest request;
    QByteArray method;
    QByteArray data;
    bool hasData{false};
    QNetworkAccessManager *manager{nullptr}; // none: the thread's shared managers
};

QNetworkReply *start(QNetworkAccessManager *manager, const Prepared &p)
{
    if (p.method == "GET" && !p.hasData)
        return manager->get(p.request);
    if (p.method == "HEAD" && !p.hasData)
        return manager->head(p.request);
    if (p.method == "POST")
        return manager->post(p.request, p.data);
    if (p.method == "PUT")
        return manager->put(p.request, p.data);
    if (p.method == "DELETE" && !p.hasData)
        return manager->deleteResource(p.request);
    return manager->sendCustomRequest(p.request, p.method, p.data);
}

using Limits = ExchangeLimits;

// How far Qt reads an answer ahead of what the exchange has taken in.
constexpr qint64 kReadAheadBytes = 256 * 1024;

// Sends one request and waits for its answer. The timer covers connecting and sending
// (until the request is out), then again the wait for the status line and headers; it
// stops once headers have come, so a slow body is read to its end. From then on the stall
// timer runs again from each piece of the body, and the size limit is checked on the
// announced length and on every piece. The whole-answer timer runs from the start to the end.
QCoro::Task<HttpResponse> transfer(const Prepared &prepared, Limits limits)
{
    std::optional<HttpClient::Lease> lease;
    if (!prepared.manager)
        lease.emplace(prepared.request.url());
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        start(prepared.manager ? prepared.manager : lease->manager(), prepared));
    QNetworkReply *r = reply.get();

    enum class Stop { None, TimedOut, Overtime, Stalled, TooLarge };
    Stop stop = Stop::None;
    // Aborting from the event loop keeps the timers out of the coroutine's resumption.
    auto abortFor = [&stop, r](Stop why) {
        if (stop != Stop::None)
            return;
        stop = why;
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    QTimer timer;
    timer.setSingleShot(true);
    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, r, [&abortFor] { abortFor(Stop::Stalled); });
    QTimer whole;
    whole.setSingleShot(true);
    if (limits.wholeMs > 0) {
        QObject::connect(&whole, &QTimer::timeout, r, [&abortFor] { abortFor(Stop::Overtime); });
        whole.start(limits.wholeMs);
    }
    if (limits.timeoutMs > 0) {
        QObject::connect(&timer, &QTimer::timeout, r, [&abortFor] { abortFor(Stop::TimedOut); });
        QObject::connect(r, &QNetworkReply::requestSent, &timer, [&timer, limits] { timer.start(limits.timeoutMs); });
        timer.start(limits.timeoutMs);
    }
    QObject::connect(r, &QNetworkReply::metaDataChanged, &timer, [&, r] {
        if (!r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        timer.stop();
        if (limits.stallMs > 0)
            stall.start(limits.stallMs);
        bool known = false;
        const qint64 announced = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && limits.maxBodyBytes > 0 && announced > limits.maxBodyBytes)
            abortFor(Stop::TooLarge);
    });
    // The body is taken in as it comes, so an answer without a length is cut at the limit:
    // with a read buffer Qt reads no further ahead of what was taken than the buffer holds,
    // and once past the limit nothing more is taken until the abort.
    QByteArray body;
    if (limits.maxBodyBytes > 0)
        r->setReadBufferSize(std::min(kReadAheadBytes, limits.maxBodyBytes));
    QObject::connect(r, &QNetworkReply::readyRead, &stall, [&, r] {
        if (stop != Stop::None)
            return;
        body.append(r->readAll());
        if (limits.maxBodyBytes > 0 && body.size() > limits.maxBodyBytes)
            abortFor(Stop::TooLarge);
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, &stall, [&](qint64, qint64) {
        if (limits.stallMs > 0 && stall.isActive())
            stall.start(limits.stallMs);
    });

    if (!r->isFinished())
        co_await qCoro(r).waitForFinished();
    timer.stop();
    stall.stop();
    whole.stop();

    const auto error = r->error();
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (stop) {
    case Stop::TimedOut:
        co_return failure(QStringLiteral("Request timed out after %1 ms").arg(limits.timeoutMs), HttpFailure::TimedOut);
    case Stop::Overtime:
        qCWarning(lcHttp) << prepared.method << r->url().toDisplayString(QUrl::RemoveQuery) << "not answered in time";
        co_return failure(QStringLiteral("The answer did not arrive within %1 s").arg(limits.wholeMs / 1000.0),
                          HttpFailure::Overtime);
    case Stop::Stalled:
        qCWarning(lcHttp) << prepared.method << r->url().toDisplayString(QUrl::RemoveQuery) << "stalled";
        co_return failure(QStringLiteral("The server sent no data for %1 s").arg(limits.stallMs / 1000.0),
                          HttpFailure::Stalled);
    case Stop::TooLarge:
        qCWarning(lcHttp).noquote() << prepared.method << r->url().toDisplayString(QUrl::RemoveQuery)
                                    << "answer too large; cut after" << body.size() << "bytes";
        co_return failure(QStringLiteral("The answer is larger than %1").arg(sizeText(limits.maxBodyBytes)),
                          HttpFailure::TooLarge);
    case Stop::None:
        break;
    }
    if (!status.isValid() || isTransportFailure(error)) {
        qCDebug(lcHttp) << prepared.method << r->url().toDisplayString(QUrl::RemoveQuery) << "failed:"
                        << r->errorString();
        co_return failure(r->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.statusText = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto &[name, value] : r->rawHeaderPairs())
        response.headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
    body.append(r->readAll());
    if (limits.maxBodyBytes > 0 && body.size() > limits.maxBodyBytes) {
        qCWarning(lcHttp) << prepared.method << r->url().toDisplayString(QUrl::RemoveQuery) << "answer too large";
        co_return failure(QStringLiteral("The answer is larger than %1").arg(sizeText(limits.maxBodyBytes)),
                          HttpFailure::TooLarge);
    }
    response.body = std::move(body);
    co_return response;
}

bool isRedirect(const HttpResponse &response)
{
    static constexpr int kinds[] = {301, 302, 303, 307, 308};
    return response.statusCode && std::find(std::begin(kinds), std::end(kinds), *response.statusCode) != std::end(kinds)
           && response.headers.contains(QStringLiteral("location"));
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// Points `prepared` at the redirect's target. 303, and 301/302 after a POST, continue as
// a GET without body; 307 and 308 repeat the request as it was. Gives the reason when the
// redirect must not be followed.
//
// Credentials stay with the origin (scheme, host, port) they were given for, as curl and
// browsers keep them: a hop to another origin goes without the token and authorization
// headers, and a body (a sign-in's password) is never repeated there.
std::optional<QString> followRedirect(Prepared &prepared, const HttpResponse &response)
{
    const QUrl from = prepared.request.url();
    const QUrl to = from.resolved(QUrl(*response.headers.value(QStringLiteral("location")), QUrl::TolerantMode));
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("Invalid redirect to \"%1\"").arg(to.toDisplayString());
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
        return QStringLiteral("Insecure redirect");

    const int status = *response.statusCode;
    const bool toGet = (status == 303 && prepared.method != "HEAD")
                       || ((status == 301 || status == 302) && prepared.method == "POST");
    if (toGet) {
        prepared.method = "GET";
        prepared.data.clear();
        prepared.hasData = false;
        prepared.request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    }
    if (!sameOrigin(from, to)) {
        if (prepared.hasData || !prepared.data.isEmpty())
            return QStringLiteral("Refused to send the request on to another server (%1)")
                .arg(to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
        for (const char *name : {"x-emby-token", "X-Emby-Authorization", "Authorization"})
            prepared.request.setRawHeader(name, QByteArray());
    }
    prepared.request.setUrl(to);
    return std::nullopt;
}

// Sends, following redirects (at most HttpClient::kMaxRedirects) one request at a time,
// each with its own time-out. Qt's automatic redirects are not used: Qt 6.4 sends some
// redirected requests twice on a kept-alive connection.
QCoro::Task<HttpResponse> exchange(Prepared prepared, Limits limits)
{
    for (int redirects = 0;; ++redirects) {
        // Asking for the TLS settings loads the TLS library: only for https.
        if (prepared.request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            auto tls = QSslConfiguration::defaultConfiguration();
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            prepared.request.setSslConfiguration(tls);
        }
        HttpResponse response = co_await transfer(prepared, limits);
        if (!isRedirect(response) || limits.redirects == Redirects::Refuse)
            co_return response;
        if (redirects == HttpClient::kMaxRedirects)
            co_return failure(QStringLiteral("Too many redirects"), HttpFailure::Redirect);
        const QUrl from = prepared.request.url();
        if (const auto refused = followRedirect(prepared, response))
            co_return failure(*refused, HttpFailure::Redirect);
        if (limits.redirects == Redirects::SameOrigin && !sameOrigin(from, prepared.request.url()))
            co_return failure(QStringLiteral("Redirect to another host refused"), HttpFailure::Redirect);
    }
}

} // namespace

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                : QStringLiteral("%1 KiB").arg(bytes / 1024);
}

QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body,
                                       ExchangeLimits limits, QNetworkAccessManager *manager)
{
    Prepared prepared;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    prepared.request = std::move(request);
    prepared.method = method.toUpper();
    prepared.hasData = body.has_value();
    prepared.data = body.value_or(QByteArray());
    prepared.manager = manager;
    co_return co_await exchange(std::move(prepared), limits);
}

namespace {

constexpr int kConnectionsPerManager = 6; // Qt 6.4's fixed figure for HTTP/1.1
constexpr int kManagers = HttpClient::kMaxConnectionsPerHost / kConnectionsPerManager;

// A thread's managers and, per host, the requests each has in flight. The application
// thread's managers die with the application object; another thread's with that thread.
struct ManagerPool
{
    std::array<QPointer<QNetworkAccessManager>, kManagers> managers;
    std::array<std::unique_ptr<QNetworkAccessManager>, kManagers> owned;
    std::map<QString, std::array<int, kManagers>> inFlight; // nodes stay put: leases point in

    QNetworkAccessManager *manager(int i)
    {
        if (!managers[i]) {
            auto *app = QCoreApplication::instance();
            if (app && QThread::currentThread() == app->thread()) {
                managers[i] = new QNetworkAccessManager(app);
            } else {
                owned[i] = std::make_unique<QNetworkAccessManager>();
                managers[i] = owned[i].get();
            }
        }
        return managers[i];
    }
};

ManagerPool &managerPool()
{
    thread_local ManagerPool pool;
    return pool;
}

} // namespace

HttpClient::Lease::Lease(const QUrl &url)
{
    ManagerPool &pool = managerPool();
    const QString host = url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
                         + QString::number(url.port(-1));
    auto &counts = pool.inFlight.try_emplace(host).first->second;
    // The first manager with a connection free keeps requests on warm connections; when
    // every one is busy, the least loaded queues it.
    int chosen = 0;
    for (int i = 0; i < kManagers; ++i) {
        if (counts[i] < kConnectionsPerManager) {
            chosen = i;
            break;
        }
        if (counts[i] < counts[chosen])
            chosen = i;
    }
    m_inFlight = &counts[chosen];
    ++*m_inFlight;
    m_manager = pool.manager(chosen);
}

HttpClient::Lease::~Lease()
{
    --*m_inFlight;
}

} // namespace kv
