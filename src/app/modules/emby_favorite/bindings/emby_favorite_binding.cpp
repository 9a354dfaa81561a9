/*
 * Registers the favourites controller and, when the page asks for its properties, looks the
 * controller up and starts its loading before handing it over.
 */
#include "emby_favorite_binding.h"

#include "controllers/emby_favorite_controller.h"

#include "api/emby_api.h"
#include "api/server_api.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "views/favorite_loading.h"
#include "service/prefs_service.h"

void EmbyFavoriteBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<ServerAPI>([] { return new ServerAPI; });
    registry.lazyPut<EmbyFavoriteController>(
        [] {
            // Looked up when the controller is made, not at registration. The settings service is
            // mandatory here, while the library client is only tried for.
            auto &r = kv::Registry::instance();
            PrefsService *prefs = r.find<PrefsService>();
            return new EmbyFavoriteController(prefs, r.tryFind<EmbyAPI>());
        },
        {}, true);
}

QVariantMap EmbyFavoriteBinding::pageProperties(const kv::Route &)
{
    auto *controller = kv::Registry::instance().find<EmbyFavoriteController>();
    FavoriteLoading::load(controller);
    return kv::controllerProperty(controller);
}
