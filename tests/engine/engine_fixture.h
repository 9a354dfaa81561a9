#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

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
        return QFile::copy(qEnvironmentVariable(libraryEnv), dataPath() + QStringLiteral("/app.so"));
    }

    bool writeAppLibrary(const QByteArray &bytes)
    {
        QFile file(dataPath() + QStringLiteral("/app.so"));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};
