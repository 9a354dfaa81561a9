#pragma once

// The four settings records, each stored as JSON text under its own store key
// (playSetting, mpvSetting, librarySetting, serverSetting). Every field may be empty.
//
// Reading is lenient: a key that is absent, null or of another JSON type leaves its field
// empty (a whole number is taken for a real), so a record stored by another version never
// fails to load. Text that is not a JSON object deserializes to the record's defaults.
//
// copyWith takes only the fields a record lets change, as a struct of optionals in
// alphabetical order:  setting.copyWith({.playRate = 1.5, .volume = 0.8})

#include "json/json.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// How a server's icon is chosen (ServerSetting.iconType holds the position).
enum class IconType { avatarFirst, logoFirst, defaults };
// Grid or list display of the server list (ServerSetting.showType holds the position).
enum class ShowType { grid, list };

// "IconType.avatarFirst", "ShowType.list", ...
QString iconTypeText(IconType value);
QString showTypeText(ShowType value);
std::optional<IconType> iconTypeAt(qint64 index);
std::optional<ShowType> showTypeAt(qint64 index);

namespace settings_detail {

// One field copyWith can replace: its key in change maps, its member in Changes and the
// record's member it replaces.
template<class C, class R, class T>
struct ChangeField
{
    const char *key;
    std::optional<T> C::*change;
    std::optional<T> R::*field;
};

template<class C, class R, class T>
constexpr ChangeField<C, R, T> change(const char *key, std::optional<T> C::*change, std::optional<T> R::*field)
{
    return {key, change, field};
}

} // namespace settings_detail

template<class R>
struct SettingRecord
{
    static R fromJson(const kv::Json &json);
    kv::Json toJson() const { return kv::toJson(static_cast<const R &>(*this)); }
    QString serialize() const { return kv::toQString(kv::dump(toJson())); }
    static R deserialize(const QString &text);

    friend bool operator==(const SettingRecord &, const SettingRecord &) = default;
};

struct PlaySetting : SettingRecord<PlaySetting>
{
    std::optional<int> videoFit;
    std::optional<double> subtitleFontsize;
    std::optional<double> subtitleOutlineSize;
    std::optional<bool> enableHardwareAcceleration;
    std::optional<bool> enableJumpToNext;
    std::optional<double> jumpToNextThreshold;
    std::optional<bool> enableSkipOpening;
    std::optional<double> skipOpeningThreshold;
    std::optional<double> playerbufferSize;
    std::optional<double> playRate;
    std::optional<double> volume;
    std::optional<bool> enablePIP;
    std::optional<bool> autoFullscreen;
    std::optional<bool> alwaysPortrait;
    std::optional<bool> speedChipVisible;
    std::optional<bool> alwaysLandscape;
    std::optional<bool> enableVolumeGesture;
    std::optional<bool> enableBrightnessGesture;
    std::optional<bool> enableSeekOnDoubleTap;
    std::optional<bool> enableSeekGesture;
    std::optional<bool> enableLongpressSpeedup;
    std::optional<bool> enableMPV;
    std::optional<bool> enableCache;
    std::optional<double> preCacheSize;
    std::optional<double> maxCacheSize;
    std::optional<double> maxCacheFileSize;

    static constexpr auto jsonFields()
    {
        using R = PlaySetting;
        return std::tuple{kv::field("videoFit", &R::videoFit),
                          kv::field("subtitleFontsize", &R::subtitleFontsize),
                          kv::field("subtitleOutlineSize", &R::subtitleOutlineSize),
                          kv::field("playRate", &R::playRate),
                          kv::field("volume", &R::volume),
                          kv::field("enablePIP", &R::enablePIP),
                          kv::field("autoFullscreen", &R::autoFullscreen),
                          kv::field("alwaysPortrait", &R::alwaysPortrait),
                          kv::field("enableJumpToNext", &R::enableJumpToNext),
                          kv::field("jumpToNextThreshold", &R::jumpToNextThreshold),
                          kv::field("enableSkipOpening", &R::enableSkipOpening),
                          kv::field("skipOpeningThreshold", &R::skipOpeningThreshold),
                          kv::field("playerbufferSize", &R::playerbufferSize),
                          kv::field("speedChipVisible", &R::speedChipVisible),
                          kv::field("enableHardwareAcceleration", &R::enableHardwareAcceleration),
                          kv::field("alwaysLandscape", &R::alwaysLandscape),
                          kv::field("enableSeekGesture", &R::enableSeekGesture),
                          kv::field("enableLongpressSpeedup", &R::enableLongpressSpeedup),
                          kv::field("enableSeekOnDoubleTap", &R::enableSeekOnDoubleTap),
                          kv::field("enableVolumeGesture", &R::enableVolumeGesture),
                          kv::field("enableBrightnessGesture", &R::enableBrightnessGesture),
                          kv::field("maxCacheFileSize", &R::maxCacheFileSize),
                          kv::field("maxCacheSize", &R::maxCacheSize),
                          kv::field("preCacheSize", &R::preCacheSize),
                          kv::field("enableCache", &R::enableCache),
                          kv::field("enableMPV", &R::enableMPV)};
    }

