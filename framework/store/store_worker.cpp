/*
 * Loads a store's JSON map from its main file or, failing that, its backup, and writes it back
 * with the credentials sealed. open takes the process lock, clears leftovers, parses the map and
 * turns sealed values into clear text before it hands out the entries. writeMain encodes the
 * entries, sealing secret fields on the way, replaces the file and only then records what was
 * written. writeBackup reuses those recorded bytes, so it belongs after a successful writeMain.
 * The sealed forms are remembered between writes, which relies on calls running one after another.
 */
#include "store_worker.h"

#include "store_file.h"
#include "secure/protector.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStore, "kavul.store")

namespace kv::detail {

namespace {

// The map when `bytes` hold a JSON object; nullopt for bad UTF-8, bad JSON or another kind.
std::optional<Json> parseObject(const QByteArray &bytes)
{
    try {
        Json value = kv::parse(bytes);
        if (value.is_object())
            return value;
    } catch (const JsonError &) {
    }
    return std::nullopt;
}

// A missing, unreadable or empty file gives the same empty result, which open takes as having no
// backup.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// First free name of the form "<path>.corrupt", "<path>.corrupt.1", ...
QString asideName(const QString &path)
{
    // With "x.corrupt" and "x.corrupt.1" present, the loop stops at "x.corrupt.2".
    QString name = path + QStringLiteral(".corrupt");
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = path + QStringLiteral(".corrupt.") + QString::number(i);
    return name;
}

// Copies and does not move, so the original stays in place until a rewrite replaces it. A failed
// copy is only logged, and open goes on.
void keepAside(const QString &path)
{
    const QString aside = asideName(path);
    if (QFile::copy(path, aside))
        qCWarning(lcStore) << "unreadable store kept as" << aside;
    else
        qCWarning(lcStore) << "unreadable store could not be kept as" << aside;
}

// Sealing and opening must use the same context, so both get it here. Key "accounts" with member
// "password" gives "accounts.password"; without a member it is just "accounts".
std::string contextOf(const Store::SecretField &field)
{
    return field.member.empty() ? field.key : field.key + "." + field.member;
}

} // namespace

StoreWorker::StoreWorker(QString filePath, QString backupPath, QString lockPath,
                         std::vector<Store::SecretField> secrets)
    : m_filePath(std::move(filePath))
    , m_backupPath(std::move(backupPath))
    , m_lockPath(std::move(lockPath))
    , m_secrets(std::move(secrets))
{
}

OpenResult StoreWorker::open()
{
    OpenResult result;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Each process rewrites the whole map: a second one on the same files would undo the
    // first one's changes with every write of its own, so only one may have them open.
    bool busy = false;
    QString lockError;
    m_inUse = file::holdForProcess(m_lockPath, &busy, &lockError);
    // This return comes before removeStrayTemporaries, since a temporary in the folder may belong
    // to a write that the other copy has under way.
    if (busy) {
        result.inUse = true;
        result.error = QStringLiteral("%1 is in use by another running copy of the program")
                           .arg(QDir::toNativeSeparators(m_filePath));
        return result;
    }
    // A lock file that cannot be opened does not stop the store: it opens with only this warning.
    if (!m_inUse)
        qCWarning(lcStore) << "no lock on" << m_lockPath << lockError << "- another copy of the program is not kept out";
    removeStrayTemporaries();
    // Read-write without truncation creates a missing file and keeps an existing one; a link
    // in its place is read, never followed to create a file.
    QString openError;
    const std::optional<QByteArray> read = file::readOrCreate(m_filePath, &openError);
    if (!read) {
        result.error = QStringLiteral("cannot open %1: %2").arg(m_filePath, openError);
        return result;
    }
    const QByteArray &bytes = *read;

    Json map = Json::object();
    bool rewrite = false;
    if (bytes.isEmpty()) {
        // Empty after a crash as well as on a fresh start: a good backup still holds the store.
        const QByteArray backup = readAll(m_backupPath);
        // A backup holding an empty object recovers nothing and needs no copy, so it counts as a
        // fresh start. One that does not parse is kept aside, because writeBackup below will
        // overwrite it.
        if (auto recovered = parseObject(backup); recovered && !recovered->empty()) {
            qCWarning(lcStore) << "Empty box, recovering backup file";
            map = std::move(*recovered);
        } else if (!backup.isEmpty() && !recovered) {
            keepAside(m_backupPath);
        }
        rewrite = true;
    } else if (auto parsed = parseObject(bytes)) {
        map = std::move(*parsed);
    } else {
        qCWarning(lcStore) << "Corrupted box, recovering backup file";
        if (!QFileInfo::exists(m_backupPath)) {
            // Never through a link to a missing file: a new file only.
            QFile created(m_backupPath);
            created.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
        const QByteArray backup = readAll(m_backupPath);
        if (!backup.isEmpty()) {
            std::optional<Json> value;
            try {
                value = kv::parse(backup);
            } catch (const JsonError &) {
            }
            // A backup that holds a plain null is passed over without a warning; other content
            // that is not an object is logged.
            if (value && value->is_object())
                map = std::move(*value);
            else if (!value || !value->is_null())
                qCWarning(lcStore) << "Can not recover Corrupted box";
        }
        // The damaged file is copied aside only when the backup gave no entries. Otherwise the
        // recovered map simply replaces it.
        if (map.empty())
            keepAside(m_filePath);
        rewrite = true;
    }

    // Must run before the entries are built: from then on each value is shared and constant. A
    // rewrite below seals the clear text again through encode.
    unprotect(map);
    result.entries.reserve(map.size());
    for (auto &[key, value] : map.items())
        result.entries.emplace_back(key, std::make_shared<const StoredValue>(std::move(value)));
    // The backup is replaced only after the main file was written, so a failed write leaves the
    // old backup alone. The result is ok even then, since the entries in memory are usable.
    if (rewrite && writeMain(result.entries))
        writeBackup();
    result.ok = true;
    return result;
}

void StoreWorker::removeStrayTemporaries() const
{
    const QFileInfo main(m_filePath);
    const QString backupName = QFileInfo(m_backupPath).fileName();
    QDir folder = main.absoluteDir();
    // Hidden is needed for store names that start with a point, which the listing would otherwise
    // leave out on POSIX.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file::isTemporaryName(name, main.fileName()) || file::isTemporaryName(name, backupName)) {
            if (folder.remove(name))
                qCInfo(lcStore) << "removed" << name << "left by an interrupted write";
        }
    }
}

