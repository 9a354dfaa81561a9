/*
 * Registers lazy factories for the cast page's API and controller, and later exposes that
 * controller to the page, found by the same route it was registered under.
 */
#include "screencast_binding.h"

#include "api/play_api.h"
#include "controllers/screencast_controller.h"
#include "registry/registry.h"
#include "router/page_controller.h"

void ScreencastBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    // The arguments are copied into the lambda because it runs later, when the route reference may
    // no longer be valid.
    kv::lazyPutPageController<ScreencastController>(route, [arguments = route.arguments()] {
        ScreencastController::Options options;
        options.arguments = arguments;
        return new ScreencastController(kv::Registry::instance().find<PlayAPI>(), options);
    });
}

QVariantMap ScreencastBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(kv::findPageController<ScreencastController>(route));
}
