/*
 * Holds the favourites lists and patches them as favourite flags change elsewhere. A change
 * signalled by the item cache reaches updateData, which picks a list by type, rebuilds it without
 * the id, appends the new entry for an add and hands the result to the model. Whole lists set from
 * outside pass through remembered, so the cache knows those items too.
 */
#include "emby_favorite_controller.h"

#include "api/emby_api.h"
#include "service/item_cache.h"
#include "service/prefs_service.h"

Q_LOGGING_CATEGORY(lcEmbyFavorite, "kavul.emby_favorite")

namespace {

// An entry without an Id counts as having an empty one, so an empty `id` drops such entries.
template<class T>
std::vector<T> without(const std::vector<T> &list, const QString &id)
{
    std::vector<T> kept;
    kept.reserve(list.size());
    for (const T &entry : list) {
        if (entry.Id.value_or(QString()) != id)
            kept.push_back(entry);
    }
    return kept;
}

} // namespace

EmbyFavoriteController::EmbyFavoriteController(PrefsService *prefs, EmbyAPI *api, QObject *parent)
    : kv::Service(parent)
    , m_prefs(prefs)
    , m_api(api)
{
    // Without the settings service there is no cache to follow, and the lists change only through
    // direct calls.
    if (!m_prefs)
        return;
    // The detail pages report their changed flags to the cache.
    connect(m_prefs->items(), &ItemCache::favoriteChanged, this, [this](const FavoriteChange &change) {
        updateData(change.id, change.isFavorite ? QStringLiteral("add") : QStringLiteral("remove"), change.type,
                   change.item, change.person);
    });
}

EmbyFavoriteController::~EmbyFavoriteController() = default;

std::vector<EmbyItem> EmbyFavoriteController::remembered(std::vector<EmbyItem> items) const
{
    if (m_prefs)
        m_prefs->items()->remember(items);
    return items;
}

EmbyAPI *EmbyFavoriteController::api() const
{
    return m_api;
}

void EmbyFavoriteController::updateData(const QString &id, const QString &action, const QString &type,
                                        const std::optional<EmbyItem> &item, const std::optional<Person> &person)
{
    const bool add = action == QLatin1String("add");
    if (type == QLatin1String("Person")) {
        // Removing first keeps a repeated add from making a duplicate: adding 7 to 5, 7, 9 gives
        // 5, 9 and then 5, 9, 7, so the entry moves to the end.
        std::vector<Person> list = without(m_persons.persons(), id);
        if (add && person)
            list.push_back(*person);
        setPersons(std::move(list));
        return;
    }

    ItemListModel *model = nullptr;
    if (type == QLatin1String("Movie"))
        model = &m_movies;
    else if (type == QLatin1String("Series"))
        model = &m_series;
    else if (type == QLatin1String("Episode"))
        model = &m_episodes;
    if (!model) {
        qCDebug(lcEmbyFavorite) << "no favourites list for type" << type;
        return;
    }
    std::vector<EmbyItem> list = without(model->items(), id);
    if (add && item)
        list.push_back(*item);
    model->setItems(std::move(list));
}

void EmbyFavoriteController::updateData(const QString &id, const QString &action, const QString &type,
                                        const QVariant &value)
{
    std::optional<EmbyItem> item;
    std::optional<Person> person;
    // The stored type must match exactly. With any other value both stay empty, and even an add
    // then only removes.
    if (value.metaType() == QMetaType::fromType<EmbyItem>())
        item = value.value<EmbyItem>();
    else if (value.metaType() == QMetaType::fromType<Person>())
        person = value.value<Person>();
    updateData(id, action, type, item, person);
}

void EmbyFavoriteController::setPersons(std::vector<Person> persons)
{
    // An equal list leaves the model and its views untouched, for instance when the removed id was
    // not in it.
    if (persons == m_persons.persons())
        return;
    m_persons.setPersons(std::move(persons));
    Q_EMIT personsChanged();
}
