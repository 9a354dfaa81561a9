/*
 * Checks the helpers that turn media data into what the user reads and what a player starts from:
 * sizes, bitrates, stream details, selection rows and the resume position. Small builders make
 * streams with chosen fields missing, and others flatten results into string lists so that a
 * failed comparison shows readable text. Many rows deal with absent values, because the text for a
 * missing field differs from the text for a missing stream. The slots are independent except for
 * the translation singleton, which the source row test sets up itself.
 */
#include "generated/translations.h"
#include "i18n/translations.h"
#include "util/media_util.h"

#include <QTest>

#include <limits>

namespace {

// The display title is decoded as UTF-8 and the type as Latin-1, so type names must stay plain
// ASCII. Leaving out the title keeps it absent, not empty.
MediaStream stream(const char *type, const char *displayTitle, std::optional<QString> title = std::nullopt)
{
    MediaStream s;
    s.Type = QString::fromLatin1(type);
    s.DisplayTitle = QString::fromUtf8(displayTitle);
    s.Title = std::move(title);
    return s;
}

QStringList rows(const std::vector<Select> &selects)
{
    QStringList out;
    for (const auto &s : selects)
        out << s.value + QLatin1Char('|') + s.title + QLatin1Char('|') + s.subtitle.value_or(QStringLiteral("<none>"));
    return out;
}

} // namespace

using OptionalInt = std::optional<qint64>;
// The macro specialises a Qt template and must stand at global scope, which is why the unnamed
// namespace is closed above and opened again below. It lets the type serve as a test data column.
Q_DECLARE_METATYPE(OptionalInt)
using Streams = std::vector<MediaStream>;
Q_DECLARE_METATYPE(Streams)

namespace {

// A field passed as nullopt stays absent, which the rows below rely on to tell a missing value
// from zero.
MediaStream video(std::optional<QString> codec, OptionalInt bitRate, OptionalInt width, OptionalInt height)
{
    MediaStream s;
    s.Type = QStringLiteral("Video");
    s.Codec = std::move(codec);
    s.BitRate = bitRate;
    s.Width = width;
    s.Height = height;
    return s;
}

MediaStream audio(std::optional<QString> codec, OptionalInt sampleRate)
{
    MediaStream s;
    s.Type = QStringLiteral("Audio");
    s.Codec = std::move(codec);
    s.SampleRate = sampleRate;
    return s;
}

// The order here is the order of the expected lists: video codec, bitrate and size, then audio
// codec and sample rate.
QStringList infoTexts(const MediaInfoTexts &t)
{
    return {t.videoCodec, t.videoBitrate, t.videoSize, t.audioCodec, t.audioSampleRate};
}

} // namespace

class TestMediaUtil : public QObject
{
    Q_OBJECT

private slots:
    void displaySize_data()
    {
        QTest::addColumn<OptionalInt>("bytes");
        QTest::addColumn<QString>("text");
        // Absent, zero and negative sizes share the text "0 B", without the two decimals that
        // positive values get.
        QTest::newRow("absent") << OptionalInt() << "0 B";
        QTest::newRow("zero") << OptionalInt(0) << "0 B";
        QTest::newRow("negative") << OptionalInt(-5) << "0 B";
        QTest::newRow("one byte") << OptionalInt(1) << "1.00 B";
        // Units change at 1024, so 1023 is still shown in bytes. 1536 gives 1536 / 1024 = 1.50 KB.
        QTest::newRow("below a KB") << OptionalInt(1023) << "1023.00 B";
        QTest::newRow("one KB") << OptionalInt(1024) << "1.00 KB";
        QTest::newRow("KB and a half") << OptionalInt(1536) << "1.50 KB";
        QTest::newRow("one GB") << OptionalInt(1073741824) << "1.00 GB";
        QTest::newRow("film") << OptionalInt(4692251852) << "4.37 GB";
        QTest::newRow("one TB") << OptionalInt(Q_INT64_C(1099511627776)) << "1.00 TB";
        QTest::newRow("one EB") << OptionalInt(Q_INT64_C(1152921504606846976)) << "1.00 EB";
        // The largest qint64 is just under 2^63, and divided by 2^60 it rounds to 8.00. EB is
        // therefore the highest unit a size can reach.
        QTest::newRow("largest") << OptionalInt(std::numeric_limits<qint64>::max()) << "8.00 EB";
    }

