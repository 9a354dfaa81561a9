#include "system_fonts.h"

#include "engine_log.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

namespace kavul::engine {
namespace {

// A font file of the system's default family, used to make Qt drop its font list.
QString anySystemFontFile()
{
    QString file;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("sans-serif"));
    if (!pattern)
        return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = QString::fromUtf8(reinterpret_cast<const char *>(path));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

void reloadSystemFonts()
{
    // fontconfig rescans only on its own 30 s interval and at one-second resolution;
    // reloading its configuration rereads every font folder whose cache is stale.
    if (!FcInitReinitialize())
        qCWarning(lcEngine) << "fontconfig could not reload its configuration";

    // Qt keeps its family list until its font database is invalidated, which removing
    // an application font does; adding and removing one system font is enough.
    const QString file = anySystemFontFile();
    const int id = file.isEmpty() ? -1 : QFontDatabase::addApplicationFont(file);
    if (id < 0) {
        qCWarning(lcEngine) << "no system font to refresh the font list with";
        return;
    }
    QFontDatabase::removeApplicationFont(id);
    qCDebug(lcEngine) << "system fonts reloaded";
}

} // namespace kavul::engine
