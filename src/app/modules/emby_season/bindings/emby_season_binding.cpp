#include "emby_season_binding.h"

#include "controllers/emby_season_controller.h"

#include "api/server_api.h"
#include "registry/registry.h"

void EmbySeasonBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbySeasonController>([] { return new EmbySeasonController; });
    registry.lazyPut<ServerAPI>([] { return new ServerAPI; });
}
