/*
 * Adds the person and item type filters to the paged grid's queries and keeps a tablet flag in
 * step with the window's size. The constructor stores the filters that completeQuery later
 * applies. onInit starts following the window and onClose stops before the base class closes.
 */
#include "emby_library_item_controller.h"

#include "app/routes/route_names.h"

#include <QGuiApplication>
#include <QWindow>

Q_LOGGING_CATEGORY(lcEmbyLibraryItem, "kavul.emby_library_item")

EmbyLibraryItemController::EmbyLibraryItemController(PrefsService *prefs, EmbyAPI *api,
                                                     const QVariantMap &parameters, QObject *parent)
    : PagedLibraryController(prefs, api, parameters, parent)
{
    readParameter(parameters, routes::param::personIds, &m_personIds);
    readParameter(parameters, routes::param::includeItemTypes, &m_includeItemTypes);
}

EmbyLibraryItemController::~EmbyLibraryItemController() = default;

void EmbyLibraryItemController::onInit()
{
    PagedLibraryController::onInit();
    followWindow();
}

void EmbyLibraryItemController::onClose()
{
    disconnect(m_widthConnection);
    disconnect(m_heightConnection);
    PagedLibraryController::onClose();
}

void EmbyLibraryItemController::completeQuery(ItemsQuery &query, GetItemsOptions &options) const
{
    query.includeItemTypes = m_includeItemTypes.isEmpty() ? QStringLiteral("Series,Movie") : m_includeItemTypes;
    options.personIds = m_personIds;
}

QWindow *EmbyLibraryItemController::window() const
{
    // No window has the focus while the application is in the background, hence the fallback to
    // the first top-level window.
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

bool EmbyLibraryItemController::isTablet() const
{
    return m_tablet;
}

void EmbyLibraryItemController::followWindow()
{
    QWindow *w = window();
    // The signal is emitted only when the flag flips. A 1280 by 800 window has a shorter side of
    // 800 and counts as a tablet; 844 by 390 does not. A null guard gives false.
    const auto update = [this, guard = QPointer<QWindow>(w)] {
        const bool tablet = guard && isTabletSize(guard->width(), guard->height());
        if (tablet == m_tablet)
            return;
        m_tablet = tablet;
        Q_EMIT isTabletChanged();
    };
    // Called once directly, since the connections below report only later changes. The window is
    // chosen once and not looked up again.
    update();
    if (w) {
        m_widthConnection = connect(w, &QWindow::widthChanged, this, update);
        m_heightConnection = connect(w, &QWindow::heightChanged, this, update);
    }
}
