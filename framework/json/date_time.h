#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace kv {

// A date-time with microsecond precision that remembers whether it is UTC or local time.
// A local value keeps the wall-clock fields it was given, so its text comes back as it was
// written in every time zone, also for a wall time that the clocks skip when they are set
// forward (QDateTime holds no such local time).
class DateTime
{
public:
    DateTime() = default;
    DateTime(const QDateTime &dateTime, int extraMicros = 0);

    static DateTime fromMicrosSinceEpoch(qint64 micros, bool utc);
    static DateTime currentLocal();

    // ISO 8601: date, optional time with a fraction (digits past the sixth are dropped),
    // optional "Z" or offset. A value with a zone becomes a UTC time.
    static std::optional<DateTime> parse(const QString &text);

    // yyyy-MM-ddTHH:mm:ss.zzz, three more digits only when the microseconds are not zero,
    // "Z" only for UTC.
    QString toIsoString() const;

    bool isValid() const { return m_date.isValid() && m_time.isValid(); }
    bool isUtc() const { return m_utc; }
    // A skipped local wall time counts with the offset in force just before the jump.
    qint64 microsSinceEpoch() const;
    qint64 secsSinceEpoch() const;
    // The instant as a QDateTime of its kind (a skipped local wall time shows as the time
    // the clocks read at that instant).
    QDateTime dateTime() const;
    int microsecond() const { return m_time.msec() * 1000 + m_micros; }

    DateTime toUtc() const;
    DateTime toLocal() const;

    // Local values are equal when their wall-clock fields are.
    friend bool operator==(const DateTime &a, const DateTime &b)
    {
        if (a.m_utc != b.m_utc)
            return false;
        if (a.m_utc)
            return a.microsSinceEpoch() == b.microsSinceEpoch();
        return a.m_date == b.m_date && a.m_time == b.m_time && a.m_micros == b.m_micros;
    }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        return a.microsSinceEpoch() <=> b.microsSinceEpoch();
    }

private:
    DateTime(QDate date, QTime time, int extraMicros, bool utc);

    QDate m_date;
    QTime m_time;     // to the millisecond
    int m_micros{0};  // 0..999 below the millisecond
    bool m_utc{false};
};

} // namespace kv
