/*
 * Sets up what an engine test needs before it can look at a view: a temporary data folder, a
 * project that points to it, and owning pointers that hand the engine's C objects back to their
 * destroy functions. A test fills a DataFolder, passes its path to makeProject and creates a
 * controller from the project. Declared in that order, the locals go in reverse: controller,
 * project, then the folder with its library.
 */
#pragma once

#include <kavul/engine.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// A temporary "data" folder holding a copy of a library as app.so.
struct DataFolder
{
    QTemporaryDir root;

    QString dataPath() const { return root.filePath(QStringLiteral("data")); }

    // libraryEnv names the environment variable with the library's path; empty leaves
    // the folder without app.so.
    bool make(const char *libraryEnv)
    {
        if (!root.isValid() || !QDir(root.path()).mkpath(QStringLiteral("data/assets")))
            return false;
        if (!libraryEnv)
            return true;
        // QFile::copy does not overwrite, so a second call on the same folder fails, as does an
        // unset variable.
        return QFile::copy(qEnvironmentVariable(libraryEnv), dataPath() + QStringLiteral("/app.so"));
    }

    bool writeAppLibrary(const QByteArray &bytes)
    {
        QFile file(dataPath() + QStringLiteral("/app.so"));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

struct ProjectDeleter
{
    void operator()(KavulProject *p) const { kavul_project_destroy(p); }
};
struct ControllerDeleter
{
    void operator()(KavulViewController *c) const { kavul_view_controller_destroy(c); }
};
using Project = std::unique_ptr<KavulProject, ProjectDeleter>;
using Controller = std::unique_ptr<KavulViewController, ControllerDeleter>;

inline Project makeProject(const QString &dataDir, const QStringList &arguments = {})
{
    Project project(kavul_project_create(dataDir.toUtf8().constData()));
    // Owns the UTF-8 text that argv points into, so it must live until the arguments are handed
    // over.
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    kavul_project_set_arguments(project.get(), int(argv.size()), argv.data());
    return project;
}

// The engine's view: the application's only Qt Quick window.
inline QQuickView *engineView()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *view = qobject_cast<QQuickView *>(window))
            return view;
    return nullptr;
}
