#pragma once

#include "router/route.h"

// Binding of "/emby-season": registers EmbySeasonController lazily (the page's lookup makes
// it) and a ServerAPI the page does not use. The library client is the one the server's
// home page registered.
class EmbySeasonBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
};
