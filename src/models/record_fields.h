#pragma once

// The machinery that turns one field table into a record: its members, jsonFields() (JSON keys
// and order) and its typed QML properties, the record being a QML value type. A table is a
// macro that applies X to every field, in the order toJson writes them:
//
//   #define KV_EXAMPLE_FIELDS(X)  (each line but the last ending in a backslash)
//       X(std::optional<QString>,    QString, Name)
//       X(std::optional<kv::Number>, double,  CommunityRating)
//       X(QString,                   QString, primary, kv::Required)
//
// Columns:
//   member type   what the record holds
//   QML type      what QML reads: QString, int, qint64, double, bool, QDateTime, QStringList,
//                 a nested record, or a std::vector of records (a sequence QML indexes)
//   name          member, JSON key and QML property
//   flags         kv::field's flags, when the field has any
//
// QML reads `name` typed: an absent value reads as the type's empty value ("", 0, false, an
// invalid date, an empty record or list), and `hasName` tells whether the record holds it
// (an absent optional, an empty list). Nothing else names a field.
//
// moc (Qt 6.4) expands these macros in a class body like any other, Q_PROPERTY included.

#include "json/json.h"

#include <QDateTime>
#include <QtQml/qqml.h>

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

namespace qml {

template<class T>
struct IsOptional : std::false_type
{};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{};

// A field as its QML type: the value, or the type's empty value when absent.
template<class Q, class T>
Q typed(const T &v)
{
    if constexpr (IsOptional<T>::value)
        return v ? typed<Q>(*v) : Q{};
    else if constexpr (std::is_same_v<T, kv::Number>)
        return Q(v.toDouble());
    else if constexpr (std::is_same_v<T, kv::DateTime>)
        return v.dateTime();
    else if constexpr (std::is_same_v<Q, std::nullptr_t>)
        return nullptr; // a key written as null and never read
    else
        return Q(v);
}

// Whether the record holds the field: a present optional, a non-empty list.
template<class T>
bool present(const T &v)
{
    if constexpr (IsOptional<T>::value)
        return v.has_value();
    else if constexpr (requires { v.empty(); })
        return !v.empty();
    else
        return true;
}

constexpr unsigned fieldFlags(unsigned flags = kv::NoFlags)
{
    return flags;
}

} // namespace qml

#define KV_RECORD_PROPERTY_(T, Q, name, ...)                                                                           \
    Q_PROPERTY(Q name READ read##name)                                                                                 \
    Q_PROPERTY(bool has##name READ has##name)
#define KV_RECORD_MEMBER_(T, Q, name, ...) T name{};
#define KV_RECORD_JSON_FIELD_(T, Q, name, ...) kv::field(#name, &Self::name, qml::fieldFlags(__VA_ARGS__)),
#define KV_RECORD_READER_(T, Q, name, ...)                                                                             \
    Q read##name() const                                                                                               \
    {                                                                                                                  \
        return qml::typed<Q>(name);                                                                                    \
    }                                                                                                                  \
    bool has##name() const                                                                                             \
    {                                                                                                                  \
        return qml::present(name);                                                                                     \
    }

// The fields of a record struct: its QML properties, members, jsonFields() and readers.
// Follows Q_GADGET and the record's QML registration.
#define KV_RECORD_FIELDS(Record, FIELDS)                                                                               \
    FIELDS(KV_RECORD_PROPERTY_)                                                                                        \
                                                                                                                       \
public:                                                                                                                \
    FIELDS(KV_RECORD_MEMBER_)                                                                                          \
                                                                                                                       \
    static constexpr auto jsonFields()                                                                                 \
    {                                                                                                                  \
        using Self = Record;                                                                                           \
        return std::tuple{FIELDS(KV_RECORD_JSON_FIELD_)};                                                              \
    }                                                                                                                  \
                                                                                                                       \
    FIELDS(KV_RECORD_READER_)

#define KV_RECORD_NONE_(...)

// KV_RECORD_FIELDS for a table FIELDS(X, S) that applies S to the fields QML must not read
// (a password, a token): they are members and JSON fields like the others, and no property.
#define KV_RECORD_FIELDS_WITH_SECRETS(Record, FIELDS)                                                                  \
    FIELDS(KV_RECORD_PROPERTY_, KV_RECORD_NONE_)                                                                       \
                                                                                                                       \
public:                                                                                                                \
    FIELDS(KV_RECORD_MEMBER_, KV_RECORD_MEMBER_)                                                                       \
                                                                                                                       \
    static constexpr auto jsonFields()                                                                                 \
    {                                                                                                                  \
        using Self = Record;                                                                                           \
        return std::tuple{FIELDS(KV_RECORD_JSON_FIELD_, KV_RECORD_JSON_FIELD_)};                                       \
    }                                                                                                                  \
                                                                                                                       \
    FIELDS(KV_RECORD_READER_, KV_RECORD_NONE_)

// KV_RECORD_FIELDS with the table's fromJson / toJson and field-wise equality.
#define KV_RECORD(Record, FIELDS)                                                                                      \
    KV_RECORD_FIELDS(Record, FIELDS)                                                                                   \
                                                                                                                       \
    static Record fromJson(const kv::Json &json)                                                                       \
    {                                                                                                                  \
        return kv::fromJson<Record>(json);                                                                             \
    }                                                                                                                  \
    kv::Json toJson() const                                                                                            \
    {                                                                                                                  \
        return kv::toJson(*this);                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
    friend bool operator==(const Record &, const Record &) = default;

// A std::vector of a record as a QML sequence (item.People[0].Name, .length, for...of).
#define KV_RECORD_LIST(Record)                                                                                         \
    struct Record##List                                                                                                \
    {                                                                                                                  \
        Q_GADGET                                                                                                       \
        QML_ANONYMOUS                                                                                                  \
        QML_FOREIGN(std::vector<Record>)                                                                               \
        QML_SEQUENTIAL_CONTAINER(Record)                                                                               \
    };
