// Starts kavul.exe under wine the way the host tests need, and writes what it saw to the
// file named by KAVUL_TEST_LOG.
//   kavul_test_launch <program> [--dpi N] [--theme dark|light|none] [--cwd DIR] [--console]
//                     [--cmdline TEXT]
// --cmdline is appended to the program's path as it stands; "@INVALID@" in it becomes a
// lone UTF-16 surrogate. --console gives the program a parent console to attach to.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void record(const std::wstring &line)
{
    const wchar_t *path = _wgetenv(L"KAVUL_TEST_LOG");
    if (!path)
        return;
    FILE *log = _wfopen(path, L"ab");
    if (!log)
        return;
    const int length = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, text.data(), length, nullptr, nullptr);
    std::fprintf(log, "%s\n", text.c_str());
    std::fclose(log);
}

void setDword(const wchar_t *key, const wchar_t *name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    std::wstring workingDir;
    bool console = false;
    for (int i = 2; i < argc; ++i) {
        const std::wstring option = argv[i];
        const wchar_t *value = i + 1 < argc ? argv[i + 1] : L"";
        if (option == L"--console") {
            console = true;
        } else if (option == L"--dpi") {
            setDword(L"Control Panel\\Desktop", L"LogPixels", static_cast<DWORD>(_wtoi(value)));
            ++i;
        } else if (option == L"--theme") {
            const std::wstring theme = value;
            if (theme == L"none")
                RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
            else
                setDword(kThemeKey, L"AppsUseLightTheme", theme == L"light" ? 1 : 0);
            ++i;
        } else if (option == L"--cwd") {
            workingDir = value;
            ++i;
        } else if (option == L"--cmdline") {
            std::wstring tail = value;
            const std::wstring marker = L"@INVALID@";
            for (auto at = tail.find(marker); at != std::wstring::npos; at = tail.find(marker))
                tail.replace(at, marker.size(), std::wstring(1, wchar_t(0xD800)));
            commandLine += L" " + tail;
            ++i;
        }
    }

    // A console of known contents, or none at all for the program to attach to.
    FreeConsole();
    if (console)
        AllocConsole();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Detached, as a GUI program started from a console window is on Windows: it has
    // to attach to the console itself.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process)) {
        record(L"cannot start the program");
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    record(L"exit " + std::to_wstring(code));
    return 0;
}
