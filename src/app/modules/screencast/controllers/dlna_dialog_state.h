#pragma once

#include "dlna/dlna_device.h"

#include "router/callback.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The state of the DLNA remote dialog: the renderer's last position answer, polled every
// 5 s while the dialog lives, the volume last asked for and the dialog's actions. Each action
// shows its own failure snackbar. Answers that come back after the dialog closed are dropped.
//
// A cast's playback is reported started once: by the play record's seek once the renderer
// has taken it (with the record's position), or else by the first Play the renderer takes
// after this dialog's Cast (from the start).
//
// The cast screen hands in its callbacks as kv::Callback values: startRecordPosition gets the
// start position in microseconds, stopRecordPosition and backCallback (onBack) the stop
// position in milliseconds. An empty one is not called.
class DlnaDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DlnaDevice *device READ device WRITE setDevice NOTIFY inputsChanged)
    Q_PROPERTY(kv::Callback backCallback READ onBack WRITE setOnBack NOTIFY inputsChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputsChanged)
    // Milliseconds, whole; a double so QML and its tools take it as a plain number.
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY inputsChanged)
    Q_PROPERTY(kv::Callback startRecordPosition READ startRecordPosition WRITE setStartRecordPosition NOTIFY inputsChanged)
    Q_PROPERTY(kv::Callback stopRecordPosition READ stopRecordPosition WRITE setStopRecordPosition NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval NOTIFY timingChanged)
    Q_PROPERTY(int castRefreshDelay READ castRefreshDelay WRITE setCastRefreshDelay NOTIFY timingChanged)

    Q_PROPERTY(bool hasPositionInfo READ hasPositionInfo NOTIFY positionInfoChanged)
    Q_PROPERTY(QString trackUri READ trackUri NOTIFY positionInfoChanged)
    // The TrackURI as the card shows it: over 100 characters, the first 90 and "...".
    Q_PROPERTY(QString trackUriText READ trackUriText NOTIFY positionInfoChanged)
    Q_PROPERTY(QString relTime READ relTime NOTIFY positionInfoChanged)
    Q_PROPERTY(QString absTime READ absTime NOTIFY positionInfoChanged)
    Q_PROPERTY(QString trackDuration READ trackDuration NOTIFY positionInfoChanged)
    // The card's position: AbsTime, or RelTime when AbsTime is not a time (many renderers
    // answer "NOT_IMPLEMENTED").
    Q_PROPERTY(QString shownTime READ shownTime NOTIFY positionInfoChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)

public:
    explicit DlnaDialogState(QObject *parent = nullptr);

    // Opening: the periodic poll, and one poll at once.
    Q_INVOKABLE void start();

    Q_INVOKABLE void cast() { (void)castTask(); }
    Q_INVOKABLE void readPlayRecord() { (void)readPlayRecordTask(); }
    Q_INVOKABLE void play() { (void)playTask(); }
    Q_INVOKABLE void pause() { (void)pauseTask(); }
    Q_INVOKABLE void stop() { (void)stopTask(); }
    Q_INVOKABLE void seekBy(int seconds) { (void)seekByTask(seconds); }
    Q_INVOKABLE void mute(bool on) { (void)muteTask(on); }
    Q_INVOKABLE void changeVolume(int step) { (void)volumeTask(step); }
    // Copies the whole TrackURI and says so.
    Q_INVOKABLE void copyTrackUri();

    QCoro::Task<> poll();
    QCoro::Task<> castTask();
    QCoro::Task<> readPlayRecordTask();
    QCoro::Task<> playTask();
    QCoro::Task<> pauseTask();
    QCoro::Task<> stopTask();
    QCoro::Task<> seekByTask(int seconds);
    QCoro::Task<> muteTask(bool on);
    QCoro::Task<> volumeTask(int step);

    DlnaDevice *device() const { return m_device; }
    void setDevice(DlnaDevice *device);
    kv::Callback onBack() const { return m_onBack; }
    void setOnBack(const kv::Callback &callback);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    double position() const { return double(m_position.count()); }
    void setPosition(double ms);
    kv::Callback startRecordPosition() const { return m_startRecord; }
    void setStartRecordPosition(const kv::Callback &callback);
    kv::Callback stopRecordPosition() const { return m_stopRecord; }
    void setStopRecordPosition(const kv::Callback &callback);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    Q_SIGNAL void inputsChanged();

    int pollInterval() const { return m_pollTimer.interval(); }
    void setPollInterval(int ms);
    int castRefreshDelay() const { return m_castRefreshDelay; }
    void setCastRefreshDelay(int ms);
    Q_SIGNAL void timingChanged();

    const std::optional<dlna::PositionInfo> &positionInfo() const { return m_positionInfo; }
    bool hasPositionInfo() const { return m_positionInfo.has_value(); }
    QString trackUri() const { return m_positionInfo ? m_positionInfo->TrackURI : QString(); }
    QString trackUriText() const;
    QString relTime() const { return m_positionInfo ? m_positionInfo->RelTime : QString(); }
    QString absTime() const { return m_positionInfo ? m_positionInfo->AbsTime : QString(); }
    QString trackDuration() const { return m_positionInfo ? m_positionInfo->TrackDuration : QString(); }
    QString shownTime() const;
    Q_SIGNAL void positionInfoChanged();
    int volume() const { return m_volume; }
    Q_SIGNAL void volumeChanged();

private:
    // The renderer's position answer, parsed; DlnaError on failure.
    QCoro::Task<dlna::PositionInfo> askPosition();
    void setPositionInfo(dlna::PositionInfo info);
    void reportStart(std::chrono::microseconds position);
    static void fail(const QString &key, const QString &message);

    QPointer<DlnaDevice> m_device;
    kv::Callback m_onBack;
    QString m_url; // urlController
    std::chrono::milliseconds m_position{0};
    kv::Callback m_startRecord;
    kv::Callback m_stopRecord;
    QString m_title;
    QTimer m_pollTimer;
    int m_castRefreshDelay{2000};
    std::optional<dlna::PositionInfo> m_positionInfo;
    int m_volume{20};
    bool m_cast{false};          // a Cast of this dialog was taken
    bool m_startReported{false}; // since the last Cast taken
};
