/*
 * Ties the controller's registration to the page's lifetime: acquired once the component is
 * complete, released on destruction.
 */
#include "episode_detail_registration.h"

EpisodeDetailRegistration::EpisodeDetailRegistration(QObject *parent)
    : QObject(parent)
{
}

EpisodeDetailRegistration::~EpisodeDetailRegistration()
{
    m_hold.release(m_tag);
}

void EpisodeDetailRegistration::setTag(const QString &tag)
{
    // Frozen after completion, because the destructor must release the tag that was acquired.
    if (m_completed || tag == m_tag)
        return;
    m_tag = tag;
    Q_EMIT tagChanged();
}

void EpisodeDetailRegistration::componentComplete()
{
    m_completed = true;
    m_hold.acquire(m_tag);
    Q_EMIT controllerChanged();
}
