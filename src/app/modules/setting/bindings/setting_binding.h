#pragma once

#include "router/route.h"

// Binding of the nine settings routes: registers SettingController lazily. The registry
// ignores a type already registered, so every settings page shares the instance that the
// first lookup made ("/setting", which owns it).
class SettingBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override;
    QVariantMap pageProperties(const kv::Route &route) override;
};
