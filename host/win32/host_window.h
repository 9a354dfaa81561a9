#pragma once

#include "engine_project.h"
#include "win32_window.h"

#include <kavul/engine.h>

// The program's main window: starts the engine on the project when it is created,
// registers the native plug-ins, embeds the engine's view and shows itself once the
// engine has drawn its first frame.
class HostWindow : public Win32Window
{
public:
    explicit HostWindow(const EngineProject &project);
    ~HostWindow() override;

protected:
    bool onCreated() override;
    void onDestroyed() override;
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    static void showOnFirstFrame(void *window);
    void releaseViewController();

    EngineProject m_project;
    KavulProject *m_engineProject{nullptr};
    KavulViewController *m_viewController{nullptr};
};
