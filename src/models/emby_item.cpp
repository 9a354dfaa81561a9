/*
 * Reads and writes lists of items, which can nest through "Children". A per-thread counter, raised
 * by a guard for each list being read, bounds the recursion.
 */
#include "emby_item.h"

namespace {

thread_local int itemListDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++itemListDepth; }
    // Runs on exceptions too, so a failed read leaves the counter balanced for the next one.
    ~DepthGuard() { --itemListDepth; }
};

} // namespace

std::vector<EmbyItem> kv::JsonValue<std::vector<EmbyItem>>::read(const Json &v)
{
    const DepthGuard guard;
    if (!v.is_array())
        detail::fail(nullptr, "list", v);
    // An empty list is still accepted at level 65; one with items throws before any is read.
    if (itemListDepth > maxDepth && !v.empty())
        throw JsonError("invalid nesting: items deeper than " + std::to_string(maxDepth) + " levels");
    std::vector<EmbyItem> items;
    items.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            items.push_back(JsonValue<EmbyItem>::read(v[i]));
        } catch (JsonError &error) {
            // Adds the failing index to the error's location as it passes up through each list.
            detail::prefixError(error, std::to_string(i).c_str());
            throw;
        }
    }
    return items;
}

kv::Json kv::JsonValue<std::vector<EmbyItem>>::write(const std::vector<EmbyItem> &items)
{
    Json array = Json::array();
    for (const auto &item : items)
        array.push_back(JsonValue<EmbyItem>::write(item));
    return array;
}
