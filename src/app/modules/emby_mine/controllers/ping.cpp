/*
 * Measures the latency of a host by running the system's ping program once and reading its output.
 * systemPing checks the host, starts the process with pingArguments, waits within a limit and
 * passes the output to parsePingOutput; latencyText turns the outcome into the text shown.
 */
#include "ping.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcPing, "kavul.emby_mine.ping")

bool isPingableHost(const QString &host)
{
    // The host becomes a command-line argument, and one with a leading "-" could be read as an
    // option.
    if (host.isEmpty() || host.size() > 255 || host.startsWith(QLatin1Char('-')))
        return false;
    // Only ASCII letters, digits, "-", "." and ":" pass, so "nas_1" or a name with a space is
    // refused.
    for (const QChar c : host) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                        || c == QLatin1Char('.') || c == QLatin1Char(':');
        if (!ok)
            return false;
    }
    return true;
}

QStringList pingArguments(const QString &host)
{
#ifdef _WIN32
    // Windows takes the -w wait in milliseconds, so 2000 equals the two seconds used below; one
    // IPv4 echo is sent on either platform.
    return {QStringLiteral("-w"), QStringLiteral("2000"), QStringLiteral("-i"), QStringLiteral("255"),
            QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("1"), host};
#else
    // iputils: -W waits in seconds, -t sets the time to live.
    return {QStringLiteral("-W"), QStringLiteral("2"), QStringLiteral("-t"), QStringLiteral("255"),
            QStringLiteral("-4"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("--"), host};
#endif
}

// Reads the first line that has both a TTL and a time, which skips headers and summaries. The time
// is found by "=" or "<" before a number and "ms", not by the word "time", so translated output
// also matches. "ttl=57 time=12.7 ms" gives 12.
std::optional<int> parsePingOutput(const QByteArray &output)
{
    static const QRegularExpression ttl(QStringLiteral("ttl[=:]\\s*\\d+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression time(QStringLiteral("([=<])\\s*(\\d+(?:[.,]\\d+)?)\\s*ms"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!ttl.match(line).hasMatch())
            continue;
        const auto m = time.match(line);
        if (!m.hasMatch())
            continue;
        QString number = m.captured(2);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok)
            continue;
        // "time<1ms" is below one millisecond.
        if (m.captured(1) == QLatin1String("<"))
            return 0;
        return int(std::floor(value));
    }
    return std::nullopt;
}

// An empty text tells the caller that nothing was measured, as opposed to a host that did not
// answer.
QString latencyText(const PingResult &result)
{
    switch (result.kind) {
    case PingResult::Reply:
        return QString::number(result.ms) + QStringLiteral("ms");
    case PingResult::NoReply:
    case PingResult::Refused: // an empty or malformed host answers no more than a silent one
        return QStringLiteral("9999ms");
    case PingResult::Failed:
        break;
    }
    return {};
}

// The limit applies to the start and to the run separately, so the whole call can take longer than
// one limit.
QCoro::Task<PingResult> systemPing(QString host, std::chrono::milliseconds limit, QString program)
{
    if (!isPingableHost(host)) {
        qCWarning(lcPing) << "not pinging a host that is no host name or address";
        co_return PingResult{PingResult::Refused, 0};
    }
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (program.isEmpty()) {
        qCWarning(lcPing) << "no ping program found";
        co_return PingResult{PingResult::Failed, 0};
    }

    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US"));
    process->setProcessEnvironment(env);
    // Error output is merged into the text that readAll returns.
    process->setProcessChannelMode(QProcess::MergedChannels);

    auto proc = qCoro(*process);
    if (!co_await proc.start(program, pingArguments(host), QIODevice::ReadOnly, limit)) {
        qCWarning(lcPing) << "ping did not start:" << process->errorString();
        co_return PingResult{PingResult::Failed, 0};
    }
    if (!co_await proc.waitForFinished(limit)) {
        qCWarning(lcPing) << "ping did not end in time; stopped";
        process->kill();
        // Waiting after kill lets the process end before its QProcess is destroyed, since
        // destroying a running one blocks.
        co_await proc.waitForFinished(1000);
        co_return PingResult{PingResult::Failed, 0};
    }
    // The output decides, not the exit code: without a readable reply line the result is NoReply.
    if (const auto ms = parsePingOutput(process->readAll()))
        co_return PingResult{PingResult::Reply, *ms};
    co_return PingResult{PingResult::NoReply, 0};
}
