#pragma once

// The four settings records, each stored as JSON text under its own store key
// (playSetting, mpvSetting, librarySetting, serverSetting). Every field may be empty.
//
// Each record is one field table (columns: setting_fields.h); the table's order is the
// order toJson writes, so it is also the order of copyWith's designated initialisers:
//   setting.copyWith({.playRate = 1.5, .volume = 0.8})
//
// Reading is lenient: a key that is absent, null or of another JSON type leaves its field
// empty (a whole number is taken for a real), so a record stored by another version never
// fails to load. Text that is not a JSON object deserializes to the record's defaults.

#include "json/json.h"
#include "setting_fields.h"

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

template<class R>
struct SettingRecord
{
    static R fromJson(const kv::Json &json);
    kv::Json toJson() const { return kv::toJson(static_cast<const R &>(*this)); }
    QString serialize() const { return kv::toQString(kv::dump(toJson())); }
    static R deserialize(const QString &text);

    friend bool operator==(const SettingRecord &, const SettingRecord &) = default;
};

// clang-format off

// The second player, and the choice of player (enableMPV).
#define KV_PLAY_SETTING_FIELDS(X)                                              \
    /* type     name                         default  shown   mode   */        \
    X(int,      videoFit,                    1,       0,      change)          \
    X(double,   subtitleFontsize,            32.0,    16.0,   change)          \
    X(double,   subtitleOutlineSize,         2.0,     2.0,    keep)            \
    X(double,   playRate,                    1.0,     1.0,    change)          \
    X(double,   volume,                      0.5,     0.5,    change)          \
    X(bool,     enablePIP,                   false,   false,  keep)            \
    X(bool,     autoFullscreen,              true,    true,   keep)            \
    X(bool,     alwaysPortrait,              false,   false,  change)          \
    X(bool,     enableJumpToNext,            true,    true,   change)          \
    X(double,   jumpToNextThreshold,         180.0,   180.0,  change)          \
    X(bool,     enableSkipOpening,           true,    true,   change)          \
    X(double,   skipOpeningThreshold,        180.0,   180.0,  change)          \
    X(double,   playerbufferSize,            32.0,    32.0,   keep)            \
    X(bool,     speedChipVisible,            false,   true,   change)          \
    X(bool,     enableHardwareAcceleration,  true,    true,   keep)            \
    X(bool,     alwaysLandscape,             true,    false,  change)          \
    X(bool,     enableSeekGesture,           true,    false,  change)          \
    X(bool,     enableLongpressSpeedup,      false,   false,  change)          \
    X(bool,     enableSeekOnDoubleTap,       true,    true,   change)          \
    X(bool,     enableVolumeGesture,         true,    true,   change)          \
    X(bool,     enableBrightnessGesture,     true,    true,   change)          \
    X(double,   maxCacheFileSize,            10.0,    10.0,   keep)            \
    X(double,   maxCacheSize,                10.0,    10.0,   keep)            \
    X(double,   preCacheSize,                10.0,    10.0,   keep)            \
    X(bool,     enableCache,                 false,   false,  keep)            \
    X(bool,     enableMPV,                   true,    true,   change)

// The libmpv player and its subtitles.
#define KV_MPV_SETTING_FIELDS(X)                                                               \
    /* type     name                         default                               shown      mode   */ \
    X(int,      videoFit,                    1,                                    0,         change)  \
    X(double,   subtitleFontsize,            32.0,                                 32.0,      change)  \
    X(bool,     subtitleFontBold,            false,                                false,     change)  \
    X(bool,     subtitleBackground,          false,                                false,     change)  \
    X(double,   playRate,                    1.0,                                  1.0,       change)  \
    X(double,   volume,                      50.0,                                 50.0,      change)  \
    X(QString,  libassFont,                  QStringLiteral("pingfang-normal.ttf"), QString(), change)  \
    X(bool,     enableLibass,                false,                                false,     change)  \
    X(bool,     enableGpuNext,               false,                                false,     change)  \
    X(bool,     enableFullscreen,            false,                                false,     keep)    \
    X(bool,     enableJumpToNext,            true,                                 true,      change)  \
    X(double,   jumpToNextThreshold,         180.0,                                180.0,     change)  \
    X(bool,     enableSkipOpening,           true,                                 true,      change)  \
    X(double,   skipOpeningThreshold,        180.0,                                180.0,     change)  \
    X(double,   playerbufferSize,            32.0,                                 32.0,      change)  \
    X(bool,     speedChipVisible,            false,                                true,      change)  \
    X(bool,     enableHardwareAcceleration,  true,                                 false,     change)  \
    X(bool,     alwaysPortrait,              false,                                false,     change)  \
    X(bool,     enableSeekGesture,           true,                                 true,      change)  \
    X(bool,     enableLongpressSpeedup,      true,                                 false,     change)  \
    X(bool,     enableSeekOnDoubleTap,       true,                                 true,      change)  \
    X(bool,     enableVolumeGesture,         true,                                 true,      change)  \
    X(bool,     enableBrightnessGesture,     true,                                 true,      change)

// Library sort defaults and the detail pages' preferred version and subtitle language.
#define KV_LIBRARY_SETTING_FIELDS(X)                                                       \
    /* type     name               default                         shown                          mode   */ \
    X(int,      allSortIndex,      0,                              0,                             change) \
    X(QString,  allSortOrder,      QStringLiteral("Descending"),   QStringLiteral("Descending"),  change) \
    X(int,      seriesSortIndex,   0,                              0,                             change) \
    X(QString,  seriesSortOrder,   QStringLiteral("Descending"),   QStringLiteral("Descending"),  change) \
    X(QString,  preferredVersion,  QStringLiteral("1080p"),        QStringLiteral("1080p"),       change) \
    X(QString,  preferredSubtitle, QStringLiteral("chinese"),      QStringLiteral("chinese"),     change)

// The server list's display and the home page's loading.
#define KV_SERVER_SETTING_FIELDS(X)                                            \
    /* type     name                  default  shown  mode   */                \
    X(bool,     displayAvatar,        true,    true,  keep)                    \
    X(bool,     displayUsername,      true,    true,  change)                  \
    X(bool,     dragAndDropSort,      false,   true,  change)                  \
    X(bool,     enableHomeDataCache,  true,    true,  change)                  \
    X(bool,     enableHomeShimmer,    true,    true,  change)                  \
    X(bool,     enableFilter,         false,   false, keep)                    \
    X(double,   iconSize,             60.0,    60.0,  change)                  \
    X(int,      iconType,             0,       0,     change)                  \
    X(int,      showType,             0,       0,     change)

// clang-format on

struct PlaySetting : SettingRecord<PlaySetting>
{
    KV_SETTING_RECORD(PlaySetting, KV_PLAY_SETTING_FIELDS)
};

struct MpvSetting : SettingRecord<MpvSetting>
{
    KV_SETTING_RECORD(MpvSetting, KV_MPV_SETTING_FIELDS)
};

struct LibrarySetting : SettingRecord<LibrarySetting>
{
    KV_SETTING_RECORD(LibrarySetting, KV_LIBRARY_SETTING_FIELDS)
};

struct ServerSetting : SettingRecord<ServerSetting>
{
    KV_SETTING_RECORD(ServerSetting, KV_SERVER_SETTING_FIELDS)
};

// ---- reading, shared by the four records ----

namespace settings_detail {
void warnNotObject();
} // namespace settings_detail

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
