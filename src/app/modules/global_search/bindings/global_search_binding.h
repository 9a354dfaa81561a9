#pragma once

#include "router/route.h"

// Binding of "/global-search": registers GlobalSearchController lazily. No library client:
// the search makes one per server.
class GlobalSearchBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
