#include "paged_library_controller.h"

#include "app/routes/route_names.h"
#include "service/item_cache.h"
#include "service/prefs_service.h"

#include <stdexcept>

namespace {

const QString kDescending = QStringLiteral("Descending");
const QString kAscending = QStringLiteral("Ascending");

} // namespace

PagedLibraryController::PagedLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                                               QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
    , m_paging(new PagedListModel(0, this))
{
    readParameter(parameters, routes::param::title, &m_title);
    readParameter(parameters, routes::param::type, &m_type);
    readParameter(parameters, routes::param::parentId, &m_parentId);
    readParameter(parameters, routes::param::genreIds, &m_genreIds);
    readParameter(parameters, routes::param::filter, &m_filter);
    m_sortOptions = new SortOptionModel(sortType(), this);
}

PagedLibraryController::~PagedLibraryController() = default;

void PagedLibraryController::readParameter(const QVariantMap &parameters, QLatin1String name, QString *field)
{
    const QVariant value = parameters.value(name);
    if (value.isValid() && !value.isNull())
        *field = value.toString();
}

void PagedLibraryController::onInit()
{
    m_paging->setPageRequest([this](int pageKey) { return fetchPage(pageKey); });

    if (const std::optional<Server> server = m_prefs->server(); server && m_api)
        m_api->setBaseURL(*server);
}

void PagedLibraryController::onClose()
{
    m_closed = true;
    // Without a page request the refresh asks for nothing; it only drops what is under way.
    m_paging->setPageRequest({});
    m_paging->refresh();
}

QCoro::Task<PagedListModel::Page> PagedLibraryController::fetchPage(int pageKey)
{
    // A failure propagates to the paging controller, which logs it and shows its state. An
    // answer after a sort pick or the close is dropped there: the paging was refreshed.
    ItemsPage page = co_await fetchData(pageKey);
    // A page of which nothing could be read fails as the page, with its retry.
    if (page.items.empty() && page.lost)
        throw std::runtime_error(page.lost.error.toStdString());
    // The entries left out count: a full page whose one entry could not be read is not the last.
    const bool last = int(page.items.size()) + page.lost.count < kPageSize;
    co_return PagedListModel::Page{std::move(page.items), last};
}

QCoro::Task<ItemsPage> PagedLibraryController::fetchData(int pageKey)
{
    QPointer<PagedLibraryController> self(this);
    if (!m_api)
        throw std::runtime_error("no library client");
    ItemsQuery query;
    query.filters = m_filter;
    query.genreIds = m_genreIds;
    query.page = pageKey;
    query.parentId = m_parentId;
    query.sortBy = sortType().value(m_sortIndex).value;
    query.sortOrder = m_currentSortOrder;
    GetItemsOptions options;
    options.throwErrors = true;
    completeQuery(query, options);
    ItemsPage result = co_await m_api->getItems(std::move(query), std::move(options));
    if (self) {
        takeTotal(result.total);
        m_prefs->items()->remember(result.items);
    }
    co_return result;
}

void PagedLibraryController::takeTotal(qint64 total)
{
    setTotalCount(int(total));
}

void PagedLibraryController::setTotalCount(int count)
{
    if (count == m_totalCount)
        return;
    m_totalCount = count;
    Q_EMIT totalCountChanged();
}

void PagedLibraryController::setSort(int index, QString order)
{
    m_sortIndex = index;
    m_currentSortOrder = std::move(order);
    Q_EMIT sortChanged();
}

void PagedLibraryController::toggleSort(int index)
{
    setSort(index, m_currentSortOrder == kDescending ? kAscending : kDescending);
    if (!m_closed)
        m_paging->refresh();
}
