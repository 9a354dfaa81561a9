/*
 * Runs the tabs of one library page on top of the paged grid of the base class. onInit takes the
 * grid's starting sort from the stored settings. A tap goes through onTabChanged to one of three
 * fetch functions, which hand loadTab pointers to their tab's state, total and list, a signal and
 * a request. loadTab alone writes those members, and the signal tells the page to read them again.
 */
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
const QString kSeries = QStringLiteral("Series");

} // namespace

// The base class is built before the members, so parentId() already has the route's value here: a
// parent id of 5 gives the key "5-all".
EmbyLibraryController::EmbyLibraryController(PrefsService *prefs, EmbyAPI *api, const QVariantMap &parameters,
                                             QObject *parent)
    : PagedLibraryController(prefs, api, parameters, parent)
    , m_allPageKey(parentId() + QStringLiteral("-all"))
    , m_tabs{kv::tr(QStringLiteral("All")), kv::tr(QStringLiteral("Genre")), kv::tr(QStringLiteral("Collection")),
             kv::tr(QStringLiteral("My_starred"))}
{
}

EmbyLibraryController::~EmbyLibraryController() = default;

void EmbyLibraryController::onInit()
{
    m_currentTab = 0;
    m_librarySetting = LibrarySetting::deserialize(m_prefs->librarySetting());
    const bool series = type() == kSeries;
    // Series libraries have their own pair of sort settings; other types share the "all" pair. A
    // missing index counts as 0, and so does one outside sortType(): with four entries, a stored 4
    // or -1 selects entry 0.
    const int stored = (series ? m_librarySetting.seriesSortIndex : m_librarySetting.allSortIndex).value_or(0);
    setSort(stored >= 0 && stored < sortType().size() ? stored : 0,
            (series ? m_librarySetting.seriesSortOrder : m_librarySetting.allSortOrder).value_or(kDescending));
    PagedLibraryController::onInit();
}

// ---- the All grid ----

void EmbyLibraryController::completeQuery(ItemsQuery &query, GetItemsOptions &) const
{
    query.includeItemTypes = QStringLiteral("Series,Movie,Video");
}

void EmbyLibraryController::takeTotal(qint64 total)
{
    if (total > 0)
        setTotalCount(int(total));
}

// ---- the lazy tabs ----

void EmbyLibraryController::setCurrentTab(int index)
{
    // A repeated or out-of-range index changes nothing and emits nothing.
    if (index == m_currentTab || index < 0 || index >= m_tabs.size())
        return;
    m_currentTab = index;
    Q_EMIT currentTabChanged();
}

// The load runs even when setCurrentTab returned early, so tapping the tab already selected
// retries a failed load, and a tab reached by a swipe can still be loaded by a tap.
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

// Both parameters are taken by value because the coroutine frame must keep them while it is
// suspended; the callers' temporaries are gone by then. The pointers inside tab lead into the
// controller, so after the co_await they are used only once self has been checked.
QCoro::Task<> EmbyLibraryController::loadTab(LazyTab tab, std::function<QCoro::Task<ItemsPage>()> request)
{
    QPointer<EmbyLibraryController> self(this);
    *tab.state = APIState::loading;
    Q_EMIT (this->*tab.changed)();
    try {
        // A filled list is kept and the state just goes from loading to success. An empty answer
        // leaves the count at 0, so the next tap asks the server again.
        if (tab.list->count() == 0) {
            if (!m_api)
                throw std::runtime_error("no library client");
            ItemsPage page = co_await request();
            // The lists belong to the controller; a late answer has nowhere to go.
            if (!self)
                co_return;
            *tab.total = int(page.total);
            tab.list->append(std::move(page.items));
            // The tab shows the entries that could be read; the key is the title as it is.
            if (page.lost)
                kv::Overlays::instance().showSnackbar(
                    {.title = QString::fromLatin1(tab.failureKey), .message = page.lost.error});
        }
        *tab.state = APIState::success;
        Q_EMIT (this->*tab.changed)();
    } catch (const std::exception &error) {
        // failureKey points to a string literal, so it can be logged even when the controller is
        // gone.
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
    // loadTab checks m_api before it calls the request, which is why the lambdas here and in the
    // two functions below use the pointer without a check.
    return loadTab({&m_genreState, &m_genreTotal, &m_genres, &EmbyLibraryController::genreChanged,
                    "Fetch_genres_failed"},
                   [this] { return m_api->getGenres(parentId()); });
}

QCoro::Task<> EmbyLibraryController::fetchCollections()
{
    return loadTab({&m_collectionState, &m_collectionTotal, &m_collections,
                    &EmbyLibraryController::collectionChanged, "Fetch_collection_failed"},
                   [this] {
                       ItemsQuery query;
                       query.includeItemTypes = QStringLiteral("BoxSet");
                       // Page 0 is the only page requested. The total comes from the answer rather
                       // than from the list, so the two can differ.
                       query.page = 0;
                       query.parentId = parentId();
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
                       // Favorites are limited to the library's own type, unlike the All grid with
                       // its fixed set of types.
                       query.includeItemTypes = type();
                       query.page = 0;
                       query.parentId = parentId();
                       query.sortBy = QStringLiteral("SortName");
                       query.sortOrder = kDescending;
                       return m_api->getItems(std::move(query));
                   });
}

void EmbyLibraryController::openItemList(const EmbyItem &item) const
{
    // Fields the card lacks are left out of the map instead of being sent empty. A genre with id
    // 12 in library 5 gives parentId 5 and genreIds 12.
    QVariantMap parameters{{routes::param::parentId, parentId()}, {routes::param::filter, QString()}};
    if (item.Id)
        parameters.insert(routes::param::genreIds, *item.Id);
    if (item.Name)
        parameters.insert(routes::param::title, *item.Name);
    if (item.Type)
        parameters.insert(routes::param::type, *item.Type);
    kv::Router::instance().toNamed(routes::embyLibraryItem, parameters);
}
