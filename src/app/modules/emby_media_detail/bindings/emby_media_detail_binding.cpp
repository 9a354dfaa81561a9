#include "emby_media_detail_binding.h"

#include "controllers/emby_media_detail_controller.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/page_controller.h"

// QML looks up by name, as a process-wide service: PrefsService (the per-title options read
// the dark-mode and large-screen flags).
void EmbyMediaDetailBinding::dependencies(const kv::Route &route)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    // Under the item's id: a page of another item stacks with its own controller, a page of
    // the same item above it shares the lower one's.
    const QString id = route.parameter(routes::param::id);
    registry.lazyPut<EmbyMediaDetailController>(
        [id, media = EmbyDetailController::itemFrom(route.argument(routes::arg::media))] {
            return new EmbyMediaDetailController(id, media);
        },
        id);
}

QVariantMap EmbyMediaDetailBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(
        kv::Registry::instance().find<EmbyMediaDetailController>(route.parameter(routes::param::id)));
}
