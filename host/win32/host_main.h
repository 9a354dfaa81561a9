#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The program's entry: console, COM, project, main window, message loop.
int hostMain(HINSTANCE instance, HINSTANCE previous, wchar_t *commandLine, int showCommand);

// Opens a console of the program's own and sends standard output and error there.
void openDebugConsole();

// The process command line split into arguments, the program path dropped, as UTF-8.
std::vector<std::string> commandLineArguments();

// UTF-8 of a UTF-16 text; the empty text for none or for text that is not valid UTF-16.
std::string utf8FromWide(const wchar_t *text);
