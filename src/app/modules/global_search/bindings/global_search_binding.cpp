#include "global_search_binding.h"

#include "controllers/global_search_controller.h"

#include "registry/registry.h"
#include "service/prefs_service.h"

void GlobalSearchBinding::dependencies(const kv::Route &)
{
    kv::Registry::instance().lazyPut<GlobalSearchController>([] {
        // Throws NotRegistered when absent, which fails the lookup.
        return new GlobalSearchController(kv::Registry::instance().find<PrefsService>());
    });
}
