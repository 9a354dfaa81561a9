/*
 * Registers what the library grid route needs, then hands the page its controller. dependencies
 * stores factories; the controller's factory copies the route's parameters and resolves its
 * services when it runs. pageProperties finds the controller by the same route, so dependencies
 * must have run first.
 */
#include "emby_library_binding.h"

#include "controllers/emby_library_controller.h"

#include "api/emby_api.h"
#include "api/server_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void EmbyLibraryBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI; });
    kv::lazyPutPageController<EmbyLibraryController>(route, [parameters = route.parameters()] {
        auto &r = kv::Registry::instance();
        // Without a library client the grid shows its first-page error.
        return new EmbyLibraryController(r.find<PrefsService>(), r.tryFind<EmbyAPI>(), parameters);
    });
}

QVariantMap EmbyLibraryBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<EmbyLibraryController>(route));
}
