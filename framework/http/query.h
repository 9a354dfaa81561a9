#pragma once

// Request queries and path pieces, encoded the way the servers expect (QUrlQuery cannot):
//   kv::Query{{"ParentId", id}, {"NameStartsWith", ""}, {"Fields", "A,B"}}.toEncoded()
//     == "ParentId=42&NameStartsWith&Fields=A%2CB"
//   "/emby/Items/" + kv::encodePathSegment(id)

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace kv {

class Query
{
public:
    using Item = std::pair<QString, std::optional<QString>>;

    Query() = default;
    Query(std::initializer_list<Item> items) : m_items(items) {}

    // Appends a pair; keys keep the order they were added in.
    Query &add(const QString &key, const std::optional<QString> &value = std::nullopt);

    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    const QList<Item> &items() const { return m_items; }
    bool contains(const QString &key) const;
    // The value of the first pair with `key`; nullopt when absent or null.
    std::optional<QString> value(const QString &key) const;

    // Form encoding: "key=value" pairs joined by "&"; a key with a null or empty value is
    // written alone, without "=".
    QByteArray toEncoded() const;

    friend bool operator==(const Query &, const Query &) = default;

private:
    QList<Item> m_items;
};

// HTML form encoding of one key or value: UTF-8, a space as "+", every byte but
// A-Z a-z 0-9 - . _ ~ as an upper-case %-escape.
QByteArray encodeFormComponent(const QString &text);

// URI-component encoding of one path piece: UTF-8, every byte but
// A-Z a-z 0-9 - _ . ! ~ * ' ( ) as an upper-case %-escape (a space is "%20", "/" is "%2F").
QString encodePathSegment(const QString &text);

} // namespace kv
