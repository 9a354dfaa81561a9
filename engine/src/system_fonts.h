#pragma once

namespace kavul::engine {

// Picks up fonts installed or removed since the engine started.
void reloadSystemFonts();

} // namespace kavul::engine
