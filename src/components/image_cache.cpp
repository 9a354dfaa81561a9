/*
 * Gives the QML engine network managers that work on one image cache folder on disk.
 * installImageCache sets the factory, the engine calls create when it needs a manager, and each
 * manager steers its GET requests towards the cache in createRequest.
 */
#include "image_cache.h"

#include "util/cache_util.h"

#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcImageCache, "kavul.image")

ImageNetworkAccessManager::ImageNetworkAccessManager(const QString &cacheDir, QObject *parent)
    : QNetworkAccessManager(parent)
{
    auto *cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(cacheDir);
    cache->setMaximumCacheSize(ImageCacheFactory::maximumCacheSize);
    setCache(cache);
}

QNetworkReply *ImageNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                        QIODevice *outgoingData)
{
    // A request whose sender already chose a cache policy keeps it, and anything but a GET passes
    // through unchanged.
    if (op != GetOperation || request.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid())
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest cached(request);
    cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    return QNetworkAccessManager::createRequest(op, cached, outgoingData);
}

ImageCacheFactory::ImageCacheFactory(QString cacheDir)
    : m_cacheDir(std::move(cacheDir))
{
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    // Called on the engine's loader threads as well as the UI thread.
    return new ImageNetworkAccessManager(m_cacheDir, parent);
}

void installImageCache(QQmlEngine *engine, const QString &cacheDir)
{
    if (!engine)
        return;
    const QString dir = cacheDir.isEmpty() ? imageCacheDir() : cacheDir;
    auto *factory = new ImageCacheFactory(dir);
    auto *previous = engine->networkAccessManagerFactory();
    engine->setNetworkAccessManagerFactory(factory);
    // The engine doesn't own its factory. destroyed is emitted by the QObject base destructor,
    // after the engine's own destructor has run, so the factory is still there while the engine
    // shuts down.
    QObject::connect(engine, &QObject::destroyed, [factory] { delete factory; });
    if (previous)
        qCWarning(lcImageCache) << "replaced an earlier network access factory";
    qCDebug(lcImageCache) << "image cache in" << dir;
}
