/*
 * Loads network images through a disk cache, within a time and a size limit, and shares one
 * download among callers asking the same manager for the same address. The manager puts both
 * limits on each reply it creates, so downloads that ImageDownloads starts through it are covered
 * too. fetch files a ticket under a job; finished hands the bytes or the error to the tickets
 * left, and cancel withdraws one, ending the download with the last.
 */
#include "image_cache.h"

#include "util/cache_util.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QTimer>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcImageCache, "kavul.image")

ImageNetworkAccessManager::ImageNetworkAccessManager(const QString &cacheDir, QObject *parent)
    : QNetworkAccessManager(parent)
{
    auto *cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(cacheDir);
    cache->setMaximumCacheSize(ImageCacheFactory::maximumCacheSize);
    setCache(cache);
}

QNetworkReply *ImageNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *data)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
    // The abort is queued: the reply's own signals must not end it while they are emitted.
    auto stopped = std::make_shared<bool>(false);
    auto stop = [reply, stopped] {
        // Both limits may trip, and progress is reported repeatedly; the shared flag lets just the
        // first one queue an abort.
        if (std::exchange(*stopped, true))
            return;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    connect(whole, &QTimer::timeout, reply, [reply, stop] {
        qCDebug(lcImageCache) << "image not complete in time:" << reply->url().toDisplayString(QUrl::RemoveQuery);
        stop();
    });
    whole->start(wholeTimeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, stop](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so then only the received bytes count. A
        // declared length above 20971520 stops the download without waiting for that many bytes.
        if (received > maxImageBytes || total > maxImageBytes) {
            qCDebug(lcImageCache) << "image too large:" << reply->url().toDisplayString(QUrl::RemoveQuery);
            stop();
        }
    });
    connect(reply, &QNetworkReply::finished, whole, &QTimer::stop);
    return reply;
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
    // The engine doesn't own its factory; destroyed comes after the engine's own destructor, so
    // the factory outlasts it.
    QObject::connect(engine, &QObject::destroyed, [factory] { delete factory; });
    if (previous)
        qCWarning(lcImageCache) << "replaced an earlier network access factory";
    qCDebug(lcImageCache) << "image cache in" << dir;
}

ImageDownloads &ImageDownloads::instance()
{
    static ImageDownloads downloads;
    return downloads;
}

quint64 ImageDownloads::fetch(QNetworkAccessManager *manager, const QUrl &url, bool urgent, Done done)
{
    const quint64 ticket = ++m_nextTicket;
    const Key key{manager, url};
    m_waiting.insert(ticket, {key, std::move(done)});
    Job &job = m_jobs[key];
    job.tickets.append(ticket);
    // The caller that starts the request sets its priority; those who join later just add their
    // ticket. A reply deleted together with its manager clears the QPointer, which also leads
    // here.
    if (!job.reply) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setPriority(urgent ? QNetworkRequest::HighPriority : QNetworkRequest::LowPriority);
        job.reply = manager->get(request);
        connect(job.reply, &QNetworkReply::finished, this, [this, key] { finished(key); });
    }
    return ticket;
}

void ImageDownloads::cancel(quint64 ticket)
{
    // An unknown or already served ticket yields a default key with a null manager, which matches
    // no job.
    const auto waiting = m_waiting.take(ticket);
    const auto it = m_jobs.find(waiting.first);
    if (it == m_jobs.end())
        return;
    it->second.tickets.removeOne(ticket);
    if (!it->second.tickets.isEmpty())
        return;
    const QPointer<QNetworkReply> reply = it->second.reply;
    // The job is removed and the signal disconnected before the abort, because abort can emit
    // finished at once and would call finished() in the middle of this.
    m_jobs.erase(it);
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageDownloads::finished(const Key &key)
{
    const auto it = m_jobs.find(key);
    if (it == m_jobs.end())
        return;
    // Taking the job out before the callbacks run lets a callback fetch the same address again and
    // get a new download instead of joining this ended one.
    Job job = std::move(it->second);
    m_jobs.erase(it);
    if (!job.reply)
        return;
    job.reply->deleteLater();
    QByteArray bytes;
    QString error;
    if (job.reply->error() != QNetworkReply::NoError) {
        error = job.reply->errorString();
        qCDebug(lcImageCache) << "image failed:" << key.second.toDisplayString(QUrl::RemoveQuery) << error;
    } else {
        bytes = job.reply->readAll();
    }
    for (const quint64 ticket : job.tickets) {
        const auto waiting = m_waiting.take(ticket);
        // A callback may cancel another ticket of this job; take then gives an empty function,
        // which is skipped.
        if (waiting.second)
            waiting.second(bytes, error);
    }
}
