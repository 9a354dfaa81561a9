// A stand-in for the engine DLL, for the host tests under wine. It implements the engine
// interface the host uses with a plain child window as the view, and writes what the
// host asked of it, one line per event, to the file named by KAVUL_TEST_LOG.
// KAVUL_TEST_SCENARIO picks what happens after the first frame:
//   close (default)  close the main window
//   messages         send the main window the messages the host handles, then close it
//   no-controller    the view controller cannot be created
//   no-view          the controller has no view
#include <kavul/engine.h>

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// C linkage keeps the exported name undecorated, so a plug-in written in C can import it.
#define STUB_EXPORT extern "C" __declspec(dllexport)

struct KavulProject
{
    std::string dataDir;
    std::string assetsPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};

struct KavulPluginRegistrar
{
    std::string name;
};

// Handed out as an opaque handle. The pointer back to the controller lets calls that get only the
// engine reach the frame callback and the registrars.
struct KavulEngine
{
    KavulViewController *controller;
};

struct KavulView
{
    KavulViewController *controller;
};

// Holds the whole state of one view. The engine and view handles are members that point back at
// this object, so they live exactly as long as it does, and a copy would carry handles pointing at
// the first one. It is therefore created with new and passed by pointer.
struct KavulViewController
{
    KavulEngine engine{this};
    KavulView view{this};
    // First parent of the view window, which as a child window needs one before the host takes it
    // over. It is created without WS_VISIBLE, so the view stays off the screen until then.
    HWND parking{nullptr};
    HWND window{nullptr};
    // Good for one frame: frameDrawn clears it before the call.
    KavulVoidCallback frameCallback{nullptr};
    void *frameUserData{nullptr};
    bool hasView{true};
    // Owns the registrars, so the pointers given to plug-ins end with the controller.
    std::map<std::string, std::unique_ptr<KavulPluginRegistrar>> registrars;
};

