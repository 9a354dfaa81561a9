/*
 * Checks how the item records are read from JSON and written back, mostly by sending a value
 * through fromJson and toJson and comparing the dumped text. The tests cover a complete item from
 * a fixture, input as a server shapes it, decimals and dates, wrong types, deep nesting and empty
 * records. Three key lists fix which keys are written and in what order, so a changed field has to
 * be changed there too. The tests share no state beyond these constants and can run in any order.
 */
#include "models/emby_item.h"

#include <QFile>
#include <QTest>

using kv::Json;

namespace {

// Finds the file through KAVUL_SOURCE_DIR, which must name the source tree. A file that cannot be
// opened ends the whole test run, since an empty result would only show up later as a confusing
// parse error.
QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/models/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Turns the text into a QString so that QCOMPARE can print both sides. The kv:: prefix keeps the
// call from finding this helper again.
QString dump(const Json &json)
{
    return QString::fromStdString(kv::dump(json));
}

// Keeps the order in which the object holds its keys, so comparing such lists checks the order as
// well as the names.
QStringList keys(const Json &object)
{
    QStringList list;
    for (const auto &[key, value] : object.items())
        list.append(QString::fromStdString(key));
    return list;
}

// The keys in the order they are written. Adjacent literals are joined without a separator, so the
// blank at the end of each line is needed to keep two keys apart.
const QStringList itemKeys = QStringLiteral(
    "Name OriginalTitle ServerId ServerName ServerRemark SeasonId Id Etag PlaylistItemId DateCreated Type MediaType "
    "OfficialRating Overview RunTimeTicks PrimaryImageAspectRatio ParentPrimaryImageTag ImageTags ExternalUrls "
    "MediaSources People Studios GenreItems SortName ForcedSortName SeriesPrimaryImageTag SeriesId SeriesCount "
    "RecursiveItemCount ChildCount MovieCount ParentId CollectionType ProductionYear ParentBackdropImageTags "
    "ProductionLocations BackdropImageTags ParentBackdropItemId ParentThumbImageTag SeriesThumbImageTag "
    "ParentThumbItemId ParentLogoImageTag ParentLogoItemId ImagesCustom UserData SeriesName ParentIndexNumber "
    "IndexNumber IndexNumberEnd CommunityRating EndDate PremiereDate Children").split(QLatin1Char(' '));

// The full list. "RequiredHttpHeaders" is missing from the output when a source has none, so
// mediaSourceEdges removes it for that case.
const QStringList sourceKeys = QStringLiteral(
    "Protocol Id Path EncoderPath EncoderProtocol Type Container Size Name IsRemote RunTimeTicks SupportsTranscoding "
    "SupportsDirectStream SupportsDirectPlay IsInfiniteStream RequiresOpening OpenToken RequiresClosing LiveStreamId "
    "BufferMs RequiresLooping SupportsProbing Video3DFormat MediaStreams Formats RequiredHttpHeaders Bitrate Timestamp "
    "TranscodingUrl TranscodingSubProtocol TranscodingContainer AnalyzeDurationMs ReadAtNativeFramerate "
    "DefaultAudioStreamIndex DefaultSubtitleStreamIndex").split(QLatin1Char(' '));

const QStringList streamKeys = QStringLiteral(
    "Codec CodecTag Language ColorTransfer ColorPrimaries ColorSpace Comment TimeBase CodecTimeBase Title Extradata "
    "VideoRange DisplayTitle DisplayLanguage NalLengthSize IsInterlaced IsAvc ChannelLayout BitRate BitDepth RefFrames "
    "PacketLength Channels SampleRate IsDefault IsForced Height Width AverageFrameRate RealFrameRate Profile Type "
    "AspectRatio Index Score IsExternal DeliveryMethod DeliveryUrl IsExternalUrl IsTextSubtitleStream "
    "SupportsExternalStream Path PixelFormat Level IsAnamorphic").split(QLatin1Char(' '));

} // namespace

