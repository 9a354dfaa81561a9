#pragma once

#include "device_list_model.h"
#include "dlna/control_point.h"

#include "api/api_state.h"
#include "models/device.h"
#include "models/playback.h"
#include "registry/service.h"
#include "router/callback.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class PlayAPI;

// The state of "/screencast": the cast request from the route arguments, the devices of
// discovery and the two playback reports of a cast title.
//
// Discovery outlives the screen: once started, the control point stays with the process and
// keeps replacing cacheDeviceList(); this controller's list follows it only while it lives.
class ScreencastController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ScreencastBinding")
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    // Milliseconds.
    Q_PROPERTY(qint64 position READ positionMs CONSTANT)
    // The cards: roles key, friendlyName, deviceType, subtitle, supported.
    Q_PROPERTY(QAbstractItemModel *deviceList READ deviceListModel CONSTANT)
    Q_PROPERTY(QString mediaSourceId READ mediaSourceId NOTIFY idsChanged)
    Q_PROPERTY(QString playSessionId READ playSessionId NOTIFY idsChanged)
    Q_PROPERTY(QString mediaId READ mediaId NOTIFY idsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)

public:
    struct Options
    {
        // Makes the control point (a default one when empty).
        std::function<DlnaControlPoint *()> controlPoint;
        // The cast request: its route's arguments.
        QVariantMap arguments;
    };

    explicit ScreencastController(PlayAPI *playApi, Options options = {}, QObject *parent = nullptr);
    ~ScreencastController() override;

    // The devices found last, for the whole process.
    static QList<Device> &cacheDeviceList();

    void onInit() override;

    // The cached devices when there are any, else a new search (not awaited).
    Q_INVOKABLE void init();
    // Starts (or restarts) discovery; completes once it has started.
    QCoro::Task<> searchDevices();
    Q_INVOKABLE QCoro::QmlTask refresh();
    // The start report, with the position in microseconds.
    QCoro::Task<> startRecordPosition(std::optional<qint64> positionUs = std::nullopt);
    // The stop report; nothing for a zero position, nor for one below zero or past
    // kLongestPosition.
    QCoro::Task<> stopRecordPosition(std::chrono::milliseconds position);
    static constexpr std::chrono::hours kLongestPosition{48};

    // A tap on the device at `index`: the remote dialog for a supported device, else the
    // "Device_not_supported" snackbar.
    Q_INVOKABLE void openDevice(int index);
    // The card's second line: the key, "\r\n" and the device type.
    static QString subtitleOf(const Device &device);
    static bool isSupported(const QString &subtitle);
    // What the remote dialog is given for `device`.
    QVariantMap dialogProperties(const Device &device) const;

    QString url() const { return m_url; }
    std::optional<QString> title() const { return m_title; }
    QString titleText() const { return m_title.value_or(QString()); }
    std::optional<SelectedMedia> media() const { return m_media; }
    std::chrono::milliseconds position() const { return m_position; }
    qint64 positionMs() const { return m_position.count(); }
    const QList<Device> &deviceList() const { return m_deviceList; }
    QAbstractItemModel *deviceListModel() { return &m_model; }
    Q_SIGNAL void deviceListChanged();
    QString mediaSourceId() const { return m_mediaSourceId; }
    QString playSessionId() const { return m_playSessionId; }
    QString mediaId() const { return m_mediaId; }
    Q_SIGNAL void idsChanged();
    QString errorMessage() const { return m_errorMessage; }
    Q_SIGNAL void errorMessageChanged();
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();

    DlnaControlPoint *searcher() const { return m_searcher; }
    DlnaDeviceManager *deviceManager() const { return m_manager; }

private:
    void readArguments(const QVariantMap &arguments);
    void setDeviceList(QList<Device> devices);
    void setApiState(APIState state);

    PlayAPI *m_playApi;
    Options m_options;
    QString m_url;
    std::optional<QString> m_title;
    std::optional<SelectedMedia> m_media;
    std::chrono::milliseconds m_position{0};
    kv::Callback m_onBack;
    QPointer<DlnaControlPoint> m_searcher;
    QPointer<DlnaDeviceManager> m_manager;
    QList<Device> m_deviceList;
    DeviceListModel m_model;
    QString m_mediaSourceId;
    QString m_playSessionId;
    QString m_mediaId;
    QString m_errorMessage;
    APIState m_apiState{APIState::idle};
};
