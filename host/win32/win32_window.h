#pragma once

#include <windows.h>

#include <string>

// A top-level window: its class is registered once per process, it is created scaled
// to its monitor's DPI, follows the system's light or dark title bar, keeps one child
// window as its content and hands its messages to virtual operations.
class Win32Window
{
public:
    struct Point
    {
        unsigned int x;
        unsigned int y;
    };
    struct Size
    {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, in logical units scaled by the monitor's DPI; false when
    // the window or what onCreated starts cannot be created.
    bool create(const std::wstring &title, const Point &origin, const Size &size);
    bool show();
    void destroy();

    void setContent(HWND content);
    RECT clientArea() const;
    HWND windowHandle() const { return m_window; }
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

    static void applySystemTheme(HWND window);
    static const wchar_t *className();

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onCreated();
    virtual void onDestroyed();

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window *objectOf(HWND window);

    bool m_quitOnClose{false};
    HWND m_window{nullptr};
    HWND m_content{nullptr};
};
