/*
 * Registers what the player page needs and hands its controller to QML; dependencies has to run
 * first, as pageProperties looks the controller up by the route.
 */
#include "player_binding.h"

#include "controllers/lifecycle.h"
#include "controllers/player_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void PlayerBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.put<Lifecycle>(new Lifecycle);
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    // The arguments are captured by value because the factory may run after the route reference is
    // gone.
    kv::lazyPutPageController<PlayerController>(route, [arguments = route.arguments()] {
        auto &r = kv::Registry::instance();
        return new PlayerController(r.find<PrefsService>(), r.find<PlayAPI>(), r.find<EmbyAPI>(), arguments);
    });
}

QVariantMap PlayerBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<PlayerController>(route));
}
