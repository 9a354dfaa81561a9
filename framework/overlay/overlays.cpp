/*
 * Queues snackbars and stacks dialogs and bottom sheets, publishing both through signals and a
 * list model that QML can draw. A snackbar moves from m_queue to m_current, where the timer or a
 * dismissal ends it and the next one follows. A dialog or sheet gets an id that ties its row in
 * m_surfaces to its entry in m_pending. Closing by that id removes both, stores the result and
 * resumes the coroutine waiting for it.
 */
#include "overlays.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcOverlay, "kavul.overlay")

namespace kv {

int OverlaySurfaces::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_surfaces.size());
}

QVariant OverlaySurfaces::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto &surface = m_surfaces.at(index.row());
    switch (role) {
    case SurfaceIdRole:
        return surface.id;
    case KindRole:
        return surface.kind == Kind::Dialog ? QStringLiteral("dialog") : QStringLiteral("bottomSheet");
    case SourceRole:
        return surface.source;
    case PropertiesRole:
        return surface.properties;
    }
    return {};
}

QHash<int, QByteArray> OverlaySurfaces::roleNames() const
{
    return {{SurfaceIdRole, "surfaceId"}, {KindRole, "kind"}, {SourceRole, "source"}, {PropertiesRole, "properties"}};
}

void OverlaySurfaces::push(Surface surface)
{
    // New surfaces go last, so the highest row is the topmost; the insert has to be announced
    // before the list grows.
    const int row = int(m_surfaces.size());
    beginInsertRows({}, row, row);
    m_surfaces.append(std::move(surface));
    endInsertRows();
}

bool OverlaySurfaces::remove(quint64 id)
{
    for (int row = 0; row < m_surfaces.size(); ++row) {
        if (m_surfaces.at(row).id == id) {
            beginRemoveRows({}, row, row);
            m_surfaces.removeAt(row);
            endRemoveRows();
            return true;
        }
    }
    return false;
}

std::optional<quint64> OverlaySurfaces::top(Kind kind) const
{
    // Searches from the end because later rows lie higher. With rows dialog 1, sheet 2, the
    // topmost dialog is 1 even though a sheet was opened after it.
    for (auto it = m_surfaces.crbegin(); it != m_surfaces.crend(); ++it) {
        if (it->kind == kind)
            return it->id;
    }
    return std::nullopt;
}

int OverlaySurfaces::count(Kind kind) const
{
    return int(std::count_if(m_surfaces.cbegin(), m_surfaces.cend(),
                             [kind](const Surface &s) { return s.kind == kind; }));
}

Overlays::Overlays()
{
    m_snackbarTimer.setSingleShot(true);
    connect(&m_snackbarTimer, &QTimer::timeout, this, &Overlays::finishSnackbar);
}

Overlays &Overlays::instance()
{
    static Overlays overlays;
    return overlays;
}

