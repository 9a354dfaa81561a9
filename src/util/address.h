#pragma once

// The one place that joins a scheme, a host and a port into the start of an address: the
// requests, the images, the streams and subtitles, and every address the screens show.

#include <QString>

#include <optional>

enum class PortShown {
    Always,        // any port that is given
    UnlessDefault, // not the scheme's own (80 for http, 443 for https)
};

// scheme "://" host [":" port], no trailing slash. An IPv6 literal stands in brackets, or
// its colons would read as the port. No port when none is given.
QString addressOf(const QString &scheme, const QString &host, std::optional<int> port,
                  PortShown shown = PortShown::Always);
