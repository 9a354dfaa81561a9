/*
 * Registers what the item list route needs and hands the page its controller. The API clients are
 * shared registry entries, while the controller belongs to one opening of the route. Its factory
 * keeps a copy of the route's parameters, and pageProperties relies on dependencies having run for
 * the same route.
 */
#include "emby_library_item_binding.h"

#include "controllers/emby_library_item_controller.h"

#include "api/emby_api.h"
#include "api/server_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void EmbyLibraryItemBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI; });
    // Ignored when an earlier page registered one: that instance is shared.
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    kv::lazyPutPageController<EmbyLibraryItemController>(route, [parameters = route.parameters()] {
        auto &r = kv::Registry::instance();
        return new EmbyLibraryItemController(r.find<PrefsService>(), r.find<EmbyAPI>(), parameters);
    });
}

QVariantMap EmbyLibraryItemBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<EmbyLibraryItemController>(route));
}
