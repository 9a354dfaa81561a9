#pragma once

// The window's full-screen state: through the window manager plug-in's channel when the
// host registered it, else on the application's top-level window.
namespace windowmode {

void setFullScreen(bool fullScreen);
bool isFullScreen();

} // namespace windowmode
