#include "emby_media_detail_binding.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "registry/registry.h"

void EmbyMediaDetailBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
}
