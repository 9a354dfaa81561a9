#include "date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kv {

DateTime::DateTime(const QDateTime &dateTime, int extraMicros)
    : m_dateTime(dateTime)
    , m_micros(extraMicros)
{
}

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool utc)
{
    const qint64 ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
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
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const int micros = fraction.toInt();

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return DateTime(QDateTime(date, time, Qt::LocalTime), micros % 1000);

    QDateTime utc(date, time, Qt::UTC);
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        utc = utc.addSecs(-sign * offset);
    }
    return DateTime(utc, micros % 1000);
}

QString DateTime::toIsoString() const
{
    if (!isValid())
        return {};
    QString text = m_dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (m_micros != 0)
        text += QStringLiteral("%1").arg(m_micros, 3, 10, QLatin1Char('0'));
    if (isUtc())
        text += QLatin1Char('Z');
    return text;
}

qint64 DateTime::microsSinceEpoch() const
{
    return m_dateTime.toMSecsSinceEpoch() * 1000 + m_micros;
}

DateTime DateTime::toUtc() const
{
    return {m_dateTime.toUTC(), m_micros};
}

DateTime DateTime::toLocal() const
{
    return {m_dateTime.toLocalTime(), m_micros};
}

} // namespace kv
