/*
 * Holds query pairs in order, duplicates included, and writes them as URL bytes. The form and path
 * encoders share one percent-encoding routine and differ in the characters they keep and in how
 * they write a space. toEncoded() encodes keys and values separately before it adds separators, so
 * a "&" or "=" inside the data arrives escaped.
 */
#include "query.h"

namespace kv {
namespace {

QByteArray percentEncode(const QString &text, QByteArrayView keep, bool spaceAsPlus)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so each gets its own
        // escape: "é" is C3 A9 and becomes "%C3%A9".
        if (alnum || (byte < 0x80 && keep.contains(c))) {
            out.append(c);
        } else if (byte == ' ' && spaceAsPlus) {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
    return out;
}

} // namespace

Query &Query::add(const QString &key, const std::optional<QString> &value)
{
    m_items.append({key, value});
    return *this;
}

bool Query::contains(const QString &key) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.first == key; });
}

std::optional<QString> Query::value(const QString &key) const
{
    for (const auto &[k, v] : m_items) {
        // A first match with a null value ends the search too; contains() tells that case from an
        // absent key.
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QByteArray Query::toEncoded() const
{
    QByteArray out;
    for (const auto &[key, value] : m_items) {
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeFormComponent(key));
        if (value && !value->isEmpty()) {
            out.append('=');
            out.append(encodeFormComponent(*value));
        }
    }
    return out;
}

QByteArray encodeFormComponent(const QString &text)
{
    return percentEncode(text, "-._~", true);
}

QString encodePathSegment(const QString &text)
{
    return QString::fromLatin1(percentEncode(text, "-_.!~*'()", false));
}

} // namespace kv
