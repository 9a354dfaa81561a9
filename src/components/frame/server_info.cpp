#include "server_info.h"

Q_LOGGING_CATEGORY(lcServerLogo, "kavul.components.server_logo")

std::optional<Server> ServerInfo::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Server>())
        return value.value<Server>();
    return std::nullopt;
}

QString ServerInfo::networkLogo(const Server &server)
{
    // A web address, or a bundled icon from the icon picker, which the picker stores as a
    // data address (the server list shows both).
    const QString logo = server.logo.value_or(QString());
    if (!(logo.startsWith(QLatin1String("http")) || logo.startsWith(QLatin1String("data:image/"))))
        return {};
    return logo;
}

void ServerInfo::logoFailed(const QString &error) const
{
    qCDebug(lcServerLogo).noquote() << "v" << error;
}
