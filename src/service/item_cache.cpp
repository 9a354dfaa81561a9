#include "item_cache.h"

ItemCache::ItemCache(QObject *parent)
    : QObject(parent)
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

void ItemCache::remember(const EmbyItem &item)
{
    if (item.Id)
        m_items.insert(*item.Id, item);
}

void ItemCache::reportFavorite(const FavoriteChange &change)
{
    auto it = m_items.find(change.id);
    if (it == m_items.end() && change.item)
        it = m_items.insert(change.id, *change.item);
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
}
