/*
 * Keeps one error text per thread, so a failure on one thread never replaces another's message.
 */
#include "last_error.h"

namespace kavul::engine {
namespace {
thread_local std::string t_lastError;
}

void setLastError(std::string text)
{
    t_lastError = std::move(text);
}

void clearLastError()
{
    t_lastError.clear();
}

const char *lastError()
{
    return t_lastError.c_str();
}

} // namespace kavul::engine
