/*
 * Passes the process entry straight to hostMain and returns its result.
 */
#include "host_main.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous, wchar_t *commandLine, int showCommand)
{
    return hostMain(instance, previous, commandLine, showCommand);
}
