#pragma once

// Network images of the QML engine go through a disk cache in a folder of our own inside
// the temporary folder (imageCacheDir(), the folder the cache-size and cache-clear helpers
// measure and delete). Requests carry no headers of ours: the address alone reaches the
// server, so no token travels with an image.

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <utility>

class QQmlEngine;

Q_DECLARE_LOGGING_CATEGORY(lcImageCache)

// A manager on the image disk cache, which follows the server's cache headers: a fresh
// cached answer is used without asking the server again.
class ImageNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    ImageNetworkAccessManager(const QString &cacheDir, QObject *parent = nullptr);

    // A poster or backdrop is some hundreds of KiB; an answer beyond this is no picture and
    // is neither shown nor cached.
    static constexpr qint64 maxImageBytes = 20LL * 1024 * 1024;
    // From sending to the last byte of an image.
    static constexpr int wholeTimeoutMs = 60000;

protected:
    // Every request, the QML engine's own image loads included, within the limits above.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override;
};

// Creates one ImageNetworkAccessManager per engine thread, all on the same cache folder.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit ImageCacheFactory(QString cacheDir);
    QNetworkAccessManager *create(QObject *parent) override;
    QString cacheDir() const { return m_cacheDir; }

    // Upper bound of the folder's size; older entries are dropped beyond it.
    static constexpr qint64 maximumCacheSize = 256 * 1024 * 1024;

private:
    QString m_cacheDir;
};

// Installs the cached network access on `engine`; call before its first component loads.
// `cacheDir` defaults to imageCacheDir(). The factory lives as long as the engine.
void installImageCache(QQmlEngine *engine, const QString &cacheDir = {});

class QNetworkReply;

// One download per address at a time, shared by every image element that shows it. Later
// loads of the same address go to the disk cache again: encoded bytes kept in memory here
// pinned the heap between the decoded images and kept a long library's memory growing.
// UI thread only.
class ImageDownloads : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QByteArray &bytes, const QString &error)>;

    static ImageDownloads &instance();

    // Calls `done` once, later (never inside this call), unless cancelled first. Returns a
    // ticket for cancel(). A download nobody waits for any more is aborted. `urgent`: the
    // image is in the window now, so its request goes before those queued for images beyond.
    quint64 fetch(QNetworkAccessManager *manager, const QUrl &url, bool urgent, Done done);
    void cancel(quint64 ticket);

private:
    struct Job
    {
        // Replies are children of their manager, which may go first (an engine torn
        // down while its images still wait).
        QPointer<QNetworkReply> reply;
        QList<quint64> tickets;
    };
    using Key = std::pair<QNetworkAccessManager *, QUrl>;

    void finished(const Key &key);

    quint64 m_nextTicket{0};
    std::map<Key, Job> m_jobs;
    QHash<quint64, std::pair<Key, Done>> m_waiting;
};
