#pragma once

#include "router/route.h"

// Binding of "/emby-episode-detail": registers PlayAPI and EmbyAPI lazily (an instance an
// earlier route registered is used instead). The page registers its controller itself.
class EmbyEpisodeDetailBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
};
