#pragma once

// The file side of kv::Store. Lives on the store's own thread; every call runs there, one
// after another, in the order the store posted them.

#include "store.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kv::secure {
class Protector;
}

namespace kv::file {
class ExclusiveLock;
}

namespace kv::detail {

// One value of the map. The map shares it with the snapshots handed to the worker and never
// changes it; `encoded` is filled and read on the worker thread only.
struct StoredValue
{
    explicit StoredValue(Json value) : json(std::move(value)) {}
    Json json;
    mutable std::optional<std::string> encoded;
};

struct OpenResult
{
    bool ok{false};
    bool inUse{false}; // another process has the files open
    QString error;
    StoreEntries entries;
};

class StoreWorker : public QObject
{
    Q_OBJECT

public:
    StoreWorker(QString filePath, QString backupPath, QString lockPath, std::vector<Store::SecretField> secrets);

    OpenResult open();
    // Writes the main file; gives false, with the reason in `error` when given, when it failed.
    bool writeMain(const StoreEntries &entries, QString *error = nullptr);
    // Replaces the backup with the bytes of the last main write.
    void writeBackup();

private:
    QByteArray encode(const StoreEntries &entries);
    void removeStrayTemporaries() const;
    bool isSecret(const std::string &key) const;
    Json protect(const std::string &key, const Json &value, bool &ok);
    void unprotect(Json &map) const;
    bool writeBytes(const QByteArray &bytes, QString *error);

    QString m_filePath;
    QString m_backupPath;
    QString m_lockPath;
    std::shared_ptr<const file::ExclusiveLock> m_inUse; // held from open on
    std::vector<Store::SecretField> m_secrets;
    QByteArray m_lastBytes;
    // The encoded value of each key as the last successful write put it in the file: a
    // credential that cannot be protected now keeps this form (or stays out of the file).
    std::unordered_map<std::string, std::string> m_written;
    std::unordered_map<std::string, std::string> m_kept; // kept forms of the write under way

    // Sealed forms of the last write, by context and clear text: an unchanged credential is
    // not protected anew on every write, and its bytes in the file stay the same.
    using SealedForms = std::unordered_map<std::string, std::vector<Json>>;
    std::map<std::string, SealedForms> m_sealed;
    std::shared_ptr<const secure::Protector> m_sealedWith;
};

} // namespace kv::detail
