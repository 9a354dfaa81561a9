#pragma once

#include "router/route.h"

// Binding of "/emby-library-item": registers ServerAPI, EmbyAPI (unless one is registered
// already) and EmbyLibraryItemController lazily.
class EmbyLibraryItemBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
};
