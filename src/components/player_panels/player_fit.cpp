/*
 * Computes the size a picture is drawn at for a fit index, using one scale for both axes except
 * for index 0, which takes the area as it is.
 */
#include "player_fit.h"

#include <algorithm>

QStringList PlayerFit::names()
{
    // The position in this list is the index that fitted() switches on, so both must change
    // together.
    return {QStringLiteral("fill"),      QStringLiteral("contain"), QStringLiteral("cover"),
            QStringLiteral("fitWidth"),  QStringLiteral("fitHeight"), QStringLiteral("none"),
            QStringLiteral("scaleDown")};
}

QSizeF PlayerFit::fitted(int fit, QSizeF source, QSizeF area)
{
    if (source.width() <= 0 || source.height() <= 0)
        return area;
    const qreal sx = area.width() / source.width();
    const qreal sy = area.height() / source.height();
    // The smaller ratio also serves index 1 and unknown indexes. For 1920x1080 in 1280x1024 the
    // ratios are about 0.667 and 0.948: contain gives 1280x720, cover about 1820x1024.
    qreal scale = std::min(sx, sy);
    switch (fit) {
    case 0:
        return area;
    case 2:
        scale = std::max(sx, sy);
        break;
    case 3:
        scale = sx;
        break;
    case 4:
        scale = sy;
        break;
    case 5:
        scale = 1;
        break;
    case 6:
        scale = std::min<qreal>(1, std::min(sx, sy));
        break;
    default:
        break;
    }
    return source * scale;
}
