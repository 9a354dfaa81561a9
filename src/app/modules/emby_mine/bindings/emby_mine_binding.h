#pragma once

#include "router/route.h"

// Binding of "/emby-mine", "/emby-library-setting", "/emby-change-password" and
// "/emby-mirror": registers ServerAPI and EmbyMineController lazily, so the four pages
// share the controller the user page made. The library page also gets the home page's
// libraries (`home`).
class EmbyMineBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
