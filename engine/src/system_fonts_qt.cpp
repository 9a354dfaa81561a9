#include "system_fonts.h"

#include "engine_log.h"

#include <QFontDatabase>

namespace kavul::engine {

// The platform's font list is read again once Qt's font database is invalidated, which
// removing an application font does.
void reloadSystemFonts()
{
    const QString folder = qEnvironmentVariable("WINDIR") + QStringLiteral("\\Fonts\\");
    for (const char *file : {"segoeui.ttf", "arial.ttf", "tahoma.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
        if (id >= 0) {
            QFontDatabase::removeApplicationFont(id);
            qCDebug(lcEngine) << "system fonts reloaded";
            return;
        }
    }
    qCWarning(lcEngine) << "no system font to refresh the font list with";
}

} // namespace kavul::engine
