// The library and playback requests against the fake server: method, path and raw query of
// each, what the answers are read into, the device profile, the reports and stream URLs.
#include "api_test_support.h"

#include "api/emby_api.h"
#include "api/play_api.h"

#include <QRegularExpression>

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;
using kvtest::runTask;
using namespace apitest;

namespace {

// The pointers do not own anything: m_library and m_play keep the clients alive. A row's lambda
// receives this pair when rawQueries() runs it, because the clients belong to the test object and
// the data rows only store functions.
struct Clients
{
    EmbyAPI *library;
    PlayAPI *play;
};

using Call = std::function<QCoro::Task<>(Clients)>;

// Brings calls with different result types down to Task<>, so that one column type can hold them
// all. The task is taken by value and therefore lives in this coroutine's frame until it is done.
// Only the value is dropped: an exception still leaves through co_await and reaches runTask().
// Calls that already return Task<> do not need it.
template<class T>
QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await task;
}

// The result always holds a vector, even an empty one. sources({}) therefore means "a list with
// nothing in it", which is a different case from the default-constructed optional in the "no
// sources" row.
std::optional<std::vector<PlayMediaSource>> sources(std::initializer_list<PlayMediaSource> list)
{
    return std::vector<PlayMediaSource>(list);
}

// Fills in just the three fields the stream URL rows vary; the rest of the source keeps its
// defaults.
PlayMediaSource source(const QString &container, const QString &directStreamUrl, const QString &path)
{
    PlayMediaSource s;
    s.Container = container;
    s.DirectStreamUrl = directStreamUrl;
    s.Path = path;
    return s;
}

// The port has no default here, so each row states it, including 443 and 80, which the expected
// URLs also spell out.
ServerMirror mirror(const QString &scheme, const QString &host, int port)
{
    ServerMirror m;
    m.scheme = scheme;
    m.host = host;
    m.port = port;
    return m;
}

} // namespace

// QTest stores column values through Qt's meta-type system, so addColumn() and QFETCH need these
// types known to it. The macro specialises a Qt template and has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(std::optional<std::vector<PlayMediaSource>>)
Q_DECLARE_METATYPE(ServerMirror)

class TestEmbyRequests : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that the directory passed to registerPrefs() exists for the whole run;
    // it is removed when the test object is destroyed.
    QTemporaryDir m_home;
    // Shared by the tests that do not start a server of their own. Routes added to it stay for
    // later tests, since init() clears nothing but the recorded requests. It is declared before
    // the clients, so they are destroyed first.
    FakeEmbyServer m_fake;
    std::unique_ptr<EmbyAPI> m_library;
    std::unique_ptr<PlayAPI> m_play;

