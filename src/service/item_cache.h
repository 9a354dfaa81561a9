#pragma once

#include "models/emby_item.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// A favourite flag that a page changed: the item (or person) and its new state.
struct FavoriteChange
{
    QString id;
    QString type; // "Movie", "Series", "Episode", "Person", ...
    bool isFavorite{false};
    std::optional<EmbyItem> item;
    std::optional<Person> person;
};

// The last state of library items of the current server, by id, as the pages that change
// it report it. Detail pages report favourite and played changes here; the home page and
// the favourites observe it, so no page reaches into another page's controller. Emptied
// when another server becomes the current one: ids are only unique per server.
class ItemCache : public QObject
{
    Q_OBJECT

public:
    explicit ItemCache(QObject *parent = nullptr);
    ~ItemCache() override;

    // The item as last loaded or changed; none when no page reported it.
    std::optional<EmbyItem> item(const QString &id) const;
    // A page loaded the item anew.
    void remember(const EmbyItem &item);
    // A page changed a favourite flag (and the server was asked to change it).
    void reportFavorite(const FavoriteChange &change);
    // A page changed the played state or the position of an item, so the rows that show
    // resumable items are stale.
    void reportPlayState(const QString &id);
    void clear();

Q_SIGNALS:
    void favoriteChanged(const FavoriteChange &change);
    void playStateChanged(const QString &id);

private:
    QHash<QString, EmbyItem> m_items;
};
