#include "libmpv_check_record.h"

#include "mpv_functions.h"

#if !defined(_WIN32)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <climits>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mpvlib::record {

#if defined(_WIN32)

std::string defaultPath()
{
    return {};
}

bool holds(const std::string &, const std::vector<std::string> &)
{
    return false;
}

bool write(const std::string &, const std::vector<std::string> &)
{
    return false;
}

#else

namespace {

constexpr const char *kFirstLine = "kavul libmpv check record 1";

// What the dynamic loader reads besides the libraries: where it searches, what it preloads.
constexpr const char *kLoaderEnvironment[] = {"LD_LIBRARY_PATH", "LD_PRELOAD"};
constexpr const char *kLoaderFiles[] = {"/etc/ld.so.cache", "/etc/ld.so.preload"};

// The lines that must match word for word: the record's version, what was tried and
// resolved, and the loader's environment.
std::string header(const std::vector<std::string> &names)
{
    std::string text = std::string(kFirstLine) + '\n';
    for (const std::string &name : names)
        text += "name " + name + '\n';
    for (const char *symbol : kMpvSymbols)
        text += std::string("symbol ") + symbol + '\n';
    for (const char *variable : kLoaderEnvironment) {
        const char *value = std::getenv(variable);
        text += value ? std::string("env ") + variable + '=' + value + '\n' : std::string("unset ") + variable + '\n';
    }
    return text;
}

// A file's line: "file <device> <inode> <size> <modified> <changed> <path>", or
// "absent <path>"; empty when the file exists but cannot be read.
std::string fileLine(const std::string &path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "absent " + path : std::string();
    std::ostringstream line;
    line << "file " << info.st_dev << ' ' << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
         << info.st_mtim.tv_nsec << ' ' << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec << ' ' << path;
    return line.str();
}

int collect(dl_phdr_info *info, size_t, void *data)
{
    auto *paths = static_cast<std::vector<std::string> *>(data);
    const char *name = info->dlpi_name;
    // The program itself has no name here; the kernel's vDSO has a name but no file.
    if (!name || !*name || (name[0] != '/' && std::string(name).find('/') == std::string::npos))
        return 0;
    char resolved[PATH_MAX];
    paths->push_back(realpath(name, resolved) ? resolved : std::string());
    return 0;
}

bool fitsALine(const std::string &text)
{
    return !text.empty() && text.find('\n') == std::string::npos;
}

// Creates the folder of `path` and its parent when they are missing.
void makeFolders(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = path.substr(0, slash);
    const auto parentSlash = folder.rfind('/');
    if (parentSlash != std::string::npos && parentSlash > 0)
        mkdir(folder.substr(0, parentSlash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
}

} // namespace

std::string defaultPath()
{
    if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/kavul/libmpv-check";
    if (const char *home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.cache/kavul/libmpv-check";
    return {};
}

bool holds(const std::string &path, const std::vector<std::string> &names)
{
    if (path.empty() || names.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string expected = header(names);
    if (text.compare(0, expected.size(), expected) != 0)
        return false;

    std::istringstream rest(text.substr(expected.size()));
    std::string line;
    int files = 0;
    while (std::getline(rest, line)) {
        std::string filePath;
        if (line.starts_with("absent ")) {
            filePath = line.substr(7);
        } else if (line.starts_with("file ")) {
            // The path is what follows the sixth space.
            size_t at = 0;
            for (int field = 0; field < 6 && at != std::string::npos; ++field)
                at = line.find(' ', at + 1);
            if (at == std::string::npos)
                return false;
            filePath = line.substr(at + 1);
            ++files;
        } else {
            return false;
        }
        if (filePath.empty() || fileLine(filePath) != line)
            return false;
    }
    return files > 0;
}

bool write(const std::string &path, const std::vector<std::string> &names)
{
    if (path.empty() || names.empty())
        return false;
    for (const std::string &name : names) {
        if (!fitsALine(name))
            return false;
    }
    std::string text = header(names);
    std::vector<std::string> paths(std::begin(kLoaderFiles), std::end(kLoaderFiles));
    dl_iterate_phdr(&collect, &paths);
    for (const std::string &file : paths) {
        const std::string line = fileLine(file);
        if (!fitsALine(line) || !fitsALine(file))
            return false; // a loaded file that cannot be named or read: nothing to rely on
        text += line + '\n';
    }

    makeFolders(path);
    const std::string partial = path + '.' + std::to_string(getpid());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

#endif

} // namespace mpvlib::record
