#include "emby_episode_detail_binding.h"

#include "api/emby_api.h"
#include "api/play_api.h"
#include "registry/registry.h"

void EmbyEpisodeDetailBinding::dependencies(const kv::Route &)
{
    auto &registry = kv::Registry::instance();
    registry.lazyPut<PlayAPI>([] { return new PlayAPI; });
    registry.lazyPut<EmbyAPI>([] { return new EmbyAPI; });
}
