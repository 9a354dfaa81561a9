/*
 * Turns the route arguments into a cast request, shows the devices that discovery finds and
 * reports the playback of the cast title to the server. onInit() reads the arguments, makes the
 * control point and then takes the cached devices or searches. Discovery replaces the process-wide
 * cache and, while the controller lives, its list and model. openDevice() hands the dialog
 * callbacks that lead back to the two reports, which share the ids read from the arguments.
 */
#include "screencast_controller.h"

#include "api/play_api.h"
#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/callback.h"
#include "router/router.h"

#include <QQmlEngine>

using namespace std::chrono;

namespace {

const QUrl kDialog{QStringLiteral("qrc:/qt/qml/kavul/screencast/widgets/dlna_dialog.qml")};

bool given(const QVariant &value)
{
    // An absent key gives an invalid variant and an explicit null a null one; both leave the title
    // unset.
    return value.isValid() && !value.isNull();
}

// Runs a report without the caller waiting; its failure only reaches the debug console.
QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCWarning(lcDlna).noquote() << "playback report failed:" << QString::fromUtf8(error.what());
    }
}

// The page below reloads its item on onBack: the stop report reaches the server first, so
// the reload reads the position the cast ended at.
QCoro::Task<> stopThenHandBack(QPointer<ScreencastController> controller, std::chrono::milliseconds position,
                               kv::Callback onBack)
{
    // With the controller gone the report is skipped but onBack still runs. detached() swallows a
    // failed report, so that does not hold back the return either.
    if (controller)
        co_await detached(controller->stopRecordPosition(position));
    if (onBack)
        onBack({QVariant::fromValue<qint64>(position.count())});
}

} // namespace

ScreencastController::ScreencastController(PlayAPI *playApi, Options options, QObject *parent)
    : kv::Service(parent), m_playApi(playApi), m_options(std::move(options))
{
}

ScreencastController::~ScreencastController()
{
    // A control point whose discovery started stays with the process; an unused one goes.
    if (m_searcher && !m_searcher->hasStarted() && m_searcher->parent() == nullptr)
        delete m_searcher.data();
}

QList<Device> &ScreencastController::cacheDeviceList()
{
    static QList<Device> cache;
    return cache;
}

void ScreencastController::onInit()
{
    readArguments(m_options.arguments);
    // m_searcher must be set before init(), which may search at once; without a control point
    // searchDevices() returns early.
    m_searcher = m_options.controlPoint ? m_options.controlPoint() : new DlnaControlPoint;
    init();
}

void ScreencastController::readArguments(const QVariantMap &arguments)
{
    m_url = arguments.value(routes::arg::url).toString();
    const QVariant title = arguments.value(routes::arg::title);
    m_title = given(title) ? std::optional<QString>(title.toString()) : std::nullopt;

    const QVariant media = arguments.value(routes::arg::media);
    // The type must match exactly, as no conversion is tried. Anything else, an absent argument
    // included, clears the media and sets the position to 0.
    if (media.metaType() == QMetaType::fromType<SelectedMedia>()) {
        m_media = media.value<SelectedMedia>();
        m_position = m_media->position;
    } else {
        m_media.reset();
        m_position = milliseconds{0};
    }

    const QVariant info = arguments.value(routes::arg::playbackInfo);
    if (info.metaType() == QMetaType::fromType<PlaybackInfo>()) {
        const auto playbackInfo = info.value<PlaybackInfo>();
        // Without media the first source is taken. With two sources, index 1 picks the second and
        // index 2 picks none.
        const int index = m_media ? m_media->mediaSourceIndex : 0;
        // An index outside the source list leaves the source id empty.
        if (index >= 0 && std::size_t(index) < playbackInfo.MediaSources.size())
            m_mediaSourceId = playbackInfo.MediaSources[std::size_t(index)].Id;
        m_playSessionId = playbackInfo.PlaySessionId;
        m_mediaId = m_media ? m_media->id.value_or(QString()) : QString();
        emit idsChanged();
    }

    m_onBack = kv::callbackOf(arguments.value(routes::arg::onBack));
}

void ScreencastController::init()
{
    // With cached devices no search starts and the API state stays as it is; refresh() searches
    // whatever the cache holds.
    if (!cacheDeviceList().isEmpty()) {
        setDeviceList(cacheDeviceList());
        return;
    }
    (void)searchDevices();
}

QCoro::Task<> ScreencastController::searchDevices()
{
    setApiState(APIState::loading);
    // The control point and the screen may both go while start() is awaited, so they are held in
    // QPointers and tested again afterwards.
    QPointer<DlnaControlPoint> searcher = m_searcher;
    if (!searcher)
        co_return;
    QPointer self(this);
    DlnaDeviceManager *manager = nullptr;
    try {
        manager = co_await searcher->start();
    } catch (const std::exception &error) {
        qCWarning(lcDlna).noquote() << "discovery did not start:" << QString::fromUtf8(error.what());
        co_return;
    }
    if (!searcher || !manager)
        co_return;
    // Discovery goes on after this screen: the control point becomes the process's.
    if (!searcher->parent())
        searcher->setParent(QCoreApplication::instance());
    // The manager is its own context, so the cache is filled for as long as the run's manager
    // lives, with or without the screen. Connecting before the test of self keeps this working
    // when the screen closes during the start.
    connect(manager, &DlnaDeviceManager::devicesChanged, manager,
            [](const QList<Device> &devices) { cacheDeviceList() = devices; });
    if (!self)
        co_return;
    m_manager = manager;
    // Tied to this controller and dropped with it. Connected after the cache's handler, so the
    // cache is already new when this list changes.
    connect(manager, &DlnaDeviceManager::devicesChanged, this, &ScreencastController::setDeviceList);
    connect(manager, &DlnaDeviceManager::failed, this, [this](const QString &error) {
        setApiState(APIState::failure);
        m_errorMessage = error;
        emit errorMessageChanged();
    });
    connect(manager, &DlnaDeviceManager::finished, this, [this] { setApiState(APIState::success); });
}

