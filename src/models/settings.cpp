#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "kavul.models.settings")


namespace settings_detail {

void warnNotObject()
{
    qCWarning(lcSettings) << "stored setting is not a JSON object; using the defaults";
}

bool read(const QVariant &value, std::optional<bool> &out)
{
    if (value.typeId() != QMetaType::Bool)
        return false;
    out = value.toBool();
    return true;
}

bool read(const QVariant &value, std::optional<double> &out)
{
    if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QString)
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        out = number;
    return ok;
}

bool read(const QVariant &value, std::optional<int> &out)
{
    std::optional<double> number;
    if (!read(value, number))
        return false;
    out = int(*number);
    return true;
}

bool read(const QVariant &value, std::optional<QString> &out)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    out = value.toString();
    return true;
}

void warnUnknownKey(const char *record, const QString &key)
{
    qCCritical(lcSettings).nospace() << record << " has no field \"" << key << "\" that a view can change; ignored";
}

void warnWrongType(const char *record, const QString &key, const QVariant &value)
{
    qCCritical(lcSettings).nospace() << record << "." << key << " cannot take a " << value.metaType().name()
                                     << "; ignored";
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
