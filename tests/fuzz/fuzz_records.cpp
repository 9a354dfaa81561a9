// Server answers of any shape: reading an item, a list of items or a playback-info answer
// either gives a record or throws kv::JsonError, never anything else. What was read must
// write and read back to the same record (the home-data cache relies on it), and every field
// the views read must be readable.

#include "models/emby_item.h"
#include "models/playback.h"

#include <QMetaProperty>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

template<class R>
void readAllProperties(const R &record)
{
    const QMetaObject &meta = R::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        (void)meta.property(i).readOnGadget(&record);
}

void mustRoundTrip(bool same, const char *what)
{
    if (!same) {
        std::fprintf(stderr, "%s does not read back to the same record\n", what);
        std::abort();
    }
}

void items(const kv::Json &json)
{
    try {
        const EmbyItem item = EmbyItem::fromJson(json);
        readAllProperties(item);
        for (const auto &source : item.MediaSources) {
            readAllProperties(source);
            for (const auto &stream : source.MediaStreams)
                readAllProperties(stream);
        }
        const kv::Json written = item.toJson();
        mustRoundTrip(EmbyItem::fromJson(kv::parse(kv::dump(written))) == item, "EmbyItem");
    } catch (const kv::JsonError &) {
    }
    if (json.is_object() && json.contains("Items")) {
        try {
            const auto list = kv::fromJson<std::vector<EmbyItem>>(json["Items"]);
            for (const auto &item : list)
                readAllProperties(item);
        } catch (const kv::JsonError &) {
        }
    }
}

void playbackInfo(const kv::Json &json)
{
    try {
        const PlaybackInfo info = PlaybackInfo::fromJson(json);
        readAllProperties(info);
        for (const auto &source : info.MediaSources)
            readAllProperties(source);
        mustRoundTrip(PlaybackInfo::fromJson(kv::parse(kv::dump(info.toJson()))) == info, "PlaybackInfo");
    } catch (const kv::JsonError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kv::Json json;
    try {
        json = kv::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const kv::JsonError &) {
        return 0;
    }
    items(json);
    playbackInfo(json);
    return 0;
}
