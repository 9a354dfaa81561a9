/*
 * Finds the data folder beside the executable and turns the stored folder and arguments into an
 * engine project.
 */
#include "engine_project.h"

#include "host_main.h"

#include <windows.h>

EngineProject::EngineProject(std::wstring dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

KavulProject *EngineProject::createEngineProject() const
{
    KavulProject *project = kavul_project_create(utf8FromWide(m_dataFolder.c_str()).c_str());
    std::vector<const char *> argv;
    argv.reserve(m_arguments.size());
    // These pointers borrow from m_arguments, so that vector must not change while they are in
    // use.
    for (const std::string &argument : m_arguments)
        argv.push_back(argument.c_str());
    kavul_project_set_arguments(project, static_cast<int>(argv.size()), argv.data());
    return project;
}

std::wstring dataFolderBesideProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"data";
        // A truncated path returns the full buffer size, so only a smaller length proves that it
        // fitted; otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L"data") : path.substr(0, slash) + L"\\data";
}
