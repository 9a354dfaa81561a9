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

PlaySetting PlaySetting::defaults()
{
    PlaySetting s;
    s.videoFit = 1;
    s.subtitleFontsize = 32.0;
    s.subtitleOutlineSize = 2.0;
    s.enableHardwareAcceleration = true;
    s.enableJumpToNext = true;
    s.jumpToNextThreshold = 180.0;
    s.enableSkipOpening = true;
    s.skipOpeningThreshold = 180.0;
    s.playerbufferSize = 32.0;
    s.playRate = 1.0;
    s.volume = 0.5;
    s.enablePIP = false;
    s.autoFullscreen = true;
    s.alwaysPortrait = false;
    s.speedChipVisible = false;
    s.alwaysLandscape = true;
    s.enableVolumeGesture = true;
    s.enableBrightnessGesture = true;
    s.enableSeekOnDoubleTap = true;
    s.enableSeekGesture = true;
    s.enableLongpressSpeedup = false;
    s.enableMPV = true;
    s.enableCache = false;
    s.preCacheSize = 10.0;
    s.maxCacheSize = 10.0;
    s.maxCacheFileSize = 10.0;
    return s;
}

PlaySetting PlaySetting::copyWith(const Changes &c) const
{
    return applyChanges(*this, c);
}

MpvSetting MpvSetting::defaults()
{
    MpvSetting s;
    s.videoFit = 1;
    s.subtitleFontsize = 32.0;
    s.subtitleBackground = false;
    s.subtitleFontBold = false;
    s.enableHardwareAcceleration = true;
    s.enableJumpToNext = true;
    s.jumpToNextThreshold = 180.0;
    s.enableSkipOpening = true;
    s.skipOpeningThreshold = 180.0;
    s.playerbufferSize = 32.0;
    s.playRate = 1.0;
    s.volume = 50.0;
    s.enableLibass = false;
    s.libassFont = QStringLiteral("pingfang-normal.ttf");
    s.enableGpuNext = false;
    s.enableFullscreen = false;
    s.speedChipVisible = false;
    s.alwaysPortrait = false;
    s.enableVolumeGesture = true;
    s.enableBrightnessGesture = true;
    s.enableSeekOnDoubleTap = true;
    s.enableSeekGesture = true;
    s.enableLongpressSpeedup = true;
    return s;
}

MpvSetting MpvSetting::copyWith(const Changes &c) const
{
    return applyChanges(*this, c);
}

LibrarySetting LibrarySetting::defaults()
{
    LibrarySetting s;
    s.allSortIndex = 0;
    s.allSortOrder = QStringLiteral("Descending");
    s.seriesSortIndex = 0;
    s.seriesSortOrder = QStringLiteral("Descending");
    s.preferredVersion = QStringLiteral("1080p");
    s.preferredSubtitle = QStringLiteral("chinese");
    return s;
}

LibrarySetting LibrarySetting::copyWith(const Changes &c) const
{
    return applyChanges(*this, c);
}

ServerSetting ServerSetting::defaults()
{
    ServerSetting s;
    s.displayAvatar = true;
    s.displayUsername = true;
    s.dragAndDropSort = false;
    s.iconSize = 60.0;
    s.iconType = 0;
    s.showType = 0;
    s.enableFilter = false;
    s.enableHomeDataCache = true;
    s.enableHomeShimmer = true;
    return s;
}

ServerSetting ServerSetting::copyWith(const Changes &c) const
{
    return applyChanges(*this, c);
}
