#pragma once

// Records and JSON. A record lists its fields once:
//
//   struct GenreItem {
//       std::optional<QString> Name;
//       std::optional<qint64> Id;
//       static constexpr auto jsonFields() {
//           return std::tuple{kv::field("Name", &GenreItem::Name), kv::field("Id", &GenreItem::Id)};
//       }
//   };
//
// and kv::fromJson<GenreItem>(j) / kv::toJson(item) follow that table: fromJson reads in
// any order, toJson writes the keys in the table's order. Reading is strict: a value of the
// wrong type anywhere throws kv::JsonError and nothing is partly read.
//
// Value kinds, chosen by the member's type:
//   QString          text
//   qint64, int      integer (a real number is refused)
//   double           real; an integer is converted and always written with a fraction
//   kv::Number       integer or real, kept as the JSON gave it
//   bool             boolean
//   kv::DateTime     ISO 8601 text
//   QStringList      list of text; numbers become their decimal text
//   std::vector<R>   list of records (or of any kind above)
//   R                a record with jsonFields()
//   kv::Json         any JSON value, kept as is
// std::optional<X>: a missing key or null gives nullopt; toJson writes null.
// A plain (non-optional) member keeps its default when the key is missing or null; a list
// starts empty. Field flags change this per field (see FieldFlag).

#include "date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace kv {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A JSON number that may be an integer or a real; written back as it came.
class Number
{
public:
    Number() = default;
    Number(qint64 value) : m_value(value) {}
    Number(int value) : m_value(qint64(value)) {}
    Number(double value) : m_value(value) {}

    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    double toDouble() const { return isInteger() ? double(std::get<qint64>(m_value)) : std::get<double>(m_value); }
    qint64 toInteger() const { return isInteger() ? std::get<qint64>(m_value) : qint64(std::get<double>(m_value)); }

    friend bool operator==(const Number &, const Number &) = default;

private:
    std::variant<qint64, double> m_value{qint64(0)};
};

enum FieldFlag : unsigned {
    NoFlags = 0,
    OmitIfAbsent = 1u << 0, // toJson leaves the key out when the value is absent
    Required = 1u << 1,     // fromJson fails when the key is missing or null
};

template<class Record, class Member>
struct Field
{
    const char *key;
    Member Record::*member;
    unsigned flags;
};

template<class Record, class Member>
constexpr Field<Record, Member> field(const char *key, Member Record::*member, unsigned flags = NoFlags)
{
    return {key, member, flags};
}

template<class T>
concept JsonRecord = requires { T::jsonFields(); };

QString toQString(const std::string &utf8);
std::string toStdString(const QString &text);
const char *typeName(const Json &value);

// Deepest nesting of arrays and objects that parse() accepts and textOf() writes. The
// library builds, copies and writes nested values recursively: far deeper input would
// exhaust the stack. Real answers and the store nest a dozen levels at most.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Text of a JSON value: strings unquoted, numbers in decimal, the rest as compact JSON
// (JsonError when nested deeper than kMaxJsonDepth).
QString textOf(const Json &value);

// Parses bytes into JSON; throws JsonError on malformed input and on nesting deeper than
// kMaxJsonDepth, before any value is built.
Json parse(const QByteArray &bytes);
Json parse(std::string_view text);
std::string dump(const Json &value); // compact, UTF-8

template<class T>
struct JsonValue;

template<class T>
T fromJson(const Json &json);
template<class T>
Json toJson(const T &value);

