// Times the record layer on a library answer of 1,000 items (about 3 MB, each with a source,
// three streams, people and user data, as the server sends them): the JSON library's parse alone,
// then EmbyItem::fromJson over the parsed answer. Prints both and the ratio; exits 1 when the
// record layer adds more than 100 % on top of the parse.

#include "models/emby_item.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using kv::Json;

namespace {

// Builds one media stream: shared fields first, then those of its kind. Only "Video" and "Audio"
// are tested for, so another type falls through to the subtitle fields.
Json stream(int index, const char *type, const std::string &codec, const std::string &language)
{
    Json s = Json::object();
    s["Codec"] = codec;
    s["Language"] = language;
    s["TimeBase"] = "1/1000";
    s["Title"] = language + " " + codec;
    s["DisplayTitle"] = language + " " + codec + " (Default)";
    s["DisplayLanguage"] = language;
    s["IsInterlaced"] = false;
    // With the indexes item() passes, the video (0) and audio (1) streams are default and the
    // subtitle (2) is not.
    s["IsDefault"] = index < 2;
    s["IsForced"] = false;
    s["Type"] = type;
    s["Index"] = index;
    s["IsExternal"] = false;
    // The type is a plain C string, so it is wrapped in std::string to compare the text; == on the
    // pointers would compare addresses.
    s["IsTextSubtitleStream"] = std::string(type) == "Subtitle";
    s["SupportsExternalStream"] = std::string(type) == "Subtitle";
    if (std::string(type) == "Video") {
        s["CodecTag"] = "avc1";
        s["ColorTransfer"] = "bt709";
        s["ColorPrimaries"] = "bt709";
        s["ColorSpace"] = "bt709";
        s["VideoRange"] = "SDR";
        s["NalLengthSize"] = "4";
        s["IsAvc"] = true;
        s["BitRate"] = 8123456;
        s["BitDepth"] = 8;
        s["RefFrames"] = 1;
        s["Height"] = 1080;
        s["Width"] = 1920;
        s["AverageFrameRate"] = 23.976025;
        s["RealFrameRate"] = 23.976025;
        s["Profile"] = "High";
        s["AspectRatio"] = "16:9";
        s["PixelFormat"] = "yuv420p";
        s["Level"] = 41;
        s["IsAnamorphic"] = false;
    } else if (std::string(type) == "Audio") {
        s["ChannelLayout"] = "5.1";
        s["BitRate"] = 640000;
        s["Channels"] = 6;
        s["SampleRate"] = 48000;
        s["Profile"] = "LC";
    } else {
        s["DeliveryMethod"] = "External";
        // The stream index fills both places in the path: index 2 gives
        // "/Videos/2/Subtitles/2/Stream.srt".
        s["DeliveryUrl"] = "/Videos/" + std::to_string(index) + "/Subtitles/" + std::to_string(index) + "/Stream.srt";
        s["Path"] = "/media/subs/" + language + ".srt";
    }
    return s;
}

// Builds one film whose id, names, paths and image tags vary with n. Starting at 100000 keeps the
// ids six digits long for the 1,000 items, from 100000 to 100999, so the items stay close to equal
// in size.
Json item(int n)
{
    const std::string id = std::to_string(100000 + n);
    Json i = Json::object();
    i["Name"] = "Film number " + id + " – 映画";
    i["OriginalTitle"] = "Original title " + id;
    i["ServerId"] = "4b9f3c1e2d7a4e8f9a0b1c2d3e4f5a6b";
    i["Id"] = id;
    i["Etag"] = "c6a7f0d1e2b3a4958677" + id;
    // The day runs from 1 to 9, so the fixed "0" in front always gives two digits: n = 8 gives 09
    // and n = 9 starts again at 01.
    i["DateCreated"] = "2023-11-0" + std::to_string(1 + n % 9) + "T12:34:56.1234567Z";
    i["CanDelete"] = false;
    i["CanDownload"] = true;
    i["Container"] = "mkv";
    i["SortName"] = "film number " + id;
    i["PremiereDate"] = "2019-06-15T00:00:00.0000000Z";
    i["ExternalUrls"] = Json::array({Json{{"Name", "IMDb"}, {"Url", "https://www.imdb.com/title/tt" + id}}});
    Json source = Json::object();
    source["Protocol"] = "File";
    source["Id"] = "a1b2c3d4e5f6" + id;
    source["Path"] = "/media/films/Film " + id + " (2019) - 1080p.mkv";
    source["Type"] = "Default";
    source["Container"] = "mkv";
    // The size is above what 32 bits can hold, so the sum is made in 64 bits.
    source["Size"] = qint64(4692251852) + n;
    source["Name"] = "Film " + id + " (2019) - 1080p";
    source["IsRemote"] = false;
    source["RunTimeTicks"] = qint64(81234560000);
    source["SupportsTranscoding"] = true;
    source["SupportsDirectStream"] = true;
    source["SupportsDirectPlay"] = true;
    source["IsInfiniteStream"] = false;
    source["RequiresOpening"] = false;
    source["RequiresClosing"] = false;
    source["RequiresLooping"] = false;
    source["SupportsProbing"] = true;
    source["MediaStreams"] = Json::array({stream(0, "Video", "h264", "und"), stream(1, "Audio", "eac3", "eng"),
                                          stream(2, "Subtitle", "subrip", "chi")});
    source["Formats"] = Json::array();
    source["Bitrate"] = 9403456;
    source["RequiredHttpHeaders"] = Json::object();
    source["ReadAtNativeFramerate"] = false;
    // These two defaults must match the index values given to stream() above: 1 is the audio
    // stream and 2 the subtitle.
    source["DefaultAudioStreamIndex"] = 1;
    source["DefaultSubtitleStreamIndex"] = 2;
    i["MediaSources"] = Json::array({source});
    i["OfficialRating"] = "PG-13";
    i["Overview"] = "An overview of film " + id + ": a paragraph of text about the plot and the people in it.";
    i["Genres"] = Json::array({"Drama", "Science Fiction"});
    i["CommunityRating"] = 7.4;
    i["RunTimeTicks"] = qint64(81234560000);
    i["ProductionYear"] = 2019;
    i["IsFolder"] = false;
    i["ParentId"] = "7";
    i["Type"] = "Movie";
    Json people = Json::array();
    // The first two people are actors with a role; the third is a director with an empty role, so
    // the records also meet an empty string.
    for (int p = 0; p < 3; ++p)
        people.push_back(Json{{"Name", "Person " + std::to_string(p)}, {"Id", std::to_string(9000 + p)},
                              {"Role", p < 2 ? "Role " + std::to_string(p) : ""}, {"Type", p < 2 ? "Actor" : "Director"},
                              {"PrimaryImageTag", "f0e1d2c3b4a59687" + std::to_string(p)}});
    i["People"] = people;
    i["Studios"] = Json::array({Json{{"Name", "Studio"}, {"Id", 301}}});
    i["GenreItems"] = Json::array({Json{{"Name", "Drama"}, {"Id", 12}}, Json{{"Name", "Science Fiction"}, {"Id", 14}}});
    i["LocalTrailerCount"] = 0;
    // The user data varies from item to item: n = 14 gives a play count of 2, a favorite (14 is a
    // multiple of 7) and a played film (14 is even).
    i["UserData"] = Json{{"PlaybackPositionTicks", 0}, {"PlayCount", n % 3}, {"IsFavorite", n % 7 == 0},
                         {"Played", n % 2 == 0}, {"LastPlayedDate", "2024-01-02T03:04:05.0000000Z"}};
    i["ProductionLocations"] = Json::array({"United States of America"});
    i["PrimaryImageAspectRatio"] = 0.6666666666666666;
    i["ImageTags"] = Json{{"Primary", "9a8b7c6d5e4f" + id}, {"Logo", "1a2b3c4d" + id}, {"Thumb", "5e6f7a8b" + id}};
    i["BackdropImageTags"] = Json::array({"0f1e2d3c4b5a" + id});
    i["MediaType"] = "Video";
    return i;
}

// Takes the vector by value, so sorting leaves the caller's order alone. It must not be empty.
// With 15 values the result is index 7, the true middle; an even count would give the upper of the
// two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    Json answer = Json::object();
    Json items = Json::array();
    for (int n = 0; n < 1000; ++n)
        items.push_back(item(n));
    // Moved rather than copied, as the array holds the whole set of items and is not used again.
    answer["Items"] = std::move(items);
    answer["TotalRecordCount"] = 1000;
    // The answer is turned into text once, outside the timed loop, so each run parses the same
    // bytes.
    const std::string bytes = kv::dump(answer);

