/*
 * Finds, measures and clears the image cache, and counts the HTTP cache database along with it.
 * The paths are worked out on the calling thread, copied into a job for the pool thread, and the
 * coroutine awaits the result. File system errors thrown in a job come out at the co_await.
 */
#include "util/cache_util.h"

#include "util/display_text.h"
#include "util/off_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

Q_LOGGING_CATEGORY(lcCache, "kavul.cache")

fs::path toPath(const QString &path)
{
    // Goes through UTF-16, so names outside the local narrow encoding survive on Windows.
    return fs::path(path.toStdU16String());
}

// A linked folder counts as nothing, so a link cannot send the walk round in a loop.
double sizeOf(const fs::path &entry)
{
    // The entry's own type decides whether to descend, the link target's type whether to count a
    // file. A link to a file therefore adds the target's size.
    const fs::file_status own = fs::symlink_status(entry);
    const fs::file_status target = fs::is_symlink(own) ? fs::status(entry) : own;
    if (fs::is_regular_file(target))
        return static_cast<double>(fs::file_size(entry));
    if (!fs::is_directory(own))
        return 0;
    double total = 0;
    for (const fs::directory_entry &child : fs::directory_iterator(entry))
        total += sizeOf(child.path());
    return total;
}

} // namespace

QString imageCacheDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QLatin1String(kImageCacheFolderName));
}

QString httpCacheDatabasePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location must not reach QDir, which would take it as the current folder.
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QLatin1String(kHttpCacheDatabaseName));
}

bool isImageCacheFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Cleaning drops a trailing slash, which would leave fileName() empty, and resolves "..":
    // "/tmp/kavul_image_cache/.." becomes "/tmp" and is refused.
    const QString clean = QDir::cleanPath(path);
    return QDir::isAbsolutePath(clean) && QFileInfo(clean).fileName() == QLatin1String(kImageCacheFolderName);
}

QCoro::Task<double> calculateDirectorySize(QString path)
{
    // The future is a named local: GCC 12 mishandles temporaries inside co_await expressions.
    QFuture<double> size = runOffThread([path] { return sizeOf(toPath(path)); });
    co_return co_await size;
}

QCoro::Task<QString> getCacheSize()
{
    const QString cacheDir = imageCacheDir();
    const QString database = httpCacheDatabasePath();
    QFuture<double> size = runOffThread([cacheDir, database] {
        double sum = 0;
        if (fs::is_directory(toPath(cacheDir)))
            sum += sizeOf(toPath(cacheDir));
        if (!database.isEmpty() && fs::is_regular_file(toPath(database)))
            sum += static_cast<double>(fs::file_size(toPath(database)));
        return sum;
    });
    const double total = co_await size;
    co_return formatSize(total);
}

QCoro::Task<> clearLibraryCache()
{
    const QString cacheDir = imageCacheDir();
    // If no temporary folder is known, the path comes out relative and the removal stops here.
    if (!isImageCacheFolder(cacheDir)) {
        qCWarning(lcCache) << "not clearing, not the image cache folder:" << cacheDir;
        co_return;
    }
    QFuture<void> removal = runOffThread([cacheDir] {
        const fs::path dir = toPath(QDir::cleanPath(cacheDir));
        // Looks at the entry itself, so a dangling link still counts as present. remove_all()
        // likewise deletes a link and not the folder it points to.
        if (!fs::exists(fs::symlink_status(dir)))
            return;
        fs::remove_all(dir);
    });
    co_await removal;
    qCDebug(lcCache) << "image cache cleared";
}
