#include "emby_library_controller.h"

#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/router.h"
#include "service/prefs_service.h"

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyLibrary, "kavul.emby_library")

namespace {

const QString kDescending = QStringLiteral("Descending");
const QString kAscending = QStringLiteral("Ascending");
const QString kSeries = QStringLiteral("Series");

void readParameter(const QVariantMap &parameters, QLatin1String name, QString *field)
{
    const QVariant value = parameters.value(name);
    if (value.isValid() && !value.isNull())
        *field = value.toString();
}

} // namespace

EmbyLibraryController::EmbyLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                                             QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
    , m_tabs{kv::tr(QStringLiteral("All")), kv::tr(QStringLiteral("Genre")), kv::tr(QStringLiteral("Collection")),
             kv::tr(QStringLiteral("My_starred"))}
    , m_paging(new PagedListModel(0, this))
{
    readParameter(parameters, routes::param::title, &m_title);
    readParameter(parameters, routes::param::type, &m_type);
    readParameter(parameters, routes::param::parentId, &m_parentId);
    readParameter(parameters, routes::param::genreIds, &m_genreIds);
    readParameter(parameters, routes::param::filter, &m_filter);
    m_allPageKey = m_parentId + QStringLiteral("-all");
}

EmbyLibraryController::~EmbyLibraryController() = default;

void EmbyLibraryController::onInit()
{
    m_currentTab = 0;
    m_librarySetting = LibrarySetting::deserialize(m_prefs->librarySetting());
    const bool series = m_type == kSeries;
    const int stored = (series ? m_librarySetting.seriesSortIndex : m_librarySetting.allSortIndex).value_or(0);
    m_sortIndex = stored >= 0 && stored < sortType().size() ? stored : 0;
    m_currentSortOrder =
        (series ? m_librarySetting.seriesSortOrder : m_librarySetting.allSortOrder).value_or(kDescending);
    Q_EMIT sortChanged();

    m_paging->setPageRequest([this](int pageKey) { return fetchPage(pageKey); });

    if (const std::optional<Server> server = m_prefs->server(); server && m_api)
        m_api->setBaseURL(*server);
}

void EmbyLibraryController::onClose()
{
    m_closed = true;
    // Without a page request the refresh asks for nothing; it only drops what is under way.
    m_paging->setPageRequest({});
    m_paging->refresh();
}

// ---- the All grid ----

QCoro::Task<PagedListModel::Page> EmbyLibraryController::fetchPage(int pageKey)
{
    // A failure propagates to the paging controller, which logs it and shows its state. An
    // answer after a sort pick or the close is dropped there: the paging was refreshed.
    std::vector<EmbyItem> items = co_await fetchData(pageKey);
    const bool last = int(items.size()) < kPageSize;
    co_return PagedListModel::Page{std::move(items), last};
}

QCoro::Task<std::vector<EmbyItem>> EmbyLibraryController::fetchData(int pageKey)
{
    QPointer<EmbyLibraryController> self(this);
    if (!m_api)
        throw std::runtime_error("no library client");
    ItemsQuery query;
    query.filters = m_filter;
    query.genreIds = m_genreIds;
    query.includeItemTypes = QStringLiteral("Series,Movie,Video");
    query.page = pageKey;
    query.parentId = m_parentId;
    query.sortBy = sortType().value(m_sortIndex).value;
    query.sortOrder = m_currentSortOrder;
    GetItemsOptions options;
    options.throwErrors = true;
    ItemsPage result = co_await m_api->getItems(std::move(query), std::move(options));
    if (self && result.total > 0 && result.total != m_totalCount) {
        m_totalCount = int(result.total);
        Q_EMIT totalCountChanged();
    }
    co_return std::move(result.items);
}

void EmbyLibraryController::toggleSort(int index)
{
    m_sortIndex = index;
    m_currentSortOrder = m_currentSortOrder == kDescending ? kAscending : kDescending;
    Q_EMIT sortChanged();
    if (!m_closed)
        m_paging->refresh();
}

