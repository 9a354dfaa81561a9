#pragma once

// Network images of the QML engine go through a disk cache in a folder of our own inside
// the temporary folder (imageCacheDir(), the folder the cache-size and cache-clear helpers
// measure and delete). Requests carry no headers of ours: the address alone reaches the
// server, so no token travels with an image.

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

Q_DECLARE_LOGGING_CATEGORY(lcImageCache)

// A manager whose GET requests prefer the disk cache: a cached answer for the same address
// is used without asking the server again.
class ImageNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    ImageNetworkAccessManager(const QString &cacheDir, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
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
