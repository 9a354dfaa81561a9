// Cache size and clearing on a temporary folder standing in for the user's temporary and
// Documents folders.
#include "util/cache_util.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <filesystem>

namespace {

// Makes the parent folders first, so a test can name a nested path directly, and truncates an
// existing file to the new size. The checks return from this helper alone: on failure the test is
// marked failed but the calling test function goes on.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'x')), size);
}

// Awaits the task in a nested loop and gives the exception it ended with, if any.
template<typename T>
std::exception_ptr errorOf(QCoro::Task<T> task)
{
    // Named local variables, because the coroutine below reaches them by reference after it has
    // been suspended.
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
            // Caught inside the coroutine, so an exception still lets the code after it set done
            // and end the loop.
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that finishes without suspending has already called quit() on a loop that was not
    // running; entering exec() then would wait for ever.
    if (!done)
        loop.exec();
    return error;
}

} // namespace

class TstCacheUtil : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_temp;
    QString m_home;

private slots:
    // Redirects the temporary and home folders before a cache path is asked for. The comparisons
    // at the end stop the run if the redirection did not take, since later tests delete what these
    // paths name.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_temp = m_root.filePath("tmp");
        m_home = m_root.filePath("home");
        QVERIFY(QDir().mkpath(m_temp));
        QVERIFY(QDir().mkpath(m_home + "/Documents"));
        qputenv("TMPDIR", m_temp.toUtf8());
        qputenv("HOME", m_home.toUtf8());
        // On Linux, Qt looks up the Documents folder in a user-dirs file under this variable's
        // folder; unset, it falls back to the empty home made above and gives Documents there.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::TempLocation), m_temp);
        QCOMPARE(imageCacheDir(), m_temp + "/kavul_image_cache");
        QCOMPARE(httpCacheDatabasePath(), m_home + "/Documents/" + kHttpCacheDatabaseName);
    }

    // Runs before each test function. The temporary folder and the database file both count toward
    // the size, so both must go for the exact totals to hold.
    void init()
    {
        QDir(m_temp).removeRecursively();
        QDir().mkpath(m_temp);
        QFile::remove(httpCacheDatabasePath());
    }

    void emptyCache()
    {
        QCOMPARE(QCoro::waitFor(getCacheSize()), "0.00 B");
        // Nothing to clear: completes without touching anything.
        writeFile(m_temp + "/other.txt", 10);
        QCoro::waitFor(clearLibraryCache());
        QVERIFY(QFile::exists(m_temp + "/other.txt"));
    }

    void sizeCountsCacheFolderAndDatabase()
    {
        // The files sit at three depths and add up to 1000 + 2000 + 48 = 3048 bytes, or 3048 /
        // 1024 = 2.98 KB. The empty folder adds nothing.
        writeFile(imageCacheDir() + "/a", 1000);
        writeFile(imageCacheDir() + "/data8/b/c", 2000);
        writeFile(imageCacheDir() + "/data8/d", 48);
        QDir().mkpath(imageCacheDir() + "/empty");
        writeFile(m_temp + "/not-ours.bin", 100000); // outside the cache folder
        QCOMPARE(QCoro::waitFor(calculateDirectorySize(imageCacheDir())), 3048.0);
        QCOMPARE(QCoro::waitFor(getCacheSize()), "2.98 KB");

        // Brings the total to exactly 1048576 bytes, which still reads as KB because the unit
        // changes above the boundary, not on it.
        writeFile(httpCacheDatabasePath(), 1024 * 1024 - 3048);
        QCOMPARE(QCoro::waitFor(getCacheSize()), "1024.00 KB");
        writeFile(httpCacheDatabasePath(), 1024 * 1024);
        QCOMPARE(QCoro::waitFor(getCacheSize()), "1.00 MB");
    }

    void directorySizeOfEntries()
    {
        writeFile(m_temp + "/file", 123);
        // A path to a plain file gives that file's size, and a missing path gives 0 and not an
        // error.
        QCOMPARE(QCoro::waitFor(calculateDirectorySize(m_temp + "/file")), 123.0);
        QCOMPARE(QCoro::waitFor(calculateDirectorySize(m_temp + "/missing")), 0.0);
        QCOMPARE(QCoro::waitFor(calculateDirectorySize(m_temp)), 123.0);
    }

    // A link back up the tree must not send the walk round for ever.
    void linkedFolderIsNotFollowed()
    {
        writeFile(imageCacheDir() + "/a", 10);
        std::filesystem::create_directory_symlink(imageCacheDir().toStdString(),
                                                  (imageCacheDir() + "/loop").toStdString());
        QCOMPARE(QCoro::waitFor(calculateDirectorySize(imageCacheDir())), 10.0);
    }

    void sizeErrorReachesCaller()
    {
        // A name of 300 characters exceeds the usual limit of 255, so the lookup itself fails.
        // Unlike a missing path, that must come out as an exception.
        const QString unreachable = m_temp + "/" + QString(300, 'a');
        QVERIFY(errorOf(calculateDirectorySize(unreachable)));
        QVERIFY(!errorOf(calculateDirectorySize(m_temp)));
    }

    void clearRemovesOnlyTheCacheFolder()
    {
        // The neighbours include a file whose name merely starts with the cache folder's name. The
        // database stays too, which is why 7 bytes remain at the end.
        writeFile(imageCacheDir() + "/data8/b", 500);
        writeFile(m_temp + "/keep/me", 5);
        writeFile(m_temp + "/kavul_image_cache.txt", 5);
        writeFile(httpCacheDatabasePath(), 7);
        QCoro::waitFor(clearLibraryCache());
        QVERIFY(!QFileInfo::exists(imageCacheDir()));
        QVERIFY(QFile::exists(m_temp + "/keep/me"));
        QVERIFY(QFile::exists(m_temp + "/kavul_image_cache.txt"));
        QVERIFY(QFile::exists(httpCacheDatabasePath()));
        QCOMPARE(QCoro::waitFor(getCacheSize()), "7.00 B");
    }

    // The accepted paths lie directly in /tmp, not in the redirected folder, so the check goes by
    // the path's form and not by equality with imageCacheDir(). "Up and out" contains the folder's
    // name but resolves to its parent.
    void onlyOurFolderIsEverRemoved_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ours");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("temporary folder") << "/tmp" << false;
        QTest::newRow("relative") << "kavul_image_cache" << false;
        QTest::newRow("longer name") << "/tmp/my_kavul_image_cache" << false;
        QTest::newRow("inside it") << "/tmp/kavul_image_cache/x" << false;
        QTest::newRow("up and out") << "/tmp/kavul_image_cache/.." << false;
        QTest::newRow("ours") << "/tmp/kavul_image_cache" << true;
        QTest::newRow("ours, trailing slash") << "/tmp/kavul_image_cache/" << true;
    }

    void onlyOurFolderIsEverRemoved()
    {
        QFETCH(QString, path);
        QFETCH(bool, ours);
        QCOMPARE(isImageCacheFolder(path), ours);
    }
};

QTEST_GUILESS_MAIN(TstCacheUtil)
#include "tst_cache_util.moc"
