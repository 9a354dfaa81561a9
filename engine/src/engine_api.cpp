// The C interface of engine.h over EngineView.
#include "last_error.h"
#include "system_fonts.h"
#include "engine_view.h"

#include <QQuickView>

using kavul::engine::EngineView;

extern "C" {

KavulViewController *kavul_view_controller_create(int width, int height, const KavulProject *project)
{
    // EngineView::create takes the project by reference, so null must be caught here. Its own
    // failures set the error text themselves.
    if (!project) {
        kavul::engine::setLastError("no project");
        return nullptr;
    }
    auto *controller = EngineView::create(width, height, *project);
    return controller ? controller->handle() : nullptr;
}

void kavul_view_controller_destroy(KavulViewController *controller)
{
    // A controller handle is the EngineView pointer itself, cast, so null stays null and destroy
    // ignores it.
    EngineView::destroy(EngineView::fromHandle(controller));
}

KavulEngine *kavul_view_controller_get_engine(KavulViewController *controller)
{
    return controller ? EngineView::fromHandle(controller)->engineHandle() : nullptr;
}

KavulView *kavul_view_controller_get_view(KavulViewController *controller)
{
    return controller ? EngineView::fromHandle(controller)->viewHandle() : nullptr;
}

void kavul_view_controller_force_redraw(KavulViewController *controller)
{
    if (controller)
        EngineView::fromHandle(controller)->forceRedraw();
}

const char *kavul_last_error(void)
{
    return kavul::engine::lastError();
}

intptr_t kavul_view_get_native_window(KavulView *view)
{
    // 0 stands for no window, either because the handle is null or because the view has gone.
    if (!view || !view->owner->view())
        return 0;
    // winId() creates the native window if it does not exist yet, even while the view is hidden.
    return static_cast<intptr_t>(view->owner->view()->winId());
}

double kavul_view_get_scale_factor(KavulView *view)
{
    QQuickView *window = view ? view->owner->view() : nullptr;
    return window ? window->devicePixelRatio() : 1.0;
}

void kavul_view_resize(KavulView *view, int width, int height)
{
    QQuickView *window = view ? view->owner->view() : nullptr;
    if (!window || width <= 0 || height <= 0)
        return;
    const qreal ratio = window->devicePixelRatio();
    // Qt sizes windows in logical pixels: 1280 x 720 at a ratio of 1.5 becomes 853 x 480.
    window->resize(qRound(width / ratio), qRound(height / ratio));
}

void kavul_view_show(KavulView *view, const char *title_utf8, int x, int y)
{
    if (view)
        view->owner->show(QString::fromUtf8(title_utf8 ? title_utf8 : ""), x, y);
}

void kavul_engine_set_next_frame_callback(KavulEngine *engine, KavulVoidCallback callback, void *user_data)
{
    // Replaces a callback that has not fired yet; a null callback cancels it.
    if (engine)
        engine->owner->setNextFrameCallback(callback, user_data);
}

void kavul_engine_reload_system_fonts(KavulEngine *engine)
{
    // The engine only guards the call; the reload itself is not tied to one engine.
    if (engine)
        kavul::engine::reloadSystemFonts();
}

KavulPluginRegistrar *kavul_engine_get_registrar_for_plugin(KavulEngine *engine, const char *plugin_name)
{
    if (!engine || !plugin_name)
        return nullptr;
    // Created on the first request for a name; later requests get the same registrar. The name
    // becomes a std::string, which must not be built from null.
    return engine->owner->registrar(plugin_name)->handle();
}

int kavul_engine_run(KavulEngine *engine)
{
    // 1 is also what run() gives when there is no application object.
    return engine ? engine->owner->run() : 1;
}

#if !defined(_WIN32)
void kavul_engine_resync_output_streams(void)
{
    // The C and C++ streams share descriptors 1 and 2 here; nothing to re-synchronise.
}
#endif

} // extern "C"
