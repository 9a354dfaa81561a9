#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// One echo request through the system's ping program. The program runs with an argument
// list (no shell) and the host as an argument of its own, and only for a host that passes
// isPingableHost.
struct PingResult
{
    enum Kind {
        Reply,   // the first result was a reply; `ms` holds its time
        NoReply, // a time-out, an unreachable or unresolvable host
        Refused, // the host text is no host name or IP address; nothing ran
        Failed,  // the program could not start or did not end within the limit
    };
    Kind kind{Failed};
    int ms{0};
};

// Letters, digits, '-', '.' and ':' only, and no leading '-' (which ping would read as an
// option).
bool isPingableHost(const QString &host);

// The arguments of one IPv4 echo request, time to live 255, a 2 s wait, then the host.
QStringList pingArguments(const QString &host);

// The first reply's time in whole milliseconds, or none when the output holds no reply.
// Reads localised outputs too: a reply line is the one with "ttl=" and a time in ms.
std::optional<int> parsePingOutput(const QByteArray &output);

// The latency text of a result: "35ms", "9999ms" for no reply, empty when nothing was
// measured (refused host, ping program missing or hung).
QString latencyText(const PingResult &result);

using Pinger = std::function<QCoro::Task<PingResult>(QString host)>;

// Runs the system's ping asynchronously; it is killed once `limit` has passed.
QCoro::Task<PingResult> systemPing(QString host, std::chrono::milliseconds limit = std::chrono::milliseconds{5000},
                                   QString program = {});
