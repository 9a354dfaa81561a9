#pragma once

// What the settings tests share: a settings service on a store in a temporary home (its
// temporary folder inside that home too), the server list's controller with a scheduler
// the tests run by hand, and the store file read back.

#include "../home/home_test_support.h"

#include "controllers/setting_controller.h"

namespace settingtest {

using namespace hometest;

// The store file as JSON, once every requested write is on disk.
inline kv::Json storeFile(PrefsService *prefs)
{
    runTask(prefs->storage()->flush());
    QFile file(prefs->storage()->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return kv::Json();
    return kv::parse(file.readAll());
}

inline QByteArray storeBytes(PrefsService *prefs)
{
    runTask(prefs->storage()->flush());
    QFile file(prefs->storage()->filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stored record's text parsed back, or null when the key is not in the file.
inline kv::Json storedRecord(PrefsService *prefs, const char *key)
{
    const kv::Json json = storeFile(prefs);
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return kv::Json();
    return kv::parse(it->get<std::string>());
}

// Sends the process's temporary folder into `home`, before anything is cached there.
inline void useTemporaryFolderIn(const QString &home)
{
    const QString tmp = home + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
}

} // namespace settingtest
