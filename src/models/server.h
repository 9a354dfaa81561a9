#pragma once

// A saved Emby server and its alternative addresses, as stored under the store key
// `servers` and in each row of the WebDAV backup. Reading is strict: a value of the wrong
// type (or a bad "date") makes fromJson throw kv::JsonError, and no partial record is given.

#include "json/json.h"
#include "record_fields.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

struct Server;

// clang-format off

// A mirror has no secret field (S). Its "id" is derived from the address whenever it is
// read from JSON.
#define KV_SERVER_MIRROR_FIELDS(X, S)               \
    /* member type             QML type  name */    \
    X(std::optional<QString>,  QString,  id)        \
    X(std::optional<QString>,  QString,  remark)    \
    X(std::optional<QString>,  QString,  scheme)    \
    X(std::optional<QString>,  QString,  host)      \
    X(std::optional<int>,      int,      port)      \
    X(std::optional<bool>,     bool,     isVisible) \
    X(std::optional<bool>,     bool,     isDefault)

// clang-format on

struct ServerMirror
{
    Q_GADGET
    QML_VALUE_TYPE(serverMirror)
    KV_RECORD_FIELDS_WITH_SECRETS(ServerMirror, KV_SERVER_MIRROR_FIELDS)

    std::optional<QString> latency; // "123ms", set by the mirror page; never stored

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
KV_RECORD_LIST(ServerMirror)

// kv::fromJson / kv::toJson of these records go through their own fromJson / toJson.
template<>
struct kv::JsonValue<ServerMirror>
{
    static ServerMirror read(const Json &v) { return ServerMirror::fromJson(v); }
    static Json write(const ServerMirror &m) { return m.toJson(); }
};


// clang-format off

// S: what QML never reads (no view needs the credentials).
#define KV_SERVER_FIELDS(X, S)                                                         \
    /* member type                              QML type                   name */     \
    X(std::optional<QString>,                   QString,                   id)         \
    X(std::optional<QString>,                   QString,                   name)       \
    X(std::optional<QString>,                   QString,                   version)    \
    X(std::optional<QString>,                   QString,                   remark)     \
    X(std::optional<QString>,                   QString,                   host)       \
    X(std::optional<int>,                       int,                       port)       \
    X(std::optional<QString>,                   QString,                   scheme)     \
    X(std::optional<QString>,                   QString,                   username)   \
    S(std::optional<QString>,                   QString,                   password)   \
    X(std::optional<QString>,                   QString,                   userId)     \
    S(std::optional<QString>,                   QString,                   token)      \
    X(std::optional<QString>,                   QString,                   logo)       \
    X(std::optional<QString>,                   QString,                   imageTag)   \
    X(std::optional<kv::DateTime>,              QDateTime,                 date)       \
    X(std::optional<QStringList>,               QStringList,               showLibraryIds) \
    X(std::optional<QStringList>,               QStringList,               sortLibraryIds) \
    X(std::optional<std::vector<ServerMirror>>, std::vector<ServerMirror>, mirrors)

// clang-format on

struct Server
{
    Q_GADGET
    QML_VALUE_TYPE(server)
    KV_RECORD_FIELDS_WITH_SECRETS(Server, KV_SERVER_FIELDS)

    // Derived from the address and the user name, never part of the JSON.
    Q_PROPERTY(QString serverKey READ readServerKey)

public:
    std::optional<QString> serverKey;
    QString readServerKey() const { return serverKey.value_or(QString()); }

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

KV_RECORD_LIST(Server)
