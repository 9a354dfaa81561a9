#pragma once

#include "json/json.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// One icon of the icon picker's two sets.
struct ServerIconData
{
    std::optional<QString> name;
    std::optional<QString> url;

    static constexpr auto jsonFields()
    {
        return std::tuple{kv::field("name", &ServerIconData::name), kv::field("url", &ServerIconData::url)};
    }

    static ServerIconData fromJson(const kv::Json &json) { return kv::fromJson<ServerIconData>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }
    QVariantMap toVariant() const;

    friend bool operator==(const ServerIconData &, const ServerIconData &) = default;
};

// The "icons" list of an icon file: {"icons": [{"name": .., "url": ..}, ..]}, other keys
// ignored. Throws kv::JsonError when the text is not such an object.
std::vector<ServerIconData> parseServerIcons(const QByteArray &bytes);
