/*
 * Builds the start of an address by plain joining; neither the host nor the port is checked.
 */
#include "address.h"

namespace {

bool isDefaultPort(const QString &scheme, int port)
{
    return (port == 80 && scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
           || (port == 443 && scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

} // namespace

QString addressOf(const QString &scheme, const QString &host, std::optional<int> port, PortShown shown)
{
    QString text = scheme + QStringLiteral("://");
    // "::1" becomes "[::1]", while a host already in brackets is left alone.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        text += QLatin1Char('[') + host + QLatin1Char(']');
    else
        text += host;
    // With UnlessDefault, https drops 443 but http keeps it.
    if (port && !(shown == PortShown::UnlessDefault && isDefaultPort(scheme, *port)))
        text += QLatin1Char(':') + QString::number(*port);
    return text;
}
