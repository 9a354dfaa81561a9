/*
 * Runs the Windows program from start-up to exit. hostMain attaches the output streams to a
 * console if there is one, initializes COM, fills an EngineProject and creates the window from it,
 * then dispatches messages until a quit message ends the loop. The helpers turn the wide strings
 * of Windows into UTF-8, for the arguments here and for the data folder in EngineProject.
 */
#include "host_main.h"

#include "engine_project.h"
#include "host_window.h"

#include <kavul/engine.h>

#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace {

// Points standard output and error at the process's console.
void reopenStandardStreams()
{
    if (!_wfreopen(L"CONOUT$", L"w", stdout))
        _dup2(_fileno(stdout), 1);
    // When the console cannot be opened for errors, they go wherever standard output goes.
    if (!_wfreopen(L"CONOUT$", L"w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    kavul_engine_resync_output_streams();
}

} // namespace

void openDebugConsole()
{
    if (!AllocConsole())
        return;
    reopenStandardStreams();
}

std::string utf8FromWide(const wchar_t *text)
{
    if (!text)
        return {};
    const int withTerminator =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The first call counts the terminator, so "abc" gives 4 and a length of 3. Invalid UTF-16
    // gives 0, hence -1, and ends as an empty string.
    const int length = withTerminator - 1;
    if (length <= 0)
        return {};
    std::string result(static_cast<size_t>(length), '\0');
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                              result.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return result;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    // Index 0 is the program itself. An argument that cannot be converted stays in the list as an
    // empty string, so the others keep their positions.
    for (int i = 1; i < count; ++i)
        result.push_back(utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return result;
}

int hostMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // Started from a console: write there. Otherwise only under a debugger a console
    // of our own opens.
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        reopenStandardStreams();
    else if (IsDebuggerPresent())
        openDebugConsole();

    // A single-threaded apartment needs its thread to pump messages, which the loop below does.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(dataFolderBesideProgram());
    project.setEntryPointArguments(commandLineArguments());

    auto *window = new HostWindow(project);
    if (!window->create(L"kavul", {10, 10}, {1280, 720})) {
        delete window;
        return 1;
    }
    window->setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    delete window;
    // Closing the window quits with 0; an application that fails to start quits with its code.
    return static_cast<int>(message.wParam);
}
