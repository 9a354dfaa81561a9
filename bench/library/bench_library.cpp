// A library of 10,000 items in the paged grid of the library page, 1280 x 720, its pages
// from the loopback fake Emby server through the library client, scrolled from the first
// page to the end in steps of 240 px, 16 ms apart, as a wheel does. Prints the process
// memory once the first page is shown and at the end, the pages asked for and the image
// requests per distinct image.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software bench/bench_library
#include "app_test_support.h"
#include "fake_emby_server.h"

#include "api/emby_api.h"
#include "components/image_cache.h"
#include "components/paging_controller.h"
#include "components/rounded_image.h"
#include "models/server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <cstdio>

namespace {

// KAVUL_LIBRARY_ITEMS changes the size of the library.
const int kItems = qEnvironmentVariableIsSet("KAVUL_LIBRARY_ITEMS") ? qEnvironmentVariableIntValue("KAVUL_LIBRARY_ITEMS") : 10000;
constexpr int kPageSize = 30;

long rssKiB()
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

QByteArray posterPng()
{
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray page(int start)
{
    QByteArray items = "{\"Items\":[";
    for (int i = start; i < std::min(kItems, start + kPageSize); ++i) {
        if (i > start)
            items += ',';
        const QByteArray n = QByteArray::number(i);
        items += "{\"Id\":\"m" + n + "\",\"Name\":\"Film " + n + "\",\"Type\":\"Movie\",\"ProductionYear\":2020,"
                 "\"CommunityRating\":7.1,\"ImageTags\":{\"Primary\":\"t" + n + "\"},"
                 "\"UserData\":{\"PlayedPercentage\":30.0,\"Played\":false}}";
    }
    return items + "],\"TotalRecordCount\":" + QByteArray::number(kItems) + "}";
}

// Shown images whose picture has not come yet.
int imagesPending(QQuickItem *from, const QRectF &window)
{
    int n = 0;
    for (QQuickItem *child : from->childItems()) {
        if (!child->isVisible())
            continue;
        if (auto *image = qobject_cast<RoundedImage *>(child)) {
            const QRectF box = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
            if (box.intersects(window) && (image->status() == RoundedImage::Loading || image->status() == RoundedImage::Null))
                ++n;
        }
        n += imagesPending(child, window);
    }
    return n;
}

void settle(QQuickView &view, QQuickItem *grid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QRectF window(0, 0, view.width(), view.height());
    while (timer.elapsed() < timeoutMs && imagesPending(grid, window) > 0)
        QTest::qWait(10);
    QTest::qWait(100);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir images;
    kvtest::useEnglish();
    kvtest::registerPrefs(home.path());
    kvtest::FakeEmbyServer fake;
    if (!fake.start())
        return 1;
    fake.on("GET", "/emby/Users/user-1/Items", [](const kvtest::RecordedRequest &request) {
        const int start = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("StartIndex")).toInt();
        return kvtest::FakeResponse::json(page(start));
    });
    kvtest::FakeResponse image;
    image.contentType = "image/png";
    image.body = posterPng();
    image.headers = {{"Cache-Control", "public, max-age=31536000"}};
    fake.on("GET", "/emby/Items/*", image);

    Server server;
    server.scheme = QStringLiteral("http");
    server.host = fake.host();
    server.port = fake.port();
    server.userId = QStringLiteral("user-1");
    server.token = QStringLiteral("tok");
    EmbyAPI api;
    api.onInit();
    api.setBaseURL(server);

    PagingController paging;
    paging.setPageRequest([&api](int key) -> QCoro::Task<PagingController::Page> {
        ItemsQuery query;
        query.page = key;
        GetItemsOptions options;
        options.throwErrors = true;
        ItemsPage result = co_await api.getItems(std::move(query), std::move(options));
        const bool last = result.items.size() < size_t(kPageSize);
        co_return PagingController::Page{std::move(result.items), last};
    });

    QQuickView view;
    installImageCache(view.engine(), images.path());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    kv::Translations::instance().attachEngine(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.setInitialProperties({{QStringLiteral("paging"), QVariant::fromValue(&paging)}});
    QFile root(home.filePath(QStringLiteral("root.qml")));
    if (!root.open(QIODevice::WriteOnly))
        return 1;
    root.write("import QtQuick\nimport kavul.components\nimport kavul.emby_library\n"
               "Item { id: r; required property var paging\n"
               "  PagedMediaGrid { objectName: \"grid\"; anchors.fill: parent; columns: 8; paging: r.paging } }\n");
    root.close();
    view.setSource(QUrl::fromLocalFile(root.fileName()));
    if (view.status() != QQuickView::Ready) {
        std::printf("root failed: %s\n", qPrintable(view.errors().value(0).toString()));
        return 1;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    auto *grid = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("grid"));
    QElapsedTimer timer;
    timer.start();
    while (paging.count() == 0 && timer.elapsed() < 10000)
        QTest::qWait(10);
    settle(view, grid, 10000);
    const long first = rssKiB();

    timer.restart();
    double lastY = -1;
    while (timer.elapsed() < 600000) {
        const double end = grid->property("contentHeight").toDouble() + grid->property("originY").toDouble()
                           - grid->height() + grid->property("bottomMargin").toDouble();
        const double y = std::min(grid->property("contentY").toDouble() + 240, end);
        grid->setProperty("contentY", y);
        QTest::qWait(16);
        if (paging.status() == PagingController::Completed && y >= end && y == lastY)
            break;
        lastY = y;
    }
    settle(view, grid, 10000);
    const long last = rssKiB();

    int pageRequests = 0;
    int imageRequests = 0;
    QSet<QByteArray> distinct;
    for (const auto &request : fake.requests()) {
        if (request.path().contains("/Images/")) {
            ++imageRequests;
            distinct.insert(request.target);
        } else {
            ++pageRequests;
        }
    }
    std::printf("library of %d items scrolled to the end in %.1f s: %d items loaded in %d page requests\n", kItems,
                timer.elapsed() / 1000.0, paging.count(), pageRequests);
    std::printf("image requests %d for %d distinct images: %.2f per image (target 1.0)\n", imageRequests,
                int(distinct.size()), distinct.isEmpty() ? 0.0 : double(imageRequests) / distinct.size());
    std::printf("RSS after the first page %ld KiB, at the end %ld KiB: ratio %.2f (target 1.2)\n", first, last,
                double(last) / first);
    return 0;
}
