#pragma once

#include <kavul/engine.h>

// Registers the native plug-ins with the engine, each with the registrar of its own
// name, in the fixed order the application relies on.
void registerNativePlugins(KavulEngine *engine);
