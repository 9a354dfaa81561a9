#pragma once

#include "emby_client.h"
#include "models/emby_item.h"

#include <QString>

#include <optional>
#include <vector>

// The seven values of a paged item list request.
struct ItemsQuery
{
    QString filters{};          // "Filters", e.g. "IsFavorite"; empty for none
    QString genreIds{};         // "GenreIds"
    QString includeItemTypes{}; // "IncludeItemTypes", e.g. "Series,Movie"
    int page{0};                // "StartIndex" = page × 30
    QString parentId{};         // "ParentId"
    QString sortBy{};           // "SortBy"
    QString sortOrder{};        // "SortOrder": "Ascending" or "Descending"
};

struct GetItemsOptions
{
    QString personIds{};      // "PersonIds"
    bool throwErrors{false};  // fail with "fetch data failed" in place of the empty result
};

// What a list answer left out: the entries that could not be read, each written to the
// console, and the error of the first of them ("1.RunTimeTicks: expected integer, got
// string"). The list keeps every other entry.
struct LostEntries
{
    int count{0};
    QString error;

    explicit operator bool() const { return count > 0; }
};

// A list with the server's count of all matching entries (not the length of the page).
template<class T>
struct TotalList
{
    qint64 total{0};
    std::vector<T> items;
    LostEntries lost;
};

// A list answer without a total: its items, and what it left out.
class ItemList : public std::vector<EmbyItem>
{
public:
    ItemList() = default;
    ItemList(std::vector<EmbyItem> items, LostEntries lostEntries)
        : std::vector<EmbyItem>(std::move(items))
        , lost(std::move(lostEntries))
    {
    }

    LostEntries lost;
};
using ItemsPage = TotalList<EmbyItem>;
using PersonsPage = TotalList<Person>;

// The library client. Requests give their empty result (0 and an empty list, an empty list,
// or none) on an error status or when no answer came; a success answer that cannot be read
// fails the call with the parse error, except for an entry of a list that cannot be read:
// that entry is left out (LostEntries) and the list keeps the others. A 401 answer also shows the expired-token
// notification and then returns to the server list.
class EmbyAPI : public EmbyClient
{
    Q_OBJECT

public:
    explicit EmbyAPI(AuthorizationSource authorization = installedAuthorizationSource(), QObject *parent = nullptr);

    void onInit() override;

    // throwErrors: fail with "fetch data failed" in place of the empty result.
    QCoro::Task<ItemsPage> getViews(bool throwErrors = false);
    QCoro::Task<ItemsPage> getItems(ItemsQuery query, GetItemsOptions options = {});
    QCoro::Task<ItemsPage> search(QString text, std::optional<QString> itemTypes = std::nullopt);
    QCoro::Task<ItemsPage> getSearchRecommend();
    QCoro::Task<ItemsPage> getSimilar(QString id);
    QCoro::Task<ItemsPage> getGenres(QString parentId);
    QCoro::Task<PersonsPage> getPersons();

    QCoro::Task<ItemList> getResumeMedia();
    QCoro::Task<ItemList> getLastMedia(QString parentId, bool throwErrors = false);
    QCoro::Task<ItemList> getNextUp(QString seriesId);
    QCoro::Task<ItemList> getSeasons(QString seriesId);
    QCoro::Task<ItemList> getEpisodes(QString seasonId, QString seriesId);

    QCoro::Task<std::optional<EmbyItem>> getMedia(QString id);
    QCoro::Task<std::optional<Person>> getPerson(QString name);

    QCoro::Task<std::optional<UserData>> toggleFavorite(QString id, bool favorite);
    QCoro::Task<std::optional<UserData>> togglePlayed(QString id, bool played);
    // Throws ApiError when the server does not answer with success.
    QCoro::Task<> hideFromResume(QString id);

    // The local time as "DatePlayed" wants it: year, then month, day, hour, minute and second
    // in two digits each, nothing between.
    static QString datePlayed(const QDateTime &localTime);

private:
    // The 401 handling of the response hook.
    void tokenExpired();

    QCoro::Task<ItemsPage> fetchPage(QString path, kv::Query query, bool withImages, bool throwErrors = false);
    QCoro::Task<ItemList> fetchList(QString path, kv::Query query, bool bareArray, bool throwErrors = false);
};
