#include "server_icon_data.h"

QVariantMap ServerIconData::toVariant() const
{
    return {{QStringLiteral("name"), name.value_or(QString())}, {QStringLiteral("url"), url.value_or(QString())}};
}

std::vector<ServerIconData> parseServerIcons(const QByteArray &bytes)
{
    const kv::Json json = kv::parse(bytes);
    if (!json.is_object())
        throw kv::JsonError(std::string("expected an object, got ") + kv::typeName(json));
    const auto icons = json.find("icons");
    if (icons == json.end())
        throw kv::JsonError("no \"icons\" list");
    return kv::fromJson<std::vector<ServerIconData>>(*icons);
}
