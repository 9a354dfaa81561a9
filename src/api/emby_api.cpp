/*
 * Builds the requests of an Emby server's HTTP API and turns the JSON answers into typed values.
 * Lists of items go through fetchPage, which also reads the server's total, or fetchList, which
 * does not; getPersons repeats the page steps for another type, and calls for a single object
 * parse their answer in place. A refused request is logged and gives an empty result, except where
 * a call is set to throw, while an answer that cannot be read throws in either case. Calls that
 * build image data copy the server from m_site, so one must be set before they run.
 */
#include "emby_api.h"

#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/router.h"

#include <QDateTime>

#include <string>
#include <tuple>
#include <utility>

namespace {

// These lists go out as the Fields parameter and name the extra item fields the server is asked
// for. kSearchFields also serves getSimilar, and kBasicFields serves both getGenres and
// getPersons, so a change to either reaches two calls.
const QString kViewsFields = QStringLiteral("BasicSyncInfo,CanDelete,PrimaryImageAspectRatio,ProductionYear");
const QString kItemsFields = QStringLiteral(
    "BasicSyncInfo,CanDelete,CanDownload,Container,PrimaryImageAspectRatio,ProductionYear,CommunityRating,"
    "OfficialRating,Status,CriticRating,EndDate,Path");
const QString kSearchFields = QStringLiteral(
    "BasicSyncInfo,CanDelete,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,CommunityRating");
const QString kBasicFields = QStringLiteral("BasicSyncInfo,CanDelete,PrimaryImageAspectRatio");
const QString kResumeFields = QStringLiteral(
    "BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,EndDate,CriticRating,OfficialRating,"
    "CommunityRating,Status");
const QString kLatestFields = QStringLiteral(
    "BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,CriticRating,"
    "OfficialRating,CommunityRating");
const QString kNextUpFields = QStringLiteral(
    "BasicSyncInfo,CanDelete,CanDownload,Container,PrimaryImageAspectRatio,ProductionYear,CommunityRating,"
    "OfficialRating");
const QString kSeasonsFields = QStringLiteral("BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio");
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kThreeImageTypes = QStringLiteral("Primary,Backdrop,Thumb");

// Serves getItems both as the Limit and as the step of StartIndex; if the two differed, pages
// would overlap or leave gaps.
constexpr int kPageSize = 30;

QString describe(const QString &method, const QString &path)
{
    return method + QLatin1Char(' ') + path;
}

// Runs a parse step; a parse error gets a console line before it fails the call.
template<class F>
auto parsed(const QString &what, F &&step) -> decltype(step())
{
    // The exception travels on unchanged after the console line, so an unreadable answer is not
    // mistaken for an empty one.
    try {
        return step();
    } catch (const std::exception &error) {
        qCWarning(lcApi).noquote() << what << "gave an answer that cannot be read:" << error.what();
        throw;
    }
}

// Fetches a member that must be present and of the right type; the predicate is a pointer to one
// of Json's own type tests. A missing key and a wrong type give the same message, for example
// "TotalRecordCount: expected an integer". The reference points into the object passed in and must
// not outlive it.
const kv::Json &member(const kv::Json &object, const char *key, bool (kv::Json::*is)() const noexcept,
                       const char *expected)
{
    if (!object.is_object())
        throw kv::JsonError(std::string("expected an object, got ") + kv::typeName(object));
    const auto it = object.find(key);
    if (it == object.end() || !((*it).*is)())
        throw kv::JsonError(std::string(key) + ": expected " + expected);
    return *it;
}

// The entries of a list answer. One that cannot be read is left out and written to the
// console, so that one malformed entry does not take the others with it.
template<class T>
std::pair<std::vector<T>, LostEntries> readEntries(const kv::Json &array, const QString &what)
{
    // The two names below are bound to the halves of this pair, so filling them fills what is
    // returned.
    std::pair<std::vector<T>, LostEntries> read;
    auto &[entries, lost] = read;
    entries.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        // The try stands inside the loop, so a bad entry costs only itself: of ten entries with
        // two unreadable, eight come back in their order and lost.count is 2. An exception other
        // than kv::JsonError still ends the whole read.
        try {
            entries.push_back(kv::fromJson<T>(array[i]));
        } catch (kv::JsonError &error) {
            kv::detail::prefixError(error, std::to_string(i).c_str());
            const QString text = QString::fromUtf8(error.what());
            qCWarning(lcApi).noquote() << what << "gave an entry that cannot be read; it is left out:" << text;
            if (!lost)
                lost.error = text;
            ++lost.count;
        }
    }
    return read;
}

} // namespace

