#include "emby_mine_binding.h"

#include "api/server_api.h"
#include "controllers/emby_mine_controller.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

// QML looks up by name, as a service of another route: EmbyHomeController (the library page
// edits the order and visibility of the home page below it).
void EmbyMineBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI(); });
    registry.lazyPut<EmbyMineController>([] {
        auto &registry = kv::Registry::instance();
        return new EmbyMineController(registry.find<PrefsService>(), registry.find<ServerAPI>());
    });
}

QVariantMap EmbyMineBinding::pageProperties(const kv::Route &)
{
    // One controller for the four routes: the one the user page registered.
    return kv::controllerProperty(kv::Registry::instance().find<EmbyMineController>());
}
