#include "emby_mine_binding.h"

#include "api/server_api.h"
#include "app/routes/route_names.h"
#include "components/models/server_libraries.h"
#include "controllers/emby_mine_controller.h"
#include "registry/registry.h"
#include "router/page_controller.h"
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

QVariantMap EmbyMineBinding::pageProperties(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    // One controller for the four routes: the one the user page registered.
    QVariantMap properties = kv::controllerProperty(registry.find<EmbyMineController>());
    if (route.routeName() == routes::embyLibrarySetting) {
        // The library page edits the order and visibility of the home page below it, whose
        // route registered its controller (by name: this module does not link that one);
        // null without one.
        ServerLibraries *libraries = nullptr;
        try {
            libraries = qobject_cast<ServerLibraries *>(registry.tryFind(QStringLiteral("EmbyHomeController"), {}));
        } catch (const std::exception &error) {
            qCWarning(lcEmbyMine) << "the home page's controller could not be made:" << error.what();
        }
        properties.insert(QStringLiteral("home"), QVariant::fromValue(libraries));
    }
    return properties;
}