EmbyAPI::EmbyAPI(AuthorizationSource authorization, QObject *parent)
    : EmbyClient(std::move(authorization), parent)
{
}

void EmbyAPI::onInit()
{
    setUpLibraryClient();
    addResponseHook([this](const kv::HttpRequest &, kv::HttpResponse &response) {
        // A response without a status compares unequal to 401, so a failed connection is not taken
        // for an expired token.
        if (response.statusCode == 401)
            tokenExpired();
    });
}

void EmbyAPI::tokenExpired()
{
    // The notification outlives this client: nothing below may touch it.
    kv::Overlays::instance().showSnackbar(kv::SnackbarOptions{
        .title = kv::tr(QStringLiteral("Access_token_expired")),
        .message = kv::tr(QStringLiteral("Plz_update_server")),
        .durationMs = 3000,
        .position = kv::Overlays::Top,
        .onClosed =
            [] {
                // The route is read when the notification closes, not when it opens, so a user who
                // is already on the home screen by then is not sent there again.
                auto &router = kv::Router::instance();
                if (router.currentRouteName() != QLatin1String("/home"))
                    router.offNamed(routes::home);
            },
    });
}

// Joins the parts without separators, each padded to two digits after the year: month 3, day 5 and
// the time 07:08:09 add 0305070809. The time is used as given, with no conversion to UTC.
QString EmbyAPI::datePlayed(const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QString::number(date.year()) + QStringLiteral("%1%2%3%4%5")
                                               .arg(date.month(), 2, 10, QLatin1Char('0'))
                                               .arg(date.day(), 2, 10, QLatin1Char('0'))
                                               .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                               .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                               .arg(time.second(), 2, 10, QLatin1Char('0'));
}

// Path and query come by value because a coroutine must own what it uses after a suspension. A
// refusal gives a default page, or an ApiError when throwErrors is set; the flag does not cover an
// unreadable answer, which throws either way.
QCoro::Task<ItemsPage> EmbyAPI::fetchPage(QString path, kv::Query query, bool withImages, bool throwErrors)
{
    const QString what = describe(QStringLiteral("GET"), path);
    // The request is made and the server copied before the first suspension, so that both belong
    // to the same server.
    auto pending = request(kGet, path, std::move(query));
    const Server site = *m_site; // images point at the server asked, even if site changes meanwhile
    kv::HttpResponse response = co_await pending;
    if (!response.ok()) {
        logFailure(what, response);
        // A response that carries no status is reported with code 0.
        if (throwErrors)
            throw ApiError(QStringLiteral("fetch data failed"), response.statusCode.value_or(0));
        co_return ItemsPage{};
    }
    // The JSON is taken here and its entries are read later, inside readAnswer. Each of the two
    // steps has its own parsed wrapper, so a failure in either gets its console line. The reader
    // holds its own copies and no pointer to this client.
    auto json = parsed(what, [&] { return takeJson(response, what); });
    // A named reader: temporaries in a co_await expression are not safe with this compiler.
    auto reader = [json = std::move(json), site, what, withImages] {
        return parsed(what, [&] {
            ItemsPage page;
            // The server's count of all matches, not the size of items: with 95 matches and a
            // Limit of 30, total is 95 while items holds at most 30. Entries left out as
            // unreadable do not lower it.
            page.total =
                kv::fromJson<qint64>(member(*json, "TotalRecordCount", &kv::Json::is_number_integer, "an integer"));
            std::tie(page.items, page.lost) =
                readEntries<EmbyItem>(member(*json, "Items", &kv::Json::is_array, "a list"), what);
            if (withImages) {
                for (auto &item : page.items)
                    item.ImagesCustom = ImagesCustom::builder(item, site);
            }
            return page;
        });
    };
    co_return co_await readAnswer(response.body.size(), std::move(reader));
}

