// A library of 10,000 items in the paged grid of the library page, 1280 x 720, its pages
// from the loopback fake Emby server through the library client, scrolled from the first
// page to the end and back to the top in steps of 240 px, 16 ms apart, as a wheel does.
// Prints the process memory once the first page is shown, at the end of the list and back
// at the top, the pages asked for (each at most once) and the image requests per distinct
// image.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software bench/bench_library
#include "app_test_support.h"
#include "fake_emby_server.h"
#include "../common/image_bench_support.h"

#include "api/emby_api.h"
#include "components/images/image_cache.h"
#include "components/models/paged_list_model.h"
#include "models/server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <cstdio>
#include <malloc.h>

namespace {

// KAVUL_LIBRARY_ITEMS changes the size of the library.
const int kItems = qEnvironmentVariableIsSet("KAVUL_LIBRARY_ITEMS") ? qEnvironmentVariableIntValue("KAVUL_LIBRARY_ITEMS") : 10000;
constexpr int kPageSize = 30;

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

// The C heap as malloc sees it, to tell memory in use from memory freed but kept.
struct Heap
{
    long usedKiB;
    long freeKiB;
};

Heap heap()
{
    const struct mallinfo2 info = mallinfo2();
    return {long((info.uordblks + info.hblkhd) / 1024), long(info.fordblks / 1024)};
}

// One "Rss..." line of /proc/self/status in KiB: RssAnon (heap, stacks), RssFile (mapped
// libraries and fonts), RssShmem.
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void settle(QQuickView &view, QQuickItem *grid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QRectF window(0, 0, view.width(), view.height());
    while (timer.elapsed() < timeoutMs && benchsupport::imagesPending(grid, window) > 0)
        QTest::qWait(10);
    // Memory at rest: what a user's system sees a moment after the list stops.
    QTest::qWait(1000);
}

// Moves the view 240 px at a time towards the end (`down`) or the top until it stays there.
void scroll(QQuickItem *grid, PagedListModel &paging, bool down)
{
    QElapsedTimer timer;
    timer.start();
    double lastY = -1;
    while (timer.elapsed() < 600000) {
        const double top = grid->property("originY").toDouble() - grid->property("topMargin").toDouble();
        const double end = grid->property("contentHeight").toDouble() + grid->property("originY").toDouble()
                           - grid->height() + grid->property("bottomMargin").toDouble();
        const double from = grid->property("contentY").toDouble();
        const double y = down ? std::min(from + 240, end) : std::max(from - 240, top);
        grid->setProperty("contentY", y);
        QTest::qWait(16);
        const bool stopped = down ? paging.status() == PagedListModel::Completed && y >= end : y <= top;
        if (stopped && y == lastY)
            return;
        lastY = y;
    }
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
    fake.on("GET", "/emby/Items/*", benchsupport::posterResponse(Qt::darkMagenta));

    // Requests are tallied as they come and the server's own record is emptied as the list
    // scrolls: that record belongs to the test server, not to the program measured.
    benchsupport::ImageRequests asked;
    QSet<size_t> distinctImages;
    int pageRequests = 0;
    QHash<QString, int> pagesAsked; // by StartIndex
    QObject::connect(&fake, &kvtest::FakeEmbyServer::requestReceived, [&](const kvtest::RecordedRequest &request) {
        if (request.path().contains("/Images/")) {
            ++asked.requests;
            distinctImages.insert(qHash(request.target, 0));
        } else if (request.path() == "/emby/Users/user-1/Items") {
            ++pageRequests;
            ++pagesAsked[QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("StartIndex"))];
        }
    });

    Server server;
    server.scheme = QStringLiteral("http");
    server.host = fake.host();
    server.port = fake.port();
    server.userId = QStringLiteral("user-1");
    server.token = QStringLiteral("tok");
    EmbyAPI api;
    api.onInit();
    api.setBaseURL(server);

    PagedListModel paging;
    paging.setPageRequest([&api](int key) -> QCoro::Task<PagedListModel::Page> {
        ItemsQuery query;
        query.page = key;
        GetItemsOptions options;
        options.throwErrors = true;
        ItemsPage result = co_await api.getItems(std::move(query), std::move(options));
        const bool last = result.items.size() < size_t(kPageSize);
        co_return PagedListModel::Page{std::move(result.items), last};
    });

    QQuickView view;
    installImageCache(view.engine(), images.path());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    kv::Translations::instance().attachEngine(view.engine());
    view.setInitialProperties({{QStringLiteral("paging"), QVariant::fromValue(&paging)}});
    if (!benchsupport::showRoot(view, home.filePath(QStringLiteral("root.qml")),
                                "import QtQuick\nimport kavul.components\nimport kavul.emby_library\n"
                                "Item { id: r; required property var paging\n"
                                "  PagedMediaGrid { objectName: \"grid\"; anchors.fill: parent; columns: 8; paging: r.paging } }\n"))
        return 1;
    auto *grid = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("grid"));
    QElapsedTimer timer;
    timer.start();
    while (paging.count() == 0 && timer.elapsed() < 10000)
        QTest::qWait(10);
    settle(view, grid, 10000);
    fake.clearRequests();
    const long first = benchsupport::rssKiB();
    const long firstAnon = statusKiB("RssAnon:");
    const Heap firstHeap = heap();

    timer.restart();
    scroll(grid, paging, true);
    const double down = timer.elapsed() / 1000.0;
    settle(view, grid, 10000);
    fake.clearRequests();
    const long atEnd = benchsupport::rssKiB();
    const Heap endHeap = heap();

    timer.restart();
    scroll(grid, paging, false);
    const double up = timer.elapsed() / 1000.0;
    settle(view, grid, 10000);
    fake.clearRequests();
    const long last = benchsupport::rssKiB();
    const long lastAnon = statusKiB("RssAnon:");
    const Heap lastHeap = heap();

    int twice = 0;
    for (const int times : std::as_const(pagesAsked))
        twice += times > 1 ? 1 : 0;
    asked.distinct = int(distinctImages.size());
    std::printf("library of %d items scrolled to the end in %.1f s and back in %.1f s: %d items loaded in %d page "
                "requests for %d pages, %d pages asked for more than once (target 0)\n",
                kItems, down, up, paging.count(), pageRequests, int(pagesAsked.size()), twice);
    std::printf("image requests %d for %d distinct images: %.2f per image (target 1.0)\n", asked.requests,
                asked.distinct, asked.perImage());
    std::printf("heap in use after the first page %ld KiB (%ld KiB free in the arenas), at the end of the list %ld KiB "
                "(%ld KiB free), back at the top %ld KiB (%ld KiB free)\n",
                firstHeap.usedKiB, firstHeap.freeKiB, endHeap.usedKiB, endHeap.freeKiB, lastHeap.usedKiB,
                lastHeap.freeKiB);
    std::printf("anonymous RSS after the first page %ld KiB, back at the top %ld KiB; mapped files %ld KiB, %ld KiB\n",
                firstAnon, lastAnon, first - firstAnon, last - lastAnon);
    std::printf("RSS after the first page %ld KiB, at the end of the list %ld KiB (ratio %.2f), back at the top %ld KiB: "
                "ratio %.2f (target 1.3)\n",
                first, atEnd, double(atEnd) / first, last, double(last) / first);
    return 0;
}