class TestEmbyItem : public QObject
{
    Q_OBJECT

private slots:
    // The fixture is written exactly as toJson writes: every key, nested records, two sources
    // (one without "RequiredHttpHeaders"), three "Children".
    void fullItemRoundTripsFieldByField()
    {
        const Json in = kv::parse(fixture(QStringLiteral("item_full.json")));
        const EmbyItem item = EmbyItem::fromJson(in);
        const Json out = item.toJson();

        QCOMPARE(keys(out), itemKeys);
        // Compared key by key first so that a failure names the field; the comparison of the whole
        // text after it covers the key order inside nested records too.
        for (const auto &key : itemKeys) {
            const std::string k = key.toStdString();
            QVERIFY2(dump(out[k]) == dump(in[k]), qPrintable(key + QStringLiteral(": ") + dump(out[k])));
        }
        QCOMPARE(dump(out), dump(in));

        // A second trip through text, this time comparing the records and not their JSON.
        const EmbyItem back = EmbyItem::fromJson(kv::parse(kv::dump(out)));
        QVERIFY(back == item);
        // The size is checked before the loop indexes both lists. Each child is then compared with
        // its counterpart, so order counts.
        QCOMPARE(back.Children.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY(back.Children[i] == item.Children[i]);
    }

    void fullItemReadsEachKind()
    {
        const EmbyItem item = EmbyItem::fromJson(kv::parse(fixture(QStringLiteral("item_full.json"))));

        QCOMPARE(*item.OriginalTitle, QStringLiteral("映画"));
        // A date with a zone is held as UTC, and one without stays local, as EndDate shows below.
        QVERIFY(item.DateCreated->isUtc());
        QCOMPARE(item.DateCreated->microsecond(), 123456);
        QVERIFY(!item.EndDate->isUtc());
        QCOMPARE(item.EndDate->dateTime(), QDateTime(QDate(2020, 1, 15), QTime(0, 0), Qt::LocalTime));
        // A number field remembers whether the JSON held an integer or a real, so that it can be
        // written back in the same form.
        QVERIFY(!item.PrimaryImageAspectRatio->isInteger());
        QVERIFY(item.CommunityRating->isInteger());
        QCOMPARE(item.CommunityRating->toInteger(), 8);
        // One more than 2 to the power of 53, which a double cannot hold. Had the id passed
        // through a double, it would end in 992.
        QCOMPARE(*item.GenreItems[1].Id, Q_INT64_C(9007199254740993));
        // A number in a list of texts is taken over as text.
        QCOMPARE(item.ProductionLocations, QStringList({"Japan", "12"}));

        QCOMPARE(*item.UserData->PlayedPercentage, 50.0);
        QCOMPARE(*item.UserData->PlaybackPositionTicks, 12345678);
        // Kept as plain text, so all seven digits of the fraction remain, whereas DateCreated is
        // cut to microseconds.
        QCOMPARE(*item.UserData->LastPlayedDate, QStringLiteral("2024-04-30T21:00:00.0000000Z"));
        QCOMPARE(*item.People[0].UserData->IsFavorite, true);
        // An absent record is an empty optional, not a record of empty fields.
        QVERIFY(!item.People[1].UserData);

        QCOMPARE(item.MediaSources.size(), std::size_t(2));
        QCOMPARE(item.MediaSources[0].MediaStreams.size(), std::size_t(3));
        QCOMPARE(*item.MediaSources[0].MediaStreams[2].Title, QStringLiteral("简体中文"));
        QCOMPARE(*item.MediaSources[0].RequiredHttpHeaders->Primary, QStringLiteral("p-header"));
        QVERIFY(!item.MediaSources[1].RequiredHttpHeaders);

        QStringList children;
        // Joins each child's name with its own image address, so a mix-up between children or in
        // their order shows in one comparison.
        for (const auto &child : item.Children)
            children << *child.Name + QLatin1Char('|') + child.ImagesCustom->primary;
        QCOMPARE(children, QStringList({"Child 1|https://emby.example:8920/emby/Items/c1/Images/Primary?quality=100&tag=pc1",
                                        "Child 2|https://emby.example:8920/emby/Items/c2/Images/Primary?quality=100&tag=pc2",
                                        "Child 3|https://emby.example:8920/emby/Items/c3/Images/Primary?quality=100&tag=pc3"}));
    }

    // As the server sends it: any key order, unknown keys, integers where reals are meant, lists
    // missing, longer fractions and offsets.
    void serverShapedItem()
    {
        const Json in = kv::parse(std::string_view(
            R"({"UnknownKey":{"a":[1,2]},"Id":"9","UserData":{"Played":false,"PlayedPercentage":50,"Key":"x"},)"
            R"("GenreItems":[{"Id":12,"Name":"Drama"}],"ProductionLocations":[12,"US"],"SeriesName":null,)"
            R"("RunTimeTicks":9223372036854775807,"DateCreated":"2024-05-01T18:30:05.1234567Z"})"));
        const Json out = EmbyItem::fromJson(in).toJson();

        QCOMPARE(keys(out), itemKeys);
        // The whole number 50 comes out as 50.0 because the field is a real. The unknown "Key" is
        // dropped, and fields that were not sent are written as null.
        QCOMPARE(dump(out["UserData"]),
                 QStringLiteral(R"({"Rating":null,"PlayedPercentage":50.0,"UnplayedItemCount":null,)"
                                R"("PlaybackPositionTicks":null,"PlayCount":null,"Played":false,"IsFavorite":null,)"
                                R"("LastPlayedDate":null})"));
        QCOMPARE(dump(out["GenreItems"]), QStringLiteral(R"([{"Name":"Drama","Id":12}])"));
        QCOMPARE(dump(out["ProductionLocations"]), QStringLiteral(R"(["12","US"])"));
        // The seventh digit is cut off, not rounded: .1234567 becomes .123456, where rounding
        // would give .123457.
        QCOMPARE(dump(out["DateCreated"]), QStringLiteral(R"("2024-05-01T18:30:05.123456Z")"));
        QCOMPARE(dump(out["SeriesName"]), QStringLiteral("null"));
        // The largest signed 64-bit value must survive without loss.
        QCOMPARE(dump(out["RunTimeTicks"]), QStringLiteral("9223372036854775807"));
        // A list that was not sent is still written as an array, not as null. The second loop
        // leaves out the two lists that had elements in the input.
        for (const char *list : {"MediaSources", "ExternalUrls", "People", "Studios", "GenreItems", "ProductionLocations",
                                 "ParentBackdropImageTags", "BackdropImageTags", "Children"})
            QVERIFY2(out[list].is_array(), list);
        for (const char *list : {"MediaSources", "ExternalUrls", "People", "Studios", "ParentBackdropImageTags",
                                 "BackdropImageTags", "Children"})
            QVERIFY2(out[list].empty(), list);
    }

    // A stream's level and the user's rating are decimals on the server's side: a fraction
    // reads, and both forms are written back as they came.
    void decimalLevelAndRating_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<double>("levelValue");
        QTest::addColumn<double>("ratingValue");
        // The first two columns are put into the JSON as they stand, and the last two give the
        // value expected from them. Keeping the text apart from the number is what lets "41.0" and
        // "41" differ.
        QTest::newRow("fractions") << "4.1" << "7.5" << 4.1 << 7.5;
        QTest::newRow("whole numbers") << "153" << "4" << 153.0 << 4.0;
        QTest::newRow("whole reals") << "41.0" << "8.0" << 41.0 << 8.0;
    }