    struct Changes
    {
        std::optional<bool> alwaysLandscape{};
        std::optional<bool> alwaysPortrait{};
        std::optional<bool> enableBrightnessGesture{};
        std::optional<bool> enableJumpToNext{};
        std::optional<bool> enableLongpressSpeedup{};
        std::optional<bool> enableMPV{};
        std::optional<bool> enableSeekGesture{};
        std::optional<bool> enableSeekOnDoubleTap{};
        std::optional<bool> enableSkipOpening{};
        std::optional<bool> enableVolumeGesture{};
        std::optional<double> jumpToNextThreshold{};
        std::optional<double> playRate{};
        std::optional<double> skipOpeningThreshold{};
        std::optional<bool> speedChipVisible{};
        std::optional<double> subtitleFontsize{};
        std::optional<int> videoFit{};
        std::optional<double> volume{};
    };

    // The fields copyWith replaces, the change maps' keys with them.
    static constexpr auto changeFields()
    {
        using R = PlaySetting;
        using C = Changes;
        using settings_detail::change;
        return std::tuple{change("alwaysLandscape", &C::alwaysLandscape, &R::alwaysLandscape),
                          change("alwaysPortrait", &C::alwaysPortrait, &R::alwaysPortrait),
                          change("enableBrightnessGesture", &C::enableBrightnessGesture, &R::enableBrightnessGesture),
                          change("enableJumpToNext", &C::enableJumpToNext, &R::enableJumpToNext),
                          change("enableLongpressSpeedup", &C::enableLongpressSpeedup, &R::enableLongpressSpeedup),
                          change("enableMPV", &C::enableMPV, &R::enableMPV),
                          change("enableSeekGesture", &C::enableSeekGesture, &R::enableSeekGesture),
                          change("enableSeekOnDoubleTap", &C::enableSeekOnDoubleTap, &R::enableSeekOnDoubleTap),
                          change("enableSkipOpening", &C::enableSkipOpening, &R::enableSkipOpening),
                          change("enableVolumeGesture", &C::enableVolumeGesture, &R::enableVolumeGesture),
                          change("jumpToNextThreshold", &C::jumpToNextThreshold, &R::jumpToNextThreshold),
                          change("playRate", &C::playRate, &R::playRate),
                          change("skipOpeningThreshold", &C::skipOpeningThreshold, &R::skipOpeningThreshold),
                          change("speedChipVisible", &C::speedChipVisible, &R::speedChipVisible),
                          change("subtitleFontsize", &C::subtitleFontsize, &R::subtitleFontsize),
                          change("videoFit", &C::videoFit, &R::videoFit),
                          change("volume", &C::volume, &R::volume)};
    }

    static PlaySetting defaults();
    PlaySetting copyWith(const Changes &changes) const;

    friend bool operator==(const PlaySetting &, const PlaySetting &) = default;
};

struct MpvSetting : SettingRecord<MpvSetting>
{
    std::optional<int> videoFit;
    std::optional<double> subtitleFontsize;
    std::optional<bool> subtitleBackground;
    std::optional<bool> subtitleFontBold;
    std::optional<bool> enableHardwareAcceleration;
    std::optional<bool> enableJumpToNext;
    std::optional<double> jumpToNextThreshold;
    std::optional<bool> enableSkipOpening;
    std::optional<double> skipOpeningThreshold;
    std::optional<double> playerbufferSize;
    std::optional<double> playRate;
    std::optional<double> volume;
    std::optional<bool> enableLibass;
    std::optional<QString> libassFont;
    std::optional<bool> enableGpuNext;
    std::optional<bool> enableFullscreen;
    std::optional<bool> speedChipVisible;
    std::optional<bool> alwaysPortrait;
    std::optional<bool> enableVolumeGesture;
    std::optional<bool> enableBrightnessGesture;
    std::optional<bool> enableSeekOnDoubleTap;
    std::optional<bool> enableSeekGesture;
    std::optional<bool> enableLongpressSpeedup;

