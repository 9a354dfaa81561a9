#pragma once

#include <kavul/engine.h>

#include <string>
#include <vector>

// What the engine starts with: the "data" folder (assets, icudtl.dat, app.so in it) and
// the arguments the application entry receives, as UTF-8.
class EngineProject
{
public:
    explicit EngineProject(std::wstring dataFolder);

    const std::wstring &dataFolder() const { return m_dataFolder; }
    std::wstring assetsPath() const { return m_dataFolder + L"\\assets"; }
    std::wstring icuDataPath() const { return m_dataFolder + L"\\icudtl.dat"; }
    std::wstring appLibraryPath() const { return m_dataFolder + L"\\app.so"; }

    const std::vector<std::string> &entryPointArguments() const { return m_arguments; }
    void setEntryPointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // A new engine-side project; the caller releases it with kavul_project_destroy.
    KavulProject *createEngineProject() const;

private:
    std::wstring m_dataFolder;
    std::vector<std::string> m_arguments;
};

// The "data" folder beside this program, whatever the working folder is.
std::wstring dataFolderBesideProgram();
