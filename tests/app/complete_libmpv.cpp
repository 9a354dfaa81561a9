// A stand-in for libmpv that has every function the player resolves (none of them does
// anything) and appends a line to the file named by KAVUL_TEST_LOAD_LOG at each load, so a
// test can count the loads of the check program.
#include "mpv/mpv_functions.h"

#include <cstdio>
#include <cstdlib>

#define KAVUL_STAND_IN(field, symbol)                                  \
    extern "C" __attribute__((visibility("default"))) void symbol(); \
    extern "C" void symbol() {}
KAVUL_MPV_FUNCTIONS(KAVUL_STAND_IN)
#undef KAVUL_STAND_IN

namespace {

__attribute__((constructor)) void countTheLoad()
{
    const char *log = std::getenv("KAVUL_TEST_LOAD_LOG");
    if (!log)
        return;
    if (FILE *file = std::fopen(log, "a")) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

} // namespace
