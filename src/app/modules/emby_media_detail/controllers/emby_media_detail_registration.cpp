#include "emby_media_detail_registration.h"

#include "emby_media_detail_controller.h"

#include "registry/registry.h"

EmbyMediaDetailRegistration::EmbyMediaDetailRegistration(QObject *parent)
    : QObject(parent)
{
}

EmbyMediaDetailRegistration::~EmbyMediaDetailRegistration()
{
    if (!m_owner || !m_controller)
        return;
    auto &registry = kv::Registry::instance();
    // The route may have released it already; never remove another page's controller.
    if (registry.isRegistered<EmbyMediaDetailController>(m_tag)
        && registry.tryFind<EmbyMediaDetailController>(m_tag) == m_controller)
        registry.remove<EmbyMediaDetailController>(m_tag);
}

void EmbyMediaDetailRegistration::setTag(const QString &tag)
{
    if (m_completed || tag == m_tag)
        return;
    m_tag = tag;
    Q_EMIT tagChanged();
}

void EmbyMediaDetailRegistration::componentComplete()
{
    m_completed = true;
    auto &registry = kv::Registry::instance();
    if (registry.isRegistered<EmbyMediaDetailController>(m_tag)) {
        m_controller = registry.tryFind<EmbyMediaDetailController>(m_tag);
    } else {
        m_controller = registry.put(new EmbyMediaDetailController(m_tag), m_tag);
        m_owner = true;
    }
    Q_EMIT controllerChanged();
}
