#pragma once

#include "components/models/item_list_model.h"
#include "models/emby_item.h"
#include "person_list_model.h"
#include "registry/service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class EmbyAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyFavorite)

// The user's favourites on the current server: movies, series and episodes as item lists,
// and the favourite persons. Detail pages that close with a changed favourite flag report
// it to the item cache; this controller follows the cache and patches the lists in place
// through updateData, so the favourites page shows the change without a reload.
class EmbyFavoriteController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyFavoriteBinding")

    Q_PROPERTY(ItemListModel *movies READ moviesModel CONSTANT)
    Q_PROPERTY(ItemListModel *series READ seriesModel CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(PersonListModel *persons READ personsModel CONSTANT)

public:
    EmbyFavoriteController(PrefsService *prefs, EmbyAPI *api, QObject *parent = nullptr);
    ~EmbyFavoriteController() override;

    // Picks the list by type ("Movie", "Series", "Episode", "Person"; any other type changes
    // nothing), drops every entry with this id, and for "add" appends `person` (for
    // "Person") or `item` (other types) when given. Any action other than "add" only removes.
    void updateData(const QString &id, const QString &action, const QString &type,
                    const std::optional<EmbyItem> &item = std::nullopt,
                    const std::optional<Person> &person = std::nullopt);
    // For a caller holding an untyped value: `value` is an EmbyItem or a Person (anything
    // else counts as nothing). No view calls it, so QML is not offered an untyped parameter.
    void updateData(const QString &id, const QString &action, const QString &type, const QVariant &value);

    ItemListModel *moviesModel() { return &m_movies; }
    ItemListModel *seriesModel() { return &m_series; }
    ItemListModel *episodesModel() { return &m_episodes; }
    const std::vector<EmbyItem> &movies() const { return m_movies.items(); }
    const std::vector<EmbyItem> &series() const { return m_series.items(); }
    const std::vector<EmbyItem> &episodes() const { return m_episodes.items(); }

    const std::vector<Person> &persons() const { return m_persons.persons(); }
    PersonListModel *personsModel() { return &m_persons; }
    Q_SIGNAL void personsChanged();

    // Replace a whole list (the favourites page's loads); the items go to the item cache too.
    void setMovies(std::vector<EmbyItem> items) { m_movies.setItems(remembered(std::move(items))); }
    void setSeries(std::vector<EmbyItem> items) { m_series.setItems(remembered(std::move(items))); }
    void setEpisodes(std::vector<EmbyItem> items) { m_episodes.setItems(remembered(std::move(items))); }
    void setPersons(std::vector<Person> persons);

protected:
    PrefsService *prefs() const { return m_prefs; }
    EmbyAPI *api() const;

private:
    std::vector<EmbyItem> remembered(std::vector<EmbyItem> items) const;

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    ItemListModel m_movies;
    ItemListModel m_series;
    ItemListModel m_episodes;
    PersonListModel m_persons;
};
