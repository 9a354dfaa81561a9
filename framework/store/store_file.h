#pragma once

// The file side of a store write: a lock that never blocks for long, and a replacement of a
// whole file that a crash or power cut cannot tear.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kv::file {

// How long a write waits for a lock that another program holds on the store file before it
// is reported as failed (the next write tries again).
inline constexpr int kLockWaitMs = 2000;

// An exclusive lock on a whole file, held while the object lives.
class ExclusiveLock
{
public:
    // Opens `path` (creating it when missing, never through a link: a link fails) and tries
    // the lock without blocking, again every few milliseconds for `waitMs`. nullopt, with
    // `error` set, when it is not had.
    static std::optional<ExclusiveLock> take(const QString &path, int waitMs, QString *error);

    ExclusiveLock(ExclusiveLock &&other) noexcept;
    ExclusiveLock &operator=(ExclusiveLock &&other) = delete;
    ExclusiveLock(const ExclusiveLock &) = delete;
    ~ExclusiveLock();

private:
    explicit ExclusiveLock(qintptr handle) : m_handle(handle) {}
    qintptr m_handle;
};

// The lock on `path` that marks the files beside it as in use by this process, taken
// without waiting. Stores of one process share it; it goes with the last holder (or with the
// process). Null, with `error` set, when it is not had: `busy` tells whether another process
// holds it (else the file could not be opened).
std::shared_ptr<const ExclusiveLock> holdForProcess(const QString &path, bool *busy, QString *error);

// The content of the file at `path`, created empty when missing. A link in its place is
// never followed to create or write a file: it reads as its target when that exists and as
// empty when it does not, and the next replaceFile puts a file of its own in the link's
// place, leaving the target as it was. nullopt, with `error` set, when it cannot be opened
// for reading and writing.
std::optional<QByteArray> readOrCreate(const QString &path, QString *error);

// True when `path` itself is a symbolic link (dangling or not).
bool isLink(const QString &path);

// Replaces the content of `path` with `bytes`: they go to a new temporary file beside it
// (named by temporaryName), which is flushed to disk and renamed over `path`; the folder is
// then synced. A reader sees the old content or the new one, never a mix. False, with
// `error` set and no temporary left, when it fails.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error);

// True when `fileName` is a temporary name that replaceFile makes for `targetName`: the
// target's name, a point and six letters or digits. A process stopped mid-write leaves one.
bool isTemporaryName(const QString &fileName, const QString &targetName);

} // namespace kv::file
