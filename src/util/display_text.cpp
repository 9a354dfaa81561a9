/*
 * Turns ticks, years and byte counts into short display texts. Both time texts share one split
 * into hours, minutes and seconds, while the two size functions pick their unit in different ways.
 * The DisplayText members hand their arguments on to the free functions of the same names.
 */
#include "util/display_text.h"

#include "models/emby_item.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr qint64 kTicksPerSecond = 10'000'000;

// Whole seconds (toward zero), then hours (toward zero) and the non-negative rest.
struct Clock
{
    qint64 hours;
    qint64 minutes;
    qint64 seconds;
};

qint64 floorMod(qint64 a, qint64 b)
{
    // C++ gives the remainder the sign of a: -1 % 60 is -1, which becomes 59 here.
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

Clock clockOf(qint64 ticks)
{
    // 39,090,000,000 ticks are 3909 s: 1 hour, a rest of 309 s giving 5 minutes, and 9 seconds.
    const qint64 s = ticks / kTicksPerSecond;
    return {s / 3600, floorMod(s, 3600) / 60, floorMod(s, 60)};
}

QString hoursPrefix(qint64 hours)
{
    // Zero and negative hours are left out, so -1 s reads "59m 59s".
    return hours >= 1 ? QString::number(hours) + QStringLiteral("h ") : QString();
}

} // namespace

QString tickToTime(qint64 ticks)
{
    const Clock c = clockOf(ticks);
    return hoursPrefix(c.hours) + QString::number(c.minutes) + QLatin1Char('m');
}

QString tickToTimeWithSeconds(qint64 ticks)
{
    const Clock c = clockOf(ticks);
    return hoursPrefix(c.hours) + QString::number(c.minutes) + QStringLiteral("m ") + QString::number(c.seconds)
        + QLatin1Char('s');
}

QString yearArea(std::optional<qint64> productionYear, const std::optional<kv::DateTime> &endDate)
{
    QString text = productionYear ? QString::number(*productionYear) : QString();
    // Without a production year the text begins with the separator, as in " - 2019".
    if (endDate && endDate->isValid())
        text += QStringLiteral(" - ") + QString::number(endDate->dateTime().date().year());
    return text;
}

QString formatFileSize(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    // Keeps zero and negative values away from the logarithm below.
    if (bytes < 1)
        return QStringLiteral("0 B");
    // For 1536 the logarithm to base 1024 is about 1.06, so i is 1 and the text "1.50 KB".
    const double n = static_cast<double>(bytes);
    // Sizes from 1024^5 on stay in TB.
    const int i = std::min(static_cast<int>(std::floor(std::log(n) / std::log(1024.0))), 4);
    return QString::number(n / std::pow(1024.0, i), 'f', 2) + QLatin1Char(' ') + QLatin1String(units[i]);
}

QString formatSize(double bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    int i = 0;
    // Exactly 1024 stays "1024.00 B", where formatFileSize() gives "1.00 KB". Zero and negative
    // values skip the loop and stay in B.
    while (bytes > 1024 && i < 3) {
        bytes /= 1024;
        ++i;
    }
    return QString::number(bytes, 'f', 2) + QLatin1Char(' ') + QLatin1String(units[i]);
}

QString DisplayText::yearArea(const EmbyItem &item) const
{
    // The :: is needed: inside the class the member overloads hide the free function.
    return ::yearArea(item);
}

QString DisplayText::yearArea(int productionYear, const QString &endDate) const
{
    const std::optional<qint64> year = productionYear > 0 ? std::optional<qint64>(productionYear) : std::nullopt;
    std::optional<kv::DateTime> end;
    if (!endDate.isEmpty())
        end = kv::DateTime::parse(endDate);
    return ::yearArea(year, end);
}
