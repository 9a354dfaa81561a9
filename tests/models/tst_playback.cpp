/*
 * Checks the playback records in both directions: JSON text read into PlaybackInfo, and
 * PlaybackData written out as JSON. A good answer is read field by field, a table of bad answers
 * must each throw with the right message, and the written body is compared as one text, so key
 * order and default values count too. For a table, Qt Test first runs the slot ending in _data,
 * then the slot without that ending once per row, which takes its columns with QFETCH. The slots
 * share no state, so their order does not matter.
 */
#include "models/playback.h"

#include <QTest>

using kv::Json;

class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void playbackInfoReadsSourcesInOrder()
    {
        // The adjacent raw literals are joined at compile time, so the parser sees one unbroken
        // text. Other and Bitrate are not compared below; the read just has to get past them.
        const auto info = PlaybackInfo::fromJson(kv::parse(std::string_view(
            R"({"PlaySessionId":"sess-1","Other":true,"MediaSources":[)"
            R"({"Id":"a","Container":"strm","Path":"http://cdn/x.mp4","Name":"1080p","DirectStreamUrl":"/videos/a/stream",)"
            R"("MediaStreams":[{"Type":"Video","Codec":"h264"},{"Type":"Audio"}],"Bitrate":5},)"
            R"({"Id":"b","Container":null,"MediaStreams":[]}]})")));
        QCOMPARE(info.PlaySessionId, QStringLiteral("sess-1"));
        QCOMPARE(info.MediaSources.size(), std::size_t(2));
        const auto &first = info.MediaSources[0];
        QCOMPARE(first.Id, QStringLiteral("a"));
        QCOMPARE(first.Container, QStringLiteral("strm"));
        QCOMPARE(first.Path, QStringLiteral("http://cdn/x.mp4"));
        QCOMPARE(first.Name, QStringLiteral("1080p"));
        QCOMPARE(first.DirectStreamUrl, QStringLiteral("/videos/a/stream"));
        QCOMPARE(first.MediaStreams.size(), std::size_t(2));
        // Codec is dereferenced, while the texts of a source are plain strings. A failed QCOMPARE
        // leaves the slot, so the size check above keeps this index in range.
        QCOMPARE(*first.MediaStreams[0].Codec, QStringLiteral("h264"));

        // Missing or null texts read as "", an empty stream list is a list.
        const auto &second = info.MediaSources[1];
        QCOMPARE(second.Id, QStringLiteral("b"));
        // QString() equals a null and an empty string alike, so this holds for either.
        QCOMPARE(second.Container, QString());
        QCOMPARE(second.DirectStreamUrl, QString());
        QCOMPARE(second.Path, QString());
        QCOMPARE(second.Name, QString());
        QVERIFY(second.MediaStreams.empty());
    }

    // Each row holds one mistake and the start of the message it must give: the dotted path to the
    // value, with list positions counted from 0, then what was expected there.
    void malformedPlaybackInfoFails_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        const QString source = QStringLiteral(R"({"Id":"a","MediaStreams":[]})");
        QTest::newRow("not an object") << "[]" << "expected object";
        QTest::newRow("no sources") << R"({"PlaySessionId":"s"})" << "MediaSources: required";
        // A null list gives the same message as a missing one, whereas a null text such as
        // Container above is accepted.
        QTest::newRow("null sources") << R"({"MediaSources":null,"PlaySessionId":"s"})" << "MediaSources: required";
        QTest::newRow("sources as object") << R"({"MediaSources":{},"PlaySessionId":"s"})" << "MediaSources: expected list";
        QTest::newRow("source not an object") << R"({"MediaSources":["a"],"PlaySessionId":"s"})"
                                              << "MediaSources.0: expected object";
        QTest::newRow("no session id") << R"({"MediaSources":[]})" << "PlaySessionId: required";
        QTest::newRow("session id as number") << R"({"MediaSources":[],"PlaySessionId":5})" << "PlaySessionId: expected text";
        QTest::newRow("source without streams") << R"({"MediaSources":[{"Id":"a"}],"PlaySessionId":"s"})"
                                                << "MediaSources.0.MediaStreams: required";
        QTest::newRow("streams null") << R"({"MediaSources":[{"MediaStreams":null}],"PlaySessionId":"s"})"
                                      << "MediaSources.0.MediaStreams: required";
        // The good source takes position 0, so the path must name position 1.
        QTest::newRow("second source bad") << QStringLiteral(R"({"MediaSources":[%1,{"Id":7,"MediaStreams":[]}],"PlaySessionId":"s"})").arg(source)
                                           << "MediaSources.1.Id: expected text";
        QTest::newRow("url as number") << R"({"MediaSources":[{"DirectStreamUrl":1,"MediaStreams":[]}],"PlaySessionId":"s"})"
                                       << "MediaSources.0.DirectStreamUrl: expected text";
        QTest::newRow("stream field") << R"({"MediaSources":[{"MediaStreams":[{"IsExternal":"no"}]}],"PlaySessionId":"s"})"
                                      << "MediaSources.0.MediaStreams.0.IsExternal: expected boolean";
    }

    void malformedPlaybackInfoFails()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            PlaybackInfo::fromJson(kv::parse(json.toStdString()));
            // Reaching this line means the bad text was accepted. An exception of another type is
            // not caught here, so it cannot pass for the expected one.
            QFAIL("parsed");
        } catch (const kv::JsonError &error) {
            // Just the start is compared, so the message may go on after it.
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(path), error.what());
        }
    }

    void reportBodiesAreExact_data()
    {
        // An invalid QVariant stands for a report without an event. The second column is raw JSON,
        // so its quotes are part of the text: null has none, "pause" has them.
        QTest::addColumn<QVariant>("event");
        QTest::addColumn<QString>("written");
        QTest::newRow("start") << QVariant() << "null";
        QTest::newRow("progress") << QVariant(QStringLiteral("timeupdate")) << R"("timeupdate")";
        QTest::newRow("stop") << QVariant(QStringLiteral("pause")) << R"("pause")";
    }

    void reportBodiesAreExact()
    {
        QFETCH(QVariant, event);
        QFETCH(QString, written);
        // Fields not named here keep their defaults, which show up in the expected text, such as
        // VolumeLevel 100. The position is above 2147483647, so a cut to 32 bits would show.
        const PlaybackData data{.PositionTicks = 123456789012,
                                .PlaySessionId = QStringLiteral("sess-1"),
                                .MediaSourceId = QStringLiteral("src-1"),
                                .ItemId = QStringLiteral("1001"),
                                .EventName = event.isValid() ? std::optional(event.toString()) : std::nullopt};
        QCOMPARE(QString::fromStdString(kv::dump(data.toJson())),
                 QStringLiteral(R"({"VolumeLevel":100,"IsMuted":false,"IsPaused":false,"RepeatMode":"RepeatNone",)"
                                R"("SubtitleOffset":0,"PlaybackRate":1,"PlaybackStartTimeTicks":0,"PositionTicks":123456789012,)"
                                R"("SubtitleStreamIndex":0,"AudioStreamIndex":0,"MaxStreamingBitrate":2147483647,)"
                                R"("PlayMethod":"DirectStream","PlaySessionId":"sess-1","MediaSourceId":"src-1",)"
                                R"("CanSeek":true,"ItemId":"1001","EventName":%1,"PlaylistLength":1})")
                     .arg(written));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below or the
// program would not link.
QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
