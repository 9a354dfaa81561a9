// The store file as a crash, another program or another version may leave it: read as the
// store reads it (an object, protected values opened) and as the settings service reads its
// keys (servers, settings records). Nothing crashes; a map that parses writes and reads back
// to the same map, and a server that reads writes and reads back to the same server.

#include "models/server.h"
#include "models/settings.h"
#include "secure/protector.h"

#include <QByteArray>
#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void must(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

const kv::secure::Protector *protector()
{
    static const auto instance = kv::secure::Protector::forCurrentUser();
    return instance.get();
}

void open(const kv::Json &value, const char *context)
{
    if (kv::secure::isProtected(value) && protector())
        (void)kv::secure::unprotectValue(*protector(), value, context);
}

template<class R>
void record(const kv::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return;
    const R read = R::deserialize(kv::toQString(it->get<std::string>()));
    must(R::deserialize(read.serialize()) == read, "a settings record does not read back");
}

QByteArray &runFolder()
{
    static QByteArray folder;
    return folder;
}

void removeRunFolder()
{
    if (!runFolder().isEmpty())
        QDir(QString::fromLocal8Bit(runFolder())).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The protector's key file lives in a folder of this run only, removed when it ends.
    const QByteArray temporary = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray folder = temporary + "/kavul-fuzz-store-XXXXXX";
    if (!mkdtemp(folder.data()))
        return 0;
    runFolder() = folder;
    std::atexit(&removeRunFolder);
    qputenv("HOME", folder);
    qputenv("XDG_DATA_HOME", QByteArray(folder) + "/data");
    qputenv("XDG_CONFIG_HOME", QByteArray(folder) + "/config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kv::Json map;
    try {
        map = kv::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const kv::JsonError &) {
        return 0;
    }
    if (!map.is_object())
        return 0;
    must(kv::parse(kv::dump(map)) == map, "the map does not read back");

    if (const auto it = map.find("webdavPassword"); it != map.end())
        open(*it, "webdavPassword");
    if (const auto it = map.find("servers"); it != map.end() && it->is_array()) {
        for (const auto &entry : *it) {
            if (!entry.is_object())
                continue;
            for (const char *member : {"password", "token"}) {
                if (const auto m = entry.find(member); m != entry.end())
                    open(*m, member[0] == 'p' ? "servers.password" : "servers.token");
            }
            try {
                const Server server = Server::fromJson(entry);
                const Server again = Server::fromJson(kv::parse(kv::dump(server.toJson())));
                must(kv::dump(again.toJson()) == kv::dump(server.toJson()), "a server does not read back");
            } catch (const kv::JsonError &) {
            }
        }
    }
    record<PlaySetting>(map, "playSetting");
    record<MpvSetting>(map, "mpvSetting");
    record<LibrarySetting>(map, "librarySetting");
    record<ServerSetting>(map, "serverSetting");
    return 0;
}
