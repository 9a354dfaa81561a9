#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The network image cache keeps its files in a folder of our own inside the temporary folder;
// clearing the cache removes that folder and nothing else.
inline constexpr auto kImageCacheFolderName = "kavul_image_cache";
// An HTTP cache database in the Documents folder; nothing here writes it, it is only counted.
inline constexpr auto kHttpCacheDatabaseName = "kavul_http_cache.db";

// <temporary folder>/kavul_image_cache, for the image cache and for clearing it.
QString imageCacheDir();
QString httpCacheDatabasePath();

// True only for an absolute path whose last component is the image cache folder's name.
bool isImageCacheFolder(const QString &path);

// Size in bytes of a file, or of a folder with everything below it; 0 for anything else.
// Runs on a pool thread; a listing or size error reaches the caller as an exception.
QCoro::Task<double> calculateDirectorySize(QString path);

// formatSize of the image cache folder plus the HTTP cache database, when present.
QCoro::Task<QString> getCacheSize();

// Deletes the image cache folder with its contents, when it exists. Runs on a pool thread;
// a deletion error reaches the caller as an exception.
QCoro::Task<> clearLibraryCache();