// ---- the lazy tabs ----

void EmbyLibraryController::setCurrentTab(int index)
{
    if (index == m_currentTab || index < 0 || index >= m_tabs.size())
        return;
    m_currentTab = index;
    Q_EMIT currentTabChanged();
}

void EmbyLibraryController::onTabChanged(int index)
{
    setCurrentTab(index);
    switch (index) {
    case 1:
        fetchGenres();
        break;
    case 2:
        fetchCollections();
        break;
    case 3:
        fetchFavorite();
        break;
    default:
        break;
    }
}

QCoro::Task<> EmbyLibraryController::loadTab(LazyTab tab, std::function<QCoro::Task<ItemsPage>()> request)
{
    QPointer<EmbyLibraryController> self(this);
    *tab.state = APIState::loading;
    Q_EMIT (this->*tab.changed)();
    try {
        if (tab.list->count() == 0) {
            if (!m_api)
                throw std::runtime_error("no library client");
            ItemsPage page = co_await request();
            // The lists belong to the controller; a late answer has nowhere to go.
            if (!self)
                co_return;
            *tab.total = int(page.total);
            tab.list->append(std::move(page.items));
        }
        *tab.state = APIState::success;
        Q_EMIT (this->*tab.changed)();
    } catch (const std::exception &error) {
        qCWarning(lcEmbyLibrary).noquote() << tab.failureKey << error.what();
        if (!self)
            co_return;
        *tab.state = APIState::failure;
        Q_EMIT (this->*tab.changed)();
        // The key is the title as it is, untranslated.
        kv::Overlays::instance().showSnackbar(
            {.title = QString::fromLatin1(tab.failureKey), .message = QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> EmbyLibraryController::fetchGenres()
{
    return loadTab({&m_genreState, &m_genreTotal, &m_genres, &EmbyLibraryController::genreChanged,
                    "Fetch_genres_failed"},
                   [this] { return m_api->getGenres(m_parentId); });
}

QCoro::Task<> EmbyLibraryController::fetchCollections()
{
    return loadTab({&m_collectionState, &m_collectionTotal, &m_collections,
                    &EmbyLibraryController::collectionChanged, "Fetch_collection_failed"},
                   [this] {
                       ItemsQuery query;
                       query.includeItemTypes = QStringLiteral("BoxSet");
                       query.page = 0;
                       query.parentId = m_parentId;
                       query.sortBy = QStringLiteral("SortName");
                       query.sortOrder = kDescending;
                       return m_api->getItems(std::move(query));
                   });
}

QCoro::Task<> EmbyLibraryController::fetchFavorite()
{
    return loadTab({&m_favoriteState, &m_favoriteTotal, &m_favorites, &EmbyLibraryController::favoriteChanged,
                    "Fetch_favorite_failed"},
                   [this] {
                       ItemsQuery query;
                       query.filters = QStringLiteral("IsFavorite");
                       query.includeItemTypes = m_type;
                       query.page = 0;
                       query.parentId = m_parentId;
                       query.sortBy = QStringLiteral("SortName");
                       query.sortOrder = kDescending;
                       return m_api->getItems(std::move(query));
                   });
}

void EmbyLibraryController::openItemList(const QVariant &value) const
{
    if (value.metaType() != QMetaType::fromType<EmbyItem>())
        return;
    const EmbyItem item = value.value<EmbyItem>();
    QVariantMap parameters{{routes::param::parentId, m_parentId}, {routes::param::filter, QString()}};
    if (item.Id)
        parameters.insert(routes::param::genreIds, *item.Id);
    if (item.Name)
        parameters.insert(routes::param::title, *item.Name);
    if (item.Type)
        parameters.insert(routes::param::type, *item.Type);
    kv::Router::instance().toNamed(QStringLiteral("emby-library-item"), parameters);
}
