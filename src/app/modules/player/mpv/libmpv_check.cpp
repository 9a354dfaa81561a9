// Start-up's libmpv check as a program of its own, run by the application library: loads the
// first of the named files that loads and resolves every function the player calls. In a
// process of its own, libmpv's two hundred libraries load on another core, and the dynamic
// loader's lock, held for a whole load, is never one the application's threads wait on.
//   libmpv_check [--record FILE] NAME...
// Exit code 0 when one of them serves, else 1 with the reasons on stdout. With --record, a
// check that passes writes what it loaded to FILE, for the next start to rely on while none
// of it changes (see libmpv_check_record.h).
// No Qt: the check should cost libmpv's load and little else.
#include "libmpv_check_record.h"
#include "mpv_functions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using Name = const wchar_t *;

std::string utf8(Name name)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
    return text;
}

void *openLibrary(Name name, std::string *reason)
{
    HMODULE library = LoadLibraryW(name);
    if (!library)
        *reason = utf8(name) + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void *>(library);
}

bool hasSymbol(void *library, const char *symbol)
{
    return GetProcAddress(static_cast<HMODULE>(library), symbol) != nullptr;
}
#else
using Name = const char *;

std::string utf8(Name name)
{
    return name;
}

void *openLibrary(Name name, std::string *reason)
{
    // As the player loads it: lazy binding, nothing made global.
    void *library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char *error = dlerror();
        *reason = error ? error : utf8(name) + ": cannot be loaded";
    }
    return library;
}

bool hasSymbol(void *library, const char *symbol)
{
    return dlsym(library, symbol) != nullptr;
}
#endif

// Empty when the file loads and has every function, else why not. What loaded stays
// loaded: the process ends right after.
std::string tryName(Name name)
{
    std::string reason;
    void *library = openLibrary(name, &reason);
    if (!library)
        return reason;
    for (const char *symbol : kMpvSymbols) {
        if (!hasSymbol(library, symbol))
            return utf8(name) + ": function " + symbol + " missing";
    }
    return {};
}

int checkNames(int count, const Name *names, const std::string &record)
{
    std::string reasons;
    for (int i = 0; i < count; ++i) {
        const std::string reason = tryName(names[i]);
        if (reason.empty()) {
            if (!record.empty()) {
                std::vector<std::string> tried;
                for (int j = 0; j < count; ++j)
                    tried.push_back(utf8(names[j]));
                mpvlib::record::write(record, tried); // without one, the next start checks again
            }
            std::_Exit(0); // libmpv's finalisers are not worth running for a check
        }
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    std::fputs(count == 0 ? "no libmpv file name to try" : reasons.c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(1);
}

} // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t **argv)
#else
int main(int argc, char **argv)
#endif
{
    int first = 1;
    std::string record;
    if (argc > 2 && utf8(argv[1]) == "--record") {
        record = utf8(argv[2]);
        first = 3;
    }
    return checkNames(argc - first, argv + first, record);
}