Overlays *Overlays::create(QQmlEngine *, QJSEngine *)
{
    auto *self = &instance();
    // The instance is a function-local static, so the engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

void Overlays::showSnackbar(SnackbarOptions options)
{
    m_queue.push_back(std::make_shared<SnackbarOptions>(std::move(options)));
    emit queuedSnackbarsChanged();
    showNextSnackbar();
}

void Overlays::showSnackbar(const QString &title, const QString &message, int durationMs, Position position,
                            const QJSValue &onClosed)
{
    SnackbarOptions options{title, message, durationMs, position, {}};
    if (onClosed.isCallable()) {
        options.onClosed = [onClosed]() mutable {
            const QJSValue result = onClosed.call();
            if (result.isError())
                qCWarning(lcOverlay) << "snackbar onClosed failed:" << result.toString();
        };
    }
    showSnackbar(std::move(options));
}

void Overlays::dismissSnackbar()
{
    if (m_current)
        finishSnackbar();
}

QString Overlays::snackbarTitle() const
{
    return m_current ? m_current->title : QString();
}

QString Overlays::snackbarMessage() const
{
    return m_current ? m_current->message : QString();
}

Overlays::Position Overlays::snackbarPosition() const
{
    return m_current ? m_current->position : Top;
}

void Overlays::showNextSnackbar()
{
    if (m_current || m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    // Gives each shown snackbar its own number, so two with the same text in a row, say serials 1
    // and 2, can be told apart.
    ++m_serial;
    if (m_current->durationMs > 0)
        m_snackbarTimer.start(m_current->durationMs);
    emit queuedSnackbarsChanged();
    emit snackbarChanged();
}

void Overlays::finishSnackbar()
{
    // A dismissal 1000 ms into 3000 ms must also end the timer. Left running, it would fire 2000
    // ms later and close a next snackbar that has duration 0 and never restarts it.
    m_snackbarTimer.stop();
    // Held locally so that the options outlive m_current, which has to be null before onClosed
    // runs: a showSnackbar() made there can then show the front of the queue at once, and the call
    // at the end finds m_current set and returns.
    const auto closed = std::move(m_current);
    m_current.reset();
    emit snackbarChanged();
    // onClosed may queue further snackbars; they go behind the ones already waiting.
    if (closed->onClosed)
        closed->onClosed();
    showNextSnackbar();
}

QCoro::Task<QVariant> Overlays::showDialog(const QUrl &component, const QVariantMap &properties)
{
    return openSurface(OverlaySurfaces::Kind::Dialog, component, properties);
}

void Overlays::closeDialog(const QVariant &result)
{
    closeTop(OverlaySurfaces::Kind::Dialog, result);
}

QCoro::Task<QVariant> Overlays::showBottomSheet(const QUrl &component, const QVariantMap &properties)
{
    return openSurface(OverlaySurfaces::Kind::BottomSheet, component, properties);
}

void Overlays::closeBottomSheet(const QVariant &result)
{
    closeTop(OverlaySurfaces::Kind::BottomSheet, result);
}

QCoro::QmlTask Overlays::openDialog(const QUrl &component, const QVariantMap &properties)
{
    return showDialog(component, properties);
}

QCoro::QmlTask Overlays::openBottomSheet(const QUrl &component, const QVariantMap &properties)
{
    return showBottomSheet(component, properties);
}

QCoro::Task<QVariant> Overlays::openSurface(OverlaySurfaces::Kind kind, const QUrl &component,
                                            const QVariantMap &properties)
{
    const quint64 id = m_nextId++;
    auto pending = std::make_shared<Pending>();
    // Registered before surfacesChanged, because a slot on it may close the surface at once.
    // closeSurface() then finds the entry and sets done with no waiter to resume, and the await
    // below returns the result without suspending.
    m_pending.insert(id, pending);
    m_surfaces.push({id, kind, component, properties});
    emit surfacesChanged();
    // A named awaiter: GCC 12 destroys a braced temporary in a co_await expression twice,
    // which released `pending` once too often.
    PendingAwaiter awaiter{pending};
    co_return co_await awaiter;
}

void Overlays::closeTop(OverlaySurfaces::Kind kind, const QVariant &result)
{
    const auto id = m_surfaces.top(kind);
    if (!id) {
        qCWarning(lcOverlay) << (kind == OverlaySurfaces::Kind::Dialog ? "closeDialog" : "closeBottomSheet")
                             << "with none open";
        return;
    }
    closeSurface(*id, result);
}

void Overlays::closeSurface(quint64 surfaceId, const QVariant &result)
{
    // take() makes a close happen once: a second call with the same id, or an unknown id, finds
    // null and returns without a signal.
    const auto pending = m_pending.take(surfaceId);
    if (!pending || !m_surfaces.remove(surfaceId))
        return;
    emit surfacesChanged();
    pending->done = true;
    // Values from QML become plain variants for C++; null and undefined become an
    // invalid QVariant.
    QVariant value = result.metaType() == QMetaType::fromType<QJSValue>() ? result.value<QJSValue>().toVariant()
                                                                           : result;
    if (value.metaType() == QMetaType::fromType<std::nullptr_t>())
        value = QVariant();
    pending->result = std::move(value);
    // Resume the caller from the event loop, not from inside the close handler.
    if (pending->waiter) {
        // The lambda's copy of `pending` keeps the stored result and handle alive until the queued
        // call runs, since m_pending has let go of it.
        QMetaObject::invokeMethod(
            this, [pending] { pending->waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace kv
