#include "emby_home_binding.h"

#include "controllers/emby_home_controller.h"

#include "api/emby_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

#include <utility>

namespace {

// The server of the opening being built. The re-creatable registration keeps the factory of
// its first opening, so each opening hands its server over here: the controller its page's
// build makes takes it, one that another page's lookup makes later gets none.
std::optional<Server> &pendingServer()
{
    static std::optional<Server> server;
    return server;
}

} // namespace

void EmbyHomeBinding::dependencies(const kv::Route &route)
{
    const QVariant argument = route.argument(routes::arg::server);
    // A page without a server hands on an empty record, which has no key.
    pendingServer() = argument.metaType() == QMetaType::fromType<Server>() && argument.value<Server>().serverKey
                          ? std::optional<Server>(argument.value<Server>())
                          : std::nullopt;
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    registry.lazyPut<EmbyHomeController>(
        [] {
            auto &r = kv::Registry::instance();
            // Both throw NotRegistered when absent, which fails the lookup.
            EmbyAPI *api = r.find<EmbyAPI>();
            PrefsService *prefs = r.find<PrefsService>();
            return new EmbyHomeController(prefs, api, std::exchange(pendingServer(), std::nullopt));
        },
        {}, true);
}

QVariantMap EmbyHomeBinding::pageProperties(const kv::Route &)
{
    // Shared with the pages that reach the home page's controller (detail pages, the user
    // page's library page, the continue-playing cards).
    auto *controller = kv::Registry::instance().find<EmbyHomeController>();
    pendingServer().reset();
    return kv::controllerProperty(controller);
}
