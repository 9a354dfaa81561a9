// Server home page cost against the number of libraries, in one run, with the fake Emby
// server 50 ms away (every answer, images included, waits 50 ms): the time from opening
// "/emby-home" to the first frame where the page is loaded and every image in the window
// is there, from the home-data cache and from the server, with 2 and with 20 libraries
// (median of 5, caches emptied before each). Then the requests per distinct image of the
// first load of 20 libraries, and a row of 100 portrait cards scrolled from end to end: the
// most delegates alive at once and the process memory before and after.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software KAVUL_SOURCE_DIR=<src> bench/bench_emby_home
#include "emby_home_test_support.h"
#include "../common/image_bench_support.h"

#include "components/images/image_cache.h"


#include <QAbstractNetworkCache>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSet>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace embyhometest;

namespace {

const QByteArray kRoot = R"(
import QtQuick
import kavul.framework
Item { width: 1280; height: 720; RouterView { anchors.fill: parent } }
)";

constexpr int kLatencyMs = 50;

kvtest::FakeResponse late(kvtest::FakeResponse response)
{
    response.delayMs = kLatencyMs;
    return response;
}

void serveLibraries(kvtest::FakeEmbyServer &fake, int count)
{
    QByteArray views = "{\"Items\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            views += ',';
        views += "{\"Id\":\"lib" + QByteArray::number(i) + "\",\"Name\":\"Library " + QByteArray::number(i)
                 + "\",\"CollectionType\":\"movies\",\"ImageTags\":{\"Primary\":\"t\"}}";
    }
    views += "],\"TotalRecordCount\":" + QByteArray::number(count) + "}";
    fake.on("GET", kUserPath + "/Views", late(kvtest::FakeResponse::json(views)));
    fake.on("GET", kUserPath + "/Items/Resume", late(kvtest::FakeResponse::fixture(QStringLiteral("resume.json"))));
    static const kvtest::FakeResponse poster = benchsupport::posterResponse(Qt::darkCyan);
    fake.on("GET", "/emby/Items/*", late(poster));
    fake.on("GET", kUserPath + "/Items/Latest", [](const kvtest::RecordedRequest &request) {
        QByteArray parent;
        for (const QByteArray &pair : request.query().split('&')) {
            if (pair.startsWith("ParentId="))
                parent = pair.mid(9);
        }
        QByteArray items = "[";
        for (int i = 0; i < 16; ++i) {
            if (i)
                items += ',';
            items += "{\"Id\":\"" + parent + "-" + QByteArray::number(i) + "\",\"Name\":\"Film " + QByteArray::number(i)
                     + "\",\"Type\":\"Movie\",\"ProductionYear\":2020,\"CommunityRating\":7.1,"
                       "\"ImageTags\":{\"Primary\":\"t\"},\"UserData\":{\"PlayedPercentage\":30.0}}";
        }
        return late(kvtest::FakeResponse::json(items + "]"));
    });
    fake.setFallback(kvtest::FakeResponse::empty(404));
}

int countNamed(QQuickItem *from, const QString &name)
{
    int n = 0;
    for (QQuickItem *child : from->childItems())
        n += (child->objectName() == name && child->isVisible() ? 1 : 0) + countNamed(child, name);
    return n;
}

// Decoded images stay in memory for the whole process, within a budget, least recently
// shown first out: three large pictures at addresses not shown before push every poster out
// of it, as browsing other pages would. Then the disk cache is emptied.
void emptyImageCaches(QQuickView &view, kvtest::FakeEmbyServer &fake)
{
    static int round = 0;
    ++round;
    fake.on("GET", "/filler/*", benchsupport::posterResponse(Qt::gray));
    QQmlComponent component(view.engine());
    component.setData(R"(import QtQuick
import kavul.components
Item {
    property string base
    RoundedImage { width: 1100; height: 800; source: parent.base + "0" }
    RoundedImage { width: 1100; height: 800; source: parent.base + "1" }
    RoundedImage { width: 1100; height: 800; source: parent.base + "2" }
})",
                      QUrl());
    const QString base = fake.baseUrl() + QStringLiteral("/filler/%1-").arg(round);
    std::unique_ptr<QQuickItem> filler(
        qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("base"), base}})));
    if (!filler) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    filler->setParentItem(view.contentItem());
    QElapsedTimer timer;
    timer.start();
    const auto decoded = [&filler] {
        for (QQuickItem *child : filler->childItems()) {
            auto *image = qobject_cast<RoundedImage *>(child);
            if (image && image->status() != RoundedImage::Ready && image->status() != RoundedImage::Error)
                return false;
        }
        return true;
    };
    while (!decoded() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    filler.reset();
    if (QAbstractNetworkCache *cache = view.engine()->networkAccessManager()->cache())
        cache->clear();
}

struct Timing
{
    double rows{0};   // the first frame with the loaded rows in the window
    double images{0}; // the first frame with every image in the window there too
};

