#include "emby_home_binding.h"

#include "controllers/emby_home_controller.h"

#include "api/emby_api.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

void EmbyHomeBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    registry.lazyPut<EmbyHomeController>(
        [] {
            auto &r = kv::Registry::instance();
            // Both throw NotRegistered when absent, which fails the lookup.
            EmbyAPI *api = r.find<EmbyAPI>();
            PrefsService *prefs = r.find<PrefsService>();
            return new EmbyHomeController(prefs, api);
        },
        {}, true);
}
