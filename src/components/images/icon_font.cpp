/*
 * Registers the bundled icon font with Qt and gives the family name to set texts in.
 */
#include "icon_font.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcIconFont, "kavul.components.iconfont")

QString IconFont::family()
{
    // The static's initialiser runs once, and other threads calling meanwhile wait for it. A
    // failure is kept too: later calls don't try again.
    static const QString added = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/qt/qml/kavul/components/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            // Texts set in this family then show nothing for the icons' code points.
            qCWarning(lcIconFont) << "the icon font could not be added";
            return QStringLiteral("Material Icons");
        }
        return families.front();
    }();
    return added;
}
