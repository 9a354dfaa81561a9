/*
 * Keeps recently stored items in memory up to a capacity and passes on favorite and play-state
 * changes as signals. m_items holds the items, m_order their ids with the newest first, and
 * m_places each id's position in m_order, so the three must change together. Storing an item moves
 * it to the front; reading it through item() does not.
 */
#include "item_cache.h"

// The minimum of 1 keeps touch() from dropping the id it has just added.
ItemCache::ItemCache(QObject *parent, int capacity)
    : QObject(parent), m_capacity(qMax(1, capacity))
{
}

ItemCache::~ItemCache() = default;

std::optional<EmbyItem> ItemCache::item(const QString &id) const
{
    const auto it = m_items.constFind(id);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void ItemCache::touch(const QString &id)
{
    const auto place = m_places.constFind(id);
    if (place != m_places.cend()) {
        // Splicing relinks the node without copying it, so the iterator in m_places stays valid.
        m_order.splice(m_order.begin(), m_order, *place);
        return;
    }
    m_order.push_front(id);
    m_places.insert(id, m_order.begin());
    while (int(m_order.size()) > m_capacity) {
        const QString oldest = m_order.back();
        m_order.pop_back();
        m_places.remove(oldest);
        m_items.remove(oldest);
    }
}

void ItemCache::remember(const EmbyItem &item)
{
    if (!item.Id || item.Id->isEmpty())
        return;
    m_items.insert(*item.Id, item);
    touch(*item.Id);
}

void ItemCache::remember(const std::vector<EmbyItem> &items)
{
    for (const EmbyItem &item : items)
        remember(item);
}

void ItemCache::reportFavorite(const FavoriteChange &change)
{
    if (!m_items.contains(change.id) && change.item) {
        m_items.insert(change.id, *change.item);
        touch(change.id);
    }
    // Looked up after the insertion: dropping the oldest entry moves entries of the hash.
    const auto it = m_items.find(change.id);
    if (it != m_items.end()) {
        if (!it->UserData)
            it->UserData = UserData{};
        it->UserData->IsFavorite = change.isFavorite;
    }
    Q_EMIT favoriteChanged(change);
}

void ItemCache::reportPlayState(const QString &id)
{
    Q_EMIT playStateChanged(id);
}

void ItemCache::clear()
{
    m_items.clear();
    m_order.clear();
    m_places.clear();
}
