#include "leading_icon_source.h"

#include "models/server.h"
#include "util/image_url.h"

namespace {

std::optional<QString> text(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

bool LeadingIconSource::isUsableLogo(const QString &logo)
{
    return logo.startsWith(QLatin1String("http")) || logo.startsWith(QLatin1String("data:image/"));
}

QString LeadingIconSource::renderLeading(const QVariantMap &server, const QVariant &iconType)
{
    const int type = iconType.isValid() && !iconType.isNull() ? iconType.toInt() : 2;
    const QString logo = text(server, "logo").value_or(QString());
    const QString tag = text(server, "imageTag").value_or(QString());
    const bool hasLogo = isUsableLogo(logo);
    const bool hasAvatar = !tag.isEmpty();

    auto avatar = [&] {
        Server s;
        s.scheme = text(server, "scheme");
        s.host = text(server, "host");
        const QVariant port = server.value(QStringLiteral("port"));
        if (port.isValid() && !port.isNull())
            s.port = port.toInt();
        s.userId = text(server, "userId");
        s.imageTag = tag;
        return getAvatarUrl(s);
    };

    switch (type) {
    case 0:
        return hasAvatar ? avatar() : hasLogo ? logo : QString();
    case 1:
        return hasLogo ? logo : hasAvatar ? avatar() : QString();
    default:
        return {};
    }
}
