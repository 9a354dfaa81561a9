/*
 * Sends description requests and SOAP actions to a renderer over HTTP and turns each way of
 * failing into an exception held by the returned task. An action such as play() passes through
 * send(), call() and callAt() to dlna::invoke(), which posts the envelope through exchange(); the
 * answer comes back the same way and send() drops its body. The device's own state is its
 * description. call() reads it before the request starts, so a later setDescription() does not
 * affect an action under way. All requests share one network access manager, made on first use.
 */
#include "dlna_device.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>

#include "http/http_exchange.h"

Q_LOGGING_CATEGORY(lcDlna, "kavul.dlna")

namespace dlna {

namespace {

// The manager is a child of the application object and dies with it. The QPointer then reads null,
// so a call under a new application object builds a fresh manager instead of using a dangling
// pointer.
QNetworkAccessManager *manager()
{
    // Renderers are on the local network: never through a proxy.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setProxy(QNetworkProxy::NoProxy);
    }
    return nam;
}

// One exchange of the shared kind with the whole-answer time-out and the size cap; a redirect
// is an answer like any other.
QCoro::Task<kv::HttpResponse> exchange(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> body,
                                       qint64 maxBytes)
{
    // A renderer's position and description change between requests, so the cache is neither read
    // nor filled.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    kv::ExchangeLimits limits;
    limits.timeoutMs = int(kRequestTimeout.count());
    limits.wholeMs = int(kRequestTimeout.count());
    limits.stallMs = 0;
    limits.maxBodyBytes = maxBytes;
    limits.redirects = kv::Redirects::Refuse;
    QCoro::Task<kv::HttpResponse> exchange =
        kv::httpExchange(std::move(request), std::move(verb), std::move(body), limits, manager());
    kv::HttpResponse answer = co_await std::move(exchange);
    switch (answer.failure) {
    case kv::HttpFailure::None:
        co_return answer;
    case kv::HttpFailure::TimedOut:
    case kv::HttpFailure::Overtime:
        throw DlnaError(QStringLiteral("No answer within %1 ms").arg(kRequestTimeout.count()));
    case kv::HttpFailure::TooLarge:
        throw DlnaError(QStringLiteral("Answer too large"));
    default:
        throw DlnaError(answer.statusText);
    }
}

} // namespace

QCoro::Task<QByteArray> fetch(QUrl url)
{
    QNetworkRequest request(url);
    const kv::HttpResponse answer = co_await exchange(request, "GET", std::nullopt, kMaxAnswerBytes);
    // A redirect ends here too, since its status is not 200. trimmed() removes the blank an empty
    // status text leaves: "HTTP 404 " becomes "HTTP 404".
    if (answer.statusCode != 200)
        throw DlnaError(QStringLiteral("HTTP %1 %2").arg(*answer.statusCode).arg(answer.statusText).trimmed());
    co_return answer.body;
}

QCoro::Task<QByteArray> invoke(QUrl controlUrl, QString serviceType, QString action, Arguments arguments)
{
    QNetworkRequest request(controlUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=\"utf-8\""));
    // The quotes are part of the header value: service type S and action Play are sent as
    // "S#Play", quotes included.
    request.setRawHeader("SOAPACTION", '"' + (serviceType + QLatin1Char('#') + action).toUtf8() + '"');
    const kv::HttpResponse answer = co_await exchange(request, "POST", soapEnvelope(serviceType, action, arguments),
                                                      kMaxControlAnswerBytes);
    // UPnP devices report a rejected action as an HTTP error with a SOAP fault in the body, so the
    // fault's text is tried before the bare status.
    if (answer.statusCode != 200) {
        if (const auto fault = parseSoapFault(answer.body))
            throw DlnaError(*fault);
        throw DlnaError(QStringLiteral("HTTP %1 %2").arg(*answer.statusCode).arg(answer.statusText).trimmed());
    }
    // Only a well-formed answer of this very action counts as success.
    parseSoapResponse(answer.body, serviceType, action);
    co_return answer.body;
}

} // namespace dlna

DlnaDevice::DlnaDevice(dlna::DeviceDescription description, QObject *parent)
    : QObject(parent), m_description(std::move(description))
{
}

// The new description is in place before the signal goes out, so slots and bound properties read
// the new values. The signal is sent even when nothing differs.
void DlnaDevice::setDescription(dlna::DeviceDescription description)
{
    m_description = std::move(description);
    emit descriptionChanged();
}