QCoro::QmlTask ScreencastController::refresh()
{
    return searchDevices();
}

QCoro::Task<> ScreencastController::startRecordPosition(std::optional<qint64> positionUs)
{
    // Thrown into the task, so the awaiting side sees it; for a report from the dialog that is
    // detached(), which logs it.
    if (!m_playApi)
        throw std::runtime_error("no playback client");
    // No position counts as 0. The client is given tenths of a microsecond: 1500000 becomes
    // 15000000.
    co_await m_playApi->positionStart(m_mediaId, positionUs.value_or(0) * 10, m_playSessionId, m_mediaSourceId);
}

QCoro::Task<> ScreencastController::stopRecordPosition(milliseconds position)
{
    if (position.count() == 0)
        co_return;
    // The renderer's time is its own word, and this screen is not told the item's run time:
    // a time before the start or past any real length would put a wrong position (or an
    // overflowed one) on the server.
    if (position.count() < 0 || position > kLongestPosition) {
        qCWarning(lcDlna) << "renderer position" << position.count() << "ms is outside 0 to"
                          << milliseconds{kLongestPosition}.count() << "ms: no stop report";
        co_return;
    }
    if (!m_playApi)
        throw std::runtime_error("no playback client");
    // Computed after the range check, which keeps the product far from overflow: 90000 ms gives
    // 900000000, and the 48 h limit, which still passes, gives 1728000000000.
    const qint64 ticks = duration_cast<microseconds>(position).count() * 10;
    co_await m_playApi->positionStop(m_mediaId, ticks, m_playSessionId, m_mediaSourceId);
}

QString ScreencastController::subtitleOf(const Device &device)
{
    // The cast gives null for a renderer that has been deleted or is of another type; the text
    // then ends after the line break.
    const auto *object = qobject_cast<DlnaDevice *>(device.renderer.data());
    return device.url + QLatin1String("\r\n") + (object ? object->deviceType() : QString());
}

bool ScreencastController::isSupported(const QString &subtitle)
{
    // Lower case first, so a type such as urn:schemas-upnp-org:device:MediaRenderer:1 matches. The
    // whole subtitle is searched, the key as well as the type.
    const QString text = subtitle.toLower();
    return text.contains(QLatin1String("mediarenderer")) || text.contains(QLatin1String("avtransport"))
           || text.contains(QLatin1String("mediaserver"));
}

QVariantMap ScreencastController::dialogProperties(const Device &device) const
{
    // The callbacks may run after the controller has gone, so they hold a QPointer. In this const
    // method it points to a const controller, which the casts undo for the reports.
    QPointer self(this);
    const kv::Callback start([self](const QVariantList &args) {
        if (auto *controller = const_cast<ScreencastController *>(self.data()))
            (void)detached(controller->startRecordPosition(args.value(0).toLongLong()));
    });
    // The dialog's Stop hands its position to this callback only, which calls onBack once
    // the report is done.
    const kv::Callback onBack = m_onBack;
    // onBack is held by copy, so handing back works without the controller. A call without
    // arguments reads as position 0, which is not reported.
    const kv::Callback stop([self, onBack](const QVariantList &args) {
        QPointer<ScreencastController> controller(const_cast<ScreencastController *>(self.data()));
        (void)stopThenHandBack(controller, milliseconds{args.value(0).toLongLong()}, onBack);
    });
    return {
        {QStringLiteral("device"), QVariant::fromValue<QObject *>(device.renderer.data())},
        {QStringLiteral("backCallback"), QVariant::fromValue(kv::Callback())},
        {QStringLiteral("url"), m_url},
        {QStringLiteral("position"), QVariant::fromValue<qint64>(m_position.count())},
        {QStringLiteral("startRecordPosition"), QVariant::fromValue(start)},
        {QStringLiteral("stopRecordPosition"), QVariant::fromValue(stop)},
        {QStringLiteral("title"), titleText()},
    };
}

void ScreencastController::openDevice(int index)
{
    if (index < 0 || index >= m_deviceList.size())
        return;
    // A copy, so a discovery update that replaces m_deviceList cannot take the entry away while
    // the dialog opens.
    const Device device = m_deviceList.at(index);
    if (!isSupported(subtitleOf(device)) || !device.renderer) {
        kv::Overlays::instance().showSnackbar({.title = kv::tr(QStringLiteral("Castscreen_failed")),
                                               .message = kv::tr(QStringLiteral("Device_not_supported"))});
        return;
    }
    // Keeps the QML engine's garbage collector from deleting a device object that the C++ side
    // owns.
    QQmlEngine::setObjectOwnership(device.renderer.data(), QQmlEngine::CppOwnership);
    (void)kv::Overlays::instance().showDialog(kDialog, dialogProperties(device));
}

void ScreencastController::setDeviceList(QList<Device> devices)
{
    m_deviceList = std::move(devices);
    // The model is updated before the signal, so a listener finds both in step.
    m_model.setDevices(m_deviceList);
    emit deviceListChanged();
}

void ScreencastController::setApiState(APIState state)
{
    if (m_apiState == state)
        return;
    m_apiState = state;
    emit apiStateChanged();
}
