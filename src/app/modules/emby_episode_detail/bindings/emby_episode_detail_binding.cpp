/*
 * Registers factories for the episode page's clients and controller, then hands the page its
 * controller. The lookup uses the same id as the registration, so dependencies has to run first
 * for a route.
 */
#include "emby_episode_detail_binding.h"

#include "controllers/emby_episode_detail_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/page_controller.h"

void EmbyEpisodeDetailBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    // Under the episode's id: a page of another episode stacks with its own controller.
    const QString id = route.parameter(routes::param::id);
    // The factory may run after this call has returned, so it captures values and not the route.
    // `given` tells an absent id parameter from an empty one.
    registry.lazyPut<EmbyEpisodeDetailController>(
        [id, media = EmbyDetailController::itemFrom(route.argument(routes::arg::media)),
         given = route.parameters().contains(routes::param::id)] {
            return new EmbyEpisodeDetailController(id, media, given);
        },
        id);
}

QVariantMap EmbyEpisodeDetailBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(
        kv::Registry::instance().find<EmbyEpisodeDetailController>(route.parameter(routes::param::id)));
}