// Works like fetchPage but reads no total. bareArray tells which of two shapes the answer has: the
// list itself, or an object with the list under Items.
QCoro::Task<ItemList> EmbyAPI::fetchList(QString path, kv::Query query, bool bareArray, bool throwErrors)
{
    const QString what = describe(QStringLiteral("GET"), path);
    auto pending = request(kGet, path, std::move(query));
    // Copied before the co_await for the same reason as in fetchPage: the image data must name the
    // server that was asked.
    const Server site = *m_site;
    kv::HttpResponse response = co_await pending;
    if (!response.ok()) {
        logFailure(what, response);
        if (throwErrors)
            throw ApiError(QStringLiteral("fetch data failed"), response.statusCode.value_or(0));
        co_return ItemList{};
    }
    auto json = parsed(what, [&] { return takeJson(response, what); });
    // A named reader: temporaries in a co_await expression are not safe with this compiler.
    auto reader = [json = std::move(json), site, what, bareArray] {
        return parsed(what, [&] {
            // readEntries indexes what it is given without testing its type, so the bare list is
            // checked here; the other shape is checked by member.
            if (bareArray && !json->is_array())
                throw kv::JsonError(std::string("expected a list, got ") + kv::typeName(*json));
            auto [items, lost] =
                readEntries<EmbyItem>(bareArray ? *json : member(*json, "Items", &kv::Json::is_array, "a list"), what);
            for (auto &item : items)
                item.ImagesCustom = ImagesCustom::builder(item, site);
            return ItemList(std::move(items), std::move(lost));
        });
    };
    co_return co_await readAnswer(response.body.size(), std::move(reader));
}

QCoro::Task<ItemsPage> EmbyAPI::getViews(bool throwErrors)
{
    kv::Query q{{QStringLiteral("MediaTypes"), QStringLiteral("Video")}, {QStringLiteral("Fields"), kViewsFields}};
    const QString path = userPath() + QStringLiteral("/Views");
    ItemsPage page = co_await fetchPage(path, std::move(q), true, throwErrors);
    // Keeps movie, series and home video libraries and also views that state no collection type.
    // The total is left as the server sent it: from a movies view, a music view and one without a
    // type, two items remain while total stays 3.
    std::erase_if(page.items, [](const EmbyItem &view) {
        return view.CollectionType && *view.CollectionType != QLatin1String("movies")
               && *view.CollectionType != QLatin1String("tvshows")
               && *view.CollectionType != QLatin1String("homevideos");
    });
    co_return page;
}

QCoro::Task<ItemsPage> EmbyAPI::getItems(ItemsQuery query, GetItemsOptions options)
{
    // StartIndex counts items, not pages, and pages start at 0: page 0 begins at item 0 and page 2
    // at item 60. The page number is widened to 64 bits before the multiplication, so a large one
    // cannot overflow an int.
    kv::Query q{
        {QStringLiteral("Limit"), QString::number(kPageSize)},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Logo,Backdrop,Primary,Thumb,Banner")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("IncludeItemTypes"), query.includeItemTypes},
        {QStringLiteral("StartIndex"), QString::number(qint64(query.page) * kPageSize)},
        {QStringLiteral("ParentId"), query.parentId},
        {QStringLiteral("GenreIds"), query.genreIds},
        {QStringLiteral("SortBy"), query.sortBy},
        {QStringLiteral("PersonIds"), options.personIds},
        {QStringLiteral("Fields"), kItemsFields},
        {QStringLiteral("SortOrder"), query.sortOrder},
        {QStringLiteral("EnableUserData"), QStringLiteral("true")},
        {QStringLiteral("Filters"), query.filters},
    };
    return fetchPage(userPath() + QStringLiteral("/Items"), std::move(q), true, options.throwErrors);
}