namespace {

// The draw and scenario messages are posted to the view window itself, while kEngineHandledMessage
// goes to the top-level window to see whether the host passes it on.
constexpr UINT kDrawMessage = WM_APP + 1;
constexpr UINT kScenarioMessage = WM_APP + 2;
constexpr UINT kEngineHandledMessage = WM_APP + 7;
constexpr wchar_t kViewClass[] = L"KAVUL_STUB_VIEW";
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Kept per thread, so a failure has to be read on the thread where the create call was made.
thread_local std::string t_lastError;

// An unset variable and an empty one give the same result, an empty string.
std::wstring environment(const wchar_t *name)
{
    const wchar_t *value = _wgetenv(name);
    return value ? value : L"";
}

// Appends one line per event and closes the file again, so that earlier lines are on record even
// if the process ends abruptly. Without KAVUL_TEST_LOG, or when the file cannot be opened, the
// event is dropped silently and the caller goes on.
void record(const char *format, ...)
{
    const std::wstring path = environment(L"KAVUL_TEST_LOG");
    if (path.empty())
        return;
    // Binary mode keeps the line end a single '\n', and append mode adds to the lines already
    // there.
    FILE *log = _wfopen(path.c_str(), L"ab");
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fclose(log);
}

// Narrows character by character, which is enough for the ASCII scenario names. An unset variable
// gives an empty string, which matches none of the names tested for and so leads to the plain
// close.
std::string scenario()
{
    const std::wstring value = environment(L"KAVUL_TEST_SCENARIO");
    return std::string(value.begin(), value.end());
}

// Climbs the parent chain from the view. Once the host has put the view in its main window, this
// is that window; before that it is the parking window.
HWND topLevel(KavulViewController *controller)
{
    return GetAncestor(controller->window, GA_ROOT);
}

void recordTopLevel(const char *what, KavulViewController *controller)
{
    HWND root = topLevel(controller);
    RECT frame{};
    GetWindowRect(root, &frame);
    // Position and size are written, not the four edges: edges 100,100,1100,900 give
    // rect=100,100,1000,800.
    record("%s visible=%d rect=%ld,%ld,%ld,%ld", what, IsWindowVisible(root) ? 1 : 0, frame.left, frame.top,
           frame.right - frame.left, frame.bottom - frame.top);
}

// Drives the host through its main window after the first frame. The messages are sent, not
// posted, so each is fully handled before the next step and the log lines keep a fixed order.
void runScenario(KavulViewController *controller)
{
    HWND root = topLevel(controller);
    if (scenario() == "messages") {
        SendMessageW(root, WM_FONTCHANGE, 0, 0);
        // Logs 42 when the host hands the message to kavul_engine_handle_top_level_window_proc and
        // returns the result it gets from there.
        record("engine-result %ld", static_cast<long>(SendMessageW(root, kEngineHandledMessage, 0, 0)));

        const DWORD light = 1;
        // Written before the message goes out, so that a handler reading the value in response
        // already finds 1.
        RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
        SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

        // With SWP_NOMOVE the two zeros are ignored and the window stays put. 900 by 700 is the
        // outer size, so the client area is compared afterwards by measuring, not against these
        // numbers.
        SetWindowPos(root, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        RECT client{}, content{};
        GetClientRect(root, &client);
        GetWindowRect(controller->window, &content);
        // Brings the view's screen rectangle into the client coordinates of the main window, as a
        // RECT is two points in a row. Without this it could equal the client rectangle, which
        // starts at 0,0, only by chance.
        MapWindowPoints(HWND_DESKTOP, root, reinterpret_cast<POINT *>(&content), 2);
        record("content-fills-client %d", EqualRect(&client, &content) ? 1 : 0);

        RECT suggested{100, 100, 1100, 900};
        // 144 is one and a half times the base of 96 dots per inch, given for both axes. A host
        // that takes the suggested rectangle is logged next with rect=100,100,1000,800.
        SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        recordTopLevel("after-dpichanged", controller);
    }
    // Leaves without posting WM_CLOSE, so the message loop ends on the quit message with code 1
    // and not through the closing of the main window.
    if (scenario() == "app-fails") {
        // As the application does when its start-up stops: the host's own loop has to end.
        PostQuitMessage(1);
        return;
    }
    // Posted, so this function and the view's message handler return before the host starts to
    // close and perhaps destroys the controller.
    PostMessageW(root, WM_CLOSE, 0, 0);
}

// One frame: the view is filled; the callback, when set, follows it.
void frameDrawn(KavulViewController *controller)
{
    // With no callback waiting, a frame is neither logged nor followed by a scenario. Repeated
    // paints therefore do not start the scenario again.
    if (!controller->frameCallback)
        return;
    recordTopLevel("frame", controller);
    const KavulVoidCallback callback = controller->frameCallback;
    void *userData = controller->frameUserData;
    // Cleared before the call, so a callback that asks for another frame from within keeps its new
    // request.
    controller->frameCallback = nullptr;
    callback(userData);
    // The controller is used again here, so the callback must leave it alive. The two records
    // around the call show what the callback did to the main window, such as making it visible.
    recordTopLevel("after-frame", controller);
    // Posted, so the scenario starts from the message loop once the drawing handler has returned.
    PostMessageW(controller->window, kScenarioMessage, 0, 0);
}

void paint(HWND window, HDC dc)
{
    RECT frame{};
    GetClientRect(window, &frame);
    HBRUSH brush = CreateSolidBrush(RGB(25, 118, 210));
    FillRect(dc, &frame, brush);
    DeleteObject(brush);
}

// Serves both the parking window and the view. The parking window never has a controller set, so
// its messages fall through to plain painting or default handling.
LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *controller = reinterpret_cast<KavulViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the window's area as up to date; without it WM_PAINT would come again
        // and again.
        HDC dc = BeginPaint(window, &ps);
        paint(window, dc);
        // Painting is finished before the callback runs, since that may show or resize the window.
        EndPaint(window, &ps);
        if (controller)
            frameDrawn(controller);
        return 0;
    }
    // Windows sends no WM_PAINT to a window that is not visible. Drawing straight through GetDC
    // still produces a first frame while the host keeps its main window hidden until that frame.
    case kDrawMessage:
        if (controller) {
            HDC dc = GetDC(window);
            paint(window, dc);
            ReleaseDC(window, dc);
            frameDrawn(controller);
        }
        return 0;
    case kScenarioMessage:
        if (controller)
            runScenario(controller);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A class name can be registered once per module, so later controllers reuse it. The flag is set
// from the outcome, which means a failed attempt is made again next time.
void registerViewClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &viewProcedure;
    // The class belongs to the program's module, and the CreateWindowExW calls must pass the same
    // handle to find it.
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClass;
    registered = RegisterClassW(&windowClass) != 0;
}

std::string utf8(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The reported length counts the terminating null: "abc" gives 4 and a string of 3. The second
    // call writes that null over the string's own terminator. A failed conversion reports 0 and
    // gives an empty string.
    std::string result(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    return result;
}

// Calls the host makes to system functions, seen by replacing its import table entries.
using DwmSetWindowAttributeFunction = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
using UnregisterClassWFunction = BOOL(WINAPI *)(LPCWSTR, HINSTANCE);
// Filled in by replaceImport with the address the program would have called. It stays null when
// the program does not import the function, and the recorders check for that.
DwmSetWindowAttributeFunction g_dwmSetWindowAttribute = nullptr;
UnregisterClassWFunction g_unregisterClassW = nullptr;

HRESULT WINAPI recordDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // The value is read only when its size is that of a BOOL; for other sizes -1 is logged in its
    // place. The call then goes on to the system with its arguments unchanged.
    record("dwm-attribute %lu %d", attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1);
    return g_dwmSetWindowAttribute ? g_dwmSetWindowAttribute(window, attribute, value, size) : S_OK;
}