    static constexpr auto jsonFields()
    {
        using R = MpvSetting;
        return std::tuple{kv::field("videoFit", &R::videoFit),
                          kv::field("subtitleFontsize", &R::subtitleFontsize),
                          kv::field("subtitleFontBold", &R::subtitleFontBold),
                          kv::field("subtitleBackground", &R::subtitleBackground),
                          kv::field("playRate", &R::playRate),
                          kv::field("volume", &R::volume),
                          kv::field("libassFont", &R::libassFont),
                          kv::field("enableLibass", &R::enableLibass),
                          kv::field("enableGpuNext", &R::enableGpuNext),
                          kv::field("enableFullscreen", &R::enableFullscreen),
                          kv::field("enableJumpToNext", &R::enableJumpToNext),
                          kv::field("jumpToNextThreshold", &R::jumpToNextThreshold),
                          kv::field("enableSkipOpening", &R::enableSkipOpening),
                          kv::field("skipOpeningThreshold", &R::skipOpeningThreshold),
                          kv::field("playerbufferSize", &R::playerbufferSize),
                          kv::field("speedChipVisible", &R::speedChipVisible),
                          kv::field("enableHardwareAcceleration", &R::enableHardwareAcceleration),
                          kv::field("alwaysPortrait", &R::alwaysPortrait),
                          kv::field("enableSeekGesture", &R::enableSeekGesture),
                          kv::field("enableLongpressSpeedup", &R::enableLongpressSpeedup),
                          kv::field("enableSeekOnDoubleTap", &R::enableSeekOnDoubleTap),
                          kv::field("enableVolumeGesture", &R::enableVolumeGesture),
                          kv::field("enableBrightnessGesture", &R::enableBrightnessGesture)};
    }

    struct Changes
    {
        std::optional<bool> alwaysPortrait{};
        std::optional<bool> enableBrightnessGesture{};
        std::optional<bool> enableGpuNext{};
        std::optional<bool> enableHardwareAcceleration{};
        std::optional<bool> enableJumpToNext{};
        std::optional<bool> enableLibass{};
        std::optional<bool> enableLongpressSpeedup{};
        std::optional<bool> enableSeekGesture{};
        std::optional<bool> enableSeekOnDoubleTap{};
        std::optional<bool> enableSkipOpening{};
        std::optional<bool> enableVolumeGesture{};
        std::optional<double> jumpToNextThreshold{};
        std::optional<QString> libassFont{};
        std::optional<double> playRate{};
        std::optional<double> playerbufferSize{};
        std::optional<double> skipOpeningThreshold{};
        std::optional<bool> speedChipVisible{};
        std::optional<bool> subtitleBackground{};
        std::optional<bool> subtitleFontBold{};
        std::optional<double> subtitleFontsize{};
        std::optional<int> videoFit{};
        std::optional<double> volume{};
    };

