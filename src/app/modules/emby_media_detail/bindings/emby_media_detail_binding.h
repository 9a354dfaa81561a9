#pragma once

#include "router/route.h"

// Binding of "/emby-media-detail/:id": registers EmbyAPI and PlayAPI lazily; clients an
// earlier route registered are used instead. The page makes and registers its controller.
class EmbyMediaDetailBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
};
