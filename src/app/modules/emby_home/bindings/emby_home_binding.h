#pragma once

#include "router/route.h"

// Binding of "/emby-home": registers EmbyAPI and EmbyHomeController lazily. The controller
// is registered for re-creation: after the route closes, a lookup makes a fresh one. The
// page gets the controller as `controller`.
class EmbyHomeBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