    // The fields copyWith replaces, the change maps' keys with them.
    static constexpr auto changeFields()
    {
        using R = MpvSetting;
        using C = Changes;
        using settings_detail::change;
        return std::tuple{change("alwaysPortrait", &C::alwaysPortrait, &R::alwaysPortrait),
                          change("enableBrightnessGesture", &C::enableBrightnessGesture, &R::enableBrightnessGesture),
                          change("enableGpuNext", &C::enableGpuNext, &R::enableGpuNext),
                          change("enableHardwareAcceleration", &C::enableHardwareAcceleration, &R::enableHardwareAcceleration),
                          change("enableJumpToNext", &C::enableJumpToNext, &R::enableJumpToNext),
                          change("enableLibass", &C::enableLibass, &R::enableLibass),
                          change("enableLongpressSpeedup", &C::enableLongpressSpeedup, &R::enableLongpressSpeedup),
                          change("enableSeekGesture", &C::enableSeekGesture, &R::enableSeekGesture),
                          change("enableSeekOnDoubleTap", &C::enableSeekOnDoubleTap, &R::enableSeekOnDoubleTap),
                          change("enableSkipOpening", &C::enableSkipOpening, &R::enableSkipOpening),
                          change("enableVolumeGesture", &C::enableVolumeGesture, &R::enableVolumeGesture),
                          change("jumpToNextThreshold", &C::jumpToNextThreshold, &R::jumpToNextThreshold),
                          change("libassFont", &C::libassFont, &R::libassFont),
                          change("playRate", &C::playRate, &R::playRate),
                          change("playerbufferSize", &C::playerbufferSize, &R::playerbufferSize),
                          change("skipOpeningThreshold", &C::skipOpeningThreshold, &R::skipOpeningThreshold),
                          change("speedChipVisible", &C::speedChipVisible, &R::speedChipVisible),
                          change("subtitleBackground", &C::subtitleBackground, &R::subtitleBackground),
                          change("subtitleFontBold", &C::subtitleFontBold, &R::subtitleFontBold),
                          change("subtitleFontsize", &C::subtitleFontsize, &R::subtitleFontsize),
                          change("videoFit", &C::videoFit, &R::videoFit),
                          change("volume", &C::volume, &R::volume)};
    }

    static MpvSetting defaults();
    MpvSetting copyWith(const Changes &changes) const;

    friend bool operator==(const MpvSetting &, const MpvSetting &) = default;
};

struct LibrarySetting : SettingRecord<LibrarySetting>
{
    std::optional<int> allSortIndex;
    std::optional<QString> allSortOrder;
    std::optional<int> seriesSortIndex;
    std::optional<QString> seriesSortOrder;
    std::optional<QString> preferredVersion;
    std::optional<QString> preferredSubtitle;

    static constexpr auto jsonFields()
    {
        using R = LibrarySetting;
        return std::tuple{kv::field("allSortIndex", &R::allSortIndex),
                          kv::field("allSortOrder", &R::allSortOrder),
                          kv::field("seriesSortIndex", &R::seriesSortIndex),
                          kv::field("seriesSortOrder", &R::seriesSortOrder),
                          kv::field("preferredVersion", &R::preferredVersion),
                          kv::field("preferredSubtitle", &R::preferredSubtitle)};
    }

    struct Changes
    {
        std::optional<int> allSortIndex{};
        std::optional<QString> allSortOrder{};
        std::optional<QString> preferredSubtitle{};
        std::optional<QString> preferredVersion{};
        std::optional<int> seriesSortIndex{};
        std::optional<QString> seriesSortOrder{};
    };

    // The fields copyWith replaces, the change maps' keys with them.
    static constexpr auto changeFields()
    {
        using R = LibrarySetting;
        using C = Changes;
        using settings_detail::change;
        return std::tuple{change("allSortIndex", &C::allSortIndex, &R::allSortIndex),
                          change("allSortOrder", &C::allSortOrder, &R::allSortOrder),
                          change("preferredSubtitle", &C::preferredSubtitle, &R::preferredSubtitle),
                          change("preferredVersion", &C::preferredVersion, &R::preferredVersion),
                          change("seriesSortIndex", &C::seriesSortIndex, &R::seriesSortIndex),
                          change("seriesSortOrder", &C::seriesSortOrder, &R::seriesSortOrder)};
    }

    static LibrarySetting defaults();
    LibrarySetting copyWith(const Changes &changes) const;

    friend bool operator==(const LibrarySetting &, const LibrarySetting &) = default;
};

struct ServerSetting : SettingRecord<ServerSetting>
{
    std::optional<bool> displayAvatar;
    std::optional<bool> displayUsername;
    std::optional<bool> dragAndDropSort;
    std::optional<double> iconSize;
    std::optional<int> iconType;
    std::optional<int> showType;
    std::optional<bool> enableFilter;
    std::optional<bool> enableHomeDataCache;
    std::optional<bool> enableHomeShimmer;

    static constexpr auto jsonFields()
    {
        using R = ServerSetting;
        return std::tuple{kv::field("displayAvatar", &R::displayAvatar),
                          kv::field("displayUsername", &R::displayUsername),
                          kv::field("dragAndDropSort", &R::dragAndDropSort),
                          kv::field("enableHomeDataCache", &R::enableHomeDataCache),
                          kv::field("enableHomeShimmer", &R::enableHomeShimmer),
                          kv::field("enableFilter", &R::enableFilter),
                          kv::field("iconSize", &R::iconSize),
                          kv::field("iconType", &R::iconType),
                          kv::field("showType", &R::showType)};
    }

