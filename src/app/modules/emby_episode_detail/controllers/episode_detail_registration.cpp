#include "episode_detail_registration.h"

#include "emby_episode_detail_controller.h"

#include "registry/registry.h"

EpisodeDetailRegistration::EpisodeDetailRegistration(QObject *parent)
    : QObject(parent)
{
}

EpisodeDetailRegistration::~EpisodeDetailRegistration()
{
    if (!m_owner || !m_controller)
        return;
    auto &registry = kv::Registry::instance();
    // The route may have released it already; never remove another page's controller.
    if (registry.isRegistered<EmbyEpisodeDetailController>(m_tag)
        && registry.tryFind<EmbyEpisodeDetailController>(m_tag) == m_controller)
        registry.remove<EmbyEpisodeDetailController>(m_tag);
}

void EpisodeDetailRegistration::setTag(const QString &tag)
{
    if (m_completed || tag == m_tag)
        return;
    m_tag = tag;
    Q_EMIT tagChanged();
}

void EpisodeDetailRegistration::componentComplete()
{
    m_completed = true;
    auto &registry = kv::Registry::instance();
    if (registry.isRegistered<EmbyEpisodeDetailController>(m_tag)) {
        m_controller = registry.tryFind<EmbyEpisodeDetailController>(m_tag);
    } else {
        m_controller = registry.put(new EmbyEpisodeDetailController(m_tag), m_tag);
        m_owner = true;
    }
    Q_EMIT controllerChanged();
}
