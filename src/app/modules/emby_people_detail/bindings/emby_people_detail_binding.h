#pragma once

#include "router/route.h"

// Binding of "/emby-people-detail": registers EmbyAPI lazily (kept when one is registered
// already) and an EmbyPeopleDetailController at once under the tag = the route parameter
// id (person cards always give it), which the page gets as `controller`.
class EmbyPeopleDetailBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
