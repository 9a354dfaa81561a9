/*
 * Drives the remote dialog of one DLNA renderer through QCoro coroutines. They hold the dialog and
 * the device in QPointers, send their requests and test those pointers after a wait before
 * touching members. Failures arrive as exceptions and become a snackbar, except in the position
 * poll, which just logs them. The last parsed position answer feeds the card's texts, while m_cast
 * and m_startReported link castTask to playTask and readPlayRecordTask and decide whether a start
 * report is due.
 */
#include "dlna_dialog_state.h"

#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/callback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cmath>
#include <exception>

#include <qcoro/qcorotimer.h>

using namespace std::chrono;

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

DlnaDialogState::DlnaDialogState(QObject *parent) : QObject(parent)
{
    m_pollTimer.setInterval(5000);
    // A QCoro task runs from the moment it is called and goes on when its handle is dropped, so
    // the result can be discarded.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { (void)poll(); });
}

void DlnaDialogState::start()
{
    // The timer first fires one full interval later, 5 s by default; without the direct poll the
    // card would stay empty that long.
    m_pollTimer.start();
    (void)poll();
}

// Static, so it needs no live dialog. The coroutines still test self first, which keeps a closed
// dialog from showing late snackbars.
void DlnaDialogState::fail(const QString &key, const QString &message)
{
    kv::Overlays::instance().showSnackbar({.title = kv::tr(key), .message = dlna::shortText(message)});
}

QCoro::Task<dlna::PositionInfo> DlnaDialogState::askPosition()
{
    // No member is read after the wait, so this can finish after the dialog has gone. A missing
    // device is thrown and reaches the awaiting caller like a refused request.
    QPointer<DlnaDevice> device = m_device;
    if (!device)
        throw dlna::DlnaError(QStringLiteral("No device"));
    const QString answer = co_await device->position();
    co_return dlna::parsePositionInfo(answer);
}

void DlnaDialogState::setPositionInfo(dlna::PositionInfo info)
{
    m_positionInfo = std::move(info);
    emit positionInfoChanged();
}

QCoro::Task<> DlnaDialogState::poll()
{
    QPointer self(this);
    try {
        dlna::PositionInfo info = co_await askPosition();
        if (self)
            self->setPositionInfo(std::move(info));
    } catch (const std::exception &error) {
        // A missed poll is not shown to the user: the last good answer stays on the card and the
        // next timeout asks again.
        qCDebug(lcDlna).noquote() << "position poll failed:" << errorText(error);
    }
}

QCoro::Task<> DlnaDialogState::castTask()
{
    const QString url = m_url;
    if (url.isEmpty())
        co_return;
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->setUrl(url);
        if (self) {
            // A new cast: its playback gets a start report of its own.
            self->m_cast = true;
            self->m_startReported = false;
        }
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Castscreen_failed"), errorText(error));
    }
    if (!self)
        co_return;
    // Runs after a refused cast too. With the dialog as context, the delayed call is dropped if
    // the dialog is deleted first.
    QTimer::singleShot(m_castRefreshDelay, this, [this] { (void)poll(); });
}

void DlnaDialogState::reportStart(microseconds position)
{
    if (m_startReported)
        return;
    // Set before the callback runs, so a callback that leads back here cannot send the report
    // twice.
    m_startReported = true;
    m_startRecord({QVariant::fromValue<qint64>(position.count())});
}

QCoro::Task<> DlnaDialogState::readPlayRecordTask()
{
    // Fixed before the wait, so the report names the position that was sought even if the property
    // changes meanwhile. 90000 ms becomes 90000000 microseconds.
    const microseconds position = duration_cast<microseconds>(m_position);
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->seek(dlna::formatPlayRecord(position));
    } catch (const std::exception &error) {
        // A refused seek (a stopped renderer answers 711) has started nothing to report.
        if (self)
            fail(QStringLiteral("Read_play_record_failed"), errorText(error));
        co_return;
    }
    if (self)
        self->reportStart(position);
}

QCoro::Task<> DlnaDialogState::playTask()
{
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->play();
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Play_failed"), errorText(error));
        co_return;
    }
    // The cast title plays from its start unless the play record's seek was taken (and
    // reported) before.
    if (self && self->m_cast)
        self->reportStart(microseconds{0});
}

QCoro::Task<> DlnaDialogState::pauseTask()
{
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->pause();
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Pause_failed"), errorText(error));
    }
}

QString DlnaDialogState::shownTime() const
{
    // Compiled once. It takes 0:01:23, 0:01:23.5 and 0:01:23.1/2, with an optional sign; an empty
    // AbsTime falls through to RelTime as well.
    static const QRegularExpression time(QStringLiteral("^[+-]?\\d+:\\d{1,2}:\\d{1,2}(\\.\\d+(/\\d+)?)?$"));
    const QString abs = absTime();
    return time.match(abs).hasMatch() ? abs : relTime();
}

