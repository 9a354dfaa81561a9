#pragma once

#include <QObject>

namespace kv {

// Base of objects kept in the service registry (API clients, controllers). The registry
// calls onInit() right after it creates or takes the object, and onClose() when it lets
// the object go (its route closed, remove(), reset()); the object is deleted afterwards.
class Service : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void onInit() {}
    virtual void onClose() {}
};

} // namespace kv
