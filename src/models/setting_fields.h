#pragma once

// The machinery that turns one field table into a settings record (see settings.h) and into
// its QML object (see setting_objects.h). A table is a macro that applies X to every field,
// in the order toJson writes them:
//
//   #define KV_EXAMPLE_FIELDS(X)  (each line but the last ending in a backslash)
//       X(bool,   enableSeekGesture,   true, false, change)
//       X(double, subtitleOutlineSize, 2.0,  2.0,   keep)
//
// Columns:
//   type     the value type; the record holds std::optional<type>
//   name     member, JSON key and QML property
//   default  what defaults() gives
//   shown    what QML reads while the record lacks the field (a settings page's fallback,
//            which is not always the default)
//   mode     change: copyWith replaces the field and QML may assign it;
//            keep:   copyWith carries it over and QML only reads it
//
// From the table come the members, jsonFields() (JSON keys and order), defaults(), the
// Changes of copyWith, changeFields() (what copyWith replaces) and the QML properties. Nothing else names a field.

#include <optional>
#include <tuple>

namespace settings_detail {

// One field copyWith can replace: its key, its member in Changes and the record's member it
// replaces.
template<class C, class R, class T>
struct ChangeField
{
    const char *key;
    std::optional<T> C::*change;
    std::optional<T> R::*field;
};

template<class C, class R, class T>
constexpr ChangeField<C, R, T> changeField(const char *key, std::optional<T> C::*change, std::optional<T> R::*field)
{
    return {key, change, field};
}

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

} // namespace settings_detail

// Expands its arguments for the fields of one mode only.
#define KV_SETTING_IF_change(...) __VA_ARGS__
#define KV_SETTING_IF_keep(...)

#define KV_SETTING_MEMBER_(T, name, def, shown, mode) std::optional<T> name;
#define KV_SETTING_JSON_FIELD_(T, name, def, shown, mode) kv::field(#name, &Self::name),
#define KV_SETTING_DEFAULT_(T, name, def, shown, mode) record.name = def;
#define KV_SETTING_CHANGE_MEMBER_(T, name, def, shown, mode) KV_SETTING_IF_##mode(std::optional<T> name{};)
#define KV_SETTING_CHANGE_FIELD_(T, name, def, shown, mode)                                                           \
    KV_SETTING_IF_##mode(settings_detail::changeField(#name, &Changes::name, &Self::name), )

// The body of a settings record struct.
#define KV_SETTING_RECORD(Record, FIELDS)                                                                              \
    FIELDS(KV_SETTING_MEMBER_)                                                                                         \
                                                                                                                       \
    static constexpr auto jsonFields()                                                                                 \
    {                                                                                                                  \
        using Self = Record;                                                                                           \
        return std::tuple{FIELDS(KV_SETTING_JSON_FIELD_)};                                                             \
    }                                                                                                                  \
                                                                                                                       \
    /* The fields copyWith replaces; designated initialisers follow the table's order. */                             \
    struct Changes                                                                                                     \
    {                                                                                                                  \
        FIELDS(KV_SETTING_CHANGE_MEMBER_)                                                                              \
    };                                                                                                                 \
                                                                                                                       \
    static constexpr auto changeFields()                                                                               \
    {                                                                                                                  \
        using Self = Record;                                                                                           \
        return std::tuple{FIELDS(KV_SETTING_CHANGE_FIELD_)};                                                           \
    }                                                                                                                  \
                                                                                                                       \
    static Record defaults()                                                                                           \
    {                                                                                                                  \
        Record record;                                                                                                 \
        FIELDS(KV_SETTING_DEFAULT_)                                                                                    \
        return record;                                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
    Record copyWith(const Changes &changes) const                                                                      \
    {                                                                                                                  \
        return settings_detail::applyChanges(*this, changes);                                                          \
    }                                                                                                                  \
                                                                                                                       \
    friend bool operator==(const Record &, const Record &) = default;
