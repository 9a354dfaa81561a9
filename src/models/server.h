#pragma once

// A saved Emby server and its alternative addresses, as stored under the store key
// `servers` and in each row of the WebDAV backup. Reading is strict: a value of the wrong
// type (or a bad "date") makes fromJson throw kv::JsonError, and no partial record is given.

#include "json/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct Server;

struct ServerMirror
{
    std::optional<QString> id; // derived from the address whenever read from JSON
    std::optional<QString> remark;
    std::optional<QString> scheme;
    std::optional<QString> host;
    std::optional<int> port;
    std::optional<bool> isVisible;
    std::optional<bool> isDefault;
    std::optional<QString> latency; // "123ms", set by the mirror page; never stored

    static constexpr auto jsonFields()
    {
        using R = ServerMirror;
        return std::tuple{kv::field("id", &R::id),         kv::field("remark", &R::remark),
                          kv::field("scheme", &R::scheme), kv::field("host", &R::host),
                          kv::field("port", &R::port),     kv::field("isVisible", &R::isVisible),
                          kv::field("isDefault", &R::isDefault)};
    }

    // The stored "id" is not read: the id is that of the mirror's address.
    static ServerMirror fromJson(const kv::Json &json);
    kv::Json toJson() const;

    // The server's own address as a mirror entry (visible, not the default).
    static ServerMirror fromServer(const Server &server);

    struct Changes
    {
        std::optional<QString> host{};
        std::optional<int> port{};
        std::optional<QString> remark{};
        std::optional<QString> scheme{};
    };
    // Replaces the address and remark; id, flags and latency are copied unchanged.
    ServerMirror copyWith(const Changes &changes) const;

    friend bool operator==(const ServerMirror &, const ServerMirror &) = default;
};

// kv::fromJson / kv::toJson of these records go through their own fromJson / toJson.
template<>
struct kv::JsonValue<ServerMirror>
{
    static ServerMirror read(const Json &v) { return ServerMirror::fromJson(v); }
    static Json write(const ServerMirror &m) { return m.toJson(); }
};


struct Server
{
    std::optional<QString> id;
    std::optional<QString> serverKey; // derived, never part of the JSON
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QString> remark;
    std::optional<QString> scheme;
    std::optional<QString> host;
    std::optional<int> port;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> logo;
    std::optional<QString> userId;
    std::optional<QString> token;
    std::optional<QString> imageTag;
    std::optional<kv::DateTime> date;
    std::optional<QStringList> showLibraryIds;
    std::optional<QStringList> sortLibraryIds;
    std::optional<std::vector<ServerMirror>> mirrors;

    static constexpr auto jsonFields()
    {
        using R = Server;
        return std::tuple{kv::field("id", &R::id),
                          kv::field("name", &R::name),
                          kv::field("version", &R::version),
                          kv::field("remark", &R::remark),
                          kv::field("host", &R::host),
                          kv::field("port", &R::port),
                          kv::field("scheme", &R::scheme),
                          kv::field("username", &R::username),
                          kv::field("password", &R::password),
                          kv::field("userId", &R::userId),
                          kv::field("token", &R::token),
                          kv::field("logo", &R::logo),
                          kv::field("imageTag", &R::imageTag),
                          kv::field("date", &R::date),
                          kv::field("showLibraryIds", &R::showLibraryIds),
                          kv::field("sortLibraryIds", &R::sortLibraryIds),
                          kv::field("mirrors", &R::mirrors)};
    }

    // Lists start empty and fill when the key holds a list; serverKey is derived.
    static Server fromJson(const kv::Json &json);
    kv::Json toJson() const;

    // Only these fields can be replaced; an absent change keeps the current value, so
    // nothing can be cleared, and the address (hence serverKey) never changes.
    struct Changes
    {
        std::optional<kv::DateTime> date{};
        std::optional<QString> id{};
        std::optional<QString> imageTag{};
        std::optional<std::vector<ServerMirror>> mirrors{};
        std::optional<QString> name{};
        std::optional<QString> password{};
        std::optional<QStringList> showLibraryIds{};
        std::optional<QStringList> sortLibraryIds{};
        std::optional<QString> token{};
        std::optional<QString> userId{};
        std::optional<QString> version{};
    };
    Server copyWith(const Changes &changes) const;

    friend bool operator==(const Server &, const Server &) = default;
};

// Base64 of the UTF-8 text username "@" scheme "://" host ":" port (absent parts "null").
QString encodeServerRemark(const Server &server);
// The id of a mirror at this address: the key of a server without a user name.
QString mirrorId(const std::optional<QString> &scheme, const std::optional<QString> &host,
                 const std::optional<int> &port);
// Index of the first server whose key equals `key`, or nullopt.
std::optional<qsizetype> decodeServerRemark(const QString &key, const std::vector<Server> &servers);

template<>
struct kv::JsonValue<Server>
{
    static Server read(const Json &v) { return Server::fromJson(v); }
    static Json write(const Server &s) { return s.toJson(); }
};
