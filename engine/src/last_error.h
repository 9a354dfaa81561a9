/*
 * Per-thread error text; a pointer from lastError() holds until that thread's next set or clear.
 */
#pragma once

#include <string>

namespace kavul::engine {

void setLastError(std::string text);
void clearLastError();
const char *lastError();

} // namespace kavul::engine