bool StoreWorker::writeMain(const StoreEntries &entries, QString *error)
{
    const QByteArray bytes = encode(entries);
    QString reason;
    if (!writeBytes(bytes, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Everything from here on describes the file as it now stands. A failed write returns earlier,
    // so the last bytes and the protected forms of the previous good write survive it.
    m_lastBytes = bytes;
    m_written.clear();
    for (const auto &[key, value] : entries) {
        // Only keys with a secret field are remembered, as the others can be encoded again at any
        // time. A secret key with neither form was left out of the file and gets no record.
        if (!isSecret(key))
            continue;
        if (value->encoded)
            m_written[key] = *value->encoded;
        else if (auto kept = m_kept.find(key); kept != m_kept.end())
            m_written[key] = kept->second;
    }
    m_kept.clear();
    return true;
}

// The error pointer must not be null here, unlike in writeMain, because the log lines read it.
bool StoreWorker::writeBytes(const QByteArray &bytes, QString *error)
{
    // A link in the file's place is replaced by the write, not written through: there is no
    // file of the store's own to lock yet.
    const bool link = file::isLink(m_filePath);
    // For a link the lock stays empty on purpose, so the test below looks at both. The lock lives
    // until this function returns and so covers the whole replacement.
    const auto lock = link ? std::optional<file::ExclusiveLock>()
                           : file::ExclusiveLock::take(m_filePath, file::kLockWaitMs, error);
    if (!lock && !link) {
        qCWarning(lcStore) << "store write failed: cannot lock" << m_filePath << *error;
        return false;
    }
    if (!file::replaceFile(m_filePath, bytes, error)) {
        qCWarning(lcStore) << "store write failed:" << m_filePath << *error;
        return false;
    }
    return true;
}

// Before the first successful writeMain there are no bytes to copy, and the backup would be
// replaced by an empty file.
void StoreWorker::writeBackup()
{
    QString error;
    if (!file::replaceFile(m_backupPath, m_lastBytes, &error))
        qCWarning(lcStore) << "backup write failed:" << m_backupPath << error;
}

QByteArray StoreWorker::encode(const StoreEntries &entries)
{
    // Only an estimate for reserve: 2 for the braces and 8 per entry for quotes, colon, comma and
    // some escapes. The key "a" with the value true counts 2 + 1 + 4 + 8 = 15 for the 10 bytes of
    // {"a":true}.
    std::size_t size = 2;
    // Runs parallel to the entries, with a null pointer for a key left out. The pointers stay
    // valid because the entries outlive the call and an unordered_map does not move its elements
    // when it grows.
    std::vector<const std::string *> encoded;
    encoded.reserve(entries.size());
    for (const auto &[key, value] : entries) {
        // The JSON of an entry does not change, so its text is made once and reused by later
        // writes. When protection fails the text stays unset, and the next write tries again.
        if (!value->encoded) {
            if (isSecret(key)) {
                bool ok = true;
                Json out = protect(key, value->json, ok);
                if (!ok) {
                    // Everything else is written; this key keeps its last protected form.
                    const auto last = m_written.find(key);
                    // With no earlier protected form the key is left out, so that its clear text
                    // does not reach the file.
                    if (last == m_written.end()) {
                        encoded.push_back(nullptr);
                        continue;
                    }
                    m_kept[key] = last->second;
                    encoded.push_back(&m_kept[key]);
                    size += key.size() + last->second.size() + 8;
                    continue;
                }
                value->encoded = kv::dump(out);
            } else {
                value->encoded = kv::dump(value->json);
            }
        }
        encoded.push_back(&*value->encoded);
        size += key.size() + value->encoded->size() + 8;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    bytes.append('{');
    bool first = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!encoded[i])
            continue;
        // The comma depends on what was written, not on the index: with a = 1, b left out and c =
        // 3 the result is {"a":1,"c":3}.
        if (!first)
            bytes.append(',');
        first = false;
        // Dumping the key as a JSON string adds the quotes and escapes.
        const std::string name = kv::dump(Json(entries[i].first));
        bytes.append(name.data(), qsizetype(name.size()));
        bytes.append(':');
        bytes.append(encoded[i]->data(), qsizetype(encoded[i]->size()));
    }
    bytes.append('}');
    return bytes;
}

bool StoreWorker::isSecret(const std::string &key) const
{
    return std::any_of(m_secrets.begin(), m_secrets.end(), [&](const auto &field) { return field.key == key; });
}

// The caller sets ok to true beforehand, as it is only ever cleared here. When it comes back
// false, the returned null is no value and must not be written.
Json StoreWorker::protect(const std::string &key, const Json &value, bool &ok)
{
    auto protector = secure::Protector::forCurrentUser();
    if (!protector) {
        ok = false;
        qCWarning(lcStore) << "a credential cannot be protected: its last protected form is kept";
        return nullptr;
    }
    // Forms sealed by another protector are dropped, so that the file does not mix them with new
    // ones. The comparison is by pointer.
    if (protector != m_sealedWith) {
        m_sealed.clear();
        m_sealedWith = protector;
    }

    // The n-th use of a clear text takes the n-th sealed form the last write made of it.
    auto sealOne = [&](const std::string &plain, const std::string &context, SealedForms &previous,
                       SealedForms &next) -> Json {
        const auto &old = previous[plain];
        auto &fresh = next[plain];
        // Say the last write sealed "x" twice, as S1 and S2. The first use now finds 0 < 2 and
        // takes S1, the second takes S2, and the third finds 2 < 2 false and is sealed anew.
        if (fresh.size() < old.size()) {
            fresh.push_back(old[fresh.size()]);
            return fresh.back();
        }
        auto sealed = secure::protectValue(*protector, plain, context);
        if (!sealed) {
            ok = false;
            qCWarning(lcStore) << "a credential cannot be protected: its last protected form is kept";
            return nullptr;
        }
        fresh.push_back(*sealed);
        return std::move(*sealed);
    };

    // Works on a copy, since the original is shared with the store's map and must keep its clear
    // text.
    Json out = value;
    for (const auto &field : m_secrets) {
        if (field.key != key)
            continue;
        const std::string context = contextOf(field);
        // The old forms are moved out and replaced by the ones used this time, so a clear text
        // that is gone from the value also leaves the cache.
        SealedForms previous = std::move(m_sealed[context]);
        SealedForms next;
        if (field.member.empty()) {
            // Only strings are sealed. A null, such as unprotect leaves for a member it could not
            // open, passes through unchanged.
            if (out.is_string())
                out = sealOne(out.get<std::string>(), context, previous, next);
        } else if (out.is_array()) {
            for (auto &element : out) {
                if (!element.is_object())
                    continue;
                auto it = element.find(field.member);
                if (it != element.end() && it->is_string())
                    *it = sealOne(it->get<std::string>(), context, previous, next);
                if (!ok)
                    break;
            }
        }
        // Stored before the check of ok, so forms sealed before a failure can be reused by the
        // next attempt.
        m_sealed[context] = std::move(next);
        if (!ok)
            return nullptr;
    }
    return out;
}

void StoreWorker::unprotect(Json &map) const
{
    std::shared_ptr<const secure::Protector> protector;
    auto open = [&](const Json &sealed, const Store::SecretField &field) -> std::optional<std::string> {
        // Fetched at the first sealed value, so a map without any does not ask for a protector.
        if (!protector)
            protector = secure::Protector::forCurrentUser();
        auto plain = protector ? secure::unprotectValue(*protector, sealed, contextOf(field)) : std::nullopt;
        if (!plain)
            qCWarning(lcStore).noquote() << "a protected value of" << QString::fromStdString(contextOf(field))
                                         << "cannot be opened here (another user or key); it reads as absent";
        return plain;
    };

    for (const auto &field : m_secrets) {
        const auto it = map.find(field.key);
        if (it == map.end())
            continue;
        if (field.member.empty()) {
            // A value still in clear text is kept as it is and is sealed when the key is next
            // encoded.
            if (!secure::isProtected(*it))
                continue;
            if (auto plain = open(*it, field))
                *it = std::move(*plain);
            else
                map.erase(it);
            continue;
        }
        if (!it->is_array())
            continue;
        for (auto &element : *it) {
            if (!element.is_object())
                continue;
            auto member = element.find(field.member);
            if (member == element.end() || !secure::isProtected(*member))
                continue;
            // A member that cannot be opened becomes null and its element stays, so a list entry
            // keeps its other fields. For a field without a member, the whole key is erased
            // instead.
            if (auto plain = open(*member, field))
                *member = std::move(*plain);
            else
                *member = nullptr;
        }
    }
}

} // namespace kv::detail
