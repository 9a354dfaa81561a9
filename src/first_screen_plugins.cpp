/*
 * Loads the QML plug-ins of the first screen's modules ahead of the engine. The module names come
 * from the import lines of a bundled QML document; a walk over the qmldir files in the toolkit's
 * QML folder turns them into plug-in paths, and each path found gets its own QPluginLoader.
 * Failures stay soft: an unreadable document or qmldir gives an empty result, and a plug-in that
 * does not load is only logged.
 */
#include "first_screen_plugins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSet>

#include <vector>

Q_LOGGING_CATEGORY(lcPlugins, "kavul.start.plugins")

namespace app {
namespace {

struct Qmldir
{
    // Built from the qmldir alone, so a path here may name a file that does not exist;
    // pluginFilesOf checks that.
    QStringList plugins; // file paths
    QStringList imports; // module names
};

QString pluginFileName(const QString &name)
{
#if defined(Q_OS_WIN)
    return name + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + name + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
}

Qmldir readQmldir(const QString &folder)
{
    Qmldir qmldir;
    QFile file(folder + QStringLiteral("/qmldir"));
    // No qmldir means the module is not in this folder. The empty result adds neither files nor
    // further modules, which is how such modules get skipped.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return qmldir;
    const QDir dir(folder);
    while (!file.atEnd()) {
        QStringList words = QString::fromUtf8(file.readLine()).simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.front().startsWith(u'#'))
            continue;
        bool optional = false;
        // Dropping the prefix lets "optional plugin foo" and "plugin foo" be read by the same code
        // below, with the keyword at 0 and the name at 1. The flag remembers the difference, which
        // matters only for imports.
        if (words.front() == u"optional") {
            optional = true;
            words.removeFirst();
        }
        if (words.size() < 2)
            continue;
        const QString &what = words.at(0);
        if (what == u"plugin") {
            // `plugin <name> [<folder>]`, the folder relative to the qmldir's.
            const QString pluginFolder = words.size() > 2 ? dir.filePath(words.at(2)) : folder;
            // QDir::filePath returns an absolute name unchanged, so a plug-in folder given as an
            // absolute path works as well as a relative one.
            qmldir.plugins.append(QDir(pluginFolder).filePath(pluginFileName(words.at(1))));
        } else if ((what == u"import" && !optional) || what == u"depends") {
            qmldir.imports.append(words.at(1));
        }
    }
    return qmldir;
}

} // namespace

QStringList importedModules(const QString &document)
{
    // The name must begin with a letter or underscore, so a quoted folder or script does not
    // match. The capture ends at the first space: "import QtQuick.Controls 2.15 as C" gives
    // "QtQuick.Controls".
    static const QRegularExpression importLine(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                               QRegularExpression::MultilineOption);
    QStringList modules;
    for (auto it = importLine.globalMatch(document); it.hasNext();)
        modules.append(it.next().captured(1));
    return modules;
}

QStringList pluginFilesOf(const QStringList &modules, const QString &qmlFolder)
{
    QStringList files;
    // Modules can import each other in a circle; skipping those already seen is what ends the
    // loop.
    QSet<QString> seen;
    QStringList pending = modules;
    while (!pending.isEmpty()) {
        const QString module = pending.takeFirst();
        if (seen.contains(module))
            continue;
        seen.insert(module);
        // Dots become folders: "QtQuick.Controls" is looked up in <qmlFolder>/QtQuick/Controls.
        // The copy is needed because replace() changes the string in place.
        const Qmldir qmldir = readQmldir(QDir(qmlFolder).filePath(QString(module).replace(u'.', u'/')));
        for (const QString &plugin : qmldir.plugins) {
            if (!files.contains(plugin) && QFileInfo::exists(plugin))
                files.append(plugin);
        }
        // Appended at the back while the loop takes from the front, so the modules asked for come
        // before those they pull in.
        pending.append(qmldir.imports);
    }
    return files;
}

QStringList firstScreenPluginFiles()
{
    if (!qEnvironmentVariableIsEmpty("QML_IMPORT_PATH") || !qEnvironmentVariableIsEmpty("QML2_IMPORT_PATH"))
        return {};
    QFile document(QString::fromLatin1(kFirstScreenImportsFile));
    if (!document.open(QIODevice::ReadOnly))
        return {};
    return pluginFilesOf(importedModules(QString::fromUtf8(document.readAll())),
                         QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
}

void loadFirstScreenPlugins()
{
    // Never deleted: a loader's library stays shared with the engine's loader of the file.
    static auto *loaders = new std::vector<QPluginLoader *>;
    for (const QString &file : firstScreenPluginFiles()) {
        auto *loader = new QPluginLoader(file);
        // A failure does not stop the loop; the remaining plug-ins are still tried.
        if (!loader->load())
            qCDebug(lcPlugins).noquote() << "not loaded ahead:" << loader->errorString();
        loaders->push_back(loader);
    }
}

} // namespace app
