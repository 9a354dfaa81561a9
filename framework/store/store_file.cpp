/*
 * Locks store files, reads them, and swaps in new content through a temporary file and a rename.
 * Windows and POSIX each supply the same set of helpers, and the public functions at the end are
 * built on them. replaceFile runs writeNew, renameOver and syncFolder in that order, so the bytes
 * are flushed before they take the target's name. An ExclusiveLock owns one open handle, and
 * holdForProcess shares such locks inside the process through a static map guarded by a mutex.
 */
#include "store_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kv::file {

namespace {

constexpr int kLockRetryMs = 20;
// Used both to make temporary names and to recognise them: after a change, leftovers with the old
// length no longer match isTemporaryName.
constexpr int kSuffixLength = 6;

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // sizeof counts the closing zero of the literal, so the bound is 63 - 1 = 62 and the index
    // runs from 0 to 61.
    for (int i = 0; i < kSuffixLength; ++i)
        suffix.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]));
    return suffix;
}

#ifdef _WIN32

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString lastError()
{
    return QStringLiteral("system error %1").arg(GetLastError());
}

bool tryLock(qintptr handle)
{
    OVERLAPPED at{};
    return LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      MAXDWORD, MAXDWORD, &at)
           != 0;
}

void release(qintptr handle)
{
    // UnlockFileEx needs the very range that tryLock locked: offset 0 and both length words at
    // MAXDWORD.
    OVERLAPPED at{};
    UnlockFileEx(reinterpret_cast<HANDLE>(handle), 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::optional<qintptr> openForLock(const QString &path, QString *error)
{
    // Shared for deletion, so the file can be renamed over while the lock is held.
    if (isLink(path)) {
        *error = QStringLiteral("the file is a link");
        return std::nullopt;
    }
    // With FILE_FLAG_OPEN_REPARSE_POINT, a link that appears after the check above is opened as
    // itself, so its target is not touched.
    HANDLE h = CreateFileW(native(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = lastError();
        return std::nullopt;
    }
    return reinterpret_cast<qintptr>(h);
}

bool writeNew(const QString &temporary, const QByteArray &bytes, bool *exists, QString *error)
{
    HANDLE h = CreateFileW(native(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *exists = GetLastError() == ERROR_FILE_EXISTS;
        *error = lastError();
        return false;
    }
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        DWORD done = 0;
        // WriteFile takes a 32-bit length, so at most 1 GiB goes out per call: 2.5 GiB needs at
        // least three.
        ok = WriteFile(h, data, DWORD(std::min<qint64>(left, 1 << 30)), &done, nullptr) != 0;
        data += done;
        left -= done;
    }
    ok = ok && FlushFileBuffers(h) != 0;
    // The error is fetched before CloseHandle, which may change it.
    if (!ok)
        *error = lastError();
    CloseHandle(h);
    return ok;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = lastError();
    return false;
}

// Nothing to do here: renameOver passes MOVEFILE_WRITE_THROUGH, which returns only once the move
// is on disk.
void syncFolder(const QString &) {}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    const bool link = isLink(path);
    // A link is opened read-only because ReadWrite would create a missing target.
    if (!file.open(link ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        if (link && !QFileInfo::exists(path))
            return QByteArray();
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

#else

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool tryLock(qintptr handle)
{
    int result;
    do {
        result = ::flock(int(handle), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void release(qintptr handle)
{
    ::flock(int(handle), LOCK_UN);
    ::close(int(handle));
}

std::optional<qintptr> openForLock(const QString &path, QString *error)
{
    // A flock belongs to the open file description, which child processes inherit. Without
    // O_CLOEXEC a program started from this one could keep the file locked after this process
    // ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno == ELOOP ? QStringLiteral("the file is a link") : lastError();
        return std::nullopt;
    }
    return qintptr(fd);
}

bool writeNew(const QString &temporary, const QByteArray &bytes, bool *exists, QString *error)
{
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *exists = errno == EEXIST;
        *error = lastError();
        return false;
    }
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t done = ::write(fd, data, std::size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since the loop would otherwise repeat without progress.
        // Short writes just go round again with the rest.
        if (done <= 0) {
            ok = false;
            break;
        }
        data += done;
        left -= done;
    }
    // The flush comes before the caller's rename: after a power cut the target's name must not
    // stand for bytes that had not reached the disk.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        *error = lastError();
    ::close(fd);
    return ok;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = lastError();
    return false;
}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened for writing although the bytes are only read, so a file without write permission is
    // reported here.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ELOOP) {
        // A link: its target is read, never created or written.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            return QByteArray();
    }
    if (fd < 0) {
        *error = lastError();
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

// The rename itself reaches the disk only with its folder.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to sync is passed over: by now the new content already stands under its name.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

#endif

} // namespace

std::optional<ExclusiveLock> ExclusiveLock::take(const QString &path, int waitMs, QString *error)
{
    const auto handle = openForLock(path, error);
    if (!handle)
        return std::nullopt;
    // The deadline is checked only after a failed try, so a wait of 0 still makes one attempt.
    // With a wait of 2000 ms and a pause of 20 ms there are roughly 100 tries at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!tryLock(*handle)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = QStringLiteral("the file is locked by another program");
#ifdef _WIN32
            CloseHandle(reinterpret_cast<HANDLE>(*handle));
#else
            ::close(int(*handle));
#endif
            return std::nullopt;
        }
        QThread::msleep(kLockRetryMs);
    }
    return ExclusiveLock(*handle);
}

ExclusiveLock::ExclusiveLock(ExclusiveLock &&other) noexcept
    : m_handle(other.m_handle)
{
    // -1 marks an object that owns nothing. Without it, the destructor of the moved-from object,
    // such as the temporary that take returns from, would release the lock now owned by the new
    // one.
    other.m_handle = -1;
}

ExclusiveLock::~ExclusiveLock()
{
    if (m_handle != -1)
        release(m_handle);
}

std::shared_ptr<const ExclusiveLock> holdForProcess(const QString &path, bool *busy, QString *error)
{
    static QMutex mutex;
    static std::map<QString, std::weak_ptr<const ExclusiveLock>> held;
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker guard(&mutex);
    *busy = false;
    // The map holds weak pointers, so it does not keep a lock alive itself. Sharing is required: a
    // second take in the same process opens its own handle and would find the file locked by the
    // first.
    if (auto lock = held[key].lock())
        return lock;
    // This trial open tells the two failures apart: if it fails, the file cannot be opened and
    // busy stays false. A take that fails after it is reported as busy.
    const auto handle = openForLock(key, error);
    if (!handle)
        return nullptr;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(*handle));
#else
    ::close(int(*handle));
#endif
    auto lock = ExclusiveLock::take(key, 0, error);
    if (!lock) {
        *busy = true;
        return nullptr;
    }
    auto shared = std::make_shared<const ExclusiveLock>(std::move(*lock));
    held[key] = shared;
    return shared;
}

std::optional<QByteArray> readOrCreate(const QString &path, QString *error)
{
    return readFile(path, error);
}

bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Only a name that is already taken leads to another try, with a fresh suffix. The error text
    // of such a try stays in place even if a later one succeeds, so callers must go by the result.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = path + QLatin1Char('.') + randomSuffix();
        bool exists = false;
        if (!writeNew(temporary, bytes, &exists, error)) {
            if (exists)
                continue;
            // The failure may have come midway through the bytes, so the partial file is removed.
            QFile::remove(temporary);
            return false;
        }
        if (!renameOver(temporary, path, error)) {
            QFile::remove(temporary);
            return false;
        }
        syncFolder(QFileInfo(path).absolutePath());
        return true;
    }
    *error = QStringLiteral("no free temporary name");
    return false;
}

bool isTemporaryName(const QString &fileName, const QString &targetName)
{
    // For the target "a.json" (6 characters), "a.json.Xy12Zq" has 6 + 1 + 6 = 13 and can match,
    // while "a.json.corrupt" has 14 and cannot. The length test comes first because it keeps the
    // at() call within the name.
    if (fileName.size() != targetName.size() + 1 + kSuffixLength || !fileName.startsWith(targetName)
        || fileName.at(targetName.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = targetName.size() + 1; i < fileName.size(); ++i) {
        // isLetterOrNumber also accepts letters outside ASCII, which randomSuffix does not
        // produce, so those are ruled out first.
        const QChar c = fileName.at(i);
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace kv::file
