#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace kv {

// An instant with microsecond precision that remembers whether it is UTC or local time.
// QDateTime alone stops at milliseconds; the remaining three digits live in m_micros.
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

    bool isValid() const { return m_dateTime.isValid(); }
    bool isUtc() const { return m_dateTime.timeSpec() == Qt::UTC; }
    qint64 microsSinceEpoch() const;
    qint64 secsSinceEpoch() const { return m_dateTime.toSecsSinceEpoch(); }
    const QDateTime &dateTime() const { return m_dateTime; }
    int microsecond() const { return m_dateTime.time().msec() * 1000 + m_micros; }

    DateTime toUtc() const;
    DateTime toLocal() const;

    friend bool operator==(const DateTime &a, const DateTime &b)
    {
        return a.isUtc() == b.isUtc() && a.microsSinceEpoch() == b.microsSinceEpoch();
    }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        return a.microsSinceEpoch() <=> b.microsSinceEpoch();
    }

private:
    QDateTime m_dateTime; // millisecond part
    int m_micros{0};      // 0..999 below the millisecond
};

} // namespace kv
