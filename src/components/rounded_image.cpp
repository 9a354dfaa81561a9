/*
 * Downloads an image, decodes it to the item's size in device pixels on a pool thread, and paints
 * it with rounded corners. A load looks in the shared memory cache first, then goes through the
 * network reply to decode(), whose result comes back to the UI thread. The generation number ties
 * each result to the request that started it, so late ones are discarded. The downloaded bytes are
 * kept so that a resize can decode again without another download.
 */
#include "rounded_image.h"

#include "image_cache.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThreadPool>

#include <cmath>

namespace {

// Decoded images shared by every item; touched on the UI thread only. Cost in KiB.
QCache<QString, QImage> &memoryCache()
{
    // The limit is 65,536 KiB, or 64 MiB. A 1920x1080 image at 4 bytes a pixel costs 8,100 KiB, so
    // about eight of them fit.
    static QCache<QString, QImage> cache(64 * 1024);
    return cache;
}

// Reads `bytes` scaled so that it covers `target`, then crops the overflow evenly.
QImage decodeCover(const QByteArray &bytes, QSize target, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
        // The larger ratio makes both sides reach the target: 400x200 for a 100x100 target scales
        // by 0.5 to 200x100, and the crop then starts at x = 50. Rounding up keeps a side from
        // ending a pixel short.
        const double scale = std::max(double(target.width()) / natural.width(), double(target.height()) / natural.height());
        const QSize scaled(std::max(1, int(std::ceil(natural.width() * scale))),
                           std::max(1, int(std::ceil(natural.height() * scale))));
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    if (image.size() != target) {
        // Scaling again is needed when the size was not known before reading, or when the
        // orientation transform swapped the sides after the reader had scaled.
        const QSize cover = image.size().scaled(target, Qt::KeepAspectRatioByExpanding);
        if (cover != image.size())
            image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect crop((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                         target.width(), target.height());
        image = image.copy(crop);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RoundedImage::~RoundedImage()
{
    abortReply();
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Before completion the size may not be set yet; componentComplete() does the first load.
    if (isComponentComplete())
        load();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A failed image is not retried on resize; it takes a new source.
    if (newGeometry.size() == oldGeometry.size() || !isComponentComplete() || m_reply || m_status == Error)
        return;
    // Changes that round to the same pixel size need no work. An image that came from the memory
    // cache has no bytes to decode again, so it goes back through load().
    if (targetSize() == m_decodedSize)
        return;
    // A reply in flight decodes at the size of the moment it lands.
    if (!m_bytes.isEmpty())
        decode();
    else if (!m_source.isEmpty())
        load();
}

void RoundedImage::clearMemoryCache()
{
    memoryCache().clear();
}

QSize RoundedImage::targetSize() const
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // An item 100.5 wide at a ratio of 1.5 needs 150.75 pixels and gets 151.
    return QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

QString RoundedImage::cacheKey(QSize size) const
{
    // The size is part of the key because cached images are already scaled and cropped for it.
    return m_source.toString() + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

void RoundedImage::abortReply()
{
    if (m_reply) {
        // Must come before abort(), which emits finished: the handler would otherwise run and
        // report the cancelled transfer as an error.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
}

void RoundedImage::setStatus(Status status, const QString &error)
{
    if (status == m_status && error == m_errorString)
        return;
    m_status = status;
    m_errorString = error;
    Q_EMIT statusChanged();
}

void RoundedImage::load()
{
    abortReply();
    // Makes any decode still running for the previous source fail its generation check.
    ++m_generation;
    m_bytes.clear();
    m_image = QImage();
    m_decodedSize = QSize();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    const QSize target = targetSize();
    if (target.isEmpty()) {
        // Sized later; geometryChange loads then.
        setStatus(Null);
        return;
    }
    if (const QImage *hit = memoryCache().object(cacheKey(target))) {
        m_image = *hit;
        m_decodedSize = target;
        setStatus(Ready);
        update();
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *manager = engine ? engine->networkAccessManager() : nullptr;
    if (!manager) {
        setStatus(Error, QStringLiteral("no network access"));
        return;
    }
    setStatus(Loading);
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] {
        if (reply != m_reply)
            return;
        // Cleared first so that geometryChange() no longer sees a transfer in flight. The reply is
        // inside its own signal here, hence deleteLater().
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcImageCache) << "image failed:" << reply->url().toDisplayString(QUrl::RemoveQuery) << reply->errorString();
            setStatus(Error, reply->errorString());
            return;
        }
        m_bytes = reply->readAll();
        decode();
    });
}

void RoundedImage::decode()
{
    const QSize target = targetSize();
    // If the item has no size when the reply lands, the bytes stay, and geometryChange() decodes
    // them once it has one.
    if (m_bytes.isEmpty() || target.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    // A resized image stays Ready, and paint() stretches the old picture until the new one
    // arrives.
    if (m_status != Ready)
        setStatus(Loading);
    QPointer<RoundedImage> self(this);
    const QByteArray bytes = m_bytes;
    // The worker uses its own copies and leaves the item alone. The result is posted to the
    // application object, since the item may be gone by then; self is tested on the UI thread.
    QThreadPool::globalInstance()->start([self, bytes, target, generation] {
        QString error;
        QImage image = decodeCover(bytes, target, &error);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, image = std::move(image), error, target, generation]() mutable {
                if (!self || self->m_generation != generation)
                    return;
                if (image.isNull()) {
                    qCDebug(lcImageCache) << "image unreadable:" << self->m_source.toDisplayString(QUrl::RemoveQuery) << error;
                    // Nothing is left to decode again, and the Error status stops geometryChange()
                    // from trying.
                    self->m_bytes.clear();
                    self->setStatus(Error, error.isEmpty() ? QStringLiteral("unreadable image") : error);
                    return;
                }
                // The cache owns this QImage and may delete it at once if it costs more than the
                // limit. The item holds its own QImage sharing the same pixels, so eviction does
                // not affect it. Images under 1 KiB still cost 1.
                memoryCache().insert(self->cacheKey(target), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                self->m_image = std::move(image);
                self->m_decodedSize = target;
                self->setStatus(Ready);
                self->update();
            },
            Qt::QueuedConnection);
    });
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QBrush brush(m_image);
    // The brush is measured in image pixels and the box in item units: 150 pixels across 100 units
    // need a scale of about 0.667.
    brush.setTransform(QTransform::fromScale(box.width() / m_image.width(), box.height() / m_image.height()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    // Limits the radius to half the shorter side: a 100x40 item with radius 30 is drawn with 20.
    const qreal r = std::min({m_radius, box.width() / 2, box.height() / 2});
    if (r > 0)
        painter->drawRoundedRect(box, r, r);
    else
        painter->drawRect(box);
}
