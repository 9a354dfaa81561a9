/*
 * Runs the engine inside the base window: onCreated builds a view controller sized to the client
 * area, registers the plug-ins and embeds the view, and later messages are offered to the engine
 * before the base class sees them. The controller goes with the window, while the engine project
 * is kept until the destructor.
 */
#include "host_window.h"

#include "../common/native_plugins.h"

HostWindow::HostWindow(const EngineProject &project)
    : m_project(project)
{
}

HostWindow::~HostWindow()
{
    // The controller was created from the project, so it goes first. The base destructor can no
    // longer reach this class's onDestroyed, hence the call here.
    releaseViewController();
    if (m_engineProject) {
        kavul_project_destroy(m_engineProject);
        m_engineProject = nullptr;
    }
}

bool HostWindow::onCreated()
{
    if (!Win32Window::onCreated())
        return false;

    const RECT frame = clientArea();
    releaseViewController();
    if (!m_engineProject)
        m_engineProject = m_project.createEngineProject();
    m_viewController =
        kavul_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, m_engineProject);
    KavulEngine *engine = m_viewController ? kavul_view_controller_get_engine(m_viewController) : nullptr;
    KavulView *view = m_viewController ? kavul_view_controller_get_view(m_viewController) : nullptr;
    if (!engine || !view)
        return false;

    registerNativePlugins(engine);
    setContent(reinterpret_cast<HWND>(kavul_view_get_native_window(view)));
    // Set before the redraw is requested, so that the frame it brings finds the callback and shows
    // the hidden window.
    kavul_engine_set_next_frame_callback(engine, &HostWindow::showOnFirstFrame, this);
    kavul_view_controller_force_redraw(m_viewController);
    return true;
}

void HostWindow::onDestroyed()
{
    releaseViewController();
    Win32Window::onDestroyed();
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (m_viewController) {
        intptr_t result = 0;
        if (kavul_engine_handle_top_level_window_proc(kavul_view_controller_get_engine(m_viewController), window,
                                                      message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_viewController)
        kavul_engine_reload_system_fonts(kavul_view_controller_get_engine(m_viewController));
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

void HostWindow::showOnFirstFrame(void *window)
{
    static_cast<HostWindow *>(window)->show();
}

void HostWindow::releaseViewController()
{
    if (!m_viewController)
        return;
    KavulViewController *controller = m_viewController;
    // Cleared before the destruction, so that a message arriving during it finds no controller in
    // handleMessage.
    m_viewController = nullptr;
    kavul_view_controller_destroy(controller);
}
