#include "app/routes/placeholder_bindings.h"

#include "registry/registry.h"

namespace placeholder {

void SettingBinding::dependencies(const kv::Route &)
{
    kv::Registry::instance().lazyPut<SettingController>([] { return new SettingController; });
}

} // namespace placeholder