// Asks for the first 50 hits only, with no paging. Without itemTypes the search covers films and
// series.
QCoro::Task<ItemsPage> EmbyAPI::search(QString text, std::optional<QString> itemTypes)
{
    kv::Query q{
        {QStringLiteral("Limit"), QStringLiteral("50")},
        {QStringLiteral("StartIndex"), QStringLiteral("0")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("IncludeItemTypes"), itemTypes.value_or(QStringLiteral("Movie,Series"))},
        {QStringLiteral("SortBy"), QStringLiteral("SortName")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("SearchTerm"), text},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"), kSearchFields},
        {QStringLiteral("EnableImageTypes"), kThreeImageTypes},
        {QStringLiteral("GroupProgramsBySeries"), QStringLiteral("true")},
        {QStringLiteral("EnableTotalRecordCount"), QStringLiteral("true")},
    };
    return fetchPage(userPath() + QStringLiteral("/Items"), std::move(q), true);
}

QCoro::Task<ItemsPage> EmbyAPI::getSearchRecommend()
{
    // The sort order asks for favourites first and the rest at random, so two calls can bring
    // different suggestions.
    kv::Query q{
        {QStringLiteral("Limit"), QStringLiteral("20")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("0")},
        {QStringLiteral("IncludeItemTypes"), QStringLiteral("Movie,Series")},
        {QStringLiteral("SortBy"), QStringLiteral("IsFavoriteOrLiked,Random")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("EnableUserData"), QStringLiteral("true")},
        {QStringLiteral("EnableImage"), QStringLiteral("false")},
    };
    return fetchPage(userPath() + QStringLiteral("/Items"), std::move(q), true);
}

// The user is named in the query here because the path, unlike those built on userPath, does not
// contain one.
QCoro::Task<ItemsPage> EmbyAPI::getSimilar(QString id)
{
    kv::Query q{
        {QStringLiteral("Fields"), kSearchFields},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("Limit"), QStringLiteral("12")},
    };
    return fetchPage(QStringLiteral("/emby/Items/") + id + QStringLiteral("/Similar"), std::move(q), true);
}

// Asks for at most 1000 genres below one parent in a single request; there is no second page.
QCoro::Task<ItemsPage> EmbyAPI::getGenres(QString parentId)
{
    kv::Query q{
        {QStringLiteral("EnableImageTypes"), kThreeImageTypes},
        {QStringLiteral("Fields"), kBasicFields},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("Limit"), QStringLiteral("1000")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("StartIndex"), QStringLiteral("0")},
        {QStringLiteral("SortBy"), QStringLiteral("SortName")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("ParentId"), parentId},
    };
    return fetchPage(QStringLiteral("/emby/Genres"), std::move(q), true);
}

// Asks only for the user's favourite persons. The steps are those of fetchPage, written out again
// because the entries are of type Person; no server copy is taken, as no image data is built here.
QCoro::Task<PersonsPage> EmbyAPI::getPersons()
{
    const QString path = QStringLiteral("/emby/Persons");
    kv::Query q{
        {QStringLiteral("EnableImageTypes"), kThreeImageTypes},
        {QStringLiteral("Fields"), kBasicFields},
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("Limit"), QStringLiteral("1000")},
        {QStringLiteral("StartIndex"), QStringLiteral("0")},
        {QStringLiteral("SortBy"), QStringLiteral("SortName")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("NameStartsWith"), QString()},
        {QStringLiteral("Filters"), QStringLiteral("IsFavorite")},
    };
    const QString what = describe(QStringLiteral("GET"), path);
    kv::HttpResponse response = co_await request(kGet, path, std::move(q));
    // There is no throwErrors here: a refusal is logged and looks to the caller like an empty
    // page.
    if (!response.ok()) {
        logFailure(what, response);
        co_return PersonsPage{};
    }
    auto json = parsed(what, [&] { return takeJson(response, what); });
    // A named reader: temporaries in a co_await expression are not safe with this compiler.
    auto reader = [json = std::move(json), what] {
        return parsed(what, [&] {
            PersonsPage page;
            page.total =
                kv::fromJson<qint64>(member(*json, "TotalRecordCount", &kv::Json::is_number_integer, "an integer"));
            std::tie(page.items, page.lost) =
                readEntries<Person>(member(*json, "Items", &kv::Json::is_array, "a list"), what);
            return page;
        });
    };
    co_return co_await readAnswer(response.body.size(), std::move(reader));
}

