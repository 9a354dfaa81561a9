/*
 * Offers the same lock, unlock and flush over Win32 handles and POSIX descriptors; lockExclusive()
 * blocks until the lock is free.
 */
#include "file_lock.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kv::file {

#ifdef _WIN32

namespace {
HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}
} // namespace

bool lockExclusive(int fd)
{
    OVERLAPPED at{};
    // Offset 0 with the largest length covers the whole file, even as it grows; unlock() must name
    // the same range.
    return LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

void unlock(int fd)
{
    OVERLAPPED at{};
    UnlockFileEx(handleOf(fd), 0, MAXDWORD, MAXDWORD, &at);
}

bool syncToDisk(int fd)
{
    return FlushFileBuffers(handleOf(fd)) != 0;
}

#else

bool lockExclusive(int fd)
{
    int result;
    do {
        // A signal can interrupt the wait, which is then started again.
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void unlock(int fd)
{
    ::flock(fd, LOCK_UN);
}

bool syncToDisk(int fd)
{
    return ::fdatasync(fd) == 0;
}

#endif

} // namespace kv::file
