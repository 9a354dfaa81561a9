#pragma once

#include <QString>

struct KavulAppContext;
class QQmlEngine;
class QQuickWindow;

namespace app {

// Application configuration that does not change at run time.
inline constexpr auto kTitle = "Kavul";
inline constexpr auto kInitialRoute = "/home";
inline constexpr auto kFallbackLocale = "en_US";

// Before Qt starts (the engine's prepare hook): starts libmpv's check program, whose result
// start-up takes in its turn, and the load of the first screen's plug-ins on a thread.
void prepare();

// The application object exists and the view's QML engine does not yet (the engine's
// hook): the system's font list is read and the default theme's colour maths runs on
// threads from here on.
void applicationCreated();

// The view's QML engine exists and its window does not yet (the engine's hook): the first
// screen's compile starts on the engine's loader thread.
void engineCreated(QQmlEngine *engine);

// Runs the start-up steps in order; the first screen reaches the view when the store is open.
// Gives 0 when start-up began; a later failure ends the event loop with exit code 1.
int start(KavulAppContext *context);

} // namespace app
