/*
 * Goes through a constant table that pairs each plug-in's name with its register function, and
 * calls the function with the registrar the engine returns for that name. A further plug-in takes
 * a table row and a declaration of its function.
 */
#include "../common/native_plugins.h"

#include <kavul/plugins/url_launcher_plugin.h>
#include <kavul/plugins/window_manager_plugin.h>

// Plug-ins whose libraries come with the players and the screen helpers; each is linked
// from its own DLL.
extern "C" {
// These have C linkage, so the names must match the DLLs' exports letter for letter; a mismatch
// shows up when the program is linked.
__declspec(dllimport) void kavul_mdk_video_player_plugin_register(KavulPluginRegistrar *registrar);
__declspec(dllimport) void kavul_libmpv_libs_plugin_register(KavulPluginRegistrar *registrar);
__declspec(dllimport) void kavul_libmpv_video_output_plugin_register(KavulPluginRegistrar *registrar);
__declspec(dllimport) void kavul_screen_brightness_plugin_register(KavulPluginRegistrar *registrar);
__declspec(dllimport) void kavul_screen_retriever_plugin_register(KavulPluginRegistrar *registrar);
}

namespace {

struct NativePlugin
{
    const char *name;
    void (*registerWith)(KavulPluginRegistrar *registrar);
};

// The order is fixed.
const NativePlugin kNativePlugins[] = {
    {"MdkVideoPlayerPlugin", &kavul_mdk_video_player_plugin_register},
    {"LibmpvLibsPlugin", &kavul_libmpv_libs_plugin_register},
    {"LibmpvVideoOutputPlugin", &kavul_libmpv_video_output_plugin_register},
    {"ScreenBrightnessPlugin", &kavul_screen_brightness_plugin_register},
    {"ScreenRetrieverPlugin", &kavul_screen_retriever_plugin_register},
    {KAVUL_URL_LAUNCHER_PLUGIN_NAME, &kavul_url_launcher_plugin_register},
    {KAVUL_WINDOW_MANAGER_PLUGIN_NAME, &kavul_window_manager_plugin_register},
};

} // namespace

// Needs a live engine; HostWindow::onCreated calls it before it embeds the view and asks for the
// first frame.
void registerNativePlugins(KavulEngine *engine)
{
    for (const NativePlugin &plugin : kNativePlugins)
        plugin.registerWith(kavul_engine_get_registrar_for_plugin(engine, plugin.name));
}
