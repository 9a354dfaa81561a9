#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The QML document naming the modules the root view and the first route's page import.
inline constexpr auto kFirstScreenImportsFile = ":/qt/qml/kavul/approot/first_screen_imports.qml";

// The modules the `import` lines of a QML document name (not its imports of folders or
// scripts), in their order.
QStringList importedModules(const QString &document);

// The plug-in files of `modules` and of the modules they import in turn, as the toolkit's
// QML folder `qmlFolder` holds them: each module's qmldir is read for its plug-in (optional
// or not) and for the modules it imports or depends on; a style's optional imports are left
// out, as the engine imports only the style in use. Modules that folder does not hold (the
// application's own, built into it) are skipped. Each file once, in the order found.
QStringList pluginFilesOf(const QStringList &modules, const QString &qmlFolder);

// The plug-in files of the first screen's modules in the toolkit's QML folder; none when an
// import path of the environment may put other copies of them first.
QStringList firstScreenPluginFiles();

// Loads the first screen's plug-ins, which stay loaded for the process's life as the engine's
// do; the engine's loader of one of these files then finds it loaded. Safe before the
// application object exists.
void loadFirstScreenPlugins();

} // namespace app
