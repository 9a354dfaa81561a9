#pragma once

#include "api/api_state.h"
#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "registry/service.h"
#include "service/item_cache.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class EmbyAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyPeopleDetail)

// The person page: the person as the tapped card gave it, the server's record of that person
// (its favourite state), and the person's films and series. Registered under the person's
// id, so pages of different persons can be stacked.
class EmbyPeopleDetailController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyPeopleDetailBinding")

    Q_PROPERTY(Person person READ person NOTIFY personChanged)
    // The app bar's title: the Name of person ("" when absent).
    Q_PROPERTY(QString title READ title NOTIFY personChanged)
    // The Id of person ("" when absent), the more actions' personIds.
    Q_PROPERTY(QString personId READ personId NOTIFY personChanged)
    Q_PROPERTY(Person loadedPerson READ loadedPerson NOTIFY loadedPersonChanged)
    Q_PROPERTY(ItemListModel *movies READ moviesModel CONSTANT)
    Q_PROPERTY(ItemListModel *series READ seriesModel CONSTANT)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    // Follows the person lookup only.
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)

public:
    // `person` is the route argument; without it nothing is loaded.
    EmbyPeopleDetailController(PrefsService *prefs, EmbyAPI *api, std::optional<Person> person,
                               QObject *parent = nullptr);
    ~EmbyPeopleDetailController() override;

    // Binds the library client to the current server, starts fetchItem and fetchAll side by
    // side, and keeps the live favourites controller, if any.
    void onInit() override;
    // Right after the close, reports a changed favourite flag to the favourites controller.
    void onClose() override;

    QCoro::Task<> fetchItem();
    QCoro::Task<> fetchAll();
    // The first 30 items of that type ("Movie", "Series") the person appears in.
    QCoro::Task<std::vector<EmbyItem>> fetchData(QString type);
    QCoro::Task<> toggleFavorite();

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask refresh();
    Q_INVOKABLE QCoro::QmlTask toggleFavoriteAsync();

    const Person &person() const { return m_person; }
    QString title() const { return m_person.Name.value_or(QString()); }
    QString personId() const { return m_person.Id.value_or(QString()); }
    Q_SIGNAL void personChanged();

    const Person &loadedPerson() const { return m_loadedPerson; }
    Q_SIGNAL void loadedPersonChanged();

    ItemListModel *moviesModel() { return &m_movies; }
    ItemListModel *seriesModel() { return &m_series; }
    const std::vector<EmbyItem> &movies() const { return m_movies.items(); }
    const std::vector<EmbyItem> &series() const { return m_series.items(); }

    bool isFavorite() const { return m_isFavorite; }
    Q_SIGNAL void isFavoriteChanged();

    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();

    // Whether a favourites controller was found at onInit.
    ItemCache *itemCache() const { return m_items.data(); }

private:
    void setFavorite(bool favorite);
    void setApiState(APIState state);

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    std::optional<Person> m_argument;
    Person m_person;
    Person m_loadedPerson;
    ItemListModel m_movies;
    ItemListModel m_series;
    bool m_isFavorite{false};
    APIState m_apiState{APIState::idle};
    QPointer<ItemCache> m_items;
};
