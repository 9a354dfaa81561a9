// Start-up of kavul as the host drives it: engine, application library, plug-ins, up to
// the first frame of the first route on screen. The host shows the window at the
// first-frame callback; the run ends at the first frame the window swaps while it is
// exposed (read from the window itself, whatever the engine reports) and prints when the
// window was mapped too. With --callback it ends at the first-frame callback instead.
//   startup_driver [--callback] [data folder]   (default: ../data beside this program)
#include "../../host/common/native_plugins.h"
#include "start_time.h"

#include <kavul/engine.h>

#include <QGuiApplication>
#include <QQuickWindow>

#include <climits>
#include <cstring>

namespace {

struct Run
{
    KavulEngine *engine{nullptr};
    KavulView *view{nullptr};
    bool callbackOnly{false};
};

void onFirstFrame(void *data)
{
    auto *run = static_cast<Run *>(data);
    if (run->callbackOnly)
        reportAndExit("first frame");
    report("first-frame callback");
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [quick] {
                if (quick->isExposed())
                    reportAndExit("frame on screen");
            }, Qt::QueuedConnection);
        }
    }
    kavul_view_show(run->view, "kavul", 10, 10);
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--callback") == 0)
            run.callbackOnly = true;
        else if (std::strcmp(argv[i], "--shown") == 0)
            continue; // the default; kept for older scripts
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
    run.engine = kavul_view_controller_get_engine(controller);
    run.view = kavul_view_controller_get_view(controller);
    registerNativePlugins(run.engine);
    kavul_engine_set_next_frame_callback(run.engine, &onFirstFrame, &run);
    kavul_view_controller_force_redraw(controller);
    return kavul_engine_run(run.engine);
}
