// Tick, year and size texts at their boundaries.
#include "util/display_text.h"

#include "models/emby_item.h"

#include <QtTest>

namespace {

// A tick is 100 ns, so ten million make a second.
constexpr qint64 kSecond = 10'000'000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

// The parse result is dereferenced unchecked, so the text must be a valid date.
kv::DateTime date(const char *iso)
{
    return *kv::DateTime::parse(QString::fromLatin1(iso));
}

} // namespace

class TstDisplayText : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one tick count and both texts expected for it. Parts are cut off, not
    // rounded: one tick short of an hour is 3599 whole seconds, hence 59m 59s. The hour part
    // appears from one hour on, and is then followed by minutes even when they are 0.
    void ticks_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("withSeconds");
        QTest::newRow("zero") << qint64(0) << "0m" << "0m 0s";
        QTest::newRow("one tick short of an hour") << kHour - 1 << "59m" << "59m 59s";
        QTest::newRow("one hour") << kHour << "1h 0m" << "1h 0m 0s";
        QTest::newRow("90 minutes") << 90 * kMinute << "1h 30m" << "1h 30m 0s";
        // 79 * kSecond / 10 is 7.9 seconds in whole ticks, which shows as 7s.
        QTest::newRow("seconds truncated") << 12 * kMinute + 79 * kSecond / 10 << "12m" << "12m 7s";
        QTest::newRow("45 minutes") << 2700 * kSecond << "45m" << "45m 0s";
        QTest::newRow("1h 2m 5s") << 3725 * kSecond << "1h 2m" << "1h 2m 5s";
        QTest::newRow("hours not capped") << 30 * kHour << "30h 0m" << "30h 0m 0s";
        QTest::newRow("below a second") << kSecond - 1 << "0m" << "0m 0s";
        // Negative ticks: whole seconds toward zero, minutes and seconds taken non-negative.
        QTest::newRow("negative") << -30 * kSecond << "59m" << "59m 30s";
    }

    void ticks()
    {
        QFETCH(qint64, ticks);
        QFETCH(QString, time);
        QFETCH(QString, withSeconds);
        QCOMPARE(tickToTime(ticks), time);
        QCOMPARE(tickToTimeWithSeconds(ticks), withSeconds);
    }

    // A missing part is an empty optional. With an end date alone the separator stays, so the text
    // starts with a space.
    void yearArea_data()
    {
        QTest::addColumn<std::optional<qint64>>("year");
        QTest::addColumn<std::optional<kv::DateTime>>("endDate");
        QTest::addColumn<QString>("text");
        QTest::newRow("film") << std::optional<qint64>(2015) << std::optional<kv::DateTime>() << "2015";
        QTest::newRow("ended series") << std::optional<qint64>(2015)
                                      << std::optional(date("2019-05-19T00:00:00.0000000Z")) << "2015 - 2019";
        QTest::newRow("end date only") << std::optional<qint64>() << std::optional(date("2019-03-01T00:00:00.000"))
                                       << " - 2019";
        QTest::newRow("neither") << std::optional<qint64>() << std::optional<kv::DateTime>() << "";
    }

    void yearArea()
    {
        QFETCH(std::optional<qint64>, year);
        QFETCH(std::optional<kv::DateTime>, endDate);
        QFETCH(QString, text);
        EmbyItem item;
        item.ProductionYear = year;
        item.EndDate = endDate;
        // The leading :: is needed: inside this class the plain name finds the test function and
        // not the free function under test.
        QCOMPARE(::yearArea(item), text);

        DisplayText display;
        QCOMPARE(display.yearArea(item), text);
        // This overload takes plain values in place of optionals: 0 stands for no year and a null
        // string for no end date. It must give the same text as the other two calls.
        QCOMPARE(display.yearArea(year ? int(*year) : 0, endDate ? endDate->toIsoString() : QString()), text);
    }

    // The unit moves up as soon as 1024 is reached, and zero or less gives a bare "0 B" without
    // decimals.
    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("1") << qint64(1) << "1.00 B";
        QTest::newRow("1023") << qint64(1023) << "1023.00 B";
        QTest::newRow("1024") << qint64(1024) << "1.00 KB";
        QTest::newRow("1536") << qint64(1536) << "1.50 KB";
        // 1048575 / 1024 is 1023.999, which rounds to 1024.00. The unit is chosen before rounding,
        // so the text stays in KB.
        QTest::newRow("1 MiB - 1") << qint64(1048575) << "1024.00 KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1.00 MB";
        QTest::newRow("1 GiB") << (qint64(1) << 30) << "1.00 GB";
        QTest::newRow("5 GiB") << 5 * (qint64(1) << 30) << "5.00 GB";
        QTest::newRow("1 TiB") << (qint64(1) << 40) << "1.00 TB";
        // TB is the last unit, so larger values grow in number instead.
        QTest::newRow("past TB stays TB") << 2048 * (qint64(1) << 40) << "2048.00 TB";
    }

    void formatFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(::formatFileSize(bytes), text);
    }

    // Differs from formatFileSize at three points: zero keeps its decimals, exactly 1024 of a unit
    // stays in that unit, and GB is the last unit. So 1024 gives "1024.00 B", 1025 / 1024 gives
    // "1.00 KB", and 5 TiB gives 5 * 1024 = 5120 GB.
    void formatSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0.00 B";
        QTest::newRow("1024 stays B") << 1024.0 << "1024.00 B";
        QTest::newRow("1025") << 1025.0 << "1.00 KB";
        QTest::newRow("1.5 KiB") << 1536.0 << "1.50 KB";
        QTest::newRow("1 MiB stays KB") << 1048576.0 << "1024.00 KB";
        QTest::newRow("5 TiB stays GB") << 5 * std::pow(1024.0, 4) << "5120.00 GB";
    }

    void formatSize()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(::formatSize(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TstDisplayText)
#include "tst_display_text.moc"
