#pragma once

// Whole-file exclusive lock and flush to disk on an open file descriptor (a CRT
// descriptor on Windows), as QFile::handle() gives it.
namespace kv::file {

bool lockExclusive(int fd);
void unlock(int fd);
bool syncToDisk(int fd);

} // namespace kv::file