namespace detail {

[[noreturn]] void fail(const char *key, const char *expected, const Json &got);

// An integer that fits in 64 signed bits; larger ones would wrap.
inline bool isInt64(const Json &v)
{
    return v.is_number_integer()
           && (!v.is_number_unsigned() || v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
}
void prefixError(JsonError &error, const char *key);

template<class T>
struct IsOptional : std::false_type {};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template<class T>
struct IsVector : std::false_type {};
template<class T>
struct IsVector<std::vector<T>> : std::true_type {};

template<class Record, class Member>
void readField(Record &record, const Json &object, const Field<Record, Member> &f)
{
    auto &target = record.*(f.member);
    const auto it = object.find(f.key);
    const bool absent = it == object.end() || it->is_null();
    if (absent) {
        if (f.flags & Required)
            throw JsonError(std::string(f.key) + ": required");
        if constexpr (IsOptional<Member>::value)
            target.reset();
        return;
    }
    try {
        if constexpr (IsOptional<Member>::value)
            target = JsonValue<typename Member::value_type>::read(*it);
        else
            target = JsonValue<Member>::read(*it);
    } catch (JsonError &error) {
        prefixError(error, f.key);
        throw;
    }
}

template<class Record, class Member>
void writeField(const Record &record, Json &object, const Field<Record, Member> &f)
{
    const auto &value = record.*(f.member);
    if constexpr (IsOptional<Member>::value) {
        if (!value) {
            if (!(f.flags & OmitIfAbsent))
                object[f.key] = nullptr;
            return;
        }
        object[f.key] = JsonValue<typename Member::value_type>::write(*value);
    } else {
        object[f.key] = JsonValue<Member>::write(value);
    }
}

} // namespace detail

template<>
struct JsonValue<QString>
{
    static QString read(const Json &v)
    {
        if (!v.is_string())
            detail::fail(nullptr, "text", v);
        return toQString(v.get_ref<const std::string &>());
    }
    static Json write(const QString &s) { return toStdString(s); }
};

template<>
struct JsonValue<qint64>
{
    static qint64 read(const Json &v)
    {
        if (detail::isInt64(v))
            return v.get<qint64>();
        detail::fail(nullptr, "integer", v);
    }
    static Json write(qint64 n) { return n; }
};

template<>
struct JsonValue<int>
{
    static int read(const Json &v)
    {
        if (detail::isInt64(v)) {
            const qint64 n = v.get<qint64>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return int(n);
        }
        detail::fail(nullptr, "integer", v);
    }
    static Json write(int n) { return n; }
};

template<>
struct JsonValue<double>
{
    static double read(const Json &v)
    {
        if (v.is_number())
            return v.get<double>();
        detail::fail(nullptr, "number", v);
    }
    static Json write(double d) { return Json(d); }
};

template<>
struct JsonValue<Number>
{
    static Number read(const Json &v)
    {
        if (detail::isInt64(v))
            return Number(v.get<qint64>());
        if (v.is_number_float())
            return Number(v.get<double>());
        detail::fail(nullptr, "number", v);
    }
    static Json write(const Number &n) { return n.isInteger() ? Json(n.toInteger()) : Json(n.toDouble()); }
};

template<>
struct JsonValue<bool>
{
    static bool read(const Json &v)
    {
        if (!v.is_boolean())
            detail::fail(nullptr, "boolean", v);
        return v.get<bool>();
    }
    static Json write(bool b) { return b; }
};

template<>
struct JsonValue<DateTime>
{
    static DateTime read(const Json &v)
    {
        if (!v.is_string())
            detail::fail(nullptr, "date-time text", v);
        auto parsed = DateTime::parse(toQString(v.get_ref<const std::string &>()));
        if (!parsed)
            throw JsonError("invalid date-time \"" + v.get<std::string>() + "\"");
        return *parsed;
    }
    static Json write(const DateTime &d) { return toStdString(d.toIsoString()); }
};

template<>
struct JsonValue<QStringList>
{
    static QStringList read(const Json &v)
    {
        if (!v.is_array())
            detail::fail(nullptr, "list", v);
        QStringList list;
        list.reserve(qsizetype(v.size()));
        for (const auto &element : v)
            list.append(textOf(element));
        return list;
    }
    static Json write(const QStringList &list)
    {
        Json array = Json::array();
        for (const auto &s : list)
            array.push_back(toStdString(s));
        return array;
    }
};

template<>
struct JsonValue<Json>
{
    static Json read(const Json &v) { return v; }
    static Json write(const Json &v) { return v; }
};

template<class T>
struct JsonValue<std::vector<T>>
{
    static std::vector<T> read(const Json &v)
    {
        if (!v.is_array())
            detail::fail(nullptr, "list", v);
        std::vector<T> list;
        list.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                list.push_back(JsonValue<T>::read(v[i]));
            } catch (JsonError &error) {
                detail::prefixError(error, std::to_string(i).c_str());
                throw;
            }
        }
        return list;
    }
    static Json write(const std::vector<T> &list)
    {
        Json array = Json::array();
        for (const auto &element : list)
            array.push_back(JsonValue<T>::write(element));
        return array;
    }
};

template<JsonRecord R>
struct JsonValue<R>
{
    static R read(const Json &v)
    {
        if (!v.is_object())
            detail::fail(nullptr, "object", v);
        R record{};
        std::apply([&](const auto &...f) { (detail::readField(record, v, f), ...); }, R::jsonFields());
        return record;
    }
    static Json write(const R &record)
    {
        Json object = Json::object();
        std::apply([&](const auto &...f) { (detail::writeField(record, object, f), ...); }, R::jsonFields());
        return object;
    }
};

template<class T>
T fromJson(const Json &json)
{
    return JsonValue<T>::read(json);
}

template<class T>
Json toJson(const T &value)
{
    return JsonValue<T>::write(value);
}

// Reads a value, giving nullopt in place of an error (for callers that fall back).
template<class T>
std::optional<T> tryFromJson(const Json &json)
{
    try {
        return fromJson<T>(json);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace kv
