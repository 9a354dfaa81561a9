#include "dlna_device.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

Q_LOGGING_CATEGORY(lcDlna, "kavul.dlna")

namespace dlna {

namespace {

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

struct Answer
{
    std::optional<int> status;
    QString reason;
    QByteArray body;
};

// One exchange with the whole-answer time-out and the size cap; redirects are not followed.
QCoro::Task<Answer> exchange(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::unique_ptr<QNetworkReply> reply(manager()->sendCustomRequest(request, verb, body));
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, r = reply.get()](qint64 received, qint64 total) {
                         if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
                             tooLarge = true;
                             r->abort();
                         }
                     });
    timer.start(kRequestTimeout);
    co_await reply.get();
    timer.stop();
    if (timedOut)
        throw DlnaError(QStringLiteral("No answer within %1 ms").arg(kRequestTimeout.count()));
    if (tooLarge)
        throw DlnaError(QStringLiteral("Answer too large"));
    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw DlnaError(reply->errorString());
    answer.status = status.toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply->readAll();
    co_return answer;
}

} // namespace

QCoro::Task<QByteArray> fetch(QUrl url)
{
    QNetworkRequest request(url);
    const Answer answer = co_await exchange(request, "GET", {});
    if (answer.status != 200)
        throw DlnaError(QStringLiteral("HTTP %1 %2").arg(*answer.status).arg(answer.reason).trimmed());
    co_return answer.body;
}

QCoro::Task<QByteArray> invoke(QUrl controlUrl, QString serviceType, QString action, Arguments arguments)
{
    QNetworkRequest request(controlUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=\"utf-8\""));
    request.setRawHeader("SOAPACTION", '"' + (serviceType + QLatin1Char('#') + action).toUtf8() + '"');
    const Answer answer = co_await exchange(request, "POST", soapEnvelope(serviceType, action, arguments));
    if (answer.status != 200) {
        if (const auto fault = parseSoapFault(answer.body))
            throw DlnaError(*fault);
        throw DlnaError(QStringLiteral("HTTP %1 %2").arg(*answer.status).arg(answer.reason).trimmed());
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

void DlnaDevice::setDescription(dlna::DeviceDescription description)
{
    m_description = std::move(description);
    emit descriptionChanged();
}

QCoro::Task<QByteArray> DlnaDevice::call(QString serviceType, QString action, dlna::Arguments arguments)
{
    arguments.prepend({QStringLiteral("InstanceID"), QStringLiteral("0")});
    QUrl control = controlUrlOf(serviceType);
    return callAt(std::move(control), std::move(serviceType), std::move(action), std::move(arguments));
}

QUrl DlnaDevice::controlUrlOf(const QString &serviceType) const
{
    QUrl control;
    for (const auto &service : m_description.services)
        if (service.serviceType == serviceType) {
            control = service.controlUrl;
            break;
        }
    return control;
}

QCoro::Task<QByteArray> DlnaDevice::callAt(QUrl control, QString serviceType, QString action, dlna::Arguments arguments)
{
    if (control.isEmpty())
        throw dlna::DlnaError(QLatin1String("The device offers no ") + serviceType);
    qCDebug(lcDlna).noquote() << action << "to" << control.toDisplayString();
    co_return co_await dlna::invoke(std::move(control), std::move(serviceType), std::move(action), std::move(arguments));
}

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

QCoro::Task<> DlnaDevice::send(QString serviceType, QString action, dlna::Arguments arguments)
{
    co_await call(std::move(serviceType), std::move(action), std::move(arguments));
}

QCoro::Task<> DlnaDevice::failed(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

QCoro::Task<QString> DlnaDevice::position()
{
    return positionText(call(dlna::kAvTransport, QStringLiteral("GetPositionInfo"), {}));
}

QCoro::Task<QString> DlnaDevice::positionText(QCoro::Task<QByteArray> answer)
{
    co_return QString::fromUtf8(co_await std::move(answer));
}
