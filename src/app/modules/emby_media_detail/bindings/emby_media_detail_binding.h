#pragma once

#include "router/route.h"

// Binding of "/emby-media-detail/:id": registers EmbyAPI and PlayAPI lazily (clients an
// earlier route registered are used instead) and the page's EmbyMediaDetailController under
// the item's id, which the page gets as `controller`.
class EmbyMediaDetailBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
