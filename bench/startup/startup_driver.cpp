// Start-up of kavul as the Linux host drives it: engine, application library, plug-ins, the
// window shown once the first screen is in it, up to the first frame of the first route on
// screen. The run ends at
// the first frame the window swaps while it is exposed whose scene held the first route's
// page, visible (read from the window itself, whatever the engine reports), and prints when
// the window was mapped and when the engine's first-frame callback came too. With
// --callback it ends at the first-frame callback instead.
//   startup_driver [--callback] [--page OBJECTNAME] [data folder]
//   (defaults: the page "homeView"; ../data beside this program)
#include "../../host/common/native_plugins.h"
#include "start_time.h"

#include <kavul/engine.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

namespace {

struct Run
{
    bool callbackOnly{false};
    KavulView *view{nullptr};
};

void onFirstFrame(void *data)
{
    auto *run = static_cast<Run *>(data);
    if (run->callbackOnly)
        reportAndExit("first frame");
    report("first-frame callback");
    kavul_view_show(run->view, "kavul", 10, 10);
}

bool showsItem(const QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == name)
        return true;
    const auto children = item->childItems();
    for (const QQuickItem *child : children) {
        if (showsItem(child, name))
            return true;
    }
    return false;
}

// Reports the first swap of a frame whose synchronised scene showed the page. The scene is
// read while it is synchronised, when the UI thread waits for the render thread.
void watchForPage(QQuickWindow *window, const QString &page)
{
    auto synced = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [window, page, synced] {
        if (!synced->load() && showsItem(window->contentItem(), page))
            synced->store(true);
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, synced] {
        if (synced->load() && window->isExposed())
            reportAndExit("frame on screen");
    }, Qt::QueuedConnection);
}

std::string defaultDataFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "data";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.rfind('/')) + "/../data";
}

} // namespace

int main(int argc, char **argv)
{
    Run run;
    std::string data = defaultDataFolder();
    QString page = QStringLiteral("homeView");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--callback") == 0)
            run.callbackOnly = true;
        else if (std::strcmp(argv[i], "--shown") == 0)
            continue; // the default; kept for older scripts
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc)
            page = QString::fromUtf8(argv[++i]);
        else
            data = argv[i];
    }
    KavulProject *project = kavul_project_create(data.c_str());
    KavulViewController *controller = kavul_view_controller_create(1280, 720, project);
    if (!controller) {
        std::fprintf(stderr, "startup_driver: %s\n", kavul_last_error());
        return 1;
    }
    MappedReporter mapped;
    qApp->installEventFilter(&mapped);
    KavulEngine *engine = kavul_view_controller_get_engine(controller);
    run.view = kavul_view_controller_get_view(controller);
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            watchForPage(quick, page);
    }
    registerNativePlugins(engine);
    kavul_engine_set_next_frame_callback(engine, &onFirstFrame, &run);
    const int code = kavul_engine_run(engine);
    // As the host does: the view and the application object go before the process's own
    // exit handlers run.
    qApp->removeEventFilter(&mapped);
    kavul_view_controller_destroy(controller);
    kavul_project_destroy(project);
    return code;
}
