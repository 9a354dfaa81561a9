/* URL launcher plug-in: opens links in the system's handler (browsers, external
 * players), served on the channel "url_launcher". */
#ifndef KAVUL_URL_LAUNCHER_PLUGIN_H
#define KAVUL_URL_LAUNCHER_PLUGIN_H

#include <kavul/engine.h>

#if defined(_WIN32)
#  if defined(KAVUL_PLUGIN_BUILD)
#    define KAVUL_URL_LAUNCHER_API __declspec(dllexport)
#  else
#    define KAVUL_URL_LAUNCHER_API __declspec(dllimport)
#  endif
#else
#  define KAVUL_URL_LAUNCHER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KAVUL_URL_LAUNCHER_PLUGIN_NAME "UrlLauncherPlugin"
#define KAVUL_URL_LAUNCHER_CHANNEL "url_launcher"

/* Methods: launch(url string, or {"url": …}) → bool, true when the system took the link.
 * Only the schemes http, https, potplayer and vlc are opened. */
KAVUL_URL_LAUNCHER_API void kavul_url_launcher_plugin_register(KavulPluginRegistrar *registrar);

#ifdef __cplusplus
}
#endif

#endif
