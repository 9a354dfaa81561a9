/*
 * Ties a window handle to an object: create passes this to CreateWindowExW, windowProcedure stores
 * the pointer in the window on WM_NCCREATE, and later messages reach the virtual handleMessage
 * through it. Closing by the user and a call to destroy meet in WM_DESTROY, whose handler calls
 * destroy again. The window class is shared by all objects and is unregistered with the last of
 * them, which g_liveWindows counts.
 */
#include "win32_window.h"

#include "resources/resource.h"

#include <kavul/engine.h>

#include <dwmapi.h>

namespace {

constexpr wchar_t kClassName[] = L"KAVUL_HOST_WINDOW";
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Process-wide, touched only on the main thread.
int g_liveWindows = 0;
bool g_classRegistered = false;

void registerWindowClass(WNDPROC procedure)
{
    if (g_classRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kClassName;
    // Stays false when the registration fails, so the next create tries again.
    g_classRegistered = RegisterClassW(&windowClass) != 0;
}

void unregisterWindowClass()
{
    // Windows refuses this while a window of the class still exists, so destroy calls it after
    // DestroyWindow.
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    g_classRegistered = false;
}

// Non-client areas scale with the DPI on systems that offer it.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
    // Through void *: FARPROC has no parameters of its own.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

int scaled(unsigned int value, double scale)
{
    // The cast drops the fraction: 801 at 144 DPI, a scale of 1.5, gives 1201.
    return static_cast<int>(value * scale);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    // Counted down before destroy, so that the last object sees zero there and unregisters the
    // class. Called from this destructor, the virtual onDestroyed reaches only this class's own
    // version, so a derived class frees its things in its own destructor.
    --g_liveWindows;
    destroy();
}

const wchar_t *Win32Window::className()
{
    return kClassName;
}

bool Win32Window::create(const std::wstring &title, const Point &origin, const Size &size)
{
    destroy();
    registerWindowClass(&Win32Window::windowProcedure);

    // The unscaled origin picks the monitor, whose DPI then scales both position and size: at 120
    // DPI the factor is 1.25 and a width of 1280 becomes 1600.
    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = kavul_desktop_get_dpi_for_monitor(monitor) / 96.0;

    // windowProcedure fills m_window during this call, so the handle is in place by the time
    // onCreated runs.
    HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
                                  scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applySystemTheme(window);
    return onCreated();
}

bool Win32Window::show()
{
    // ShowWindow tells whether the window was visible before, so the first show of a hidden window
    // returns false.
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::destroy()
{
    // Can run more than once for one window, as DestroyWindow sends WM_DESTROY and that handler
    // calls destroy again. It also runs before a window exists, because create begins with
    // destroy; an override must bear both.
    onDestroyed();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (g_liveWindows == 0)
        unregisterWindowClass();
}

void Win32Window::setContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::applySystemTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                                        &light, &size);
    // Without the registry value the title bar keeps its present look.
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

Win32Window *Win32Window::objectOf(HWND window)
{
    return reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // This message carries the object's pointer from CreateWindowExW. Messages that come before it
    // find no object and get the default handling.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *object = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        enableNonClientDpiScaling(window);
        object->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (Win32Window *object = objectOf(window))
        return object->handleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so that destroy does not call DestroyWindow on a window that is already
        // going away.
        m_window = nullptr;
        destroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT frame = clientArea();
            MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applySystemTheme(window);
        return 0;
    }
    // Always the handle the message came with: the stored one may already be cleared.
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreated()
{
    return true;
}

void Win32Window::onDestroyed()
{
}
