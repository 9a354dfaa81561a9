#include "store_worker.h"

#include "file_lock.h"
#include "secure/protector.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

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
    QString name = path + QStringLiteral(".corrupt");
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = path + QStringLiteral(".corrupt.") + QString::number(i);
    return name;
}

void keepAside(const QString &path)
{
    const QString aside = asideName(path);
    if (QFile::copy(path, aside))
        qCWarning(lcStore) << "unreadable store kept as" << aside;
    else
        qCWarning(lcStore) << "unreadable store could not be kept as" << aside;
}

std::string contextOf(const Store::SecretField &field)
{
    return field.member.empty() ? field.key : field.key + "." + field.member;
}

} // namespace

StoreWorker::StoreWorker(QString filePath, QString backupPath, std::vector<Store::SecretField> secrets)
    : m_filePath(std::move(filePath))
    , m_backupPath(std::move(backupPath))
    , m_secrets(std::move(secrets))
{
}

OpenResult StoreWorker::open()
{
    OpenResult result;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    m_file.setFileName(m_filePath);
    // Read-write without truncation creates a missing file and keeps an existing one.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        result.error = QStringLiteral("cannot open %1: %2").arg(m_filePath, m_file.errorString());
        return result;
    }

    Json map = Json::object();
    bool rewrite = false;
    const QByteArray bytes = m_file.readAll();
    if (bytes.isEmpty()) {
        // Empty after a crash as well as on a fresh start: a good backup still holds the store.
        const QByteArray backup = readAll(m_backupPath);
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
            QFile created(m_backupPath);
            created.open(QIODevice::WriteOnly);
        }
        const QByteArray backup = readAll(m_backupPath);
        if (!backup.isEmpty()) {
            std::optional<Json> value;
            try {
                value = kv::parse(backup);
            } catch (const JsonError &) {
            }
            if (value && value->is_object())
                map = std::move(*value);
            else if (!value || !value->is_null())
                qCWarning(lcStore) << "Can not recover Corrupted box";
        }
        if (map.empty())
            keepAside(m_filePath);
        rewrite = true;
    }

    unprotect(map);
    result.entries.reserve(map.size());
    for (auto &[key, value] : map.items())
        result.entries.emplace_back(key, std::make_shared<const StoredValue>(std::move(value)));
    if (rewrite && writeMain(result.entries))
        writeBackup();
    result.ok = true;
    return result;
}

bool StoreWorker::writeMain(const StoreEntries &entries)
{
    const auto bytes = encode(entries);
    if (!bytes)
        return false;
    if (!writeBytes(*bytes))
        return false;
    m_lastBytes = *bytes;
    return true;
}

bool StoreWorker::writeBytes(const QByteArray &bytes)
{
    const int fd = m_file.handle();
    if (!m_file.isOpen() || !file::lockExclusive(fd)) {
        qCWarning(lcStore) << "store write failed: cannot lock" << m_filePath;
        return false;
    }
    const bool ok = m_file.seek(0) && m_file.write(bytes) == bytes.size() && m_file.flush()
                    && m_file.resize(bytes.size()) && file::syncToDisk(fd);
    if (!ok)
        qCWarning(lcStore) << "store write failed:" << m_filePath << m_file.errorString();
    file::unlock(fd);
    return ok;
}

void StoreWorker::writeBackup()
{
    QSaveFile backup(m_backupPath);
    backup.setDirectWriteFallback(true);
    if (!backup.open(QIODevice::WriteOnly) || backup.write(m_lastBytes) != m_lastBytes.size() || !backup.commit())
        qCWarning(lcStore) << "backup write failed:" << m_backupPath << backup.errorString();
}

std::optional<QByteArray> StoreWorker::encode(const StoreEntries &entries)
{
    std::size_t size = 2;
    for (const auto &[key, value] : entries) {
        if (!value->encoded) {
            if (isSecret(key)) {
                bool ok = true;
                const Json out = protect(key, value->json, ok);
                if (!ok)
                    return std::nullopt;
                value->encoded = kv::dump(out);
            } else {
                value->encoded = kv::dump(value->json);
            }
        }
        size += key.size() + value->encoded->size() + 8;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    bytes.append('{');
    bool first = true;
    for (const auto &[key, value] : entries) {
        if (!first)
            bytes.append(',');
        first = false;
        const std::string name = kv::dump(Json(key));
        bytes.append(name.data(), qsizetype(name.size()));
        bytes.append(':');
        bytes.append(value->encoded->data(), qsizetype(value->encoded->size()));
    }
    bytes.append('}');
    return bytes;
}

bool StoreWorker::isSecret(const std::string &key) const
{
    return std::any_of(m_secrets.begin(), m_secrets.end(), [&](const auto &field) { return field.key == key; });
}

Json StoreWorker::protect(const std::string &key, const Json &value, bool &ok)
{
    auto protector = secure::Protector::forCurrentUser();
    if (!protector) {
        ok = false;
        qCWarning(lcStore) << "store write refused: a credential cannot be protected";
        return nullptr;
    }
    if (protector != m_sealedWith) {
        m_sealed.clear();
        m_sealedWith = protector;
    }

    // The n-th use of a clear text takes the n-th sealed form the last write made of it.
    auto sealOne = [&](const std::string &plain, const std::string &context, SealedForms &previous,
                       SealedForms &next) -> Json {
        const auto &old = previous[plain];
        auto &fresh = next[plain];
        if (fresh.size() < old.size()) {
            fresh.push_back(old[fresh.size()]);
            return fresh.back();
        }
        auto sealed = secure::protectValue(*protector, plain, context);
        if (!sealed) {
            ok = false;
            qCWarning(lcStore) << "store write refused: a credential cannot be protected";
            return nullptr;
        }
        fresh.push_back(*sealed);
        return std::move(*sealed);
    };

    Json out = value;
    for (const auto &field : m_secrets) {
        if (field.key != key)
            continue;
        const std::string context = contextOf(field);
        SealedForms previous = std::move(m_sealed[context]);
        SealedForms next;
        if (field.member.empty()) {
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
            if (auto plain = open(*member, field))
                *member = std::move(*plain);
            else
                *member = nullptr;
        }
    }
}

} // namespace kv::detail