    struct Changes
    {
        std::optional<bool> displayUsername{};
        std::optional<bool> dragAndDropSort{};
        std::optional<bool> enableHomeDataCache{};
        std::optional<bool> enableHomeShimmer{};
        std::optional<double> iconSize{};
        std::optional<int> iconType{};
        std::optional<int> showType{};
    };

    // The fields copyWith replaces, the change maps' keys with them.
    static constexpr auto changeFields()
    {
        using R = ServerSetting;
        using C = Changes;
        using settings_detail::change;
        return std::tuple{change("displayUsername", &C::displayUsername, &R::displayUsername),
                          change("dragAndDropSort", &C::dragAndDropSort, &R::dragAndDropSort),
                          change("enableHomeDataCache", &C::enableHomeDataCache, &R::enableHomeDataCache),
                          change("enableHomeShimmer", &C::enableHomeShimmer, &R::enableHomeShimmer),
                          change("iconSize", &C::iconSize, &R::iconSize),
                          change("iconType", &C::iconType, &R::iconType),
                          change("showType", &C::showType, &R::showType)};
    }

    static ServerSetting defaults();
    ServerSetting copyWith(const Changes &changes) const;

    friend bool operator==(const ServerSetting &, const ServerSetting &) = default;
};

// ---- reading and changing, shared by the four records ----

namespace settings_detail {
void warnNotObject();
// One value of a change map as a T: a bool only from a bool, a number from a number (a whole
// one for int, truncated), a text from a text.
bool read(const QVariant &value, std::optional<bool> &out);
bool read(const QVariant &value, std::optional<double> &out);
bool read(const QVariant &value, std::optional<int> &out);
bool read(const QVariant &value, std::optional<QString> &out);
void warnUnknownKey(const char *record, const QString &key);
void warnWrongType(const char *record, const QString &key, const QVariant &value);
} // namespace settings_detail

// copyWith of every record: each change given replaces its field.
template<class R>
R applyChanges(const R &record, const typename R::Changes &changes)
{
    R copy = record;
    std::apply(
        [&](const auto &...f) {
            auto one = [&](const auto &field) {
                if (changes.*(field.change))
                    copy.*(field.field) = changes.*(field.change);
            };
            (one(f), ...);
        },
        R::changeFields());
    return copy;
}

// The Changes of a map from a view ({enableSeekGesture: true}). A key that copyWith cannot
// change, or a value of another kind, changes nothing and is logged as an error, so that a
// misspelt key in a view shows in the log.
template<class R>
typename R::Changes changesFrom(const QVariantMap &map, const char *record)
{
    typename R::Changes changes{};
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool known = false;
        bool taken = false;
        std::apply(
            [&](const auto &...f) {
                auto one = [&](const auto &field) {
                    if (known || it.key() != QLatin1String(field.key))
                        return;
                    known = true;
                    taken = settings_detail::read(it.value(), changes.*(field.change));
                };
                (one(f), ...);
            },
            R::changeFields());
        if (!known)
            settings_detail::warnUnknownKey(record, it.key());
        else if (!taken)
            settings_detail::warnWrongType(record, it.key(), it.value());
    }
    return changes;
}

template<class R>
R SettingRecord<R>::fromJson(const kv::Json &json)
{
    R record{};
    if (!json.is_object())
        return record;
    std::apply(
        [&](const auto &...f) {
            auto readOne = [&](const auto &field) {
                auto &target = record.*(field.member);
                using Value = typename std::remove_reference_t<decltype(target)>::value_type;
                const auto it = json.find(field.key);
                if (it != json.end() && !it->is_null())
                    target = kv::tryFromJson<Value>(*it);
            };
            (readOne(f), ...);
        },
        R::jsonFields());
    return record;
}

template<class R>
R SettingRecord<R>::deserialize(const QString &text)
{
    try {
        const kv::Json json = kv::parse(kv::toStdString(text));
        if (json.is_object())
            return fromJson(json);
    } catch (const kv::JsonError &) {
    }
    settings_detail::warnNotObject();
    return R::defaults();
}
