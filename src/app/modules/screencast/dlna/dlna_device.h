#pragma once

#include "dlna_xml.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcDlna)

namespace dlna {

// Time-out of a description fetch and of each action, from sending until the whole answer.
inline constexpr std::chrono::milliseconds kRequestTimeout{5000};
// Descriptions larger than this are dropped.
inline constexpr qint64 kMaxAnswerBytes = 1 << 20;
// Control answers (a position, a fault) larger than this are dropped: a real one is a few KiB.
inline constexpr qint64 kMaxControlAnswerBytes = 256 << 10;

// GET of a device description: its body; DlnaError for no answer, a status other than 200,
// a redirect or an answer too large.
QCoro::Task<QByteArray> fetch(QUrl url);
// POST of one SOAP action: the answer's body on success; DlnaError with the renderer's
// fault text, the HTTP status or the transport's failure otherwise.
QCoro::Task<QByteArray> invoke(QUrl controlUrl, QString serviceType, QString action, Arguments arguments);

} // namespace dlna

// One UPnP device found by discovery: its description and the remote-control actions of a
// renderer. Every action is sent on instance 0 as an action of AVTransport:1 or
// RenderingControl:1, to the device's service of that type in whichever version it offers,
// and completes when the renderer has answered with success; anything else gives
// dlna::DlnaError.
class DlnaDevice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("found by discovery")
    Q_PROPERTY(QString key READ key NOTIFY descriptionChanged)
    Q_PROPERTY(QString friendlyName READ friendlyName NOTIFY descriptionChanged)
    Q_PROPERTY(QString deviceType READ deviceType NOTIFY descriptionChanged)

public:
    explicit DlnaDevice(dlna::DeviceDescription description, QObject *parent = nullptr);

    QString key() const { return m_description.key; }
    QString friendlyName() const { return m_description.friendlyName; }
    QString deviceType() const { return m_description.deviceType; }
    const dlna::DeviceDescription &description() const { return m_description; }
    void setDescription(dlna::DeviceDescription description);
    Q_SIGNAL void descriptionChanged();

    // SetAVTransportURI with the URL as CurrentURI and video metadata titled with the URL.
    QCoro::Task<> setUrl(QString url);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    // Seek with Unit REL_TIME to `target`.
    QCoro::Task<> seek(QString target);
    // Seek to RelTime of `info` + `seconds`, held between zero and its TrackDuration.
    QCoro::Task<> seekByCurrent(dlna::PositionInfo info, int seconds);
    // SetVolume on the Master channel; the value is sent as given.
    QCoro::Task<> volume(int value);
    QCoro::Task<> mute(bool on);
    // The GetPositionInfo answer's text.
    QCoro::Task<QString> position();

private:
    QCoro::Task<QByteArray> call(QString serviceType, QString action, dlna::Arguments arguments);
    QUrl controlUrlOf(const QString &serviceType) const;
    static QCoro::Task<QByteArray> callAt(QUrl control, QString serviceType, QString action, dlna::Arguments arguments);
    QCoro::Task<> send(QString serviceType, QString action, dlna::Arguments arguments);
    static QCoro::Task<> failed(std::exception_ptr error);
    static QCoro::Task<QString> positionText(QCoro::Task<QByteArray> answer);

    dlna::DeviceDescription m_description;
};
