#pragma once

#include "router/route.h"

// Binding of "/fvp-player": registers PlayAPI, EmbyAPI and FvpPlayerController lazily; a
// client an earlier screen registered stays registered and is shared.
class FvpPlayerBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
