/*
 * Fills the favourites page's controller through coroutines that nobody awaits. load() binds the
 * client to the current server and starts the loaders, which hold controller and client by
 * QPointer because either can be destroyed while an answer is under way. The loaders catch
 * standard exceptions themselves, since no caller is left to receive them. The two getters read
 * the current server anew on each call.
 */
#include "favorite_loading.h"

#include "util/image_url.h"

#include "controllers/emby_favorite_controller.h"

#include "api/emby_api.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QPointer>

#include <exception>

namespace {

// Both parameters are taken by value: the coroutine frame keeps its own copies across the
// suspension, where references could dangle.
QCoro::Task<std::vector<EmbyItem>> fetchData(QPointer<EmbyAPI> api, QString type)
{
    if (!api)
        co_return {};
    ItemsQuery query;
    query.filters = QStringLiteral("IsFavorite");
    query.genreIds = QString();
    query.includeItemTypes = type;
    query.page = 0;
    query.parentId = QString();
    query.sortBy = QStringLiteral("SortName");
    query.sortOrder = QStringLiteral("Descending");
    ItemsPage page = co_await api->getItems(std::move(query));
    co_return std::move(page.items);
}

QCoro::Task<> loadItems(QPointer<EmbyFavoriteController> controller, QPointer<EmbyAPI> api, QString type)
{
    try {
        std::vector<EmbyItem> items = co_await fetchData(api, type);
        // The page may have closed during the request; the answer is then dropped.
        if (!controller)
            co_return;
        // The request's type also picks the list. "Episode" matches neither comparison and takes
        // the last branch, as would any other type.
        if (type == QLatin1String("Movie"))
            controller->setMovies(std::move(items));
        else if (type == QLatin1String("Series"))
            controller->setSeries(std::move(items));
        else
            controller->setEpisodes(std::move(items));
    } catch (const std::exception &error) {
        qCDebug(lcEmbyFavorite).noquote() << "favourite" << type << "items:" << error.what();
    }
}

QCoro::Task<> loadPersons(QPointer<EmbyFavoriteController> controller, QPointer<EmbyAPI> api)
{
    try {
        if (!api)
            co_return;
        PersonsPage page = co_await api->getPersons();
        if (controller)
            controller->setPersons(std::move(page.items));
    } catch (const std::exception &error) {
        qCDebug(lcEmbyFavorite).noquote() << "favourite persons:" << error.what();
    }
}

} // namespace

Server FavoriteLoading::currentServer() const
{
    auto *prefs = kv::Registry::instance().tryFind<PrefsService>();
    const std::optional<Server> server = prefs ? prefs->server() : std::nullopt;
    return server.value_or(Server{});
}

QString FavoriteLoading::imageOrigin() const
{
    auto *prefs = kv::Registry::instance().tryFind<PrefsService>();
    const std::optional<Server> server = prefs ? prefs->server() : std::nullopt;
    // The leading :: picks the free function; the plain name would find this member first.
    return server ? ::imageOrigin(*server) : QString();
}

void FavoriteLoading::load(EmbyFavoriteController *controller)
{
    if (!controller)
        return;
    auto &registry = kv::Registry::instance();
    auto *prefs = registry.tryFind<PrefsService>();
    const std::optional<Server> server = prefs ? prefs->server() : std::nullopt;
    if (!server)
        return;
    // The home page's client when it is still registered; a side-navigation switch has
    // released it, and then one is registered for this page.
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    QPointer<EmbyAPI> api = registry.tryFind<EmbyAPI>();
    if (!api)
        return;
    // Has to come before the loads: each one runs at once up to its first suspension, so its
    // request may go out inside the call.
    api->setBaseURL(*server);
    QPointer<EmbyFavoriteController> target(controller);
    // Dropping the returned task does not cancel the coroutine, so the requests overlap and finish
    // in any order.
    loadItems(target, api, QStringLiteral("Movie"));
    loadItems(target, api, QStringLiteral("Series"));
    loadItems(target, api, QStringLiteral("Episode"));
    loadPersons(target, api);
}
