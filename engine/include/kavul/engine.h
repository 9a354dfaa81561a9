/* The UI engine as the host sees it: a small C interface, so a host written in another
 * language or built with another compiler can drive it. */
#ifndef KAVUL_ENGINE_H
#define KAVUL_ENGINE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(KAVUL_ENGINE_BUILD)
#    define KAVUL_ENGINE_API __declspec(dllexport)
#  else
#    define KAVUL_ENGINE_API __declspec(dllimport)
#  endif
#else
#  define KAVUL_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KavulProject KavulProject;
typedef struct KavulViewController KavulViewController;
typedef struct KavulEngine KavulEngine;
typedef struct KavulView KavulView;
typedef struct KavulPluginRegistrar KavulPluginRegistrar;

typedef void (*KavulVoidCallback)(void *user_data);

/* --- Project: where the application lies and what its entry receives --------------- */

/* A project on a "data" folder: assets in <data>/assets, the application library
 * <data>/app.so (app.dll on Windows), ICU data <data>/icudtl.dat (unused by this engine). */
KAVUL_ENGINE_API KavulProject *kavul_project_create(const char *data_dir_utf8);
KAVUL_ENGINE_API void kavul_project_destroy(KavulProject *project);
/* Copies the arguments (UTF-8) that the application entry receives. */
KAVUL_ENGINE_API void kavul_project_set_arguments(KavulProject *project, int argc, const char *const *argv);
KAVUL_ENGINE_API const char *kavul_project_assets_path(const KavulProject *project);
KAVUL_ENGINE_API const char *kavul_project_app_library_path(const KavulProject *project);

/* --- View controller: owns the engine and its view ---------------------------------- */

/* Starts the engine on a copy of the project with a hidden view of the given size in
 * physical pixels, loads the application library and runs its entry. NULL on failure;
 * kavul_last_error() then says why. Releasing the controller shuts the engine down. */
KAVUL_ENGINE_API KavulViewController *kavul_view_controller_create(int width, int height,
                                                                   const KavulProject *project);
KAVUL_ENGINE_API void kavul_view_controller_destroy(KavulViewController *controller);
KAVUL_ENGINE_API KavulEngine *kavul_view_controller_get_engine(KavulViewController *controller);
KAVUL_ENGINE_API KavulView *kavul_view_controller_get_view(KavulViewController *controller);
KAVUL_ENGINE_API void kavul_view_controller_force_redraw(KavulViewController *controller);

/* The last failure of this thread, or "" (never NULL). */
KAVUL_ENGINE_API const char *kavul_last_error(void);

/* --- View ------------------------------------------------------------------------------ */

/* The native window of the view (an HWND on Windows, an X11 window id on Linux). */
KAVUL_ENGINE_API intptr_t kavul_view_get_native_window(KavulView *view);
/* Physical pixels per logical pixel on the view's screen. */
KAVUL_ENGINE_API double kavul_view_get_scale_factor(KavulView *view);
/* Resizes the view to the given size in physical pixels. */
KAVUL_ENGINE_API void kavul_view_resize(KavulView *view, int width, int height);
/* Shows the view's window as a top-level window (hosts that do not embed it). */
KAVUL_ENGINE_API void kavul_view_show(KavulView *view, const char *title_utf8, int x, int y);

/* --- Engine ---------------------------------------------------------------------------- */

/* Called once, on the UI thread, never before the first screen is ready: for a shown view
   after the next frame on screen that holds the scene as it is then (a host may show the
   window early, while the application starts, and learn here when the first screen is on
   screen); for a hidden view as soon as the first screen is ready, so that the host shows
   the window and its first frame is drawn on screen (nothing is drawn offscreen before). */
KAVUL_ENGINE_API void kavul_engine_set_next_frame_callback(KavulEngine *engine, KavulVoidCallback callback,
                                                           void *user_data);
KAVUL_ENGINE_API void kavul_engine_reload_system_fonts(KavulEngine *engine);
/* The registrar a native plug-in registers itself with; one per name, owned by the engine. */
KAVUL_ENGINE_API KavulPluginRegistrar *kavul_engine_get_registrar_for_plugin(KavulEngine *engine,
                                                                             const char *plugin_name);
/* Runs the engine's event loop until its view is closed; gives the loop's exit code.
 * Hosts that run their own message loop (Windows) do not call it. */
KAVUL_ENGINE_API int kavul_engine_run(KavulEngine *engine);
/* Re-synchronises the engine's output streams after the host changed its console. */
KAVUL_ENGINE_API void kavul_engine_resync_output_streams(void);

#if defined(_WIN32)
/* Gives a top-level window message to the engine first; non-zero when the engine handled
 * it, with its result in *result. */
KAVUL_ENGINE_API int kavul_engine_handle_top_level_window_proc(KavulEngine *engine, void *hwnd, unsigned int message,
                                                               uintptr_t wparam, intptr_t lparam, intptr_t *result);
KAVUL_ENGINE_API unsigned int kavul_desktop_get_dpi_for_monitor(void *monitor);
#endif

#ifdef __cplusplus
}
#endif

#endif
