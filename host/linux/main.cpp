// The Linux host: starts the engine on the "data" folder beside the program, shows its
// view as the main window once the first screen is in it, and runs until it is closed. The
// window's first frame is then that screen, drawn while the window is mapped, and a start-up
// that stops shows no window at all.
#include "../common/native_plugins.h"

#include <kavul/engine.h>

#include <climits>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kOriginX = 10;
constexpr int kOriginY = 10;
constexpr const char *kTitle = "kavul";

// The folder of this program, never the working directory.
std::string programDirectory()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string text(path, static_cast<size_t>(length));
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? std::string{} : text.substr(0, slash);
}

void showOnFirstScreen(void *view)
{
    kavul_view_show(static_cast<KavulView *>(view), kTitle, kOriginX, kOriginY);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = programDirectory();
    if (dir.empty()) {
        std::fprintf(stderr, "kavul: cannot find the program's own folder\n");
        return 1;
    }
    KavulProject *project = kavul_project_create((dir + "/data").c_str());
    kavul_project_set_arguments(project, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv);

    KavulViewController *controller = kavul_view_controller_create(kWidth, kHeight, project);
    KavulEngine *engine = controller ? kavul_view_controller_get_engine(controller) : nullptr;
    KavulView *view = controller ? kavul_view_controller_get_view(controller) : nullptr;
    if (!engine || !view) {
        std::fprintf(stderr, "kavul: cannot start the engine: %s\n", kavul_last_error());
        kavul_view_controller_destroy(controller);
        kavul_project_destroy(project);
        return 1;
    }

    // The size is in logical pixels here: scale it to the screen as the Windows host does.
    const double scale = kavul_view_get_scale_factor(view);
    kavul_view_resize(view, static_cast<int>(kWidth * scale + 0.5), static_cast<int>(kHeight * scale + 0.5));

    registerNativePlugins(engine);
    kavul_engine_set_next_frame_callback(engine, &showOnFirstScreen, view);
    const int code = kavul_engine_run(engine);

    kavul_view_controller_destroy(controller);
    kavul_project_destroy(project);
    return code;
}
