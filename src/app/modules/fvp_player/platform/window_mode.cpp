/*
 * Sets or reads the full-screen state by one of two routes, chosen afresh on each call: a method
 * channel that has a handler, or else the state flags of a QWindow picked from the application.
 */
#include "window_mode.h"

#include <kavul/plugin_registrar.h>

#include <QGuiApplication>
#include <QWindow>

namespace windowmode {
namespace {

kavul::MethodChannel *managerChannel()
{
    kavul::MethodChannel *channel = kavul::channel(QStringLiteral("window_manager"));
    return channel && channel->hasHandler() ? channel : nullptr;
}

// Prefers the focus window, then the first visible top-level one, then the first of the list;
// without windows the result is null, which both callers check.
QWindow *appWindow()
{
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible())
            return window;
    }
    return windows.value(0);
}

} // namespace

void setFullScreen(bool fullScreen)
{
    if (auto *channel = managerChannel()) {
        channel->invokeMethod(QStringLiteral("setFullScreen"), fullScreen);
        return;
    }
    if (QWindow *window = appWindow()) {
        // Starts from the current states so that others, such as maximized, stay set.
        Qt::WindowStates states = window->windowStates();
        states.setFlag(Qt::WindowFullScreen, fullScreen);
        window->setWindowStates(states);
    }
}

bool isFullScreen()
{
    if (auto *channel = managerChannel())
        return channel->invokeMethod(QStringLiteral("isFullScreen")).toBool();
    QWindow *window = appWindow();
    return window && (window->windowStates() & Qt::WindowFullScreen);
}

} // namespace windowmode
