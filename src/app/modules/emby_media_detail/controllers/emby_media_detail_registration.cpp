/*
 * Acquires the hold on the tag once the component is complete, ignores tag changes after that, and
 * so releases on destruction the same tag it acquired.
 */
#include "emby_media_detail_registration.h"

EmbyMediaDetailRegistration::EmbyMediaDetailRegistration(QObject *parent)
    : QObject(parent)
{
}

EmbyMediaDetailRegistration::~EmbyMediaDetailRegistration()
{
    m_hold.release(m_tag);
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
    m_hold.acquire(m_tag);
    Q_EMIT controllerChanged();
}
