/*
 * Runs the searches of one page and holds their results, the suggestions and the state shown.
 * onInit reads the current server and loads suggestions; doSearch then works on the text that
 * setQuery stored. Changing the text starts no search by itself.
 */
#include "emby_search_controller.h"

#include "api/emby_api.h"
#include "service/prefs_service.h"

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbySearch, "kavul.emby_search")

EmbySearchController::EmbySearchController(PrefsService *prefs, EmbyAPI *api, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
{
}

EmbySearchController::~EmbySearchController() = default;

void EmbySearchController::onInit()
{
    m_server = m_prefs ? m_prefs->server() : std::nullopt;
    // Emitted before the early return, so readers of the server are told in both cases.
    Q_EMIT serverChanged();
    if (!m_server)
        return;
    if (m_api)
        m_api->setBaseURL(*m_server);
    fetchSuggests();
}

QCoro::Task<> EmbySearchController::fetchSuggests()
{
    QPointer<EmbySearchController> self(this);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        ItemsPage page = co_await m_api->getSearchRecommend();
        if (!self)
            co_return;
        m_suggestions.setItems(std::move(page.items));
    } catch (const std::exception &error) {
        qCWarning(lcEmbySearch).noquote() << "search suggestions:" << error.what();
    }
}

QCoro::Task<> EmbySearchController::doSearch()
{
    QPointer<EmbySearchController> self(this);
    if (m_query.isEmpty()) {
        m_results.setItems(suggestions());
        co_return;
    }
    // Numbers the searches so that late answers can be told apart. If search 1 is still waiting
    // when search 2 starts, the counter is 2; answer 1 compares 1 with 2 and is dropped.
    const quint64 serial = ++m_searchSerial;
    // A copy, as the user may go on typing while the request runs.
    const QString text = m_query;
    setSearchState(EmbySearchState::loading);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        ItemsPage page = co_await m_api->search(text);
        // A newer search (or the page closing) makes this answer stale.
        if (!self || serial != m_searchSerial)
            co_return;
        // Must be read before the move below, after which the list's content is no longer
        // dependable.
        const bool found = !page.items.empty();
        m_results.setItems(std::move(page.items));
        setSearchState(found ? EmbySearchState::result : EmbySearchState::empty);
    } catch (const std::exception &error) {
        qCWarning(lcEmbySearch).noquote() << "search:" << error.what();
        // A late failure of an older search must not replace the state of the newer one.
        if (self && serial == m_searchSerial)
            setSearchState(EmbySearchState::failed);
    }
}

QCoro::QmlTask EmbySearchController::search()
{
    return doSearch();
}

void EmbySearchController::clearQuery()
{
    setQuery(QString());
}

void EmbySearchController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void EmbySearchController::setSearchState(EmbySearchState state)
{
    if (state == m_searchState)
        return;
    m_searchState = state;
    Q_EMIT searchStateChanged();
}

