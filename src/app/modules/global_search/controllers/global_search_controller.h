#pragma once

#include "api/api_state.h"
#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "registry/service.h"
#include "server_check_model.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <vector>

class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcGlobalSearch)

// Search across the saved servers: the chosen servers are searched one after another and
// their results appended as they arrive; the results can be narrowed to some of the servers
// that returned any. Opening a result makes its server the current one.
//
// Servers reach QML as the rows of ServerCheckModel, ticked as chosen (the saved servers) or
// as let through by the filter (the servers with results).
class GlobalSearchController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by GlobalSearchBinding")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Every result so far, in the order they arrived.
    Q_PROPERTY(ItemListModel *results READ resultsModel CONSTANT)
    // The results whose server key is in serverFilter.
    Q_PROPERTY(ItemListModel *all READ allModel CONSTANT)
    Q_PROPERTY(ServerCheckModel *savedServers READ savedServersModel CONSTANT)
    Q_PROPERTY(QList<int> selectedServerIndexes READ selectedServerIndexes NOTIFY selectedServerIndexesChanged)
    Q_PROPERTY(QStringList serverFilter READ serverFilter NOTIFY serverFilterChanged)
    Q_PROPERTY(ServerCheckModel *serversWithResults READ serversWithResultsModel CONSTANT)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    // The name the header shows while searching: the name of the server whose results came
    // last; "" before any or when it has none.
    Q_PROPERTY(QString currentServerName READ currentServerName NOTIFY currentServerChanged)

public:
    explicit GlobalSearchController(PrefsService *prefs, QObject *parent = nullptr);
    ~GlobalSearchController() override;

    // Reads the saved servers and chooses them all.
    void onInit() override;

    // Searches `query` on the chosen servers, in saved order. Only the latest search
    // changes the page: an earlier one still running is stopped at its next result.
    QCoro::Task<> doSearch();
    // Makes the result's server the current one (store key `selected`), then saves.
    QCoro::Task<> toggleServer(EmbyItem item);

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask search();
    // toggleServer for a tapped result (a name of its own: QML cannot tell the coroutine's
    // overload from it).
    Q_INVOKABLE QCoro::QmlTask openResult(const EmbyItem &item);
    // The server choice: ticking appends the position, unticking removes it.
    Q_INVOKABLE void setServerChosen(int index, bool chosen);
    // The result filter: ticking appends the key when absent, unticking removes it.
    Q_INVOKABLE void changeFilter(bool ticked, const QString &key);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Q_SIGNAL void queryChanged();

    ItemListModel *resultsModel() { return &m_results; }
    ItemListModel *allModel() { return &m_all; }
    const std::vector<EmbyItem> &results() const { return m_results.items(); }
    const std::vector<EmbyItem> &all() const { return m_all.items(); }

    const std::vector<Server> &savedServers() const { return m_savedServers; }
    ServerCheckModel *savedServersModel() { return &m_savedServerRows; }

    QList<int> selectedServerIndexes() const { return m_selectedServerIndexes; }
    void setSelectedServerIndexes(QList<int> indexes);
    Q_SIGNAL void selectedServerIndexesChanged();

    QStringList serverFilter() const { return m_serverFilter; }
    Q_SIGNAL void serverFilterChanged();

    const std::vector<Server> &serversWithResults() const { return m_serversWithResults; }
    ServerCheckModel *serversWithResultsModel() { return &m_serversWithResultsRows; }

    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();

    const Server &currentServer() const { return m_currentServer; }
    QString currentServerName() const;
    Q_SIGNAL void currentServerChanged();

    // The key of a result: its ServerRemark, "" without one.
    static QString keyOf(const EmbyItem &item);

private:
    void apply(const Server &server, std::vector<EmbyItem> items);
    void setServerFilter(QStringList filter);
    void setApiState(APIState state);
    void updateAll();

    PrefsService *m_prefs;
    QString m_query;
    ItemListModel m_results;
    ItemListModel m_all;
    std::vector<Server> m_savedServers;
    QList<int> m_selectedServerIndexes;
    QStringList m_serverFilter;
    std::vector<Server> m_serversWithResults;
    ServerCheckModel m_savedServerRows;
    ServerCheckModel m_serversWithResultsRows;
    APIState m_apiState{APIState::idle};
    Server m_currentServer;
    quint64 m_searchSerial{0};
};
