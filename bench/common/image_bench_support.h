#pragma once

// What the benchmarks of image-heavy screens share: a poster the fake server answers with,
// the images in the window still waiting for their picture, and the process's memory.

#include "components/images/rounded_image.h"
#include "fake_emby_server.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QRectF>
#include <QSet>
#include <QTest>

#include <cstdio>

namespace benchsupport {

// A 200 x 300 PNG of one colour, as an answer that may be cached for a year.
inline kvtest::FakeResponse posterResponse(QColor colour)
{
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(colour);
    kvtest::FakeResponse response;
    QBuffer buffer(&response.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    response.contentType = "image/png";
    response.headers = {{"Cache-Control", "public, max-age=31536000"}};
    return response;
}

// Images shown in `window` (scene coordinates) whose picture has not come yet.
inline int imagesPending(QQuickItem *from, const QRectF &window)
{
    int n = 0;
    for (QQuickItem *child : from->childItems()) {
        if (!child->isVisible())
            continue;
        if (auto *image = qobject_cast<RoundedImage *>(child)) {
            const QRectF box = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
            if (box.intersects(window) && !image->source().isEmpty()
                && (image->status() == RoundedImage::Loading || image->status() == RoundedImage::Null))
                ++n;
        }
        n += imagesPending(child, window);
    }
    return n;
}

// Writes `qml` to `path`, loads it in `view`, 1280 x 720, and shows it; false (with the
// reason printed) when it cannot.
inline bool showRoot(QQuickView &view, const QString &path, const QByteArray &qml)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        return false;
    file.close();
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.setSource(QUrl::fromLocalFile(path));
    if (view.status() != QQuickView::Ready) {
        std::printf("root failed: %s\n", qPrintable(view.errors().value(0).toString()));
        return false;
    }
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

struct ImageRequests
{
    int requests{0};
    int distinct{0};
    double perImage() const { return distinct ? double(requests) / distinct : 0.0; }
};

// The image requests `fake` has received, and how many distinct addresses they asked for.
inline ImageRequests imageRequests(const kvtest::FakeEmbyServer &fake)
{
    ImageRequests counted;
    QSet<QByteArray> distinct;
    for (const auto &request : fake.requests()) {
        if (request.path().contains("/Images/")) {
            ++counted.requests;
            distinct.insert(request.target);
        }
    }
    counted.distinct = int(distinct.size());
    return counted;
}

inline long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace benchsupport
