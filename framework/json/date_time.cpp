/*
 * Converts between ISO 8601 text, wall-clock fields and microseconds since the epoch. The fields
 * are a date, a time to the millisecond and the 0 to 999 microseconds below it. Changing between
 * UTC and local time goes through the epoch count, while parsing and writing local text never
 * consults the time zone.
 */
#include "date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kv {

namespace {

constexpr qint64 kMsPerDay = 86400000;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds down for a positive b, where plain division rounds toward zero: floorDiv(-1, 1000) is
    // -((1 + 999) / 1000) = -1, not 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

DateTime::DateTime(QDate date, QTime time, int extraMicros, bool utc)
    : m_date(date)
    , m_time(time)
    , m_micros(extraMicros)
    , m_utc(utc)
{
}

DateTime::DateTime(const QDateTime &dateTime, int extraMicros)
    : m_micros(extraMicros)
{
    if (!dateTime.isValid())
        return;
    m_utc = dateTime.timeSpec() == Qt::UTC;
    // Any kind other than UTC, such as a fixed offset, is turned into local wall-clock time, since
    // only the two kinds can be stored.
    const QDateTime own = m_utc ? dateTime : dateTime.toLocalTime();
    m_date = own.date();
    m_time = own.time();
}

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool utc)
{
    const qint64 ms = floorDiv(micros, 1000);
    // Rounding down keeps the rest within 0 to 999 before 1970 too: -1 gives ms = -1 and rest =
    // 999.
    const int rest = int(micros - ms * 1000);
    return {QDateTime::fromMSecsSinceEpoch(ms, utc ? Qt::UTC : Qt::LocalTime), rest};
}

DateTime DateTime::currentLocal()
{
    return {QDateTime::currentDateTime(), 0};
}

std::optional<DateTime> DateTime::parse(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    QString fraction = m.captured(7).left(6);
    // Padding on the right gives the digits their place value: ".5" becomes 500000 microseconds,
    // not 5.
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const int micros = fraction.toInt();

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    // The pattern checks digits only; month 13 or hour 24 gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return DateTime(date, time, micros % 1000, false);

    QDateTime utc(date, time, Qt::UTC);
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        // Local time is UTC plus the offset, so the offset is taken away: 12:00+05:30 gives 19800
        // seconds and becomes 06:30 UTC.
        utc = utc.addSecs(-sign * offset);
    }
    return DateTime(utc, micros % 1000);
}

QString DateTime::toIsoString() const
{
    if (!isValid())
        return {};
    // UTC only carries the fields here. It has no skipped hours, so a local wall time is printed
    // exactly as stored.
    QString text = QDateTime(m_date, m_time, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (m_micros != 0)
        text += QStringLiteral("%1").arg(m_micros, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime DateTime::dateTime() const
{
    if (!isValid())
        return {};
    if (m_utc)
        return QDateTime(m_date, m_time, Qt::UTC);
    const QDateTime local(m_date, m_time, Qt::LocalTime);
    if (local.isValid())
        return local;
    return QDateTime::fromMSecsSinceEpoch(floorDiv(microsSinceEpoch(), 1000), Qt::LocalTime);
}

qint64 DateTime::microsSinceEpoch() const
{
    if (!isValid())
        return 0;
    const qint64 wall = QDateTime(m_date, m_time, Qt::UTC).toMSecsSinceEpoch();
    qint64 ms = wall;
    if (!m_utc) {
        const QDateTime local(m_date, m_time, Qt::LocalTime);
        if (local.isValid()) {
            ms = local.toMSecsSinceEpoch();
        } else {
            // Skipped by a forward jump: a day earlier the old offset was in force.
            const int before = QDateTime::fromMSecsSinceEpoch(wall - kMsPerDay, Qt::LocalTime).offsetFromUtc();
            // If 02:30 is skipped and the old offset was +1 h, the instant is 01:30 UTC, which the
            // clocks show as 03:30.
            ms = wall - qint64(before) * 1000;
        }
    }
    return ms * 1000 + m_micros;
}

qint64 DateTime::secsSinceEpoch() const
{
    return floorDiv(microsSinceEpoch(), 1000000);
}

DateTime DateTime::toUtc() const
{
    return m_utc ? *this : fromMicrosSinceEpoch(microsSinceEpoch(), true);
}

DateTime DateTime::toLocal() const
{
    return m_utc ? fromMicrosSinceEpoch(microsSinceEpoch(), false) : *this;
}

} // namespace kv
