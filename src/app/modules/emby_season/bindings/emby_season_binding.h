#pragma once

#include "router/route.h"

// Binding of "/emby-season": registers a fresh EmbySeasonController for each opening, made
// when its page is built and handed to it as `controller`, and a ServerAPI the page does not
// use. The library client is the one the server's home page registered.
class EmbySeasonBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
