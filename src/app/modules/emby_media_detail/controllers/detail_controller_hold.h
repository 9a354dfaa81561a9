#pragma once

#include "registry/registry.h"

#include <QPointer>
#include <QString>

// A detail page's hold on its controller of type T under a tag (the route's id): acquire
// registers a new T, which runs its onInit, or shares the one a lower page for the same
// tag registered. release removes it (running onClose) only when this hold registered it
// and it is still the one under the tag.
template<class T>
class DetailControllerHold
{
public:
    void acquire(const QString &tag)
    {
        auto &registry = kv::Registry::instance();
        if (registry.isRegistered<T>(tag)) {
            m_controller = registry.tryFind<T>(tag);
        } else {
            m_controller = registry.put(new T(tag), tag);
            m_owner = true;
        }
    }

    void release(const QString &tag)
    {
        if (!m_owner || !m_controller)
            return;
        auto &registry = kv::Registry::instance();
        // The route may have released it already; never remove another page's controller.
        if (registry.isRegistered<T>(tag) && registry.tryFind<T>(tag) == m_controller)
            registry.remove<T>(tag);
    }

    T *controller() const { return m_controller.data(); }
    bool owner() const { return m_owner; }

private:
    QPointer<T> m_controller;
    bool m_owner{false};
};
