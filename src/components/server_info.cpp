#include "server_info.h"

Q_LOGGING_CATEGORY(lcServerLogo, "kavul.components.server_logo")

std::optional<Server> ServerInfo::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Server>())
        return value.value<Server>();
    return std::nullopt;
}

QString ServerInfo::networkLogo(const QVariant &server) const
{
    const auto s = fromVariant(server);
    // A web address, or a bundled icon from the icon picker, which the picker stores as a
    // data address (the server list shows both).
    if (!s || !s->logo
        || !(s->logo->startsWith(QLatin1String("http")) || s->logo->startsWith(QLatin1String("data:image/"))))
        return {};
    return *s->logo;
}

QString ServerInfo::remark(const QVariant &server) const
{
    const auto s = fromVariant(server);
    return s ? s->remark.value_or(QString()) : QString();
}

QString ServerInfo::username(const QVariant &server) const
{
    const auto s = fromVariant(server);
    return s ? s->username.value_or(QString()) : QString();
}

void ServerInfo::logoFailed(const QString &error) const
{
    qCDebug(lcServerLogo).noquote() << "v" << error;
}
