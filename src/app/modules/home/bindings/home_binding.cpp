#include "home_binding.h"

#include "api/server_api.h"
#include "controllers/home_controller.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

void HomeBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI(); });
    registry.lazyPut<HomeController>([] {
        auto &registry = kv::Registry::instance();
        return new HomeController(registry.find<PrefsService>(), registry.find<ServerAPI>());
    });
}
