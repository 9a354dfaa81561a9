// The Windows side of the engine interface: the host embeds the view's window in its
// own and hands its top-level messages here first.
#include "engine_log.h"

#include <kavul/engine.h>

#include <windows.h>

#include <cstdio>
#include <iostream>

extern "C" {

// Qt handles the messages of its own window; none of the host window's needs the engine
// before the host's own handling.
int kavul_engine_handle_top_level_window_proc(KavulEngine *, void *, unsigned int, uintptr_t, intptr_t, intptr_t *)
{
    return 0;
}

unsigned int kavul_desktop_get_dpi_for_monitor(void *monitor)
{
    // Shcore.dll exists from Windows 8.1 on.
    using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    constexpr int kEffectiveDpi = 0;
    if (HMODULE shcore = LoadLibraryA("Shcore.dll")) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool ok = getDpi && SUCCEEDED(getDpi(static_cast<HMONITOR>(monitor), kEffectiveDpi, &x, &y)) && x;
        FreeLibrary(shcore);
        if (ok)
            return x;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned int>(dpi) : 96u;
}

// The engine DLL may have a C runtime of its own: point its streams at the console the
// host attached to or opened.
void kavul_engine_resync_output_streams(void)
{
    if (!GetConsoleWindow())
        return;
    FILE *stream = nullptr;
    if (_wfreopen_s(&stream, L"CONOUT$", L"w", stdout) != 0)
        qCWarning(lcEngine) << "standard output could not be reopened on the console";
    if (_wfreopen_s(&stream, L"CONOUT$", L"w", stderr) != 0)
        qCWarning(lcEngine) << "standard error could not be reopened on the console";
    std::ios::sync_with_stdio();
}

} // extern "C"
