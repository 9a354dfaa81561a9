/*
 * Turns stored icon and display positions into enum values and enum values into text, and logs
 * when a record falls back to its defaults.
 */
#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "kavul.models.settings")


namespace settings_detail {

void warnNotObject()
{
    qCWarning(lcSettings) << "stored setting is not a JSON object; using the defaults";
}

} // namespace settings_detail

QString iconTypeText(IconType value)
{
    switch (value) {
    case IconType::avatarFirst:
        return QStringLiteral("IconType.avatarFirst");
    case IconType::logoFirst:
        return QStringLiteral("IconType.logoFirst");
    case IconType::defaults:
        return QStringLiteral("IconType.defaults");
    }
    return {};
}

QString showTypeText(ShowType value)
{
    return value == ShowType::grid ? QStringLiteral("ShowType.grid") : QStringLiteral("ShowType.list");
}

std::optional<IconType> iconTypeAt(qint64 index)
{
    // Checked before the cast, since a stored position can be any integer: 2 is defaults, while -1
    // and 3 give nullopt. The bound relies on defaults staying the last enumerator.
    if (index < 0 || index > qint64(IconType::defaults))
        return std::nullopt;
    return IconType(index);
}

std::optional<ShowType> showTypeAt(qint64 index)
{
    if (index < 0 || index > qint64(ShowType::list))
        return std::nullopt;
    return ShowType(index);
}