private Q_SLOTS:
    // Runs once before the tests. The server is started before serverAt() reads its address for
    // the two clients, and the routes set here are the base that the later tests build on.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        registerPrefs(m_home.path());
        QVERIFY(m_fake.start());
        // Answers what no route matches. An empty page is enough for the list requests in
        // rawQueries(), which check what was sent and need the call to finish; answers of another
        // shape get their own route below.
        m_fake.setFallback(FakeResponse::json(R"({"Items": [], "TotalRecordCount": 0})"));
        m_fake.on("GET", "/emby/Users/user-1/Items/Latest", FakeResponse::fixture("latest.json"));
        m_fake.on("GET", "/emby/Users/user-1/Items/m1", FakeResponse::fixture("media.json"));
        m_fake.on("GET", "/emby/Persons/*", FakeResponse::fixture("person.json"));
        m_fake.on("POST", "*", FakeResponse::fixture("user_data.json"));
        // The wildcard POST route above matches this path as well. deviceProfileBody() depends on
        // this answer being the one served, because it reads "session-42" and two media sources
        // from it.
        m_fake.on("POST", "/emby/Items/m1/PlaybackInfo", FakeResponse::fixture("playback_info.json"));
        m_library = makeClient<EmbyAPI>();
        m_library->setBaseURL(serverAt(m_fake));
        m_play = makeClient<PlayAPI>();
        m_play->setBaseURL(serverAt(m_fake));
    }

    // QTest calls this before each test function and before each data row, which is what lets
    // rawQueries() expect exactly one recorded request per row.
    void init() { m_fake.clearRequests(); }

    // Each row holds a call, the HTTP method and the target exactly as it goes over the wire. The
    // comparison is on raw bytes, so parameter order, percent-encoding and the difference between
    // "Key" and "Key=" all count. Reordering parameters in a client breaks a row here.
    void rawQueries_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("getViews") << Call([](Clients c) { return discard(c.library->getViews()); }) << QByteArray("GET")
                                  << QByteArray("/emby/Users/user-1/Views?MediaTypes=Video&Fields=BasicSyncInfo%2CCanDelete"
                                                "%2CPrimaryImageAspectRatio%2CProductionYear");
        // Pages count from zero: page 2 with Limit=30 gives StartIndex = 2 * 30 = 60. The null
        // genreIds and the person ids that are not passed stay in the query as bare keys, without
        // an equals sign, instead of being left out.
        QTest::newRow("getItems page 2, empty values as bare keys")
            << Call([](Clients c) {
                   return discard(c.library->getItems({.filters = QStringLiteral("IsFavorite"),
                                                       .genreIds = QString(),
                                                       .includeItemTypes = QStringLiteral("Series,Movie"),
                                                       .page = 2,
                                                       .parentId = QStringLiteral("lib-films"),
                                                       .sortBy = QStringLiteral("SortName"),
                                                       .sortOrder = QStringLiteral("Descending")}));
               })
            << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items?Limit=30&ImageTypeLimit=1&EnableImageTypes=Logo%2CBackdrop%2CPrimary"
                          "%2CThumb%2CBanner&Recursive=true&IncludeItemTypes=Series%2CMovie&StartIndex=60&ParentId=lib-films"
                          "&GenreIds&SortBy=SortName&PersonIds&Fields=BasicSyncInfo%2CCanDelete%2CCanDownload%2CContainer"
                          "%2CPrimaryImageAspectRatio%2CProductionYear%2CCommunityRating%2COfficialRating%2CStatus"
                          "%2CCriticRating%2CEndDate%2CPath&SortOrder=Descending&EnableUserData=true&Filters=IsFavorite");
        // Person ids come in through the second argument, not through ItemsQuery. A default query
        // is page 0, hence StartIndex=0, and its unset item types, parent, sorting and filters
        // appear as bare keys. The comma in "g1,g2" is encoded as %2C.
        QTest::newRow("getItems with person ids")
            << Call([](Clients c) {
                   ItemsQuery query;
                   query.genreIds = QStringLiteral("g1,g2");
                   return discard(c.library->getItems(query, {.personIds = QStringLiteral("p1")}));
               })
            << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items?Limit=30&ImageTypeLimit=1&EnableImageTypes=Logo%2CBackdrop%2CPrimary"
                          "%2CThumb%2CBanner&Recursive=true&IncludeItemTypes&StartIndex=0&ParentId&GenreIds=g1%2Cg2&SortBy"
                          "&PersonIds=p1&Fields=BasicSyncInfo%2CCanDelete%2CCanDownload%2CContainer%2CPrimaryImageAspectRatio"
                          "%2CProductionYear%2CCommunityRating%2COfficialRating%2CStatus%2CCriticRating%2CEndDate%2CPath"
                          "&SortOrder&EnableUserData=true&Filters");
        // The term is encoded as form data: spaces become "+", "&" becomes %26 so that it cannot
        // start a new parameter, "/" becomes %2F, and "ü" becomes its two UTF-8 bytes %C3%BC. The
        // getPerson row shows the other encoding, used in a path.
        QTest::newRow("search, form-encoded term")
            << Call([](Clients c) { return discard(c.library->search(QStringLiteral("the road & sea/ü"))); })
            << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items?Limit=50&StartIndex=0&ImageTypeLimit=1&IncludeItemTypes=Movie%2CSeries"
                          "&SortBy=SortName&SortOrder=Ascending&SearchTerm=the+road+%26+sea%2F%C3%BC&Recursive=true"
                          "&Fields=BasicSyncInfo%2CCanDelete%2CPrimaryImageAspectRatio%2CProductionYear%2CStatus%2CEndDate"
                          "%2CCommunityRating&EnableImageTypes=Primary%2CBackdrop%2CThumb&GroupProgramsBySeries=true"
                          "&EnableTotalRecordCount=true");
        // The second argument replaces the default "Movie,Series" and does not add to it.
        QTest::newRow("search with item types")
            << Call([](Clients c) { return discard(c.library->search(QStringLiteral("x"), QStringLiteral("Episode"))); })
            << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items?Limit=50&StartIndex=0&ImageTypeLimit=1&IncludeItemTypes=Episode"
                          "&SortBy=SortName&SortOrder=Ascending&SearchTerm=x&Recursive=true&Fields=BasicSyncInfo%2CCanDelete"
                          "%2CPrimaryImageAspectRatio%2CProductionYear%2CStatus%2CEndDate%2CCommunityRating"
                          "&EnableImageTypes=Primary%2CBackdrop%2CThumb&GroupProgramsBySeries=true&EnableTotalRecordCount=true");
        QTest::newRow("getSearchRecommend")
            << Call([](Clients c) { return discard(c.library->getSearchRecommend()); }) << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items?Limit=20&ImageTypeLimit=0&IncludeItemTypes=Movie%2CSeries"
                          "&SortBy=IsFavoriteOrLiked%2CRandom&Recursive=true&EnableUserData=true&EnableImage=false");
        QTest::newRow("getSimilar") << Call([](Clients c) { return discard(c.library->getSimilar(QStringLiteral("m1"))); })
                                    << QByteArray("GET")
                                    << QByteArray("/emby/Items/m1/Similar?Fields=BasicSyncInfo%2CCanDelete"
                                                  "%2CPrimaryImageAspectRatio%2CProductionYear%2CStatus%2CEndDate"
                                                  "%2CCommunityRating&ImageTypeLimit=1&UserId=user-1&Limit=12");
        QTest::newRow("getGenres") << Call([](Clients c) { return discard(c.library->getGenres(QStringLiteral("lib-films"))); })
                                   << QByteArray("GET")
                                   << QByteArray("/emby/Genres?EnableImageTypes=Primary%2CBackdrop%2CThumb"
                                                 "&Fields=BasicSyncInfo%2CCanDelete%2CPrimaryImageAspectRatio"
                                                 "&ImageTypeLimit=1&UserId=user-1&Limit=1000&Recursive=true&StartIndex=0"
                                                 "&SortBy=SortName&SortOrder=Ascending&ParentId=lib-films");
        QTest::newRow("getPersons") << Call([](Clients c) { return discard(c.library->getPersons()); }) << QByteArray("GET")
                                    << QByteArray("/emby/Persons?EnableImageTypes=Primary%2CBackdrop%2CThumb"
                                                  "&Fields=BasicSyncInfo%2CCanDelete%2CPrimaryImageAspectRatio&UserId=user-1"
                                                  "&Limit=1000&StartIndex=0&SortBy=SortName&SortOrder=Ascending"
                                                  "&NameStartsWith&Filters=IsFavorite");
        // Called without an argument, so ParentId is sent as a bare key; getLastMedia below shows
        // the same key with a value.
        QTest::newRow("getResumeMedia") << Call([](Clients c) { return discard(c.library->getResumeMedia()); })
                                        << QByteArray("GET")
                                        << QByteArray("/emby/Users/user-1/Items/Resume?Limit=25&Fields=BasicSyncInfo"
                                                      "%2CCanDelete%2CContainer%2CPrimaryImageAspectRatio%2CProductionYear"
                                                      "%2CEndDate%2CCriticRating%2COfficialRating%2CCommunityRating%2CStatus"
                                                      "&ImageTypeLimit=1&EnableImageTypes=Primary%2CBackdrop%2CThumb"
                                                      "&MediaTypes=Video&ParentId");
        QTest::newRow("getLastMedia")
            << Call([](Clients c) { return discard(c.library->getLastMedia(QStringLiteral("lib-films"))); })
            << QByteArray("GET")
            << QByteArray("/emby/Users/user-1/Items/Latest?Limit=16&Fields=BasicSyncInfo%2CCanDelete%2CContainer"
                          "%2CPrimaryImageAspectRatio%2CProductionYear%2CStatus%2CEndDate%2CCriticRating%2COfficialRating"
                          "%2CCommunityRating&ImageTypeLimit=1&EnableImageTypes=Primary%2CBackdrop%2CThumb"
                          "&EnableUserData=true&ParentId=lib-films");
        QTest::newRow("getNextUp") << Call([](Clients c) { return discard(c.library->getNextUp(QStringLiteral("s1"))); })
                                   << QByteArray("GET")
                                   << QByteArray("/emby/Shows/NextUp?Fields=BasicSyncInfo%2CCanDelete%2CCanDownload"
                                                 "%2CContainer%2CPrimaryImageAspectRatio%2CProductionYear%2CCommunityRating"
                                                 "%2COfficialRating&EnableUserData=true&Limit=110"
                                                 "&EnableTotalRecordCount=false&SeriesId=s1");
        QTest::newRow("getSeasons") << Call([](Clients c) { return discard(c.library->getSeasons(QStringLiteral("s1"))); })
                                    << QByteArray("GET")
                                    << QByteArray("/emby/Shows/s1/Seasons?UserId=user-1&Fields=BasicSyncInfo%2CCanDelete"
                                                  "%2CContainer%2CPrimaryImageAspectRatio&EnableTotalRecordCount=false");
        // The arguments are season first, then series, while the target has them the other way
        // round: the series "s1" goes into the path and the season "se1" into the query. Swapping
        // them would still compile, since both are strings.
        QTest::newRow("getEpisodes")
            << Call([](Clients c) { return discard(c.library->getEpisodes(QStringLiteral("se1"), QStringLiteral("s1"))); })
            << QByteArray("GET")
            << QByteArray("/emby/Shows/s1/Episodes?UserId=user-1&SeasonId=se1&Fields=Overview%2CPrimaryImageAspectRatio"
                          "&EnableTotalRecordCount=false&EnableUserData=true");
        QTest::newRow("getMedia") << Call([](Clients c) { return discard(c.library->getMedia(QStringLiteral("m1"))); })
                                  << QByteArray("GET") << QByteArray("/emby/Users/user-1/Items/m1");
        // The slash in the name has to become %2F, or the server would see two path segments. In a
        // path a space is %20 and not "+", the parentheses stay as they are, and "ü" is again
        // %C3%BC.
        QTest::newRow("getPerson, name as one path segment")
            << Call([](Clients c) { return discard(c.library->getPerson(QStringLiteral("Ada Lane/Jr. (ü)"))); })
            << QByteArray("GET") << QByteArray("/emby/Persons/Ada%20Lane%2FJr.%20(%C3%BC)?UserId=user-1");
        QTest::newRow("toggleFavorite on")
            << Call([](Clients c) { return discard(c.library->toggleFavorite(QStringLiteral("m1"), true)); })
            << QByteArray("POST") << QByteArray("/emby/Users/user-1/FavoriteItems/m1");
        // Taking the mark away is also a POST, with "/Delete" added to the path, and not an HTTP
        // DELETE.
        QTest::newRow("toggleFavorite off")
            << Call([](Clients c) { return discard(c.library->toggleFavorite(QStringLiteral("m1"), false)); })
            << QByteArray("POST") << QByteArray("/emby/Users/user-1/FavoriteItems/m1/Delete");
        // hideFromResume() already returns Task<>, so it is stored without discard(), like the
        // three position reports at the end of the table.
        QTest::newRow("hideFromResume") << Call([](Clients c) { return c.library->hideFromResume(QStringLiteral("e1")); })
                                        << QByteArray("POST") << QByteArray("/emby/Users/user-1/Items/e1/HideFromResume?Hide=true");
        // Asks about the item as a whole: no media source is named, and both AutoOpenLiveStream
        // and IsPlayback are false. getStrmInfo below posts to the same path but names a source,
        // sets both flags to true and sends no bitrate limit.
        QTest::newRow("getPlaybackInfo")
            << Call([](Clients c) { return discard(c.play->getPlaybackInfo(QStringLiteral("m1"))); }) << QByteArray("POST")
            << QByteArray("/emby/Items/m1/PlaybackInfo?StartTimeTicks=0&UserId=user-1&AutoOpenLiveStream=false"
                          "&IsPlayback=false&MaxStreamingBitrate=600000000");
        QTest::newRow("getStrmInfo")
            << Call([](Clients c) { return discard(c.play->getStrmInfo(QStringLiteral("m1"), QStringLiteral("ms2"))); })
            << QByteArray("POST")
            << QByteArray("/emby/Items/m1/PlaybackInfo?StartTimeTicks=0&UserId=user-1&MediaSourceId=ms2"
                          "&AutoOpenLiveStream=true&IsPlayback=true");
        // The item, position, session and source ids do not show up in the target of a report.
        // They travel in the body, which reportBodies() checks.
        QTest::newRow("positionStart")
            << Call([](Clients c) { return c.play->positionStart("m1", 0, "session-42", "ms1"); }) << QByteArray("POST")
            << QByteArray("/emby/Sessions/Playing");
        QTest::newRow("positionBack")
            << Call([](Clients c) { return c.play->positionBack("m1", 0, "session-42", "ms1"); }) << QByteArray("POST")
            << QByteArray("/emby/Sessions/Playing/Progress");
        QTest::newRow("positionStop")
            << Call([](Clients c) { return c.play->positionStop("m1", 0, "session-42", "ms1"); }) << QByteArray("POST")
            << QByteArray("/emby/Sessions/Playing/Stopped");
    }

    // Runs one row against the shared server. Completion is checked first, so that a failed call
    // prints its own error and not a confusing mismatch in the target. The request count then
    // catches a client that sends extra requests or repeats one.
    void rawQueries()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        const auto outcome = runTask(call({m_library.get(), m_play.get()}));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        QCOMPARE(m_fake.requests().size(), 1);
        QCOMPARE(m_fake.lastRequest().method, method);
        QCOMPARE(m_fake.lastRequest().target, target);
    }

    // An item as the server declares it: a stream level and a user rating with fractions load;
    // a text where a number belongs still fails the whole item.
    void itemWithDecimalLevelAndRating_data()
    {
        // The first two columns are pieces of raw JSON, so the quotes belong to the value: 4.1 is
        // a number, "4.1" with quotes is a text. An empty failure means that the item must load;
        // otherwise it is the start of the expected error.
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QByteArray>("rating");
        QTest::addColumn<QString>("failure");
        QTest::newRow("decimals") << QByteArray("4.1") << QByteArray("7.5") << QString();
        // The error begins with the path to the offending field, with list positions counted from
        // zero: the first stream of the first media source.
        QTest::newRow("level as text") << QByteArray("\"4.1\"") << QByteArray("7.5")
                                       << "MediaSources.0.MediaStreams.0.Level: ";
        QTest::newRow("rating as text") << QByteArray("4.1") << QByteArray("\"7.5\"") << "UserData.Rating: ";
    }

    // Builds an item around the two values of the row. Each row registers the same path again, so
    // the test depends on the newest answer replacing the one from the row before.
    void itemWithDecimalLevelAndRating()
    {
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, rating);
        QFETCH(QString, failure);
        m_fake.on("GET", "/emby/Users/user-1/Items/dec",
                  FakeResponse::json(R"({"Id":"dec","Name":"Decimals","Type":"Movie","UserData":{"Rating":)" + rating
                                     + R"(,"Played":false},"MediaSources":[{"Id":"ms","MediaStreams":[)"
                                       R"({"Type":"Video","Codec":"h264","Level":)" + level + "}]}]}"));
        const auto outcome = runTask(m_library->getMedia(QStringLiteral("dec")));
        if (!failure.isEmpty()) {
            QVERIFY(!outcome.finished());
            // Just the beginning is compared, because the wording after the field's path is not
            // fixed by this test.
            QVERIFY2(outcome.error.startsWith(failure), qPrintable(outcome.error));
            return;
        }
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        QVERIFY(outcome.value->has_value());
        // Two layers are unwrapped: the result kept by runTask() and the optional returned by
        // getMedia(). The reference points into outcome, so outcome has to stay alive while item
        // is used.
        const EmbyItem &item = **outcome.value;
        QCOMPARE(item.MediaSources.at(0).MediaStreams.at(0).Level->toDouble(), 4.1);
        QCOMPARE(item.UserData->Rating->toDouble(), 7.5);
    }

    void togglePlayedSendsTheLocalTime_data()
    {
        QTest::addColumn<bool>("played");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("played") << true << QByteArray("/emby/Users/user-1/PlayedItems/m1");
        QTest::newRow("unplayed") << false << QByteArray("/emby/Users/user-1/PlayedItems/m1/Delete");
    }

    // Checks that both directions send DatePlayed as local time. The sent text is parsed back as
    // local time and compared with the clock read before the call; in a zone away from UTC, a UTC
    // value would be off by the zone's offset and fail.
    void togglePlayedSendsTheLocalTime()
    {
        QFETCH(bool, played);
        QFETCH(QByteArray, path);
        const QDateTime before = QDateTime::currentDateTime();
        const auto outcome = runTask(m_library->togglePlayed(QStringLiteral("m1"), played));
        QVERIFY(outcome.finished());
        QVERIFY(outcome.value->has_value());
        // The 2 comes from user_data.json, which the wildcard POST route serves for both paths.
        QCOMPARE((*outcome.value)->PlayCount, 2);
        const auto request = m_fake.lastRequest();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path(), path);
        // The anchors make DatePlayed the whole query: an added parameter, or a date that is not
        // exactly 14 digits, fails here.
        const auto match = QRegularExpression(QStringLiteral("^DatePlayed=(\\d{14})$")).match(QString::fromLatin1(request.query()));
        QVERIFY2(match.hasMatch(), request.query().constData());
        const QDateTime sent = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        QVERIFY(sent.isValid());
        // The format has no milliseconds, so the sent time can lie slightly before the clock
        // reading: a start at 12:00:05.900 may be sent as 12:00:05. The two seconds also leave
        // room for the request itself.
        QVERIFY(qAbs(sent.secsTo(before)) <= 2);
        QVERIFY(request.body.isEmpty());
    }

    void datePlayedDigits()
    {
        QCOMPARE(EmbyAPI::datePlayed(QDateTime(QDate(2024, 5, 1), QTime(18, 30, 5))), QStringLiteral("20240501183005"));
        // Month, day, hour, minute and second are padded to two digits, but the year is not padded
        // to four. Year 987 therefore gives 13 digits: 987, 01, 02, 03, 04, 05.
        QCOMPARE(EmbyAPI::datePlayed(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5))), QStringLiteral("987010203" "0405"));
    }

    // With no body to send, the POST still has to state a Content-Length of 0 and not leave the
    // header out.
    void stateChangesPostWithoutBody()
    {
        QVERIFY(runTask(m_library->toggleFavorite(QStringLiteral("m1"), true)).finished());
        const auto request = m_fake.lastRequest();
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("content-length"), "0");
    }

    // Uses its own server, because the shared one answers the views request with the empty
    // fallback page.
    void viewsKeepVideoLibraries()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/emby/Users/user-1/Views", FakeResponse::fixture("views.json"));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        const auto outcome = runTask(api->getViews());
        QVERIFY(outcome.finished());
        // The total remains 5 although three libraries are left in the list. It must not be taken
        // as the number of items at hand.
        QCOMPARE(outcome.value->total, 5);
        QStringList ids;
        // A view without an id would add an empty string and so show up in the comparison below,
        // instead of being skipped.
        for (const auto &view : outcome.value->items)
            ids.append(view.Id.value_or(QString()));
        QCOMPARE(ids, (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        // Image addresses point at the server the item came from.
        QCOMPARE(outcome.value->items.front().ImagesCustom->primary,
                 fake.baseUrl() + QStringLiteral("/emby/Items/lib-films/Images/Primary?quality=100&tag=tag-films"));
    }

    // Reads one fixture per kind of answer and spot-checks the fields most easily lost: optional
    // parts that are missing, totals, and image addresses that are worked out from the item. The
    // exact "/emby/Persons" route and the wildcard below it have to stay apart, since the list and
    // the single person have different shapes.
    void answersAreRead()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/emby/Users/user-1/Items/Latest", FakeResponse::fixture("latest.json"));
        fake.on("GET", "/emby/Users/user-1/Items/Resume", FakeResponse::fixture("resume.json"));
        fake.on("GET", "/emby/Users/user-1/Items/m1", FakeResponse::fixture("media.json"));
        fake.on("GET", "/emby/Users/user-1/Items", FakeResponse::fixture("items.json"));
        fake.on("GET", "/emby/Persons", FakeResponse::fixture("persons.json"));
        fake.on("GET", "/emby/Persons/*", FakeResponse::fixture("person.json"));
        fake.on("GET", "/emby/Shows/s1/Episodes", FakeResponse::fixture("episodes.json"));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));

        const auto latest = runTask(api->getLastMedia(QStringLiteral("lib-films"))).take();
        QCOMPARE(latest.size(), 2);
        QCOMPARE(latest.at(1).Name, QStringLiteral("Night Shift"));
        QVERIFY(latest.at(1).ImagesCustom.has_value());
        // ImagesCustom is present even when one kind of image is not; the missing banner reads as
        // an empty string.
        QCOMPARE(latest.at(1).ImagesCustom->banner, QString());

        const auto resume = runTask(api->getResumeMedia()).take();
        QCOMPARE(resume.size(), 1);
        // An episode without its own primary image falls back to the series'.
        QCOMPARE(resume.front().ImagesCustom->primary,
                 fake.baseUrl() + QStringLiteral("/emby/Items/s1/Images/Primary?quality=100&tag=p-s1"));

        const auto items = runTask(api->getItems({})).take();
        // The total counts what the server has, not what this page carries: 75 against the two
        // items below.
        QCOMPARE(items.total, 75);
        QCOMPARE(items.items.size(), 2);
        QCOMPARE(items.items[1].UserData->PlayedPercentage, 50.0);

        const auto media = runTask(api->getMedia(QStringLiteral("m1"))).take();
        QVERIFY(media.has_value());
        QCOMPARE(media->MediaSources.size(), 1);
        QCOMPARE(media->GenreItems.front().Id, 12);
        QVERIFY(!media->ImagesCustom->logo.isEmpty());

        const auto persons = runTask(api->getPersons()).take();
        QCOMPARE(persons.total, 2);
        QCOMPARE(persons.items.front().UserData->IsFavorite, true);
        // UserData is optional per entry. The second person has none, so code that walks such a
        // list must check before reading it.
        QVERIFY(!persons.items[1].UserData.has_value());

        const auto person = runTask(api->getPerson(QStringLiteral("Ada Lane"))).take();
        QCOMPARE(person->Name, QStringLiteral("Ada Lane"));

        const auto episodes = runTask(api->getEpisodes(QStringLiteral("se1"), QStringLiteral("s1"))).take();
        QCOMPARE(episodes.size(), 3);
        QCOMPARE(episodes.at(2).IndexNumber, 3);
    }

    // A request under way keeps its server when the client is pointed elsewhere.
    void rebindingLeavesRequestsUnderWay()
    {
        // Both servers are declared before the client, so the client is destroyed first.
        FakeEmbyServer first, second;
        QVERIFY(first.start() && second.start());
        FakeResponse slow = FakeResponse::fixture("views.json");
        // Keeps the first server's answer back long enough for the client to be pointed elsewhere
        // while the request is still open.
        slow.delayMs = 100;
        first.on("GET", "/emby/Users/user-1/Views", slow);
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(first));
        // A QCoro task starts running when it is called, not when it is awaited. The request is
        // therefore already bound to the first server when setBaseURL() changes the address on the
        // next line.
        auto pending = api->getViews();
        api->setBaseURL(serverAt(second));
        const auto page = runTask(std::move(pending)).take();
        QCOMPARE(page.total, 5);
        // The image addresses are built from an answer that arrives after the switch, so they show
        // whether the request kept its own server or read the client's current one.
        QVERIFY(page.items.front().ImagesCustom->primary.startsWith(first.baseUrl()));
        QVERIFY(second.requests().isEmpty());
    }

    // A large page is read off the UI thread and arrives whole, with its image addresses.
    void largePage()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        QByteArray body = "{\"TotalRecordCount\":3000,\"Items\":[";
        // Writes 3000 small items with the ids i0 to i2999; the comma goes in front of each item
        // except the first, which keeps the JSON valid. The result is about 160 KB.
        for (int i = 0; i < 3000; ++i)
            body += (i ? "," : "") + QByteArray("{\"Name\":\"n\",\"Id\":\"i") + QByteArray::number(i)
                    + "\",\"ImageTags\":{\"Primary\":\"t\"}}";
        body += "]}";
        // Guards the test itself: if the limit were raised above this size, the page would no
        // longer take the background path, and the checks below would pass without testing it.
        QVERIFY(body.size() > kv::HttpClient::kBackgroundParseBytes);
        fake.on("GET", "/emby/Users/user-1/Items", FakeResponse::json(body));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        const auto page = runTask(api->getItems({})).take();
        QCOMPARE(page.total, 3000);
        QCOMPARE(page.items.size(), 3000);
        // The last item shows that nothing was cut off and that the order was kept.
        QCOMPARE(page.items.back().Id, QStringLiteral("i2999"));
        QCOMPARE(page.items.back().ImagesCustom->primary,
                 fake.baseUrl() + QStringLiteral("/emby/Items/i2999/Images/Primary?quality=100&tag=t"));
    }

    // The body of both playback-info requests, byte for byte.
    void deviceProfileBody()
    {
        // Trimmed because a fixture file may end in a line break, which the request body does not
        // have.
        const QByteArray expected = FakeEmbyServer::fixture(QStringLiteral("device_profile.json")).trimmed();
        const auto info = runTask(m_play->getPlaybackInfo(QStringLiteral("m1")));
        QVERIFY(info.finished());
        QCOMPARE(m_fake.lastRequest().body, expected);
        QCOMPARE(m_fake.lastRequest().header("content-length"), QByteArray::number(expected.size()));
        // The two requests differ in their query, as rawQueries() shows, but must send the same
        // profile.
        QVERIFY(runTask(m_play->getStrmInfo(QStringLiteral("m1"), QStringLiteral("ms2"))).finished());
        QCOMPARE(m_fake.lastRequest().body, expected);

        // info still holds the answer to the first request; the second call does not touch it.
        const PlaybackInfo &read = **info.value;
        QCOMPARE(read.PlaySessionId, QStringLiteral("session-42"));
        QCOMPARE(read.MediaSources.size(), 2);
        // A source without a direct stream address reads as an empty string.
        QCOMPARE(read.MediaSources[1].DirectStreamUrl, QString());
    }

    // Separates two kinds of failure. An error status ends the task normally with an empty
    // optional, while an answer that arrives but lacks required fields makes it throw. Callers
    // have to handle both.
    void playbackInfoFailures()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("POST", "/emby/Items/bad/PlaybackInfo", FakeResponse::json(R"({"MediaSources": [{"Id": "x"}], "PlaySessionId": "s"})"));
        fake.setFallback(FakeResponse::empty(500));
        auto play = makeClient<PlayAPI>();
        play->setBaseURL(serverAt(fake));
        const auto failed = runTask(play->getPlaybackInfo(QStringLiteral("m1")));
        QVERIFY(failed.finished());
        QVERIFY(!failed.value->has_value());
        // The empty answer can be handed straight to markPlayUrl(), which returns an empty string
        // for it.
        QCOMPARE(PlayAPI::markPlayUrl(*failed.value, mirror("http", "nas", 8096), 0), QString());
        // A source without "MediaStreams" is not a playback-info answer.
        QVERIFY(runTask(play->getPlaybackInfo(QStringLiteral("bad"))).threw);
    }

    void reportBodies_data()
    {
        // kind selects the method in reportBodies(): 0 is positionStart(), 1 positionBack(), 2
        // positionStop(). eventName is raw JSON, so null stands without quotes and the other two
        // names carry theirs.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("eventName");
        QTest::newRow("start") << 0 << QByteArray("null");
        QTest::newRow("progress") << 1 << QByteArray("\"timeupdate\"");
        QTest::newRow("stop") << 2 << QByteArray("\"pause\"");
    }

    void reportBodies()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, eventName);
        // Positions are in ticks of 100 nanoseconds, ten million to the second, so 90 seconds are
        // 900000000, the PositionTicks value in the expected body.
        const qint64 ninetySeconds = 90LL * 10'000'000;
        QCoro::Task<> report = kind == 0   ? m_play->positionStart("m1", ninetySeconds, "session-42", "ms1")
                               : kind == 1 ? m_play->positionBack("m1", ninetySeconds, "session-42", "ms1")
                                           : m_play->positionStop("m1", ninetySeconds, "session-42", "ms1");
        QVERIFY(runTask(std::move(report)).finished());
        // Compared as bytes, so the order of the keys and the way numbers are written are fixed
        // too. Across the three reports just EventName differs.
        const QByteArray expected =
            "{\"VolumeLevel\":100,\"IsMuted\":false,\"IsPaused\":false,\"RepeatMode\":\"RepeatNone\",\"SubtitleOffset\":0,"
            "\"PlaybackRate\":1,\"PlaybackStartTimeTicks\":0,\"PositionTicks\":900000000,\"SubtitleStreamIndex\":0,"
            "\"AudioStreamIndex\":0,\"MaxStreamingBitrate\":2147483647,\"PlayMethod\":\"DirectStream\","
            "\"PlaySessionId\":\"session-42\",\"MediaSourceId\":\"ms1\",\"CanSeek\":true,\"ItemId\":\"m1\","
            "\"EventName\":" + eventName + ",\"PlaylistLength\":1}";
        QCOMPARE(m_fake.lastRequest().body, expected);
    }

    // Reports complete whatever the answer, and nothing is retried.
    void reportsIgnoreTheAnswer()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        // An error status and a body that is not JSON at once: a report that looked at either of
        // them would fail.
        fake.setFallback(FakeResponse::json("not json", 500));
        auto play = makeClient<PlayAPI>();
        play->setBaseURL(serverAt(fake));
        QVERIFY(runTask(play->positionBack("m1", 1, "s", "ms1")).finished());
        QCOMPARE(fake.requests().size(), 1);

        Server gone = serverAt(fake);
        // Nothing listens on this port, so here the request gets no answer at all, and the report
        // must still complete.
        gone.port = FakeEmbyServer::unusedPort();
        play->setBaseURL(gone);
        QVERIFY(runTask(play->positionStop("m1", 1, "s", "ms1")).finished());
        QVERIFY(runTask(m_library->hideFromResume(QStringLiteral("x"))).finished());
    }

    void streamUrls_data()
    {
        QTest::addColumn<std::optional<std::vector<PlayMediaSource>>>("list");
        QTest::addColumn<ServerMirror>("site");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const ServerMirror nas443 = mirror("https", "nas", 443);
        // Has both a stream address and a file path. The expected URLs use the stream address, as
        // the container is not "strm".
        const auto mkv = source("mkv", "/videos/m1/stream.mkv?Static=true", "/media/a.mkv");
        QTest::newRow("relative address on the mirror, default port written")
            << sources({mkv}) << nas443 << 0 << "https://nas:443/emby/videos/m1/stream.mkv?Static=true";
        QTest::newRow("absolute stream address unchanged")
            << sources({source("mkv", "http://cdn.local/v.mkv", "")}) << nas443 << 0 << "http://cdn.local/v.mkv";
        // For the "strm" container the Path decides and DirectStreamUrl is passed over. A path
        // that is already a web address is returned as it is, without the mirror.
        QTest::newRow("strm with https path unchanged")
            << sources({source("strm", "/ignored", "https://cdn.local/a.mp4")}) << mirror("http", "nas", 8096) << 0
            << "https://cdn.local/a.mp4";
        // A local path is encoded as a single piece, so its slashes become %2F, the leading one
        // included, and the space %20. Only the slash in front of "emby" stays plain.
        QTest::newRow("strm with a local path, encoded")
            << sources({source("strm", "", "/mnt/my films/a.strm")}) << mirror("http", "nas", 80) << 0
            << "http://nas:80/emby%2Fmnt%2Fmy%20films%2Fa.strm";
        // The address needs brackets so that its colons are not read as the start of the port.
        // They are added here, and the next row checks that a host which already has them does not
        // get a second pair.
        QTest::newRow("IPv6 literal in brackets")
            << sources({mkv}) << mirror("http", "::1", 8096) << 0 << "http://[::1]:8096/emby/videos/m1/stream.mkv?Static=true";
        QTest::newRow("IPv6 literal given in brackets")
            << sources({mkv}) << mirror("http", "[fd00::2]", 8096) << 0
            << "http://[fd00::2]:8096/emby/videos/m1/stream.mkv?Static=true";
        QTest::newRow("second source") << sources({mkv, source("mp4", "/videos/m1/b.mp4", "")}) << nas443 << 1
                                       << "https://nas:443/emby/videos/m1/b.mp4";
        // This row and the three after it have no source to pick: no list, an empty list, an index
        // equal to the size, and a negative index. Each gives an empty string.
        QTest::newRow("no sources") << std::optional<std::vector<PlayMediaSource>>() << nas443 << 0 << QString();
        QTest::newRow("empty list") << sources({}) << nas443 << 0 << QString();
        QTest::newRow("index past the end") << sources({mkv}) << nas443 << 1 << QString();
        QTest::newRow("negative index") << sources({mkv}) << nas443 << -1 << QString();
    }

    // markPlayUrl() is static and works from its arguments alone, so no client or server takes
    // part.
    void streamUrls()
    {
        QFETCH(std::optional<std::vector<PlayMediaSource>>, list);
        QFETCH(ServerMirror, site);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(PlayAPI::markPlayUrl(list, site, index), expected);
    }
};

// Supplies main() with an application object, whose event loop the asynchronous calls need. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestEmbyRequests)
#include "tst_emby_requests.moc"
