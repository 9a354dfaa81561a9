#include "emby_library_item_controller.h"

#include "app/routes/route_names.h"
#include "service/prefs_service.h"

#include <QGuiApplication>
#include <QWindow>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyLibraryItem, "kavul.emby_library_item")

namespace {

const QString kDescending = QStringLiteral("Descending");
const QString kAscending = QStringLiteral("Ascending");

void readParameter(const QVariantMap &parameters, QLatin1String name, QString *field)
{
    const QVariant value = parameters.value(name);
    if (value.isValid() && !value.isNull())
        *field = value.toString();
}

} // namespace

EmbyLibraryItemController::EmbyLibraryItemController(PrefsService *prefs, EmbyAPI *api,
                                                     const QVariantMap &parameters, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
    , m_paging(new PagedListModel(0, this))
{
    readParameter(parameters, routes::param::title, &m_title);
    readParameter(parameters, routes::param::type, &m_type);
    readParameter(parameters, routes::param::parentId, &m_parentId);
    readParameter(parameters, routes::param::genreIds, &m_genreIds);
    readParameter(parameters, routes::param::personIds, &m_personIds);
    readParameter(parameters, routes::param::filter, &m_filter);
}

EmbyLibraryItemController::~EmbyLibraryItemController() = default;

void EmbyLibraryItemController::onInit()
{
    m_paging->setPageRequest([this](int pageKey) { return fetchPage(pageKey); });

    if (const std::optional<Server> server = m_prefs->server(); server && m_api)
        m_api->setBaseURL(*server);

    followWindow();
}

void EmbyLibraryItemController::onClose()
{
    m_closed = true;
    disconnect(m_widthConnection);
    disconnect(m_heightConnection);
    // Without a page request the refresh asks for nothing; it only drops what is under way.
    m_paging->setPageRequest({});
    m_paging->refresh();
}

QCoro::Task<PagedListModel::Page> EmbyLibraryItemController::fetchPage(int pageKey)
{
    // A failure propagates to the paging controller, which logs it and shows its state. An
    // answer after a sort pick or the close is dropped there: the paging was refreshed.
    std::vector<EmbyItem> items = co_await fetchData(pageKey);
    const bool last = int(items.size()) < kPageSize;
    co_return PagedListModel::Page{std::move(items), last};
}

QCoro::Task<std::vector<EmbyItem>> EmbyLibraryItemController::fetchData(int pageKey)
{
    QPointer<EmbyLibraryItemController> self(this);
    if (!m_api)
        throw std::runtime_error("no library client");
    ItemsQuery query;
    query.filters = m_filter;
    query.genreIds = m_genreIds;
    // Films and series whatever the type says; the type only picks the sort list.
    query.includeItemTypes = QStringLiteral("Series,Movie");
    query.page = pageKey;
    query.parentId = m_parentId;
    query.sortBy = sortType().value(m_sortIndex).value;
    query.sortOrder = m_currentSortOrder;
    GetItemsOptions options;
    options.personIds = m_personIds;
    options.throwErrors = true;
    ItemsPage result = co_await m_api->getItems(std::move(query), std::move(options));
    if (self && result.total != m_totalCount) {
        m_totalCount = int(result.total);
        Q_EMIT totalCountChanged();
    }
    co_return std::move(result.items);
}

void EmbyLibraryItemController::toggleSort(int index)
{
    m_sortIndex = index;
    m_currentSortOrder = m_currentSortOrder == kDescending ? kAscending : kDescending;
    Q_EMIT sortChanged();
    if (!m_closed)
        m_paging->refresh();
}

QWindow *EmbyLibraryItemController::window() const
{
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
    const auto update = [this, guard = QPointer<QWindow>(w)] {
        const bool tablet = guard && isTabletSize(guard->width(), guard->height());
        if (tablet == m_tablet)
            return;
        m_tablet = tablet;
        Q_EMIT isTabletChanged();
    };
    update();
    if (w) {
        m_widthConnection = connect(w, &QWindow::widthChanged, this, update);
        m_heightConnection = connect(w, &QWindow::heightChanged, this, update);
    }
}
