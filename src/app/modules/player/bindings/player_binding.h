#pragma once

#include "router/route.h"

// Binding of "/player": registers a Lifecycle at once, and PlayAPI, EmbyAPI and
// PlayerController lazily (clients an earlier page registered are shared).
class PlayerBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
