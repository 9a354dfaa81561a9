/*
 * Reads and writes the saved server and mirror records by walking their field tables, and derives
 * the keys that identify them. Reading first checks for an object, then fills the fields, and only
 * then computes the key, which depends on the address just read. Looking up a server by key runs
 * the same derivation again.
 */
#include "server.h"

#include "copy_with.h"

#include <cstring>

namespace {

using models::take;

// Reads every field of the table but `skip`, strictly.
template<class R>
void readFields(R &record, const kv::Json &object, const char *skip = nullptr)
{
    std::apply(
        [&](const auto &...f) {
            auto one = [&](const auto &field) {
                // Compares the characters, as equal key texts need not share one address.
                if (!skip || std::strcmp(field.key, skip) != 0)
                    kv::detail::readField(record, object, field);
            };
            (one(f), ...);
        },
        R::jsonFields());
}

template<class R>
kv::Json writeFields(const R &record)
{
    kv::Json object = kv::Json::object();
    std::apply([&](const auto &...f) { (kv::detail::writeField(record, object, f), ...); }, R::jsonFields());
    return object;
}

// Runs before any field lookup, so a list or a number is reported as a whole.
void requireObject(const kv::Json &json)
{
    if (!json.is_object())
        kv::detail::fail(nullptr, "object", json);
}

QString partOf(const std::optional<QString> &part)
{
    return part ? *part : QStringLiteral("null");
}

QString keyOf(const std::optional<QString> &username, const std::optional<QString> &scheme,
              const std::optional<QString> &host, const std::optional<int> &port)
{
    const QString text = partOf(username) + QLatin1Char('@') + partOf(scheme) + QStringLiteral("://") + partOf(host)
                         + QLatin1Char(':') + (port ? QString::number(*port) : QStringLiteral("null"));
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

ServerMirror ServerMirror::fromJson(const kv::Json &json)
{
    requireObject(json);
    ServerMirror mirror;
    // Skipping "id" also means that a stored id of the wrong type cannot make the read fail.
    readFields(mirror, json, "id");
    mirror.id = mirrorId(mirror.scheme, mirror.host, mirror.port);
    return mirror;
}

kv::Json ServerMirror::toJson() const
{
    return writeFields(*this);
}

ServerMirror ServerMirror::fromServer(const Server &server)
{
    ServerMirror mirror;
    mirror.remark = server.remark;
    mirror.scheme = server.scheme;
    mirror.host = server.host;
    mirror.port = server.port;
    mirror.isVisible = true;
    mirror.isDefault = false;
    // The user name is left out, so two accounts at one address give the same mirror id.
    mirror.id = mirrorId(mirror.scheme, mirror.host, mirror.port);
    return mirror;
}

ServerMirror ServerMirror::copyWith(const Changes &c) const
{
    ServerMirror mirror = *this;
    take(mirror.host, c.host);
    take(mirror.port, c.port);
    take(mirror.remark, c.remark);
    take(mirror.scheme, c.scheme);
    return mirror;
}

Server Server::fromJson(const kv::Json &json)
{
    requireObject(json);
    static constexpr const char *lists[] = {"showLibraryIds", "sortLibraryIds", "mirrors"};
    // A list key holding anything but a list is passed over, as if it were absent.
    const kv::Json *source = &json;
    kv::Json trimmed;
    for (const char *key : lists) {
        const auto it = json.find(key);
        if (it != json.end() && !it->is_null() && !it->is_array()) {
            // The input is const, so the first bad key makes a copy and later ones are erased from
            // that same copy. `it` points into the input and is not affected by the erase.
            if (source == &json) {
                trimmed = json;
                source = &trimmed;
            }
            trimmed.erase(key);
        }
    }

    Server server;
    readFields(server, *source);
    // A null or missing list becomes an empty one, so hasShowLibraryIds and its like are true even
    // without entries.
    if (!server.showLibraryIds)
        server.showLibraryIds.emplace();
    if (!server.sortLibraryIds)
        server.sortLibraryIds.emplace();
    if (!server.mirrors)
        server.mirrors.emplace();
    server.serverKey = encodeServerRemark(server);
    return server;
}

// Writes password and token too: the secret fields are kept from QML, not from jsonFields().
kv::Json Server::toJson() const
{
    return writeFields(*this);
}

Server Server::copyWith(const Changes &c) const
{
    Server server = *this;
    take(server.date, c.date);
    take(server.id, c.id);
    take(server.imageTag, c.imageTag);
    take(server.mirrors, c.mirrors);
    take(server.name, c.name);
    take(server.password, c.password);
    take(server.showLibraryIds, c.showLibraryIds);
    take(server.sortLibraryIds, c.sortLibraryIds);
    take(server.token, c.token);
    take(server.userId, c.userId);
    take(server.version, c.version);
    return server;
}

QString encodeServerRemark(const Server &server)
{
    return keyOf(server.username, server.scheme, server.host, server.port);
}

QString mirrorId(const std::optional<QString> &scheme, const std::optional<QString> &host,
                 const std::optional<int> &port)
{
    return keyOf(std::nullopt, scheme, host, port);
}

// Derives each key afresh instead of reading serverKey, which is unset in a Server that fromJson
// did not build.
std::optional<qsizetype> decodeServerRemark(const QString &key, const std::vector<Server> &servers)
{
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (encodeServerRemark(servers[i]) == key)
            return qsizetype(i);
    }
    return std::nullopt;
}