// Asks for at most 25 videos the user has begun, as an object with the list under Items, hence the
// false at the end.
QCoro::Task<ItemList> EmbyAPI::getResumeMedia()
{
    kv::Query q{
        {QStringLiteral("Limit"), QStringLiteral("25")},
        {QStringLiteral("Fields"), kResumeFields},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"), kThreeImageTypes},
        {QStringLiteral("MediaTypes"), QStringLiteral("Video")},
        {QStringLiteral("ParentId"), std::nullopt},
    };
    return fetchList(userPath() + QStringLiteral("/Items/Resume"), std::move(q), false);
}

// The Latest address answers with a bare list instead of an object, hence the true passed on as
// bareArray; with false, member would reject the answer.
QCoro::Task<ItemList> EmbyAPI::getLastMedia(QString parentId, bool throwErrors)
{
    kv::Query q{
        {QStringLiteral("Limit"), QStringLiteral("16")},
        {QStringLiteral("Fields"), kLatestFields},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"), kThreeImageTypes},
        {QStringLiteral("EnableUserData"), QStringLiteral("true")},
        {QStringLiteral("ParentId"), parentId},
    };
    return fetchList(userPath() + QStringLiteral("/Items/Latest"), std::move(q), true, throwErrors);
}

// The total is switched off in the query because an ItemList has no place for it. fetchPage could
// not read such an answer reliably, since it insists on an integer TotalRecordCount.
QCoro::Task<ItemList> EmbyAPI::getNextUp(QString seriesId)
{
    kv::Query q{
        {QStringLiteral("Fields"), kNextUpFields},
        {QStringLiteral("EnableUserData"), QStringLiteral("true")},
        {QStringLiteral("Limit"), QStringLiteral("110")},
        {QStringLiteral("EnableTotalRecordCount"), QStringLiteral("false")},
        {QStringLiteral("SeriesId"), seriesId},
    };
    return fetchList(QStringLiteral("/emby/Shows/NextUp"), std::move(q), false);
}

// Sends no Limit, so the number of seasons is left to the server.
QCoro::Task<ItemList> EmbyAPI::getSeasons(QString seriesId)
{
    kv::Query q{
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("Fields"), kSeasonsFields},
        {QStringLiteral("EnableTotalRecordCount"), QStringLiteral("false")},
    };
    return fetchList(QStringLiteral("/emby/Shows/") + seriesId + QStringLiteral("/Seasons"), std::move(q),
                                 false);
}

// The season comes first and the series second, and both are plain strings, so swapped arguments
// still compile. The series goes into the path and the season into the query, which narrows the
// episodes to it.
QCoro::Task<ItemList> EmbyAPI::getEpisodes(QString seasonId, QString seriesId)
{
    kv::Query q{
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("SeasonId"), seasonId},
        {QStringLiteral("Fields"), QStringLiteral("Overview,PrimaryImageAspectRatio")},
        {QStringLiteral("EnableTotalRecordCount"), QStringLiteral("false")},
        {QStringLiteral("EnableUserData"), QStringLiteral("true")},
    };
    return fetchList(QStringLiteral("/emby/Shows/") + seriesId + QStringLiteral("/Episodes"), std::move(q),
                                 false);
}

