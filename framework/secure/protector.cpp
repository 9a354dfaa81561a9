/*
 * Turns short values into sealed text and back, with a backend chosen at compile time: the
 * system's own protection on Windows, libsodium and a key file elsewhere. Callers get a shared
 * Protector from forCurrentUser(), which off Windows finds, loads or creates the key under a
 * mutex. Its protect() and unprotect() then need no lock, as they only read the key. The free
 * functions at the end put the sealed text into a JSON object and take it out again.
 */
#include "protector.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <mutex>

#ifdef _WIN32
#include "dpapi.h"
#else
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSecure, "kavul.secure")

namespace kv::secure {

namespace {

#ifdef _WIN32
// The prefix differs per backend, so text sealed by the other one is refused before it is decoded.
constexpr std::string_view kScheme = "d1:";
#else
constexpr std::string_view kScheme = "s1:";
#endif

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

#ifdef _WIN32

// Empty because Windows keeps the key; the type exists so that both backends share one constructor
// and member.
struct Protector::Key
{
};

QString Protector::keyFilePath()
{
    return {};
}

std::shared_ptr<const Protector> Protector::forCurrentUser()
{
    // The language makes this initialisation happen once even when several threads arrive
    // together. On Windows the result is never null.
    static const std::shared_ptr<const Protector> protector(new Protector(std::make_unique<Key>()));
    return protector;
}

std::optional<std::string> Protector::protect(std::string_view plain, std::string_view context) const
{
    std::string blob;
    if (!dpapi::protect(plain, context, blob)) {
        qCWarning(lcSecure) << "the system refused to protect a value";
        return std::nullopt;
    }
    // fromRawData() does not copy; blob outlives the temporary that refers to it.
    return std::string(kScheme) + QByteArray::fromRawData(blob.data(), qsizetype(blob.size())).toBase64().toStdString();
}

std::optional<std::string> Protector::unprotect(std::string_view sealed, std::string_view context) const
{
    if (!sealed.starts_with(kScheme))
        return std::nullopt;
    // The strict flag matters: by default the decoder skips invalid characters instead of failing.
    const auto result = QByteArray::fromBase64Encoding(bytesOf(sealed.substr(kScheme.size())),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    const QByteArray &decoded = result.decoded;
    std::string plain;
    if (!dpapi::unprotect(std::string_view(decoded.constData(), std::size_t(decoded.size())), context, plain))
        return std::nullopt;
    return plain;
}

#else

struct Protector::Key
{
    unsigned char bytes[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    // Wipes the key with a call that the compiler may not drop, as it could a plain memset before
    // the memory is freed.
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

namespace {

constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;

// Reads the key file when it is a regular file of ours holding exactly one key. Gives
// 1 on success, 0 when there is no file, -1 when the file is unusable.
int readKey(const QByteArray &path, unsigned char *key)
{
    // A symbolic link makes this open fail with an error other than ENOENT, so it counts as
    // unusable and not as absent.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    struct stat info{};
    int result = -1;
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read below.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size == off_t(kKeySize)) {
        // A key file open to group or others is narrowed to its owner and still used.
        if (info.st_mode & (S_IRWXG | S_IRWXO))
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        std::size_t done = 0;
        // One read may give fewer bytes than asked for, so the loop goes on; ending short of a
        // whole key gives -1.
        while (done < kKeySize) {
            const ssize_t n = ::read(fd, key + done, kKeySize - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        result = done == kKeySize ? 1 : -1;
    }
    ::close(fd);
    return result;
}

// Creates the key file with a fresh random key, readable and writable by the user only.
// Gives false when another process created it first (the caller reads that one).
bool createKey(const QByteArray &path, unsigned char *key, bool &failed)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // EEXIST leaves failed false, which sends the caller round its loop again; any other error
        // makes it give up.
        failed = errno != EEXIST;
        return false;
    }
    crypto_aead_xchacha20poly1305_ietf_keygen(key);
    std::size_t done = 0;
    while (done < kKeySize) {
        const ssize_t n = ::write(fd, key + done, kKeySize - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    // The key must be on disk before anything is sealed with it: if a crash lost the key, those
    // values could not be opened again.
    const bool ok = done == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file is removed, or the next start would find a key of the wrong size.
    if (!ok) {
        ::unlink(path.constData());
        failed = true;
    }
    return ok;
}

std::unique_ptr<Protector::Key> loadOrCreateKey(const QString &path)
{
    const QFileInfo info(path);
    QDir dir = info.dir();
    // Only a folder created here gets owner-only access; an existing one keeps its permissions.
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            return nullptr;
        ::chmod(QFile::encodeName(dir.absolutePath()).constData(), S_IRWXU);
    }
    const QByteArray native = QFile::encodeName(path);
    auto key = std::make_unique<Protector::Key>();
    // With no file, the first pass reads 0, creates the key and returns. When another process
    // creates it in between, createKey() gives false without failed and the next pass reads that
    // file. The limit keeps the loop from running on.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int read = readKey(native, key->bytes);
        if (read == 1)
            return key;
        if (read < 0) {
            // An unusable key cannot open anything; keep it aside and start a new one.
            const QString aside = path + QStringLiteral(".unusable-") + QString::number(QDateTime::currentSecsSinceEpoch());
            qCWarning(lcSecure) << "key file unusable, kept aside as" << aside;
            // Without the rename the old file would still be there and the exclusive create below
            // could not succeed.
            if (!QFile::rename(path, aside))
                return nullptr;
        }
        bool failed = false;
        if (createKey(native, key->bytes, failed))
            return key;
        if (failed)
            return nullptr;
    }
    return nullptr;
}

} // namespace

QString Protector::keyFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("kavul/store.key"));
}

std::shared_ptr<const Protector> Protector::forCurrentUser()
{
    static std::mutex mutex;
    static QString cachedPath;
    static std::shared_ptr<const Protector> cached;

    const QString path = keyFilePath();
    std::lock_guard lock(mutex);
    // A changed data folder or a deleted key file makes the key load again. Holders of the earlier
    // protector keep it, with its old key, through their shared pointer.
    if (cached && path == cachedPath && QFileInfo::exists(path))
        return cached;
    // Must come before the key is generated. A repeated call returns 1, so only a negative result
    // is a failure.
    if (sodium_init() < 0) {
        qCWarning(lcSecure) << "libsodium cannot start";
        return nullptr;
    }
    if (path.isEmpty()) {
        qCWarning(lcSecure) << "no data folder for the key file";
        return nullptr;
    }
    auto key = loadOrCreateKey(path);
    if (!key) {
        qCWarning(lcSecure) << "the key file cannot be read or created:" << path;
        return nullptr;
    }
    cached.reset(new Protector(std::move(key)));
    cachedPath = path;
    return cached;
}

std::optional<std::string> Protector::protect(std::string_view plain, std::string_view context) const
{
    // The layout is nonce, ciphertext, tag. For "hello" that is 24 + 5 + 16 = 45 bytes, so 60
    // base64 characters, or 63 with the prefix.
    QByteArray out(qsizetype(kNonceSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A nonce must not repeat under one key; 24 random bytes make a repeat negligible. Sealing the
    // same text twice therefore gives different results.
    randombytes_buf(nonce, kNonceSize);
    unsigned long long length = 0;
    // The context goes in as additional data: the tag covers it but it is not stored, so
    // unprotect() must be given the same one.
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &length,
                                               reinterpret_cast<const unsigned char *>(plain.data()), plain.size(),
                                               reinterpret_cast<const unsigned char *>(context.data()), context.size(),
                                               nullptr, nonce, m_key->bytes);
    out.truncate(qsizetype(kNonceSize + length));
    return std::string(kScheme) + out.toBase64().toStdString();
}

std::optional<std::string> Protector::unprotect(std::string_view sealed, std::string_view context) const
{
    if (!sealed.starts_with(kScheme))
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(bytesOf(sealed.substr(kScheme.size())),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &decoded = result.decoded;
    // Fewer than 40 bytes cannot hold a nonce and a tag, and the subtractions below would wrap.
    // The 45 bytes of the example give cipherSize 21 and room for 5 bytes of text.
    if (!result || std::size_t(decoded.size()) < kNonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded.constData());
    const std::size_t cipherSize = std::size_t(decoded.size()) - kNonceSize;
    std::string plain(cipherSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    // Fails when the bytes were altered or when the context or the key is another one; the cases
    // look the same to the caller.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), &length, nullptr,
                                                   nonce + kNonceSize, cipherSize,
                                                   reinterpret_cast<const unsigned char *>(context.data()),
                                                   context.size(), nonce, m_key->bytes)
        != 0)
        return std::nullopt;
    plain.resize(std::size_t(length));
    return plain;
}

#endif

Protector::Protector(std::unique_ptr<Key> key)
    : m_key(std::move(key))
{
}

// Defined here because deleting m_key needs the complete Key type, which the header only declares.
Protector::~Protector() = default;

bool isProtected(const Json &value)
{
    // An object with any further member counts as ordinary data, even when it has the protected
    // key.
    if (!value.is_object() || value.size() != 1)
        return false;
    const auto it = value.find(kProtectedKey);
    return it != value.end() && it->is_string();
}

std::optional<Json> protectValue(const Protector &protector, const std::string &plain, std::string_view context)
{
    auto sealed = protector.protect(plain, context);
    if (!sealed)
        return std::nullopt;
    Json object = Json::object();
    object[kProtectedKey] = std::move(*sealed);
    return object;
}

std::optional<std::string> unprotectValue(const Protector &protector, const Json &value, std::string_view context)
{
    // A value in clear gives nullopt too, just like one that fails to open. The check also proves
    // that the member exists and is a string, which the next line relies on.
    if (!isProtected(value))
        return std::nullopt;
    return protector.unprotect(value[kProtectedKey].get_ref<const std::string &>(), context);
}

} // namespace kv::secure
