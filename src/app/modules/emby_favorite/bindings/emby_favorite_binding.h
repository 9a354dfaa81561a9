#pragma once

#include "router/route.h"

// Binding of "/emby-favorite": registers EmbyFavoriteController lazily for re-creation
// (after the route closes a lookup makes a fresh one) and a ServerAPI. The controller uses
// the EmbyAPI that the server's home page registered.
class EmbyFavoriteBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
