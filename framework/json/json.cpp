/*
 * Bridges Qt strings and the JSON library, limits nesting and words the errors. parse() scans the
 * raw text for depth before the library sees it, and textOf() walks the finished value instead,
 * since one built in code never passed that scan. For errors, fail() writes the innermost message
 * and prefixError() puts one key in front at each level on the way out.
 */
#include "json.h"

namespace kv {

QString toQString(const std::string &utf8)
{
    // The length is passed along so that text with embedded zero characters is not cut short.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStdString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

const char *typeName(const Json &value)
{
    return value.type_name();
}

namespace {

constexpr std::size_t maxTextDepth = kMaxJsonDepth;

// One pass over the text, brackets outside strings only: cheap next to the parse, and it
// runs before the parser builds the first value.
bool textNestsTooDeeply(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // The 256th open bracket is accepted and the 257th refused.
            if (++depth > kMaxJsonDepth)
                return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not wrap the unsigned count; reporting it is left to
            // the parser.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

bool nestedTooDeeply(const Json &value)
{
    // An explicit list in place of recursion, so deep input cannot exhaust the stack during the
    // check itself. The outermost value counts as level 1, as in the text scan.
    std::vector<std::pair<const Json *, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > maxTextDepth)
            return true;
        if (node->is_structured()) {
            for (const auto &child : *node) {
                if (child.is_structured())
                    pending.emplace_back(&child, depth + 1);
            }
        }
    }
    return false;
}

} // namespace

QString textOf(const Json &value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    if (value.is_structured() && nestedTooDeeply(value))
        throw JsonError("invalid nesting: deeper than " + std::to_string(maxTextDepth) + " levels");
    return toQString(value.dump());
}

Json parse(std::string_view text)
{
    if (textNestsTooDeeply(text))
        throw JsonError("invalid nesting: deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception &e) {
        throw JsonError(e.what());
    }
}

Json parse(const QByteArray &bytes)
{
    return parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::string dump(const Json &value)
{
    // Invalid UTF-8 is written as the replacement character; the library's default handler would
    // throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace detail {

void fail(const char *key, const char *expected, const Json &got)
{
    std::string message = std::string("expected ") + expected + ", got " + got.type_name();
    if (key)
        message = std::string(key) + ": " + message;
    throw JsonError(message);
}

void prefixError(JsonError &error, const char *key)
{
    const std::string inner = error.what();
    // A message that starts this way has no key yet and takes a colon; otherwise a path is already
    // there and grows by a dot. "expected integer, got string" becomes "Id: expected integer, got
    // string", then "0.Id: ..." and "Items.0.Id: ...".
    const bool leaf = inner.rfind("expected", 0) == 0 || inner.rfind("invalid", 0) == 0;
    error = JsonError(std::string(key) + (leaf ? ": " : ".") + inner);
}

} // namespace detail

} // namespace kv