// Waits for the next frame on screen; its time since `timer` started.
double nextFrame(QQuickView &view, const QElapsedTimer &timer)
{
    bool swapped = false;
    QMetaObject::Connection c = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    view.update();
    while (!swapped && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QObject::disconnect(c);
    return timer.nsecsElapsed() / 1e6;
}

// Opens the page: the first frame once it has loaded and its rows in the window are built,
// then the first frame once every image in the window is there too.
Timing firstFrame(QQuickView &view, const Server &server)
{
    auto &router = kv::Router::instance();
    QElapsedTimer timer;
    timer.start();
    router.toNamed(QStringLiteral("emby-home"), {}, {{QStringLiteral("server"), QVariant::fromValue(server)}});
    QQuickItem *page = router.current()->page();
    auto *controller = kv::Registry::instance().find<EmbyHomeController>();
    const QRectF window(0, 0, view.width(), view.height());
    auto loaded = [&] {
        return controller->apiState() == APIState::success && countNamed(page, QStringLiteral("latestRow")) > 0;
    };
    while (!loaded() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    Timing timing;
    timing.rows = nextFrame(view, timer);
    while (benchsupport::imagesPending(page, window) > 0 && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    timing.images = nextFrame(view, timer);
    return timing;
}

void closePage()
{
    kv::Router::instance().back();
    // The closed page is deleted later; deferred deletions need an explicit nudge here.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir images;
    useEnglish();
    PrefsService *prefs = registerPrefs(home.path());
    kvtest::FakeEmbyServer fake;
    if (!fake.start())
        return 1;
    auto &router = kv::Router::instance();
    QFile stubFile(home.filePath(QStringLiteral("stub.qml")));
    if (!stubFile.open(QIODevice::WriteOnly) || stubFile.write("import QtQuick\nItem {}\n") <= 0)
        return 1;
    stubFile.close();
    router.setRoutes({{QStringLiteral("/home"), nullptr, QUrl::fromLocalFile(stubFile.fileName()), kv::Transition::None, {}},
                      homeRoute()});

    QQuickView view;
    installImageCache(view.engine(), images.path());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!benchsupport::showRoot(view, home.filePath(QStringLiteral("root.qml")), kRoot))
        return 1;
    router.toNamed(QStringLiteral("/home"));

    const Server server = serverAt(fake.host(), fake.port());

    // The first load of 20 libraries with empty caches: requests per distinct image.
    serveLibraries(fake, 20);
    storeServers(prefs, {server});
    prefs->setHomeData(kv::Json::object());
    emptyImageCaches(view, fake);
    fake.clearRequests();
    firstFrame(view, server);
    QTest::qWait(1000); // late requests count too
    const benchsupport::ImageRequests asked = benchsupport::imageRequests(fake);
    closePage();

    std::printf("first frame with the rows, and with every image in the window, server %d ms away (median of 5, ms)\n",
                kLatencyMs);
    std::printf("%-12s %14s %14s %14s %14s\n", "libraries", "cache rows", "cache images", "server rows",
                "server images");
    Timing results[2][2] = {};
    const int counts[2] = {2, 20};
    for (int k = 0; k < 2; ++k) {
        serveLibraries(fake, counts[k]);
        storeServers(prefs, {server});
        for (int cache = 1; cache >= 0; --cache) {
            std::vector<double> rows, images;
            for (int run = 0; run < 5; ++run) {
                prefs->setHomeData(kv::Json::object());
                prefs->setServerSetting(ServerSetting::defaults().copyWith({.enableHomeDataCache = true}).serialize());
                if (cache) {
                    // Fill the cache with one load, then time the page that reads it.
                    firstFrame(view, server);
                    closePage();
                }
                prefs->setServerSetting(
                    ServerSetting::defaults().copyWith({.enableHomeDataCache = cache == 1}).serialize());
                emptyImageCaches(view, fake);
                const Timing t = firstFrame(view, server);
                rows.push_back(t.rows);
                images.push_back(t.images);
                closePage();
            }
            results[k][cache] = {median(rows), median(images)};
        }
        std::printf("%-12d %14.1f %14.1f %14.1f %14.1f\n", counts[k], results[k][1].rows, results[k][1].images,
                    results[k][0].rows, results[k][0].images);
    }
    std::printf("20/2 ratio: cache rows %.2f, images %.2f; server rows %.2f, images %.2f (target 1.3)\n",
                results[1][1].rows / results[0][1].rows, results[1][1].images / results[0][1].images,
                results[1][0].rows / results[0][0].rows, results[1][0].images / results[0][0].images);
    std::printf("first load of 20 libraries: %d image requests for %d distinct images: %.2f per image (target 1.0)\n",
                asked.requests, asked.distinct, asked.perImage());

    // A row of 100 cards, scrolled end to end.
    const long before = benchsupport::rssKiB();
    QVariantList items;
    for (int i = 0; i < 100; ++i) {
        EmbyItem item;
        item.Id = QStringLiteral("m%1").arg(i);
        item.Name = QStringLiteral("Film %1").arg(i);
        item.Type = QStringLiteral("Movie");
        items << QVariant::fromValue(item);
    }
    QQmlComponent rowComponent(view.engine());
    rowComponent.setData("import QtQuick\nimport kavul.components\nListCardH { width: 1280; title: \"Row\" }",
                         QUrl::fromLocalFile(home.filePath(QStringLiteral("row.qml"))));
    auto *row = qobject_cast<QQuickItem *>(rowComponent.createWithInitialProperties({{"items", items}}));
    if (!row) {
        std::printf("row failed: %s\n", qPrintable(rowComponent.errorString()));
        return 1;
    }
    router.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long pagesGone = benchsupport::rssKiB();
    row->setParentItem(view.contentItem());
    QQuickItem *list = row->findChild<QQuickItem *>(QStringLiteral("list"));
    QCoreApplication::processEvents();
    int most = 0;
    const double end = list->property("contentWidth").toDouble();
    for (double x = 0; x < end; x += 60) {
        list->setProperty("contentX", x);
        QCoreApplication::processEvents();
        most = std::max(most, countNamed(list, QStringLiteral("mediaCardV")));
    }
    const long after = benchsupport::rssKiB();
    std::printf("row of 100 cards: at most %d delegates alive while scrolling; RSS %ld KiB after the page runs, "
                "%ld KiB with the pages gone, %ld KiB after scrolling\n",
                most, before, pagesGone, after);
    delete row;
    return 0;
}
