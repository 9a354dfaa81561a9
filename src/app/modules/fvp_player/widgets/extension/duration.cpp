/*
 * Turns a count of microseconds into zero-padded clock text, with the magnitude of a reference
 * deciding how many fields it has.
 */
#include "duration.h"

#include <cstdlib>

namespace {

constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kHour = 3600 * kSecond;
constexpr qint64 kDay = 24 * kHour;

QString pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString DurationExtension::label(qint64 duration, std::optional<qint64> reference)
{
    const qint64 r = std::llabs(reference.value_or(duration));
    // Passes r on so that dropping the sign cannot change the form.
    if (duration < 0)
        return label(-duration, r);
    const qint64 minutes = duration / (60 * kSecond);
    const qint64 seconds = duration / kSecond - 60 * minutes;
    const qint64 hours = duration / kHour;
    const qint64 days = duration / kDay;
    // The bound is inclusive, so exactly one hour reads 60:00. Minutes are the total here: 90
    // minutes against a shorter reference read 90:00.
    if (r <= kHour)
        return pad(minutes, 2) + QLatin1Char(':') + pad(seconds, 2);
    if (r <= kDay)
        return pad(hours, 2) + QLatin1Char(':') + pad(minutes - 60 * hours, 2) + QLatin1Char(':') + pad(seconds, 2);
    return pad(days, 3) + QLatin1Char(':') + pad(hours - 24 * days, 2) + QLatin1Char(':')
           + pad(minutes - 60 * hours, 2) + QLatin1Char(':') + pad(seconds, 2);
}
