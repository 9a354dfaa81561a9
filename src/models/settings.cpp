#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "kavul.models.settings")

namespace {

template<class T>
void take(std::optional<T> &field, const std::optional<T> &change)
{
    if (change)
        field = change;
}

} // namespace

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
    PlaySetting s = *this;
    take(s.alwaysLandscape, c.alwaysLandscape);
    take(s.alwaysPortrait, c.alwaysPortrait);
    take(s.enableBrightnessGesture, c.enableBrightnessGesture);
    take(s.enableJumpToNext, c.enableJumpToNext);
    take(s.enableLongpressSpeedup, c.enableLongpressSpeedup);
    take(s.enableMPV, c.enableMPV);
    take(s.enableSeekGesture, c.enableSeekGesture);
    take(s.enableSeekOnDoubleTap, c.enableSeekOnDoubleTap);
    take(s.enableSkipOpening, c.enableSkipOpening);
    take(s.enableVolumeGesture, c.enableVolumeGesture);
    take(s.jumpToNextThreshold, c.jumpToNextThreshold);
    take(s.playRate, c.playRate);
    take(s.skipOpeningThreshold, c.skipOpeningThreshold);
    take(s.speedChipVisible, c.speedChipVisible);
    take(s.subtitleFontsize, c.subtitleFontsize);
    take(s.videoFit, c.videoFit);
    take(s.volume, c.volume);
    return s;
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
    MpvSetting s = *this;
    take(s.alwaysPortrait, c.alwaysPortrait);
    take(s.enableBrightnessGesture, c.enableBrightnessGesture);
    take(s.enableGpuNext, c.enableGpuNext);
    take(s.enableHardwareAcceleration, c.enableHardwareAcceleration);
    take(s.enableJumpToNext, c.enableJumpToNext);
    take(s.enableLibass, c.enableLibass);
    take(s.enableLongpressSpeedup, c.enableLongpressSpeedup);
    take(s.enableSeekGesture, c.enableSeekGesture);
    take(s.enableSeekOnDoubleTap, c.enableSeekOnDoubleTap);
    take(s.enableSkipOpening, c.enableSkipOpening);
    take(s.enableVolumeGesture, c.enableVolumeGesture);
    take(s.jumpToNextThreshold, c.jumpToNextThreshold);
    take(s.libassFont, c.libassFont);
    take(s.playRate, c.playRate);
    take(s.playerbufferSize, c.playerbufferSize);
    take(s.skipOpeningThreshold, c.skipOpeningThreshold);
    take(s.speedChipVisible, c.speedChipVisible);
    take(s.subtitleBackground, c.subtitleBackground);
    take(s.subtitleFontBold, c.subtitleFontBold);
    take(s.subtitleFontsize, c.subtitleFontsize);
    take(s.videoFit, c.videoFit);
    take(s.volume, c.volume);
    return s;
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
    LibrarySetting s = *this;
    take(s.allSortIndex, c.allSortIndex);
    take(s.allSortOrder, c.allSortOrder);
    take(s.preferredSubtitle, c.preferredSubtitle);
    take(s.preferredVersion, c.preferredVersion);
    take(s.seriesSortIndex, c.seriesSortIndex);
    take(s.seriesSortOrder, c.seriesSortOrder);
    return s;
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
    ServerSetting s = *this;
    take(s.displayUsername, c.displayUsername);
    take(s.dragAndDropSort, c.dragAndDropSort);
    take(s.enableHomeDataCache, c.enableHomeDataCache);
    take(s.enableHomeShimmer, c.enableHomeShimmer);
    take(s.iconSize, c.iconSize);
    take(s.iconType, c.iconType);
    take(s.showType, c.showType);
    return s;
}
