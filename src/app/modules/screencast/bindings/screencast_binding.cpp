#include "screencast_binding.h"

#include "api/play_api.h"
#include "controllers/screencast_controller.h"
#include "registry/registry.h"

void ScreencastBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    registry.lazyPut<ScreencastController>(
        [] { return new ScreencastController(kv::Registry::instance().find<PlayAPI>()); });
}
