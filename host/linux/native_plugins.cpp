#include "../common/native_plugins.h"

#include <kavul/plugins/url_launcher_plugin.h>
#include <kavul/plugins/window_manager_plugin.h>

namespace {

struct NativePlugin
{
    const char *name;
    void (*registerWith)(KavulPluginRegistrar *registrar);
};

// The order is fixed; the places of the plug-ins still to come are kept.
constexpr NativePlugin kNativePlugins[] = {
    // 1. mdk video player: MdkVideoPlayerPlugin, kavul_mdk_video_player_plugin_register
    // 2. libmpv libraries: LibmpvLibsPlugin, kavul_libmpv_libs_plugin_register
    // 3. libmpv video output: LibmpvVideoOutputPlugin, kavul_libmpv_video_output_plugin_register
    // 4. screen brightness: ScreenBrightnessPlugin, kavul_screen_brightness_plugin_register
    // 5. screen retriever: ScreenRetrieverPlugin, kavul_screen_retriever_plugin_register
    {KAVUL_URL_LAUNCHER_PLUGIN_NAME, &kavul_url_launcher_plugin_register},        // 6.
    {KAVUL_WINDOW_MANAGER_PLUGIN_NAME, &kavul_window_manager_plugin_register},    // 7.
};

} // namespace

void registerNativePlugins(KavulEngine *engine)
{
    for (const NativePlugin &plugin : kNativePlugins)
        plugin.registerWith(kavul_engine_get_registrar_for_plugin(engine, plugin.name));
}
