/*
 * Passes the route's season on to the page's controller, which is built on a later lookup.
 */
#include "emby_season_binding.h"

#include "controllers/emby_season_controller.h"

#include "api/server_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/page_controller.h"

void EmbySeasonBinding::dependencies(const kv::Route &route)
{
    const QVariant media = route.argument(routes::arg::media);
    // Stays empty when the argument is missing or holds another type; the controller accepts that.
    std::optional<EmbyItem> season;
    if (media.metaType() == QMetaType::fromType<EmbyItem>())
        season = media.value<EmbyItem>();
    // The id and the season are captured by value, because the factory can run after this call has
    // returned.
    kv::lazyPutPageController<EmbySeasonController>(
        route, [id = route.parameter(routes::param::id), season] { return new EmbySeasonController(id, season); });
    kv::Registry::instance().lazyPut<ServerAPI>([] { return new ServerAPI; });
}

QVariantMap EmbySeasonBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<EmbySeasonController>(route));
}
