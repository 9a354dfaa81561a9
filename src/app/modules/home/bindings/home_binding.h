#pragma once

#include "router/route.h"

// Binding of "/home", "/save-server" and "/select-icon": registers ServerAPI and
// HomeController lazily. It runs again for each of the three routes; the registry ignores
// a type that is already registered, so the three screens share one controller.
class HomeBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
