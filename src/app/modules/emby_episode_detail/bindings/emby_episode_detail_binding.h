#pragma once

#include "router/route.h"

// Binding of "/emby-episode-detail": registers PlayAPI and EmbyAPI lazily (an instance an
// earlier route registered is used instead) and the page's EmbyEpisodeDetailController under
// the episode's id, which the page gets as `controller`.
class EmbyEpisodeDetailBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