    constexpr int runs = 15;
    std::vector<double> parse, records;
    std::size_t count = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Json parsed = kv::parse(std::string_view(bytes));
        // Splits the run in two on one clock: time up to here is the parse, and what follows until
        // doneAt is the record layer.
        const qint64 parsedAt = timer.nsecsElapsed();
        std::vector<EmbyItem> list;
        const Json &array = parsed.at("Items");
        // Room for the full list is made at once, so the record time doesn't include moving items
        // as the vector grows. The allocation itself is counted.
        list.reserve(array.size());
        for (const auto &element : array)
            list.push_back(EmbyItem::fromJson(element));
        // Read while the list and the parsed tree are still alive; both are freed at the end of
        // the loop body, outside either time.
        const qint64 doneAt = timer.nsecsElapsed();
        count = list.size();
        parse.push_back(double(parsedAt) / 1e6);
        records.push_back(double(doneAt - parsedAt) / 1e6);
    }

    const double p = median(parse);
    const double r = median(records);
    // Extra time as a share of the parse: with a parse of 20 ms and records of 15 ms this is 0.75,
    // printed as 75 %.
    const double added = r / p;
    QTextStream out(stdout);
    out << "items answer: " << count << " items, " << double(bytes.size()) / 1e6 << " MB, median of " << runs << " runs\n"
        << "  JSON parse alone:      " << p << " ms\n"
        << "  records (fromJson):    " << r << " ms\n"
        << "  record layer adds:     " << added * 100.0 << " % of the parse (target: at most 100 %)\n";
    out.flush();
    // The exit code lets a script check the target. A ratio of exactly 1.0 still passes.
    return added <= 1.0 ? 0 : 1;
}
