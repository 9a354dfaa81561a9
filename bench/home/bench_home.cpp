// Server list screen cost against the number of saved servers, in one run: the first frame
// of "/home" (grid and list) and a search, with 5, 100 and 500 servers. Prints the times,
// the 500/5 ratios (goal: below 2) and the 500/100 ratios: past a screenful only the number
// of servers grows, not the number of cards built.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software KAVUL_SOURCE_DIR=<src> bench/bench_home
#include "home_test_support.h"

#include <QQmlEngine>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <cstdio>

using namespace hometest;

namespace {

struct Times
{
    double firstFrameMs{0};
    double searchMs{0};
};

// Every server with an odd index gets " odd" in its name, the word that measure() searches for, so
// about half of the list matches: with 5 servers, those at index 1 and 3.
std::vector<Server> servers(int count)
{
    std::vector<Server> list;
    for (int i = 0; i < count; ++i)
        list.push_back(server(QStringLiteral("server %1%2").arg(i).arg(i % 2 ? QStringLiteral(" odd") : QString()),
                              QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250)));
    return list;
}

// One full run with a new controller and a new window. The list and settings are stored before the
// controller is created and loaded, so the load works on this run's count and show type.
Times measure(PrefsService *prefs, ServerAPI *api, int count, int showType)
{
    prefs->setServers(toJsonList(servers(count)));
    prefs->setServerSetting(QStringLiteral(R"({"dragAndDropSort":false,"showType":%1})").arg(showType));
    runTask(prefs->save());
    HomeController::Options options;
    options.scheduler = std::make_shared<FakeScheduler>();
    options.assetsFolder = sourceDir();
    auto *controller = kv::Registry::instance().put(new HomeController(prefs, api, options));
    runTask(controller->load());

    Times times;
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 720);
    bool swapped = false;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] { swapped = true; });
    // The clock starts after the controller has loaded, so the first time covers setting the QML
    // source, showing the window and drawing, but not reading the servers.
    QElapsedTimer timer;
    timer.start();
    view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/kavul/home/views/home_view.qml")));
    view->show();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    times.firstFrameMs = timer.nsecsElapsed() / 1e6;

    // The flag must be cleared before the search, or the frame already counted would end the
    // second wait at once.
    swapped = false;
    timer.restart();
    controller->doSearch(QStringLiteral("odd"));
    // Asks for a frame explicitly, so the wait below doesn't depend on the search changing
    // something on screen.
    view->update();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    times.searchMs = timer.nsecsElapsed() / 1e6;

    // The window goes first, since its root item was given the controller as a property. Removing
    // the controller then lets the next run register its own.
    view.reset();
    kv::Registry::instance().remove<HomeController>();
    return times;
}

// The smallest of five runs is the one least disturbed by other work on the machine. The two
// minima are taken separately and may come from different runs.
Times best(PrefsService *prefs, ServerAPI *api, int count, int showType)
{
    // Starts far above a real time in milliseconds, so the first run replaces both values.
    Times result{1e9, 1e9};
    for (int run = 0; run < 5; ++run) {
        const Times t = measure(prefs, api, count, showType);
        result.firstFrameMs = std::min(result.firstFrameMs, t.firstFrameMs);
        result.searchMs = std::min(result.searchMs, t.searchMs);
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    useEnglish();
    PrefsService *prefs = registerPrefs(home.path());
    ServerAPI api;
    api.onInit();
    // Warm-up: QML types and caches.
    measure(prefs, &api, 5, 0);

    // Show type 0 is printed as the grid and 1 as the list; each gets its own three sizes, so
    // ratios never mix the two layouts.
    for (int showType : {0, 1}) {
        const Times small = best(prefs, &api, 5, showType);
        const Times full = best(prefs, &api, 100, showType);
        const Times large = best(prefs, &api, 500, showType);
        std::printf("%s  first frame: 5 servers %.1f ms, 500 servers %.1f ms, ratio %.2f\n",
                    showType == 0 ? "grid" : "list", small.firstFrameMs, large.firstFrameMs,
                    large.firstFrameMs / small.firstFrameMs);
        std::printf("%s  search:      5 servers %.1f ms, 500 servers %.1f ms, ratio %.2f\n",
                    showType == 0 ? "grid" : "list", small.searchMs, large.searchMs, large.searchMs / small.searchMs);
        // 100 servers already fill the window: from there on only the count grows.
        std::printf("%s  500/100:     first frame ratio %.2f, search ratio %.2f\n", showType == 0 ? "grid" : "list",
                    large.firstFrameMs / full.firstFrameMs, large.searchMs / full.searchMs);
    }
    return 0;
}