BOOL WINAPI recordUnregisterClassW(LPCWSTR name, HINSTANCE instance)
{
    // The system call comes first because its result is part of the logged line.
    const BOOL result = g_unregisterClassW ? g_unregisterClassW(name, instance) : FALSE;
    // A class may be given as an atom, a small number in place of a pointer, which must not be
    // read as text. The converted name is a temporary that lives until the record call has
    // returned.
    record("unregister-class %s %d", IS_INTRESOURCE(name) ? "#atom" : utf8(name).c_str(), result ? 1 : 0);
    return result;
}

// Swaps one function in the import table of a loaded module and hands back the address that was
// there. It catches only calls that go through this module's table; those of other modules, or
// through GetProcAddress, go straight to the system. When the function is not imported, nothing
// changes and original is not written.
void replaceImport(HMODULE module, const char *dll, const char *function, void *replacement, void **original)
{
    auto *base = reinterpret_cast<BYTE *>(module);
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    // Addresses in the headers are offsets from the module's base. The list of imported DLLs ends
    // with an entry whose Name is zero.
    for (auto *entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        // DLL names are compared without regard to case. An entry without a separate name list is
        // skipped, as its functions could not be found by name.
        if (_stricmp(reinterpret_cast<const char *>(base + entry->Name), dll) != 0 || !entry->OriginalFirstThunk)
            continue;
        // Two lists run in parallel: the first keeps the function names, while the loader has
        // overwritten the second with addresses. A name at position n belongs to slot n, so both
        // pointers must advance together.
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by number has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD protection = 0;
            // The table may lie in read-only memory, so the slot is made writable for the change
            // and gets its former protection back. The old address must be saved before the slot
            // is overwritten.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection);
            *original = reinterpret_cast<void *>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
        }
    }
}

} // namespace

// Patches the table when the DLL is attached to the process, not again for each thread. The null
// module name stands for the program itself, not for this DLL.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE program = GetModuleHandleW(nullptr);
        replaceImport(program, "dwmapi.dll", "DwmSetWindowAttribute",
                      reinterpret_cast<void *>(&recordDwmSetWindowAttribute),
                      reinterpret_cast<void **>(&g_dwmSetWindowAttribute));
        replaceImport(program, "user32.dll", "UnregisterClassW", reinterpret_cast<void *>(&recordUnregisterClassW),
                      reinterpret_cast<void **>(&g_unregisterClassW));
    }
    return TRUE;
}

// The stand-in plug-ins report here which registrar they were handed.
STUB_EXPORT void kavul_test_record_plugin(KavulPluginRegistrar *registrar, const char *plugin)
{
    // A missing registrar is logged as "(none)", so the line appears in either case.
    record("plugin %s with %s", plugin, registrar ? registrar->name.c_str() : "(none)");
}

