#pragma once

#include "router/route.h"

// Binding of "/emby-library-item": registers ServerAPI, EmbyAPI (unless one is registered
// already) lazily, and a fresh EmbyLibraryItemController for each opening, which its page
// gets as `controller`.
class EmbyLibraryItemBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
