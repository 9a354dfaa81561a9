#include "emby_mine_binding.h"

#include "api/server_api.h"
#include "controllers/emby_mine_controller.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

void EmbyMineBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI(); });
    registry.lazyPut<EmbyMineController>([] {
        auto &registry = kv::Registry::instance();
        return new EmbyMineController(registry.find<PrefsService>(), registry.find<ServerAPI>());
    });
}
