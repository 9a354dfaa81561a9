// Server home page cost against the number of libraries, in one run: the time from opening
// "/emby-home" to the first frame that shows every row of latest items, from the home-data
// cache and from the fake Emby server, with 2 and with 20 libraries (best of 5). Then a row
// of 100 portrait cards scrolled from end to end: the most delegates alive at once and the
// process memory before and after.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software KAVUL_SOURCE_DIR=<src> bench/bench_emby_home
#include "emby_home_test_support.h"

#include "components/image_cache.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <cstdio>

using namespace embyhometest;

namespace {

const QByteArray kRoot = R"(
import QtQuick
import kavul.framework
Item { width: 1280; height: 720; RouterView { anchors.fill: parent } }
)";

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
    fake.on("GET", kUserPath + "/Views", kvtest::FakeResponse::json(views));
    fake.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::fixture(QStringLiteral("resume.json")));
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
        return kvtest::FakeResponse::json(items + "]");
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

// Opens the page and waits for the first frame after every library row is there.
double firstFrame(QQuickView &view, const Server &server, int libraries)
{
    auto &router = kv::Router::instance();
    bool swapped = false;
    QMetaObject::Connection c = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    router.toNamed(QStringLiteral("emby-home"), {}, {{QStringLiteral("server"), QVariant::fromValue(server)}});
    QQuickItem *page = router.current()->page();
    while (countNamed(page, QStringLiteral("latestRow")) < libraries && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    swapped = false;
    view.update();
    while (!swapped && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    router.back();
    // The closed page is deleted later; deferred deletions need an explicit nudge here.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ms;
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
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    QFile rootFile(home.filePath(QStringLiteral("root.qml")));
    if (!rootFile.open(QIODevice::WriteOnly) || rootFile.write(kRoot) != kRoot.size())
        return 1;
    rootFile.close();
    view.setSource(QUrl::fromLocalFile(rootFile.fileName()));
    if (view.status() != QQuickView::Ready) {
        std::printf("root failed: %s\n", qPrintable(view.errors().value(0).toString()));
        return 1;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    router.toNamed(QStringLiteral("/home"));

    const Server server = serverAt(fake.host(), fake.port());
    std::printf("first frame with content (best of 5, ms)\n");
    std::printf("%-12s %10s %10s\n", "libraries", "cache", "server");
    double results[2][2] = {};
    const int counts[2] = {2, 20};
    for (int k = 0; k < 2; ++k) {
        serveLibraries(fake, counts[k]);
        storeServers(prefs, {server});
        for (int cache = 1; cache >= 0; --cache) {
            double best = 1e9;
            for (int run = 0; run < 5; ++run) {
                prefs->setHomeData(kv::Json::object());
                if (cache) {
                    // Fill the cache with one load, then time the page that reads it.
                    firstFrame(view, server, counts[k]);
                }
                prefs->setServerSetting(
                    ServerSetting::defaults().copyWith({.enableHomeDataCache = cache == 1}).serialize());
                best = std::min(best, firstFrame(view, server, counts[k]));
            }
            results[k][cache] = best;
        }
        std::printf("%-12d %10.1f %10.1f\n", counts[k], results[k][1], results[k][0]);
    }
    std::printf("20/2 ratio: cache %.2f, server %.2f\n", results[1][1] / results[0][1], results[1][0] / results[0][0]);

    // A row of 100 cards, scrolled end to end.
    const long before = rssKiB();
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
    const long pagesGone = rssKiB();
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
    const long after = rssKiB();
    std::printf("row of 100 cards: at most %d delegates alive while scrolling; RSS %ld KiB after the page runs, "
                "%ld KiB with the pages gone, %ld KiB after scrolling\n",
                most, before, pagesGone, after);
    delete row;
    return 0;
}
