/*
 * Builds the project record behind the C API: every path is derived once from the data folder at
 * creation, and the getters lend pointers into the record that end with kavul_project_destroy.
 */
#include "project.h"

#include <kavul/engine.h>

namespace {

std::string joinPath(const std::string &dir, const char *name)
{
    // An empty folder yields the bare name, a relative path; "/" + "assets" would point at the
    // root.
    if (dir.empty())
        return name;
    const char last = dir.back();
    if (last == '/' || last == '\\')
        return dir + name;
    return dir + '/' + name;
}

} // namespace

extern "C" {

KavulProject *kavul_project_create(const char *data_dir_utf8)
{
    auto *project = new KavulProject;
    project->dataDir = data_dir_utf8 ? data_dir_utf8 : "";
    project->assetsPath = joinPath(project->dataDir, "assets");
    project->icuDataPath = joinPath(project->dataDir, "icudtl.dat");
    project->appLibraryPath = joinPath(project->dataDir, "app.so");
    return project;
}

void kavul_project_destroy(KavulProject *project)
{
    delete project;
}

void kavul_project_set_arguments(KavulProject *project, int argc, const char *const *argv)
{
    if (!project)
        return;
    project->arguments.clear();
    // A null argv leaves the list empty; a null entry becomes "" so later arguments keep their
    // positions.
    for (int i = 0; argv && i < argc; ++i)
        project->arguments.emplace_back(argv[i] ? argv[i] : "");
}

const char *kavul_project_assets_path(const KavulProject *project)
{
    return project ? project->assetsPath.c_str() : "";
}

const char *kavul_project_app_library_path(const KavulProject *project)
{
    return project ? project->appLibraryPath.c_str() : "";
}

} // extern "C"
