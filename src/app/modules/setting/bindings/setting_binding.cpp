#include "setting_binding.h"

#include "controllers/setting_controller.h"
#include "registry/registry.h"
#include "router/page_controller.h"
#include "service/prefs_service.h"

void SettingBinding::dependencies(const kv::Route &)
{
    kv::Registry::instance().lazyPut<SettingController>([] {
        auto &registry = kv::Registry::instance();
        return new SettingController(registry.find<PrefsService>());
    });
}

QVariantMap SettingBinding::pageProperties(const kv::Route &)
{
    // One controller for the nine routes, while any of them is open.
    return kv::controllerProperty(kv::Registry::instance().find<SettingController>());
}
