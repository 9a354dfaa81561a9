/*
 * Picks a server's list picture as an address, with avatar and logo each able to stand in for the
 * other.
 */
#include "leading_icon_source.h"

#include "util/image_url.h"

bool LeadingIconSource::isUsableLogo(const QString &logo)
{
    return logo.startsWith(QLatin1String("http")) || logo.startsWith(QLatin1String("data:image/"));
}

QString LeadingIconSource::renderLeading(const Server &server, int iconType)
{
    // An absent logo reads as "", which has neither accepted prefix and so counts as unusable.
    const QString logo = server.logo.value_or(QString());
    const bool hasLogo = isUsableLogo(logo);
    const bool hasAvatar = !server.imageTag.value_or(QString()).isEmpty();
    switch (iconType) {
    case 0:
        return hasAvatar ? getAvatarUrl(server) : hasLogo ? logo : QString();
    case 1:
        return hasLogo ? logo : hasAvatar ? getAvatarUrl(server) : QString();
    default:
        return {};
    }
}
