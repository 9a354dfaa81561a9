/*
 * Registers factories for the server API and the home controller, and hands the shared controller
 * to the page. The controller's factory looks up both services only when it runs, so PrefsService
 * has to be registered by then.
 */
#include "home_binding.h"

#include "api/server_api.h"
#include "controllers/home_controller.h"
#include "registry/registry.h"
#include "router/page_controller.h"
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

QVariantMap HomeBinding::pageProperties(const kv::Route &)
{
    // One controller for the three routes: the one the first of them registered.
    return kv::controllerProperty(kv::Registry::instance().find<HomeController>());
}
