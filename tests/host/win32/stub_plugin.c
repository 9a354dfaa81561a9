/* A stand-in native plug-in: reports to the stand-in engine which registrar it got.
 * Built once per plug-in with STUB_PLUGIN_FUNCTION and STUB_PLUGIN_NAME defined. */
#include <kavul/engine.h>

__declspec(dllimport) void kavul_test_record_plugin(KavulPluginRegistrar *registrar, const char *plugin);

__declspec(dllexport) void STUB_PLUGIN_FUNCTION(KavulPluginRegistrar *registrar)
{
    kavul_test_record_plugin(registrar, STUB_PLUGIN_NAME);
}
