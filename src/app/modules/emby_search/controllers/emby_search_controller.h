#pragma once

#include "emby_search_state.h"

#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "registry/service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class EmbyAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbySearch)

// Search within the current server: suggestions loaded when the page opens, then the films
// and series matching `query` when the user submits it. The search field's text lives in
// the view and is mirrored into `query` at every change.
class EmbySearchController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbySearchBinding")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(ItemListModel *results READ resultsModel CONSTANT)
    Q_PROPERTY(ItemListModel *suggestions READ suggestionsModel CONSTANT)
    Q_PROPERTY(EmbySearchStates::EmbySearchState searchState READ searchState NOTIFY searchStateChanged)
    // The current server (for ServerLogo and SidebarNav), read when the page opens.
    Q_PROPERTY(Server server READ serverValue NOTIFY serverChanged)

public:
    EmbySearchController(PrefsService *prefs, EmbyAPI *api, QObject *parent = nullptr);
    ~EmbySearchController() override;

    // Binds the library client to the current server and starts fetchSuggests; without a
    // current server nothing happens.
    void onInit() override;

    QCoro::Task<> fetchSuggests();
    // A non-empty query is searched; an empty one copies the suggestions into the results.
    // Only the answer of the latest search is applied.
    QCoro::Task<> doSearch();

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask search();
    // The clear button: an empty query; results and state stay.
    Q_INVOKABLE void clearQuery();

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Q_SIGNAL void queryChanged();

    ItemListModel *resultsModel() { return &m_results; }
    ItemListModel *suggestionsModel() { return &m_suggestions; }
    const std::vector<EmbyItem> &results() const { return m_results.items(); }
    const std::vector<EmbyItem> &suggestions() const { return m_suggestions.items(); }

    EmbySearchState searchState() const { return m_searchState; }
    Q_SIGNAL void searchStateChanged();

    const std::optional<Server> &server() const { return m_server; }
    // An empty record (no serverKey) without a current server.
    Server serverValue() const { return m_server.value_or(Server{}); }
    Q_SIGNAL void serverChanged();

private:
    void setSearchState(EmbySearchState state);

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    QString m_query;
    ItemListModel m_results;
    ItemListModel m_suggestions;
    EmbySearchState m_searchState{EmbySearchState::idle};
    std::optional<Server> m_server;
    quint64 m_searchSerial{0};
};
