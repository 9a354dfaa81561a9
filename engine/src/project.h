#pragma once

#include <string>
#include <vector>

// The engine's copy of what the host described; every string is UTF-8.
struct KavulProject
{
    std::string dataDir;
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};
