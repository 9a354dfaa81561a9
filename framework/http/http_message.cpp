/*
 * Keeps header fields in a flat list that is scanned from the front, ignoring case. Construction
 * also goes through set(), which keeps each name in the list once.
 */
#include "http_message.h"

namespace kv {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
{
    for (const auto &[name, value] : fields)
        set(name, value);
}

void HttpHeaders::set(const QString &name, const QString &value)
{
    for (auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value changes: the field keeps its position and the spelling its name was
            // first added with.
            field.second = value;
            return;
        }
    }
    m_fields.append({name, value});
}

void HttpHeaders::remove(const QString &name)
{
    m_fields.removeIf([&](const Field &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QString &name) const
{
    return value(name).has_value();
}

std::optional<QString> HttpHeaders::value(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return std::nullopt;
}

} // namespace kv
