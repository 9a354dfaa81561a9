/*
 * Registers the player's clients and its controller as factories. The route's arguments are copied
 * into the controller's factory because it runs on a later lookup; the two clients are then
 * created or reused, while the settings service must already be registered elsewhere.
 */
#include "fvp_player_binding.h"

#include "controllers/fvp_player_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void FvpPlayerBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    kv::lazyPutPageController<FvpPlayerController>(route, [arguments = route.arguments()] {
        auto &r = kv::Registry::instance();
        return new FvpPlayerController(r.find<PrefsService>(), r.find<PlayAPI>(), r.find<EmbyAPI>(), arguments);
    });
}

QVariantMap FvpPlayerBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<FvpPlayerController>(route));
}
