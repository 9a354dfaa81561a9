// What a WebDAV server may answer to a folder listing (PROPFIND multistatus), and the dates
// in it: entries or WebDavError, never a crash or another failure.

#include "util/webdav_client.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const auto entries = WebDavClient::parseMultistatus(xml, QStringLiteral("/dav/kavul/"));
        for (const auto &entry : entries)
            (void)entry.modified;
    } catch (const WebDavError &) {
    }
    (void)WebDavClient::parseHttpDate(QString::fromUtf8(xml.left(64)));
    return 0;
}