extern "C" {

// Both paths are built here from the data directory: "C:\kv" gives "C:\kv\assets" and
// "C:\kv\app.so". A null directory counts as empty. The caller owns the project and releases it
// with kavul_project_destroy.
KavulProject *kavul_project_create(const char *data_dir_utf8)
{
    auto *project = new KavulProject;
    project->dataDir = data_dir_utf8 ? data_dir_utf8 : "";
    project->assetsPath = project->dataDir + "\\assets";
    project->appLibraryPath = project->dataDir + "\\app.so";
    return project;
}

void kavul_project_destroy(KavulProject *project)
{
    delete project;
}

void kavul_project_set_arguments(KavulProject *project, int argc, const char *const *argv)
{
    // Copies the strings and replaces an earlier list, so argv need not outlive the call.
    project->arguments.assign(argv, argv + argc);
}

// The pointer belongs to the project and is valid until that is destroyed.
const char *kavul_project_assets_path(const KavulProject *project)
{
    return project->assetsPath.c_str();
}

const char *kavul_project_app_library_path(const KavulProject *project)
{
    return project->appLibraryPath.c_str();
}

// Logs what the host passed before looking at the scenario, so the size and arguments are on
// record even when creation is then refused. The project is read during the call and no pointer to
// it is kept, so the host may destroy it afterwards.
KavulViewController *kavul_view_controller_create(int width, int height, const KavulProject *project)
{
    record("controller-create %d %d", width, height);
    record("data %s", project->dataDir.c_str());
    record("argc %d", static_cast<int>(project->arguments.size()));
    for (size_t i = 0; i < project->arguments.size(); ++i)
        record("arg %d [%s]", static_cast<int>(i), project->arguments[i].c_str());

    if (scenario() == "no-controller") {
        // Must be set before returning null, as kavul_last_error reads it afterwards.
        t_lastError = "the stand-in engine was asked to fail";
        return nullptr;
    }
    registerViewClass();
    auto *controller = new KavulViewController;
    // The windows are created in the "no-view" scenario too; only the handle is withheld by
    // kavul_view_controller_get_view.
    controller->hasView = scenario() != "no-view";
    controller->parking = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    controller->window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                                         height, controller->parking, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Set on the view alone, and only after both windows exist. Messages that arrive during
    // creation find no controller.
    SetWindowLongPtrW(controller->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

// Accepts null and then logs nothing. Afterwards the engine, view and registrar pointers obtained
// from the controller are invalid.
void kavul_view_controller_destroy(KavulViewController *controller)
{
    if (!controller)
        return;
    record("controller-destroy");
    // Detached first, so messages sent while the windows are being destroyed do not reach the
    // controller.
    SetWindowLongPtrW(controller->window, GWLP_USERDATA, 0);
    // The view may sit in the host's window by now, so destroying the parking window alone would
    // not take it along.
    DestroyWindow(controller->window);
    DestroyWindow(controller->parking);
    delete controller;
}

KavulEngine *kavul_view_controller_get_engine(KavulViewController *controller)
{
    return controller ? &controller->engine : nullptr;
}

KavulView *kavul_view_controller_get_view(KavulViewController *controller)
{
    return controller && controller->hasView ? &controller->view : nullptr;
}

void kavul_view_controller_force_redraw(KavulViewController *controller)
{
    record("force-redraw");
    // Posted, so the frame is drawn once the message loop runs. A callback set after this call but
    // before then still gets that frame.
    PostMessageW(controller->window, kDrawMessage, 0, 0);
}

const char *kavul_last_error(void)
{
    return t_lastError.c_str();
}

intptr_t kavul_view_get_native_window(KavulView *view)
{
    return reinterpret_cast<intptr_t>(view->controller->window);
}

void kavul_view_show(KavulView *, const char *, int, int)
{
}

// Keeps one callback. A second request before the next frame replaces the first, and user_data is
// passed back untouched.
void kavul_engine_set_next_frame_callback(KavulEngine *engine, KavulVoidCallback callback, void *user_data)
{
    record("next-frame-callback");
    engine->controller->frameCallback = callback;
    engine->controller->frameUserData = user_data;
}

void kavul_engine_reload_system_fonts(KavulEngine *)
{
    record("reload-fonts");
}

KavulPluginRegistrar *kavul_engine_get_registrar_for_plugin(KavulEngine *engine, const char *plugin_name)
{
    record("registrar %s", plugin_name);
    // The first request for a name creates its registrar and later ones return the same object,
    // while each request is logged.
    auto &slot = engine->controller->registrars[plugin_name];
    if (!slot)
        slot = std::make_unique<KavulPluginRegistrar>(KavulPluginRegistrar{plugin_name});
    return slot.get();
}

int kavul_engine_run(KavulEngine *)
{
    return 1;
}

void kavul_engine_resync_output_streams(void)
{
    record("resync-output-streams");
}

// Returns 1 with the answer in result when the message is taken, otherwise 0 with result left
// untouched.
int kavul_engine_handle_top_level_window_proc(KavulEngine *, void *, unsigned int message, uintptr_t, intptr_t,
                                              intptr_t *result)
{
    // Just the messages of interest are logged, so the many others a window receives do not
    // clutter the file. WM_CLOSE, for example, appears as 0x0010. Logging does not count as
    // handling.
    switch (message) {
    case WM_FONTCHANGE:
    case WM_DWMCOLORIZATIONCOLORCHANGED:
    case WM_DPICHANGED:
    case WM_CLOSE:
    case WM_DESTROY:
    case kEngineHandledMessage:
        record("top-level-message 0x%04x", message);
        break;
    }
    if (message == kEngineHandledMessage) {
        *result = 42;
        return 1;
    }
    return 0;
}

unsigned int kavul_desktop_get_dpi_for_monitor(void *monitor)
{
    UINT x = 0, y = 0;
    // Falls back to the resolution of the whole screen when the monitor query fails or reports 0,
    // so the host gets a usable value.
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) {
        HDC screen = GetDC(nullptr);
        x = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    record("monitor-dpi %u", x);
    return x;
}

} // extern "C"
