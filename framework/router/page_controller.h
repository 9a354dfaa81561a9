#pragma once

#include "registry/registry.h"
#include "route.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace kv {

// A page's own controller, registered under its route instance's tag: made at its first
// lookup, never shared with another page of the same route, released when that route closes.
template<class T>
void lazyPutPageController(const Route &route, std::function<T *()> factory)
{
    Registry::instance().lazyPut<T>(std::move(factory), route.instanceTag());
}

// Throws NotRegistered when the route's binding registered none.
template<class T>
T *findPageController(const Route &route)
{
    return Registry::instance().find<T>(route.instanceTag());
}

// The initial properties that hand a page its controller (`required property T controller`).
inline QVariantMap controllerProperty(QObject *controller)
{
    return {{QStringLiteral("controller"), QVariant::fromValue(controller)}};
}

} // namespace kv
