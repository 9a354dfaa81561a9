/*
 * Runs a search over several servers as a coroutine and keeps the page's lists in step with it.
 * onInit loads the saved servers, and the selection refers to them by position in m_savedServers.
 * doSearch reads a stream of per-server events and gives each batch to apply, which appends to
 * m_results, rebuilds the filter and has updateAll derive m_all from both. A serial number marks
 * the latest search, so an older one stops changing the page.
 */
#include "global_search_controller.h"

#include "api/emby_client.h"
#include "api/search_across_servers.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "service/prefs_service.h"
#include "util/address.h"

#include <QPointer>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcGlobalSearch, "kavul.global_search")

GlobalSearchController::GlobalSearchController(PrefsService *prefs, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_savedServerRows([this](int row, const Server &) { return m_selectedServerIndexes.contains(row); })
    , m_serversWithResultsRows(
          [this](int, const Server &server) { return m_serverFilter.contains(ServerCheckModel::keyOf(server)); })
{
}

GlobalSearchController::~GlobalSearchController() = default;

void GlobalSearchController::onInit()
{
    if (!m_prefs)
        return;
    const kv::Json &stored = m_prefs->servers();
    if (!stored.is_array() || stored.empty())
        return;
    for (const auto &entry : stored) {
        try {
            m_savedServers.push_back(Server::fromJson(entry));
        } catch (const std::exception &error) {
            // One unreadable entry must not take the others off the page.
            qCWarning(lcGlobalSearch).noquote() << "a saved server cannot be read:" << error.what();
        }
    }
    m_savedServerRows.setServers(m_savedServers);
    // Positions count the servers that could be read, not the stored entries: with the second of
    // three unreadable, the indexes are 0 and 1.
    QList<int> every;
    for (int i = 0; i < int(m_savedServers.size()); ++i)
        every << i;
    setSelectedServerIndexes(std::move(every));
}

QCoro::Task<> GlobalSearchController::doSearch()
{
    std::vector<Server> chosen;
    // Walks the saved list rather than the selection, so an index listed twice is searched once
    // and one out of range is skipped.
    for (int i = 0; i < int(m_savedServers.size()); ++i) {
        if (m_selectedServerIndexes.contains(i))
            chosen.push_back(m_savedServers[size_t(i)]);
    }
    if (chosen.empty()) {
        kv::Overlays::instance().showSnackbar(
            {.title = QStringLiteral("Error"), .message = kv::tr(QStringLiteral("No_server_selected"))});
        co_return;
    }

    // The controller may be destroyed, or doSearch called again, while this coroutine is
    // suspended. The guarded pointer then turns null, or the serial stops matching the member, so
    // both are checked after each wait before any member is touched.
    QPointer<GlobalSearchController> self(this);
    const quint64 serial = ++m_searchSerial;
    m_results.clear();
    updateAll();
    setApiState(APIState::loading);
    try {
        auto events = searchItemByServer(std::move(chosen), m_query);
        auto it = co_await events.begin();
        while (true) {
            // The page closed or a newer search started: stop asking further servers.
            if (!self || serial != m_searchSerial)
                co_return;
            if (it == events.end())
                break;
            ServerSearchEvent event = std::move(*it);
            if (event.done) {
                setApiState(APIState::success);
                break;
            }
            apply(event.server, std::move(event.items));
            co_await ++it;
        }
    } catch (const std::exception &error) {
        qCWarning(lcGlobalSearch).noquote() << "search across servers:" << error.what();
        // The pointer is tested first because the serial is a member of the object. An error from
        // a superseded search is logged but leaves the newer search's state alone.
        if (self && serial == m_searchSerial)
            setApiState(APIState::failure);
    }
}

void GlobalSearchController::apply(const Server &server, std::vector<EmbyItem> items)
{
    m_currentServer = server;
    Q_EMIT currentServerChanged();
    m_results.append(std::move(items));

    // Keys are collected over all results so far, in order of first appearance, so each batch sets
    // the filter to let everything through again.
    QStringList keys;
    for (const auto &item : results()) {
        const QString key = keyOf(item);
        if (!keys.contains(key))
            keys << key;
    }
    std::vector<Server> withResults;
    for (const QString &key : keys) {
        // A key that matches no saved server gets no row but stays in the filter, so its results
        // still appear in m_all.
        if (const auto index = decodeServerRemark(key, m_savedServers))
            withResults.push_back(m_savedServers[size_t(*index)]);
    }
    m_serversWithResults = std::move(withResults);
    // The filter is set before the rows are replaced and the list is rebuilt, since the row ticks
    // and updateAll both read it.
    setServerFilter(std::move(keys));
    m_serversWithResultsRows.setServers(m_serversWithResults);
    updateAll();
}

// Takes the item by value so that it lives in the coroutine frame across the save; openResult has
// only a reference to give. An item whose remark is absent or matches no saved server changes
// nothing.
QCoro::Task<> GlobalSearchController::toggleServer(EmbyItem item)
{
    if (!item.ServerRemark || !m_prefs)
        co_return;
    const auto index = decodeServerRemark(*item.ServerRemark, m_savedServers);
    if (!index)
        co_return;
    // A server saved without a key of its own is selected by its encoded remark instead.
    const Server &server = m_savedServers[size_t(*index)];
    // Set before the save starts: the detail page opened next reads it at once.
    m_prefs->setSelected(server.serverKey.value_or(encodeServerRemark(server)));
    co_await m_prefs->save();
}

QCoro::QmlTask GlobalSearchController::search()
{
    return doSearch();
}

QCoro::QmlTask GlobalSearchController::openResult(const EmbyItem &item)
{
    return toggleServer(item);
}

void GlobalSearchController::setServerChosen(int index, bool chosen)
{
    // Edits a copy, because the setter compares the new list with the member to decide whether
    // anything changed.
    QList<int> indexes = m_selectedServerIndexes;
    if (chosen)
        indexes << index;
    else
        indexes.removeAll(index);
    setSelectedServerIndexes(std::move(indexes));
}

void GlobalSearchController::changeFilter(bool ticked, const QString &key)
{
    QStringList filter = m_serverFilter;
    if (ticked) {
        if (!filter.contains(key))
            filter << key;
    } else {
        filter.removeAll(key);
    }
    setServerFilter(std::move(filter));
    updateAll();
}

void GlobalSearchController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

// The comparison includes order, so 0, 1 and 1, 0 count as different. The member is assigned
// before ticksChanged because the rows' predicate reads it.
void GlobalSearchController::setSelectedServerIndexes(QList<int> indexes)
{
    if (indexes == m_selectedServerIndexes)
        return;
    m_selectedServerIndexes = std::move(indexes);
    m_savedServerRows.ticksChanged();
    Q_EMIT selectedServerIndexesChanged();
}

// Leaves m_all as it was: callers run updateAll afterwards, which apply does once its rows are
// replaced.
void GlobalSearchController::setServerFilter(QStringList filter)
{
    if (filter == m_serverFilter)
        return;
    m_serverFilter = std::move(filter);
    m_serversWithResultsRows.ticksChanged();
    Q_EMIT serverFilterChanged();
}

void GlobalSearchController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}

void GlobalSearchController::updateAll()
{
    // Rebuilds the shown list from scratch, keeping the order of arrival.
    std::vector<EmbyItem> shown;
    for (const auto &item : results()) {
        if (m_serverFilter.contains(keyOf(item)))
            shown.push_back(item);
    }
    m_all.setItems(std::move(shown));
}

QString GlobalSearchController::currentServerName() const
{
    return m_currentServer.name.value_or(QString());
}

QString GlobalSearchController::keyOf(const EmbyItem &item)
{
    return item.ServerRemark.value_or(QString());
}