QCoro::Task<> DlnaDialogState::stopTask()
{
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    milliseconds stopped{0};
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        // The position is read before Stop: a renderer answers 0:00:00 once it has stopped.
        // A failed read does not keep the renderer playing.
        QString answer;
        // C++ does not allow co_await inside a catch handler, so the failure is kept here and Stop
        // is sent after the handler has ended.
        std::exception_ptr readFailure;
        try {
            answer = co_await device->position();
        } catch (const std::exception &) {
            readFailure = std::current_exception();
        }
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->stop();
        // Raised once the renderer has taken Stop. Without a position there is nothing to record,
        // so the snackbar is shown and neither callback runs.
        if (readFailure)
            std::rethrow_exception(readFailure);
        // A time before the start is no position.
        stopped = std::max(dlna::parseDuration(dlna::parsePositionInfo(answer).RelTime), milliseconds{0});
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Stop_failed"), errorText(error));
        co_return;
    }
    if (!self)
        co_return;
    m_stopRecord({QVariant::fromValue<qint64>(stopped.count())});
    // The stop callback may close and delete the dialog, so the guard is tested again before
    // m_onBack is read.
    if (!self)
        co_return;
    m_onBack({QVariant::fromValue<qint64>(stopped.count())});
}

QCoro::Task<> DlnaDialogState::seekByTask(int seconds)
{
    const QString failureKey = seconds >= 0 ? QStringLiteral("Goward_failed") : QStringLiteral("Backforward_failed");
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        const QString answer = co_await device->position();
        const dlna::PositionInfo info = dlna::parsePositionInfo(answer);
        // The step is counted from a fresh answer, as the polled one can be a whole interval old.
        // If the dialog closed during the request, no seek is sent.
        if (!self || !device)
            co_return;
        self->setPositionInfo(info);
        co_await device->seekByCurrent(info, seconds);
    } catch (const std::exception &error) {
        if (self)
            fail(failureKey, errorText(error));
    }
}

QCoro::Task<> DlnaDialogState::muteTask(bool on)
{
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->mute(on);
    } catch (const std::exception &error) {
        if (self)
            fail(on ? QStringLiteral("Mute_failed") : QStringLiteral("Unmute_failed"), errorText(error));
    }
}

QCoro::Task<> DlnaDialogState::volumeTask(int step)
{
    // Changed before the renderer answers, so quick presses add up: from the initial 20, two steps
    // of 5 send 25 and then 30.
    m_volume += step;
    emit volumeChanged();
    const int value = m_volume;
    QPointer self(this);
    QPointer<DlnaDevice> device = m_device;
    try {
        if (!device)
            throw dlna::DlnaError(QStringLiteral("No device"));
        co_await device->volume(value);
    } catch (const std::exception &error) {
        if (self)
            fail(step >= 0 ? QStringLiteral("Increase_volume_failed") : QStringLiteral("Decrease_volume_failed"),
                 errorText(error));
    }
}

void DlnaDialogState::copyTrackUri()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(trackUri());
    // The message is shown as it is, not looked up.
    kv::Overlays::instance().showSnackbar(
        {.title = kv::tr(QStringLiteral("Copy_success")), .message = QStringLiteral("Track_uri_is_copied")});
}

QString DlnaDialogState::trackUriText() const
{
    const QString uri = trackUri();
    // Exactly 100 characters stay whole; 101 become 90 plus the dots, 93 in all.
    return uri.size() > 100 ? uri.left(90) + QLatin1String("...") : uri;
}

void DlnaDialogState::setDevice(DlnaDevice *device)
{
    if (m_device == device)
        return;
    m_device = device;
    emit inputsChanged();
}

void DlnaDialogState::setOnBack(const kv::Callback &callback)
{
    m_onBack = callback;
    emit inputsChanged();
}

void DlnaDialogState::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit inputsChanged();
}

void DlnaDialogState::setPosition(double ms)
{
    // llround has no defined result for NaN or infinity, so those become 0. 1234.6 becomes 1235,
    // and a later 1234.7 emits nothing.
    const auto whole = milliseconds{std::isfinite(ms) ? qint64(std::llround(ms)) : 0};
    if (m_position == whole)
        return;
    m_position = whole;
    emit inputsChanged();
}

void DlnaDialogState::setStartRecordPosition(const kv::Callback &callback)
{
    m_startRecord = callback;
    emit inputsChanged();
}

void DlnaDialogState::setStopRecordPosition(const kv::Callback &callback)
{
    m_stopRecord = callback;
    emit inputsChanged();
}

void DlnaDialogState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit inputsChanged();
}

void DlnaDialogState::setPollInterval(int ms)
{
    if (m_pollTimer.interval() == ms)
        return;
    m_pollTimer.setInterval(ms);
    emit timingChanged();
}

void DlnaDialogState::setCastRefreshDelay(int ms)
{
    if (m_castRefreshDelay == ms)
        return;
    // Read when a cast finishes, so a refresh already scheduled keeps its old delay.
    m_castRefreshDelay = ms;
    emit timingChanged();
}