    void decimalLevelAndRating()
    {
        QFETCH(QString, level);
        QFETCH(QString, rating);
        QFETCH(double, levelValue);
        QFETCH(double, ratingValue);
        // The markers are filled by number, not by position: %1 is the level although %2 comes
        // earlier in the text.
        const Json in = kv::parse((QStringLiteral(R"({"Id":"m1","UserData":{"Rating":%2},)"
                                                  R"("MediaSources":[{"MediaStreams":[{"Type":"Video","Level":%1}]}]})")
                                       .arg(level, rating))
                                      .toStdString());
        const EmbyItem item = EmbyItem::fromJson(in);
        // at() throws when the list is empty, so a stream that was lost fails the test and is not
        // read out of bounds.
        const MediaStream &stream = item.MediaSources.at(0).MediaStreams.at(0);
        QCOMPARE(stream.Level->toDouble(), levelValue);
        QCOMPARE(item.UserData->Rating->toDouble(), ratingValue);
        QCOMPARE(stream.readLevel(), levelValue);
        QCOMPARE(item.UserData->readRating(), ratingValue);

        const Json out = item.toJson();
        // Dumps are compared because the numbers alone would be equal: 41.0 written back as 41
        // must fail.
        QCOMPARE(dump(out["MediaSources"][0]["MediaStreams"][0]["Level"]), dump(in["MediaSources"][0]["MediaStreams"][0]["Level"]));
        QCOMPARE(dump(out["UserData"]["Rating"]), dump(in["UserData"]["Rating"]));
        QVERIFY(EmbyItem::fromJson(kv::parse(kv::dump(out))) == item);
    }

