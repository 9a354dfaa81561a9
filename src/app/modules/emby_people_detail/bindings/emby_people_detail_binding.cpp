#include "emby_people_detail_binding.h"

#include "controllers/emby_people_detail_controller.h"

#include "api/emby_api.h"
#include "app/routes/route_names.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void EmbyPeopleDetailBinding::dependencies(const kv::Route &route)
{
    // Person cards always pass the id; without one the page has nothing to show.
    const QString id = route.parameter(routes::param::id);
    if (id.isEmpty())
        qCWarning(lcEmbyPeopleDetail) << "the person page was opened without an id";
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    const QVariant argument = route.argument(routes::arg::person);
    std::optional<Person> person;
    if (argument.metaType() == QMetaType::fromType<Person>())
        person = argument.value<Person>();
    // The library client needs the settings service; without one the page loads nothing.
    PrefsService *prefs = registry.tryFind<PrefsService>();
    EmbyAPI *api = prefs ? registry.find<EmbyAPI>() : nullptr;
    // Registered now, so onInit runs before the page is built.
    registry.put(new EmbyPeopleDetailController(prefs, api, std::move(person)), id);
}

QVariantMap EmbyPeopleDetailBinding::pageProperties(const kv::Route &route)
{
    return kv::controllerProperty(
        kv::Registry::instance().find<EmbyPeopleDetailController>(route.parameter(routes::param::id)));
}
