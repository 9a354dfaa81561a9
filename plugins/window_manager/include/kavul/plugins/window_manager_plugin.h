/* Window manager plug-in: full screen and title of the engine's window, served on the
 * channel "window_manager". */
#ifndef KAVUL_WINDOW_MANAGER_PLUGIN_H
#define KAVUL_WINDOW_MANAGER_PLUGIN_H

#include <kavul/engine.h>

#if defined(_WIN32)
#  if defined(KAVUL_PLUGIN_BUILD)
#    define KAVUL_WINDOW_MANAGER_API __declspec(dllexport)
#  else
#    define KAVUL_WINDOW_MANAGER_API __declspec(dllimport)
#  endif
#else
#  define KAVUL_WINDOW_MANAGER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KAVUL_WINDOW_MANAGER_PLUGIN_NAME "WindowManagerPlugin"
#define KAVUL_WINDOW_MANAGER_CHANNEL "window_manager"

/* Methods: ensureInitialized → true; setFullScreen(bool) → null; isFullScreen → bool;
 * setTitle(string) → null. A map argument {"isFullScreen": …} / {"title": …} works too. */
KAVUL_WINDOW_MANAGER_API void kavul_window_manager_plugin_register(KavulPluginRegistrar *registrar);

#ifdef __cplusplus
}
#endif

#endif