    void dateTimesKeepTheMicrosecond_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        // The fraction is written with three digits when the microseconds beyond the millisecond
        // are zero, otherwise with six. No fraction at all becomes .000.
        QTest::newRow("seven digits, UTC") << "2024-05-01T18:30:05.1234567Z" << "2024-05-01T18:30:05.123456Z";
        QTest::newRow("zero microseconds") << "2024-05-01T18:30:05.1230000Z" << "2024-05-01T18:30:05.123Z";
        QTest::newRow("no fraction") << "2024-05-01T18:30:05Z" << "2024-05-01T18:30:05.000Z";
        // The offset is applied and then gone: 20:30:05 at +02:00 is written as 18:30:05Z.
        QTest::newRow("offset becomes UTC") << "2024-05-01T20:30:05.000001+02:00" << "2024-05-01T18:30:05.000001Z";
        // Without a zone in the input none is added, so the written text has no Z. A date alone
        // becomes midnight in the same way.
        QTest::newRow("local stays local") << "2024-01-01T18:30:05.5" << "2024-01-01T18:30:05.500";
        QTest::newRow("date only") << "2024-01-01" << "2024-01-01T00:00:00.000";
    }

    void dateTimesKeepTheMicrosecond()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        Json in = Json::object();
        in["PremiereDate"] = given.toStdString();
        // Read and written twice, so the written form must also read back to itself.
        const Json out = EmbyItem::fromJson(EmbyItem::fromJson(in).toJson()).toJson();
        QCOMPARE(QString::fromStdString(out["PremiereDate"].get<std::string>()), written);
    }

    void strictTypesFailTheWholeItem_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        // With no field to name, the message starts with the complaint itself. In the other rows
        // it starts with the path to the field, list positions included and counted from 0.
        QTest::newRow("not an object") << "[]" << "expected object";
        QTest::newRow("text as number") << R"({"Name":5})" << "Name: ";
        QTest::newRow("integer as real") << R"({"RunTimeTicks":1.5})" << "RunTimeTicks: ";
        QTest::newRow("integer as text") << R"({"ProductionYear":"2019"})" << "ProductionYear: ";
        // One more than the largest signed 64-bit value, which is the number that serverShapedItem
        // still reads.
        QTest::newRow("integer beyond 64 bits") << R"({"RunTimeTicks":9223372036854775808})" << "RunTimeTicks: ";
        // A field that takes both integers and reals refuses an integer outside the signed 64-bit
        // range too, and does not turn it into a real.
        QTest::newRow("number beyond 64 bits") << R"({"CommunityRating":18446744073709551615})" << "CommunityRating: ";
        QTest::newRow("number as text") << R"({"CommunityRating":"8.1"})" << "CommunityRating: ";
        QTest::newRow("bad date") << R"({"DateCreated":"yesterday"})" << "DateCreated: ";
        QTest::newRow("date as number") << R"({"EndDate":20200101})" << "EndDate: ";
        QTest::newRow("list as object") << R"({"ProductionLocations":{"a":1}})" << "ProductionLocations: ";
        QTest::newRow("record element not object") << R"({"People":["Actor"]})" << "People.0: ";
        QTest::newRow("genre id as text") << R"({"GenreItems":[{"Id":"12"}]})" << "GenreItems.0.Id: ";
        QTest::newRow("user data as list") << R"({"UserData":[]})" << "UserData: ";
        QTest::newRow("user data flag as integer") << R"({"UserData":{"Played":1}})" << "UserData.Played: ";
        QTest::newRow("user data real as text") << R"({"UserData":{"PlayedPercentage":"50"}})"
                                                << "UserData.PlayedPercentage: ";
        QTest::newRow("user data date text as number") << R"({"UserData":{"LastPlayedDate":5}})"
                                                       << "UserData.LastPlayedDate: ";
        QTest::newRow("person's user data") << R"({"People":[{"UserData":{"IsFavorite":"yes"}}]})"
                                            << "People.0.UserData.IsFavorite: ";
        // The first child is fine, yet the item as a whole is refused; no partial list is
        // returned.
        QTest::newRow("inside children") << R"({"Children":[{"Name":"a"},{"UserData":{"IsFavorite":"yes"}}]})"
                                         << "Children.1.UserData.IsFavorite: ";
        QTest::newRow("grandchild") << R"({"Children":[{"Children":[{"Id":7}]}]})" << "Children.0.Children.0.Id: ";
        QTest::newRow("stream inside source") << R"({"MediaSources":[{"MediaStreams":[{},{"Index":"0"}]}]})"
                                              << "MediaSources.0.MediaStreams.1.Index: ";
        QTest::newRow("stream level as text") << R"({"MediaSources":[{"MediaStreams":[{"Level":"4.1"}]}]})"
                                              << "MediaSources.0.MediaStreams.0.Level: ";
        QTest::newRow("user rating as text") << R"({"UserData":{"Rating":"7.5"}})" << "UserData.Rating: ";
        QTest::newRow("headers not an object") << R"({"MediaSources":[{"RequiredHttpHeaders":"x"}]})"
                                               << "MediaSources.0.RequiredHttpHeaders: ";
        QTest::newRow("image tag as number") << R"({"ImageTags":{"Primary":1}})" << "ImageTags.Primary: ";
        // All five addresses are required in this record. In the other records a missing key is
        // simply read as unset.
        QTest::newRow("images custom incomplete")
            << R"({"ImagesCustom":{"primary":"","backdrop":"","logo":"","thumb":""}})" << "ImagesCustom.banner: ";
    }

    void strictTypesFailTheWholeItem()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        // Stands outside the try block: each of these texts is valid JSON, and the refusal has to
        // come from reading the record.
        const Json in = kv::parse(json.toStdString());
        // The same input must give an empty result from tryFromJson and an exception from
        // fromJson.
        QVERIFY(!kv::tryFromJson<EmbyItem>(in));
        try {
            EmbyItem::fromJson(in);
            // Reached only when nothing was thrown, and ends the test as failed.
            QFAIL("parsed");
        } catch (const kv::JsonError &error) {
            // Only the start is compared, which leaves the wording after the path free to change.
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(path), error.what());
        }
    }

    // A hostile answer nests deeper than any real one; it fails like any wrong shape.
    void deepNestingFailsInsteadOfCrashing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("reads");
        // The rows with 64 and 65 sit on either side of the limit for nested records, so moving
        // the limit by one breaks a row.
        QTest::newRow("children 64 deep") << "Children" << 64 << true;
        QTest::newRow("children 65 deep") << "Children" << 65 << false;
        QTest::newRow("children 20000 deep") << "Children" << 20000 << false;
        // Nesting inside an element of a text list is not bound by the limit of 64: 200 levels
        // still read.
        QTest::newRow("text list element 200 deep") << "ProductionLocations" << 200 << true;
        QTest::newRow("text list element 200000 deep") << "ProductionLocations" << 200000 << false;
    }

    void deepNestingFailsInsteadOfCrashing()
    {
        QFETCH(QString, key);
        QFETCH(int, depth);
        QFETCH(bool, reads);
        std::string text;
        if (key == QLatin1String("Children")) {
            // For a depth of 2 this builds {"Name":"n","Children":[{"Name":"n","Children":[{}]}]},
            // so the empty innermost record comes on top of the depth.
            for (int i = 0; i < depth; ++i)
                text += R"({"Name":"n","Children":[)";
            text += "{}";
            for (int i = 0; i < depth; ++i)
                text += "]}";
        } else {
            // The depth counts the brackets inside the list: 2 gives
            // {"ProductionLocations":[[[]]]}.
            text = R"({"ProductionLocations":[)" + std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']')
                   + "]}";
        }
        // Far past the limit the parse itself refuses, before the record reader sees it.
        std::optional<EmbyItem> item;
        // The refusal may come as an exception from the parse or as an empty result from the
        // reader. Both leave item empty, which is what the comparison below looks at.
        try {
            item = kv::tryFromJson<EmbyItem>(kv::parse(std::string_view(text)));
        } catch (const kv::JsonError &) {
        }
        QCOMPARE(bool(item), reads);
        // Where reading succeeds, writing and reading again must work at the same depth and give
        // an equal item.
        if (item)
            QVERIFY(EmbyItem::fromJson(item->toJson()) == *item);
    }

    void emptyRecordsWriteEveryKey()
    {
        const Json item = EmbyItem{}.toJson();
        QCOMPARE(keys(item), itemKeys);
        for (const auto &key : itemKeys) {
            const auto &value = item[key.toStdString()];
            // Unset fields are written as null and empty lists as [], never left out, so readers
            // of the output find each key.
            QVERIFY2(value.is_null() || (value.is_array() && value.empty()), qPrintable(key));
        }

        QCOMPARE(dump(UserData{}.toJson()),
                 QStringLiteral(R"({"Rating":null,"PlayedPercentage":null,"UnplayedItemCount":null,)"
                                R"("PlaybackPositionTicks":null,"PlayCount":null,"Played":null,"IsFavorite":null,)"
                                R"("LastPlayedDate":null})"));
        QCOMPARE(dump(Person{}.toJson()),
                 QStringLiteral(R"({"Name":null,"Id":null,"Role":null,"Type":null,"PrimaryImageTag":null,"UserData":null})"));
        QCOMPARE(dump(GenreItem{}.toJson()), QStringLiteral(R"({"Name":null,"Id":null})"));
        QCOMPARE(dump(ExternalUrl{}.toJson()), QStringLiteral(R"({"Name":null,"Url":null})"));
        QCOMPARE(dump(ImageTags{}.toJson()),
                 QStringLiteral(R"({"Primary":null,"Backdrop":null,"Logo":null,"Thumb":null,"Banner":null})"));
        // These are plain strings, not optionals, so unset ones are written as "" and not null.
        // That also lets the output be read back, as the reader insists on all five.
        QCOMPARE(dump(ImagesCustom{}.toJson()),
                 QStringLiteral(R"({"primary":"","backdrop":"","logo":"","thumb":"","banner":""})"));
    }

    void mediaSourceEdges()
    {
        const Json bare = MediaSource::fromJson(Json::object()).toJson();
        QStringList withoutHeaders = sourceKeys;
        // The one key that is left out when unset; everything else in an empty source is still
        // written.
        withoutHeaders.removeOne(QStringLiteral("RequiredHttpHeaders"));
        QCOMPARE(keys(bare), withoutHeaders);
        QCOMPARE(dump(bare["MediaStreams"]), QStringLiteral("[]"));
        QCOMPARE(dump(bare["Formats"]), QStringLiteral("[]"));

        // The record under this key has the five image tag fields, so "User-Agent" is unknown to
        // it and dropped. Being present at all is enough for the key to be written, with five
        // nulls.
        const Json headers = MediaSource::fromJson(kv::parse(std::string_view(
                                                       R"({"RequiredHttpHeaders":{"User-Agent":"kodi"},"Formats":[1,"mkv",2.5]})")))
                                 .toJson();
        QCOMPARE(keys(headers), sourceKeys);
        QCOMPARE(dump(headers["RequiredHttpHeaders"]),
                 QStringLiteral(R"({"Primary":null,"Backdrop":null,"Logo":null,"Thumb":null,"Banner":null})"));
        // Numbers among the formats become text in their JSON form, so 2.5 turns into "2.5".
        QCOMPARE(dump(headers["Formats"]), QStringLiteral(R"(["1","mkv","2.5"])"));

        const Json stream = MediaStream::fromJson(kv::parse(std::string_view(
                                                      R"({"AverageFrameRate":23.976,"RealFrameRate":24,"Codec":"h264","Width":1920})")))
                                .toJson();
        QCOMPARE(keys(stream), streamKeys);
        // Both frame rates come out as null although the input held numbers, one a real and one an
        // integer. Code that needs a rate cannot take it from the written record.
        QCOMPARE(dump(stream["AverageFrameRate"]), QStringLiteral("null"));
        QCOMPARE(dump(stream["RealFrameRate"]), QStringLiteral("null"));
        QCOMPARE(dump(stream["Width"]), QStringLiteral("1920"));
    }
};

QTEST_GUILESS_MAIN(TestEmbyItem)
#include "tst_emby_item.moc"
