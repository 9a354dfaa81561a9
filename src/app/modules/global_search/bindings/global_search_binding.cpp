/*
 * Ties the search page's controller to its route: one method registers a factory for it, the other
 * looks the controller up for the same route and hands it over as page properties.
 */
#include "global_search_binding.h"

#include "controllers/global_search_controller.h"

#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void GlobalSearchBinding::dependencies(const kv::Route &route)
{
    kv::lazyPutPageController<GlobalSearchController>(route, [] {
        // Throws NotRegistered when absent, which fails the lookup.
        return new GlobalSearchController(kv::Registry::instance().find<PrefsService>());
    });
}

QVariantMap GlobalSearchBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<GlobalSearchController>(route));
}
