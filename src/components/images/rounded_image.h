#pragma once

// An image from an address, scaled to cover the item (overflow cropped) and clipped to a
// rounded rectangle (a circle when the radius is half the side). It loads through the QML
// engine's network access manager, so network images go through the image disk cache, one
// download per address shared by every element (ImageDownloads), and decodes on a pool
// thread at the size shown. It loads only while its parent is shown (an invisible sizer
// copy of a card fetches nothing), once per change of address or size. Works with every
// scene-graph backend, software included.

#include <QByteArray>
#include <QMetaObject>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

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

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Loads once on the next turn of the event loop, however many changes came before.
    void scheduleLoad();
    void load();
    void cancelDownload();
    void decode(const QByteArray &bytes, QSize target);
    void setStatus(Status status, const QString &error = {});
    bool shown() const;
    bool inWindow() const;
    void watchParent();
    QSize targetSize() const;
    QString cacheKey(QSize size) const;

    QUrl m_source;
    qreal m_radius{0};
    Status m_status{Null};
    QString m_errorString;
    quint64 m_download{0}; // ticket of the download waited for, 0 when none
    QImage m_image;        // decoded, cropped to the item's aspect
    QUrl m_imageSource;    // the address m_image (or the failure) is for
    QSize m_decodedSize;   // the pixel size m_image was made for or is being made for
    quint64 m_generation{0};
    bool m_loadScheduled{false};
    QPointer<QQuickItem> m_watchedParent;
    QMetaObject::Connection m_parentVisible;
};
