#pragma once

#include "router/route.h"

// Binding of "/emby-library": registers ServerAPI lazily, and a fresh EmbyLibraryController
// for each opening, which its page gets as `controller`. The library client is the one the
// server's home page registered.
class EmbyLibraryBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
