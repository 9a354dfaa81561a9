#pragma once

// An image from an address, scaled to cover the item (overflow cropped) and clipped to a
// rounded rectangle (a circle when the radius is half the side). It loads through the QML
// engine's network access manager, so network images go through the image disk cache, and
// decodes on a pool thread. Works with every scene-graph backend, software included.

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

class RoundedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundedImage(QQuickItem *parent = nullptr);
    ~RoundedImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    Q_SIGNAL void sourceChanged();

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Q_SIGNAL void radiusChanged();

    Status status() const { return m_status; }
    QString errorString() const { return m_errorString; }
    Q_SIGNAL void statusChanged();

    void paint(QPainter *painter) override;

    // Decoded images kept in memory, keyed by address and pixel size (tests).
    static void clearMemoryCache();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    void abortReply();
    void decode();
    void setStatus(Status status, const QString &error = {});
    QSize targetSize() const;
    QString cacheKey(QSize size) const;

    QUrl m_source;
    qreal m_radius{0};
    Status m_status{Null};
    QString m_errorString;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_bytes;   // the encoded image, kept to decode again at a new size
    QImage m_image;       // decoded, cropped to the item's aspect
    QSize m_decodedSize;  // the pixel size m_image was made for
    quint64 m_generation{0};
};
