/*
 * Prepares the search page's objects when its route opens. dependencies only registers factories;
 * the controller's factory runs on a lookup such as the one in pageProperties, and it fetches the
 * client and the settings at that moment, so both must be obtainable by then.
 */
#include "emby_search_binding.h"

#include "controllers/emby_search_controller.h"

#include "api/emby_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void EmbySearchBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    kv::lazyPutPageController<EmbySearchController>(route, [] {
        auto &r = kv::Registry::instance();
        // Both throw NotRegistered when absent, which fails the lookup.
        EmbyAPI *api = r.find<EmbyAPI>();
        PrefsService *prefs = r.find<PrefsService>();
        return new EmbySearchController(prefs, api);
    });
}

QVariantMap EmbySearchBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<EmbySearchController>(route));
}
