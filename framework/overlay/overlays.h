#pragma once

// Snackbars, dialogs and bottom sheets, shown by controllers and drawn by the one
// OverlayLayer of the root view.
//
//   kv::Overlays::instance().showSnackbar({.title = kv::tr("Sync_failed"), .message = error});
//   QVariant picked = co_await kv::Overlays::instance().showDialog(
//       QUrl("qrc:/qt/qml/kavul/setting/theme_dialog.qml"), {{"current", 3}});
//
// Snackbars are queued and shown one at a time, in order; each closes after its duration
// or when dismissed, then its onClosed runs. Dialogs and bottom sheets stack; each call
// completes with the value its close passes (null when the user dismisses it).
// The queue and the stack work without an OverlayLayer too.

#include <QAbstractListModel>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcoroqmltask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kv {

struct SnackbarOptions;

// Dialogs and bottom sheets on screen, bottom to top.
class OverlaySurfaces : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Roles { SurfaceIdRole = Qt::UserRole, KindRole, SourceRole, PropertiesRole };
    enum class Kind { Dialog, BottomSheet };

    struct Surface
    {
        quint64 id;
        Kind kind;
        QUrl source;
        QVariantMap properties;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void push(Surface surface);
    bool remove(quint64 id);
    // The topmost surface of that kind.
    std::optional<quint64> top(Kind kind) const;
    int count(Kind kind) const;

private:
    QList<Surface> m_surfaces;
};

class Overlays : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Overlays)
    QML_SINGLETON
    Q_PROPERTY(bool snackbarVisible READ snackbarVisible NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarTitle READ snackbarTitle NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarMessage READ snackbarMessage NOTIFY snackbarChanged)
    Q_PROPERTY(Position snackbarPosition READ snackbarPosition NOTIFY snackbarChanged)
    Q_PROPERTY(int snackbarSerial READ snackbarSerial NOTIFY snackbarChanged)
    Q_PROPERTY(int queuedSnackbars READ queuedSnackbars NOTIFY queuedSnackbarsChanged)
    Q_PROPERTY(QAbstractItemModel *surfaces READ surfaces CONSTANT)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY surfacesChanged)
    Q_PROPERTY(bool bottomSheetOpen READ bottomSheetOpen NOTIFY surfacesChanged)

public:
    enum Position { Top, Bottom };
    Q_ENUM(Position)

    static Overlays &instance();
    static Overlays *create(QQmlEngine *, QJSEngine *);

    // Snackbars.
    void showSnackbar(SnackbarOptions options);
    // durationMs <= 0 keeps the snackbar until it is dismissed.
    Q_INVOKABLE void showSnackbar(const QString &title, const QString &message, int durationMs = 3000,
                                  kv::Overlays::Position position = Top, const QJSValue &onClosed = {});
    Q_INVOKABLE void dismissSnackbar();

    bool snackbarVisible() const { return m_current != nullptr; }
    QString snackbarTitle() const;
    QString snackbarMessage() const;
    Position snackbarPosition() const;
    int snackbarSerial() const { return m_serial; }
    int queuedSnackbars() const { return int(m_queue.size()); }
    Q_SIGNAL void snackbarChanged();
    Q_SIGNAL void queuedSnackbarsChanged();

    // Dialogs and bottom sheets: the QML component at `component`, created with
    // `properties`. Each completes with the result its close gives.
    QCoro::Task<QVariant> showDialog(const QUrl &component, const QVariantMap &properties = {});
    Q_INVOKABLE void closeDialog(const QVariant &result = {});
    QCoro::Task<QVariant> showBottomSheet(const QUrl &component, const QVariantMap &properties = {});
    Q_INVOKABLE void closeBottomSheet(const QVariant &result = {});

    // QML forms: Overlays.openDialog(url, {...}).then(result => ...).
    Q_INVOKABLE QCoro::QmlTask openDialog(const QUrl &component, const QVariantMap &properties = {});
    Q_INVOKABLE QCoro::QmlTask openBottomSheet(const QUrl &component, const QVariantMap &properties = {});

    // Closes one surface by id; the layer calls it when the user dismisses a popup.
    Q_INVOKABLE void closeSurface(quint64 surfaceId, const QVariant &result = {});

    QAbstractItemModel *surfaces() { return &m_surfaces; }
    bool dialogOpen() const { return m_surfaces.count(OverlaySurfaces::Kind::Dialog) > 0; }
    bool bottomSheetOpen() const { return m_surfaces.count(OverlaySurfaces::Kind::BottomSheet) > 0; }
    Q_SIGNAL void surfacesChanged();

private:
    Overlays();

    struct Pending
    {
        bool done{false};
        QVariant result;
        std::coroutine_handle<> waiter;
    };
    struct PendingAwaiter
    {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        QVariant await_resume() const { return pending->result; }
    };

    QCoro::Task<QVariant> openSurface(OverlaySurfaces::Kind kind, const QUrl &component,
                                      const QVariantMap &properties);
    void closeTop(OverlaySurfaces::Kind kind, const QVariant &result);
    void showNextSnackbar();
    void finishSnackbar();

    std::deque<std::shared_ptr<SnackbarOptions>> m_queue;
    std::shared_ptr<SnackbarOptions> m_current; // null when none is shown
    QTimer m_snackbarTimer;
    int m_serial{0};
    OverlaySurfaces m_surfaces;
    QHash<quint64, std::shared_ptr<Pending>> m_pending;
    quint64 m_nextId{1};
};

// Every member has an initializer, so designated initializers may leave any of them out.
struct SnackbarOptions
{
    QString title{};
    QString message{};
    int durationMs{3000}; // <= 0: until dismissed
    Overlays::Position position{Overlays::Top};
    std::function<void()> onClosed{};
};

} // namespace kv