    void displaySize()
    {
        QFETCH(OptionalInt, bytes);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::displaySize(bytes), text);
    }

    void displayBitrate_data()
    {
        QTest::addColumn<OptionalInt>("bits");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << OptionalInt() << "0 bps";
        QTest::newRow("zero") << OptionalInt(0) << "0 bps";
        QTest::newRow("negative") << OptionalInt(-1) << "0 bps";
        QTest::newRow("one") << OptionalInt(1) << "1.00 bps";
        QTest::newRow("below kbps") << OptionalInt(999) << "999.00 bps";
        // Bitrates step by 1000, not by 1024 as sizes do.
        QTest::newRow("one kbps") << OptionalInt(1000) << "1.00 kbps";
        QTest::newRow("one Mbps") << OptionalInt(1000000) << "1.00 Mbps";
        QTest::newRow("8 Mbps") << OptionalInt(8000000) << "8.00 Mbps";
        QTest::newRow("one Tbps") << OptionalInt(Q_INT64_C(1000000000000)) << "1.00 Tbps";
        // Tbps is the last unit, so larger values grow in front of it: 1.5e15 / 1e12 gives 1500.00
        // and not a further prefix.
        QTest::newRow("beyond Tbps") << OptionalInt(Q_INT64_C(1500000000000000)) << "1500.00 Tbps";
        QTest::newRow("largest") << OptionalInt(std::numeric_limits<qint64>::max()) << "9223372.04 Tbps";
    }

    void displayBitrate()
    {
        QFETCH(OptionalInt, bits);
        QFETCH(QString, text);
        QCOMPARE(::displayBitrate(bits), text);
    }

    void mediaInfoTexts_data()
    {
        QTest::addColumn<Streams>("streams");
        QTest::addColumn<QStringList>("texts");
        const QString h264 = QStringLiteral("h264");
        const QString aac = QStringLiteral("aac");
        // Without a stream of a kind its texts stay empty. A stream that exists but lacks fields
        // behaves differently, as the rows below show.
        QTest::newRow("no streams") << Streams{} << QStringList{"", "", "", "", ""};
        QTest::newRow("all present") << Streams{video(h264, 8000000, 1920, 1080), audio(aac, 48000)}
                                     << QStringList{"h264", "8.00 Mbps", "1920x1080", "aac", "48000 Hz"};
        // A video stream with nothing filled in still gives "0 bps" for the bitrate and a lone "x"
        // for the size, since width and height are each left blank around the separator.
        QTest::newRow("video fields absent") << Streams{video(std::nullopt, std::nullopt, std::nullopt, std::nullopt)}
                                             << QStringList{"", "0 bps", "x", "", ""};
        QTest::newRow("height absent") << Streams{video(h264, 1500, 640, std::nullopt)}
                                       << QStringList{"h264", "1.50 kbps", "640x", "", ""};
        QTest::newRow("width absent") << Streams{video(h264, 0, std::nullopt, 360)}
                                      << QStringList{"h264", "0 bps", "x360", "", ""};
        // The unit is written even when the rate is absent, so the text is " Hz" with its leading
        // space.
        QTest::newRow("audio fields absent") << Streams{audio(std::nullopt, std::nullopt)}
                                             << QStringList{"", "", "", "", " Hz"};
        QTest::newRow("sample rate absent") << Streams{video(h264, 8000000, 160, 120), audio(aac, std::nullopt)}
                                            << QStringList{"h264", "8.00 Mbps", "160x120", "aac", " Hz"};
        // A later stream replaces the earlier one as a whole, not field by field. The second video
        // has no codec, so the codec text becomes empty instead of keeping "h264", and the bitrate
        // drops to "0 bps".
        QTest::newRow("last of each type wins")
            << Streams{video(h264, 8000000, 1920, 1080), audio(aac, 48000), video(std::nullopt, std::nullopt, 640, 360),
                       audio(QStringLiteral("dts"), std::nullopt), stream("Subtitle", "English")}
            << QStringList{"", "0 bps", "640x360", "dts", " Hz"};
        // The type is matched with its exact case: "video" is not "Video". A stream with no type
        // set is passed over as well.
        QTest::newRow("other types only") << Streams{stream("Subtitle", "English"), MediaStream{}, stream("video", "lower case")}
                                          << QStringList{"", "", "", "", ""};
    }

    // What both players show in their media information.
    void mediaInfoTexts()
    {
        QFETCH(Streams, streams);
        QFETCH(QStringList, texts);
        QCOMPARE(infoTexts(getMediaInfoTexts(streams)), texts);
    }

    void streamRowsCountOnlyTheirKind()
    {
        // The kinds are mixed on purpose. An untyped stream and a lower-case "subtitle" are there
        // to be left out.
        const std::vector<MediaStream> streams{stream("Video", "4K HEVC"), stream("Audio", "Japanese", QStringLiteral("5.1")),
                                               stream("Subtitle", "Chinese", QStringLiteral("简体")),
                                               stream("Audio", "English"), stream("Subtitle", "English"), MediaStream{},
                                               stream("subtitle", "lower case")};
        // The value is a position among streams of the same kind, not in the full list: the
        // subtitles stand at 2 and 4 but are numbered 0 and 1.
        QCOMPARE(rows(getMediaStreams(streams, QStringLiteral("Subtitle"))),
                 QStringList({"0|Chinese|简体", "1|English|<none>"}));
        QCOMPARE(rows(getMediaStreams(streams, QStringLiteral("Audio"))),
                 QStringList({"0|Japanese|5.1", "1|English|<none>"}));
        QVERIFY(getMediaStreams(streams, QStringLiteral("Data")).empty());
        QVERIFY(getMediaStreams({}, QStringLiteral("Audio")).empty());
    }

    void sourceRowsInTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");
        // The first row shows 24640000 / 1000000 = 24.64 Mbps. The second source has neither
        // bitrate nor size, so it shows the zero texts. The numbers are the same in both languages
        // and only the labels change.
        QTest::newRow("en_US") << "en_US"
                               << QStringList({"0|2160p|Bitrate: 24.64 Mbps Size: 4.37 GB", "1|1080p|Bitrate: 0 bps Size: 0 B"});
        QTest::newRow("zh_CN") << "zh_CN"
                               << QStringList({"0|2160p|码率: 24.64 Mbps 大小: 4.37 GB", "1|1080p|码率: 0 bps 大小: 0 B"});
    }

    void sourceRowsInTheCurrentLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        // The singleton outlives a single row, so the tables, the fallback and the locale are set
        // again on each run and no row depends on the one before.
        auto &translations = kv::Translations::instance();
        translations.setTables(AppTranslation::translations());
        translations.setFallbackLocale(QStringLiteral("en_US"));
        translations.setLocale(locale);

        MediaSource first;
        first.Name = QStringLiteral("2160p");
        first.Bitrate = 24640000;
        first.Size = 4692251852;
        MediaSource second;
        second.Name = QStringLiteral("1080p");
        QCOMPARE(rows(getMediaSource({first, second})), expected);
    }

    void selectedMediaStartsAtTheResumePosition_data()
    {
        QTest::addColumn<QVariant>("ticks");
        QTest::addColumn<bool>("withUserData");
        QTest::addColumn<qint64>("milliseconds");
        // A millisecond is 10000 ticks and the remainder is cut off, not rounded: 12345678 gives
        // 1234, although the exact quotient is 1234.57. In the next row 9999 ticks give 0.
        QTest::newRow("resume") << QVariant(qint64(12345678)) << true << qint64(1234);
        QTest::newRow("below a millisecond") << QVariant(qint64(9999)) << true << qint64(0);
        QTest::newRow("no position") << QVariant() << true << qint64(0);
        QTest::newRow("no user data") << QVariant() << false << qint64(0);
    }

    void selectedMediaStartsAtTheResumePosition()
    {
        QFETCH(QVariant, ticks);
        QFETCH(bool, withUserData);
        QFETCH(qint64, milliseconds);
        EmbyItem item;
        item.Id = QStringLiteral("1001");
        item.SeasonId = QStringLiteral("s1");
        item.Type = QStringLiteral("Episode");
        item.Name = QStringLiteral("Name");
        item.OriginalTitle = QStringLiteral("Original");
        // The position can be missing at two levels: no user data at all, or user data without
        // ticks. Both must start at 0.
        if (withUserData) {
            item.UserData = UserData{};
            if (ticks.isValid())
                item.UserData->PlaybackPositionTicks = ticks.toLongLong();
        }
        // Name and OriginalTitle are set to different texts so that the title check below shows
        // which one is used: the original title.
        const SelectedMedia media = getSelectedMedia(item);
        QCOMPARE(media.id, item.Id);
        QCOMPARE(media.seasonId, item.SeasonId);
        QCOMPARE(media.type, item.Type);
        QCOMPARE(media.title, item.OriginalTitle);
        QCOMPARE(media.position.count(), milliseconds);
        QCOMPARE(media.mediaSourceIndex, 0);
        QCOMPARE(media.subtitleIndex, 0);
        QCOMPARE(media.audioIndex, 0);
    }
};

// Nothing here needs a window or a display, so the guiless main creates just a QCoreApplication.
QTEST_GUILESS_MAIN(TestMediaUtil)
#include "tst_media_util.moc"
