/*
 * Turns an image address into a picture cropped to the item's pixel size and paints it with
 * rounded corners. Changes of source, size, parent, window or pixel ratio lead to load(), which
 * decides whether there is work, tries the memory cache and otherwise queues a fetch. The bytes
 * then go to decode(), which works on a pool thread and delivers the picture back on the UI
 * thread. m_generation ties these steps together: a step keeps the number it started with and
 * drops its result once the number has moved on.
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

// Decoded images shared by every item; touched on the UI thread only. Cost in KiB. About
// three screens of posters: enough to scroll back without decoding again, while a long
// list scrolled to its end does not keep hundreds of them.
QCache<QString, QImage> &memoryCache()
{
    // 8192 KiB in all. A 300x450 picture at 4 bytes a pixel costs 527 KiB, so about 15 of that
    // size fit before the least recently used are dropped.
    static QCache<QString, QImage> cache(8 * 1024);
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
        // The larger ratio makes both sides reach the target: 1000x500 for 200x200 gives max(0.2,
        // 0.4) = 0.4, so 400x200 is read. Rounding up keeps a fraction from leaving a side one
        // pixel short.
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
        // The reader's size is the one before the orientation is applied, so a picture turned by
        // 90 degrees can come out with its sides swapped and too small on one. This second scaling
        // covers that case, and formats that give no size in advance.
        const QSize cover = image.size().scaled(target, Qt::KeepAspectRatioByExpanding);
        if (cover != image.size())
            image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Half of the overflow goes on each side: 400x200 for 200x200 starts at x = 100, y = 0.
        const QRect crop((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                         target.width(), target.height());
        image = image.copy(crop);
    }
    // QPainter draws this format fastest, and it fixes the cost at 4 bytes a pixel.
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
    // The callback given to fetch() captures a bare this, so the ticket is cancelled before the
    // item goes.
    cancelDownload();
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    load();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    // The radius is applied in paint(), so the decoded picture stays valid and a repaint is
    // enough.
    update();
}

void RoundedImage::componentComplete()
{
    // Anchors settle the size in here; load() only acts once, on the final size.
    QQuickPaintedItem::componentComplete();
    watchParent();
    load();
}

void RoundedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move does not change the pixels needed, so it starts nothing.
    if (newGeometry.size() != oldGeometry.size())
        load();
}

void RoundedImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        watchParent();
        load();
    } else if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        // Either change can alter targetSize(): an item 100 wide needs 100 pixels at ratio 1 and
        // 200 at ratio 2.
        load();
    }
}

void RoundedImage::watchParent()
{
    // Called from two places for the same parent; returning here keeps a second connection from
    // being made.
    if (m_watchedParent == parentItem())
        return;
    disconnect(m_parentVisible);
    m_watchedParent = parentItem();
    if (m_watchedParent)
        m_parentVisible = connect(m_watchedParent, &QQuickItem::visibleChanged, this, &RoundedImage::load);
}

// The item's own visibility is left out: views hide the image until it is ready.
bool RoundedImage::shown() const
{
    const QQuickItem *parent = parentItem();
    return parent && parent->isVisible();
}

bool RoundedImage::inWindow() const
{
    const QQuickWindow *w = window();
    if (!w)
        return false;
    // Compared in scene coordinates against the whole window; clipping by ancestors in between
    // does not count.
    return mapRectToScene(QRectF(0, 0, width(), height())).intersects(QRectF(0, 0, w->width(), w->height()));
}

QSize RoundedImage::targetSize() const
{
    // Sizes are in device pixels, rounded up: 100.5 wide at ratio 1.5 gives 151. Without a window
    // the ratio is 1, and load() runs again when the item enters one.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

QString RoundedImage::cacheKey(QSize size) const
{
    return m_source.toString() + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

void RoundedImage::cancelDownload()
{
    if (m_download)
        ImageDownloads::instance().cancel(m_download);
    m_download = 0;
}

void RoundedImage::setStatus(Status status, const QString &error)
{
    // The status and the error text share one signal, so a change of either must send it.
    if (status == m_status && error == m_errorString)
        return;
    m_status = status;
    m_errorString = error;
    Q_EMIT statusChanged();
}

void RoundedImage::load()
{
    if (!isComponentComplete())
        return;
    const QSize target = targetSize();
    const bool sameSource = m_source == m_imageSource;
    // A failed address is not tried again at another size; the source has to change first.
    if (sameSource && m_status != Null && (target == m_decodedSize || m_status == Error))
        return; // already loading, shown or failed for this address and size
    if (m_source.isEmpty() || !sameSource || target.isEmpty() || !shown()) {
        // A new or empty address drops the old picture at once, even while hidden, so it cannot
        // stand in for the new one. With the same address, a hidden parent or an empty size leaves
        // the picture and a running download as they are.
        if (!sameSource || m_source.isEmpty()) {
            cancelDownload();
            ++m_generation;
            m_image = QImage();
            m_imageSource = QUrl();
            m_decodedSize = QSize();
            setStatus(Null);
            update();
        }
        // Sized or shown later: load() runs again then.
        if (m_source.isEmpty() || target.isEmpty() || !shown())
            return;
    }

    cancelDownload();
    // Cancelling reaches only the download; the new number also voids a queued start or a decode
    // already under way.
    const quint64 generation = ++m_generation;
    m_imageSource = m_source;
    m_decodedSize = target;
    // The cache keeps ownership of the object. Copying the QImage shares its pixels, so the item's
    // picture survives eviction.
    if (const QImage *hit = memoryCache().object(cacheKey(target))) {
        m_image = *hit;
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
    // A new size keeps the picture it has until the new one is made.
    if (m_status != Ready)
        setStatus(Loading);
    // On the next turn: views place a new delegate only after it is complete, and where it
    // stands decides whether its request goes first.
    QMetaObject::invokeMethod(
        this,
        [this, generation, target, manager = QPointer<QNetworkAccessManager>(manager)] {
            // A later load() may have replaced this one before the turn came, and the manager may
            // be gone by then.
            if (generation != m_generation || !manager)
                return;
            m_download = ImageDownloads::instance().fetch(
                manager, m_source, inWindow(), [this, generation, target](const QByteArray &bytes, const QString &error) {
                    // The ticket is used up, so it is cleared before anything else can try to
                    // cancel it.
                    m_download = 0;
                    if (generation != m_generation)
                        return;
                    if (!error.isEmpty()) {
                        setStatus(Error, error);
                        return;
                    }
                    decode(bytes, target);
                });
        },
        Qt::QueuedConnection);
}

void RoundedImage::decode(const QByteArray &bytes, QSize target)
{
    // Read here on the UI thread, because the pool thread must not touch the item's members.
    const quint64 generation = m_generation;
    QPointer<RoundedImage> self(this);
    QThreadPool::globalInstance()->start([self, bytes, target, generation] {
        QString error;
        QImage image = decodeCover(bytes, target, &error);
        // Posted to the application object because the item may be destroyed during the decode.
        // The QPointer is tested only back on the UI thread, where the item lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, image = std::move(image), error, target, generation]() mutable {
                if (!self || self->m_generation != generation)
                    return;
                if (image.isNull()) {
                    qCDebug(lcImageCache) << "image unreadable:" << self->m_source.toDisplayString(QUrl::RemoveQuery) << error;
                    self->setStatus(Error, error.isEmpty() ? QStringLiteral("unreadable image") : error);
                    return;
                }
                // The cache takes ownership of the new QImage. The cost is at least 1, since a
                // 10x10 picture of 400 bytes would otherwise divide down to 0 and count for
                // nothing.
                memoryCache().insert(self->cacheKey(target), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                self->m_image = std::move(image);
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
    // Maps picture pixels to item units: 400 pixels on an item 200 wide scale by 0.5. After a
    // resize the old picture is stretched this way until the new one arrives.
    brush.setTransform(QTransform::fromScale(box.width() / m_image.width(), box.height() / m_image.height()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    // Capped at half the shorter side: radius 50 on a 100x60 item becomes 30. Zero or less draws
    // square corners.
    const qreal r = std::min({m_radius, box.width() / 2, box.height() / 2});
    if (r > 0)
        painter->drawRoundedRect(box, r, r);
    else
        painter->drawRect(box);
}