// Not a coroutine itself: the lookup in m_description is done before the call returns, and
// callAt() gets its own values. InstanceID goes in front because UPnP expects arguments in the
// order the service declares them.
QCoro::Task<QByteArray> DlnaDevice::call(QString serviceType, QString action, dlna::Arguments arguments)
{
    arguments.prepend({QStringLiteral("InstanceID"), QStringLiteral("0")});
    // Must come before the next statement, which moves serviceType away.
    QUrl control = controlUrlOf(serviceType);
    return callAt(std::move(control), std::move(serviceType), std::move(action), std::move(arguments));
}

QUrl DlnaDevice::controlUrlOf(const QString &serviceType) const
{
    // The first service of the type in any version that serves it; it is asked in the version
    // given, which a later one still answers.
    for (const auto &service : m_description.services)
        if (dlna::servesType(service.serviceType, serviceType))
            return service.controlUrl;
    return {};
}

// Static and with parameters by value, so nothing here refers to the device while the request is
// under way. An empty URL is how controlUrlOf() says that no service matches; checking it inside
// the coroutine lets the error arrive through the task.
QCoro::Task<QByteArray> DlnaDevice::callAt(QUrl control, QString serviceType, QString action, dlna::Arguments arguments)
{
    if (control.isEmpty())
        throw dlna::DlnaError(QLatin1String("The device offers no ") + serviceType);
    qCDebug(lcDlna).noquote() << action << "to" << control.toDisplayString();
    co_return co_await dlna::invoke(std::move(control), std::move(serviceType), std::move(action), std::move(arguments));
}

// The URL inside the metadata is escaped twice, by videoMetadata() and again when soapEnvelope()
// writes the metadata as text: & is posted as &amp;amp; there, but as &amp; in CurrentURI.
QCoro::Task<> DlnaDevice::setUrl(QString url)
{
    return send(dlna::kAvTransport, QStringLiteral("SetAVTransportURI"),
                {{QStringLiteral("CurrentURI"), url},
                 {QStringLiteral("CurrentURIMetaData"), dlna::videoMetadata(url, url)}});
}

QCoro::Task<> DlnaDevice::play()
{
    return send(dlna::kAvTransport, QStringLiteral("Play"), {{QStringLiteral("Speed"), QStringLiteral("1")}});
}

QCoro::Task<> DlnaDevice::pause()
{
    return send(dlna::kAvTransport, QStringLiteral("Pause"), {});
}

QCoro::Task<> DlnaDevice::stop()
{
    return send(dlna::kAvTransport, QStringLiteral("Stop"), {});
}

QCoro::Task<> DlnaDevice::seek(QString target)
{
    return send(dlna::kAvTransport, QStringLiteral("Seek"),
                {{QStringLiteral("Unit"), QStringLiteral("REL_TIME")}, {QStringLiteral("Target"), target}});
}

// This is a plain function, so an exception from seekTarget(), for a malformed RelTime say, would
// leave at the call and not at the co_await. Passing it to failed() lets callers handle every
// error in one place.
QCoro::Task<> DlnaDevice::seekByCurrent(dlna::PositionInfo info, int seconds)
{
    QString target;
    try {
        target = dlna::seekTarget(info, seconds);
    } catch (...) {
        return failed(std::current_exception());
    }
    return seek(target);
}

QCoro::Task<> DlnaDevice::volume(int value)
{
    return send(dlna::kRenderingControl, QStringLiteral("SetVolume"),
                {{QStringLiteral("Channel"), QStringLiteral("Master")},
                 {QStringLiteral("DesiredVolume"), QString::number(value)}});
}

QCoro::Task<> DlnaDevice::mute(bool on)
{
    return send(dlna::kRenderingControl, QStringLiteral("SetMute"),
                {{QStringLiteral("Channel"), QStringLiteral("Master")},
                 {QStringLiteral("DesiredMute"), on ? QStringLiteral("1") : QStringLiteral("0")}});
}

// Drops the body: invoke() has already checked it, so ending without an exception means success.
QCoro::Task<> DlnaDevice::send(QString serviceType, QString action, dlna::Arguments arguments)
{
    co_await call(std::move(serviceType), std::move(action), std::move(arguments));
}

// Thrown inside the coroutine body, the exception is stored in the task and rethrown to whoever
// awaits it. The co_return is not reached but must stay: it makes this function a coroutine.
QCoro::Task<> DlnaDevice::failed(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

// The static positionText() owns the running task, so no device is needed while it waits. The text
// is the XML that dlna::parsePositionInfo() reads.
QCoro::Task<QString> DlnaDevice::position()
{
    return positionText(call(dlna::kAvTransport, QStringLiteral("GetPositionInfo"), {}));
}

QCoro::Task<QString> DlnaDevice::positionText(QCoro::Task<QByteArray> answer)
{
    co_return QString::fromUtf8(co_await std::move(answer));
}