QCoro::Task<std::optional<EmbyItem>> EmbyAPI::getMedia(QString id)
{
    const QString path = userPath() + QStringLiteral("/Items/") + id;
    const QString what = describe(QStringLiteral("GET"), path);
    auto pending = request(kGet, path);
    // Taken before the co_await, so that the image data below belongs to the server that was
    // asked.
    const Server site = *m_site;
    const kv::HttpResponse response = co_await pending;
    if (!response.ok()) {
        logFailure(what, response);
        // An empty result means that the request was refused; an answer that cannot be read throws
        // instead, so the caller can tell the two apart.
        co_return std::nullopt;
    }
    co_return parsed(what, [&] {
        EmbyItem item = EmbyItem::fromJson(jsonOf(response, what));
        // Built last, because the builder works from the fields already read into the item.
        item.ImagesCustom = ImagesCustom::builder(item, site);
        return std::optional<EmbyItem>(std::move(item));
    });
}

QCoro::Task<std::optional<Person>> EmbyAPI::getPerson(QString name)
{
    // A person is looked up by name, and a name can hold spaces or a slash, so it is encoded to
    // remain one segment of the path.
    const QString path = QStringLiteral("/emby/Persons/") + kv::encodePathSegment(name);
    const QString what = describe(QStringLiteral("GET"), path);
    kv::Query q{{QStringLiteral("UserId"), userId()}};
    const kv::HttpResponse response = co_await request(kGet, path, std::move(q));
    if (!response.ok()) {
        logFailure(what, response);
        co_return std::nullopt;
    }
    co_return parsed(what, [&] { return std::optional<Person>(Person::fromJson(jsonOf(response, what))); });
}

// Both directions are a POST, and removal only adds a suffix: item 42 is marked at
// /FavoriteItems/42 and unmarked at /FavoriteItems/42/Delete. The result is the user data the
// server sends back, not a guess made from the flag, and it is empty after a refusal.
QCoro::Task<std::optional<UserData>> EmbyAPI::toggleFavorite(QString id, bool favorite)
{
    const QString path =
        userPath() + QStringLiteral("/FavoriteItems/") + id + (favorite ? QString() : QStringLiteral("/Delete"));
    const QString what = describe(QStringLiteral("POST"), path);
    const kv::HttpResponse response = co_await request(kPost, path);
    if (!response.ok()) {
        logFailure(what, response);
        co_return std::nullopt;
    }
    co_return parsed(what, [&] { return std::optional<UserData>(UserData::fromJson(jsonOf(response, what))); });
}

// Follows the same pattern as toggleFavorite, with the suffix for unmarking.
QCoro::Task<std::optional<UserData>> EmbyAPI::togglePlayed(QString id, bool played)
{
    const QString path =
        userPath() + QStringLiteral("/PlayedItems/") + id + (played ? QString() : QStringLiteral("/Delete"));
    const QString what = describe(QStringLiteral("POST"), path);
    // The present local time goes along in both directions, also when the item is being unmarked.
    kv::Query q{{QStringLiteral("DatePlayed"), datePlayed(QDateTime::currentDateTime())}};
    const kv::HttpResponse response = co_await request(kPost, path, std::move(q));
    if (!response.ok()) {
        logFailure(what, response);
        co_return std::nullopt;
    }
    co_return parsed(what, [&] { return std::optional<UserData>(UserData::fromJson(jsonOf(response, what))); });
}

// Returns nothing and leaves the body of a successful answer unread, so finishing without an
// exception is the only sign of success.
QCoro::Task<> EmbyAPI::hideFromResume(QString id)
{
    const QString path = userPath() + QStringLiteral("/Items/") + id + QStringLiteral("/HideFromResume");
    kv::Query q{{QStringLiteral("Hide"), QStringLiteral("true")}};
    const kv::HttpResponse response = co_await request(kPost, path, std::move(q));
    // A refusal fails the call, so that the caller keeps the item where the server keeps it.
    if (!response.ok()) {
        logFailure(describe(kPost, path), response);
        // Here the message is the response's own status text, unlike the fixed text fetchPage and
        // fetchList use; a missing status again becomes code 0.
        throw ApiError(statusTextOf(response), response.statusCode.value_or(0));
    }
}
