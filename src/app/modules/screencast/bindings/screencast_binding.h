#pragma once

#include "router/route.h"

// Binding of "/screencast": a PlayAPI (kept when the opening page registered one, which it
// has pointed at the server) and the ScreencastController, each made at its first lookup.
class ScreencastBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
