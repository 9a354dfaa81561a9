#pragma once

#include "models/emby_item.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <list>
#include <optional>
#include <vector>

// A favourite flag that a page changed: the item (or person) and its new state.
struct FavoriteChange
{
    QString id;
    QString type; // "Movie", "Series", "Episode", "Person", ...
    bool isFavorite{false};
    std::optional<EmbyItem> item;
    std::optional<Person> person;
};

// The last state of library items of the current server, by id. The pages that load items
// (home rows, favourites, library pages, detail pages) put them here, so a page opened on
// an item another page loaded shows it at once; detail pages report favourite and played
// changes here, and the home page and the favourites observe it, so no page reaches into
// another page's controller. Emptied when another server becomes the current one: ids are
// only unique per server.
//
// The lists keep their own rows: a list's request asks for other fields than a detail
// page's, so one shared record would mix the two. The cache holds copies, at most
// `capacity` of them, dropping the one put longest ago, so paging through a large library
// does not grow it without end.
class ItemCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 2000;

    explicit ItemCache(QObject *parent = nullptr, int capacity = kCapacity);
    ~ItemCache() override;

    // The item as last loaded or changed; none when no page reported it.
    std::optional<EmbyItem> item(const QString &id) const;
    // A page loaded the items anew; each replaces what was known of its id. Items without
    // an id are skipped.
    void remember(const EmbyItem &item);
    void remember(const std::vector<EmbyItem> &items);
    int size() const { return int(m_items.size()); }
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
    // Moves the id to the front of the use order.
    void touch(const QString &id);

    int m_capacity;
    QHash<QString, EmbyItem> m_items;
    // Ids, most recently used first.
    std::list<QString> m_order;
    QHash<QString, std::list<QString>::iterator> m_places;
};
