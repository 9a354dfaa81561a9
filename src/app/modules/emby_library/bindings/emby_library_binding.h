#pragma once

#include "router/route.h"

// Binding of "/emby-library": registers ServerAPI and EmbyLibraryController lazily. The
// library client is the one the server's home page registered.
class EmbyLibraryBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
};
