#pragma once

// What the media and episode detail tests share about mirrors: a server's https mirror.

#include "models/server.h"

#include <QString>

namespace detailmirrors {

inline ServerMirror httpsMirror(const QString &remark, const QString &host, int port, bool isDefault)
{
    ServerMirror mirror;
    mirror.remark = remark;
    mirror.scheme = QStringLiteral("https");
    mirror.host = host;
    mirror.port = port;
    mirror.isDefault = isDefault;
    return mirror;
}

} // namespace detailmirrors
