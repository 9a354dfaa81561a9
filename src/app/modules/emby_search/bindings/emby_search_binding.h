#pragma once

#include "router/route.h"

// Binding of "/emby-search": registers EmbyAPI (kept when one is registered already) and
// EmbySearchController lazily.
class EmbySearchBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
