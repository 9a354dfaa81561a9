#pragma once

#include "image_tags.h"
#include "json/json.h"
#include "media_source.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

struct EmbyItem;
struct Server;

// "Children" hold items that may hold "Children" again. Reading refuses lists nested more
// than maxDepth deep, so that a hostile answer cannot exhaust the stack.
template<>
struct kv::JsonValue<std::vector<EmbyItem>>
{
    static constexpr int maxDepth = 64;
    static std::vector<EmbyItem> read(const Json &v);
    static Json write(const std::vector<EmbyItem> &items);
};

// The signed-in user's state of an item.
struct UserData
{
    Q_GADGET
    Q_PROPERTY(QVariant Rating READ readRating)
    Q_PROPERTY(QVariant PlayedPercentage READ readPlayedPercentage)
    Q_PROPERTY(QVariant UnplayedItemCount READ readUnplayedItemCount)
    Q_PROPERTY(QVariant PlaybackPositionTicks READ readPlaybackPositionTicks)
    Q_PROPERTY(QVariant PlayCount READ readPlayCount)
    Q_PROPERTY(QVariant IsFavorite READ readIsFavorite)
    Q_PROPERTY(QVariant LastPlayedDate READ readLastPlayedDate)
    Q_PROPERTY(QVariant Played READ readPlayed)

public:
    std::optional<kv::Number> Rating{}; // the server declares a decimal
    std::optional<double> PlayedPercentage{};
    std::optional<qint64> UnplayedItemCount{};
    std::optional<qint64> PlaybackPositionTicks{};
    std::optional<qint64> PlayCount{};
    std::optional<bool> IsFavorite{};
    std::optional<QString> LastPlayedDate{};
    std::optional<bool> Played{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Rating", &UserData::Rating),
            kv::field("PlayedPercentage", &UserData::PlayedPercentage),
            kv::field("UnplayedItemCount", &UserData::UnplayedItemCount),
            kv::field("PlaybackPositionTicks", &UserData::PlaybackPositionTicks),
            kv::field("PlayCount", &UserData::PlayCount),
            kv::field("Played", &UserData::Played),
            kv::field("IsFavorite", &UserData::IsFavorite),
            kv::field("LastPlayedDate", &UserData::LastPlayedDate)};
    }

    static UserData fromJson(const kv::Json &json) { return kv::fromJson<UserData>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readRating() const;
    QVariant readPlayedPercentage() const;
    QVariant readUnplayedItemCount() const;
    QVariant readPlaybackPositionTicks() const;
    QVariant readPlayCount() const;
    QVariant readIsFavorite() const;
    QVariant readLastPlayedDate() const;
    QVariant readPlayed() const;

    friend bool operator==(const UserData &, const UserData &) = default;
};

// A person of the cast or crew; also the answer of the person requests.
struct Person
{
    Q_GADGET
    Q_PROPERTY(QVariant Name READ readName)
    Q_PROPERTY(QVariant Id READ readId)
    Q_PROPERTY(QVariant Role READ readRole)
    Q_PROPERTY(QVariant Type READ readType)
    Q_PROPERTY(QVariant PrimaryImageTag READ readPrimaryImageTag)
    Q_PROPERTY(QVariant UserData READ readUserData)

public:
    std::optional<QString> Name{};
    std::optional<QString> Id{};
    std::optional<QString> Role{};
    std::optional<QString> Type{};
    std::optional<QString> PrimaryImageTag{};
    std::optional<::UserData> UserData{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Name", &Person::Name),
            kv::field("Id", &Person::Id),
            kv::field("Role", &Person::Role),
            kv::field("Type", &Person::Type),
            kv::field("PrimaryImageTag", &Person::PrimaryImageTag),
            kv::field("UserData", &Person::UserData)};
    }

    static Person fromJson(const kv::Json &json) { return kv::fromJson<Person>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readName() const;
    QVariant readId() const;
    QVariant readRole() const;
    QVariant readType() const;
    QVariant readPrimaryImageTag() const;
    QVariant readUserData() const;

    friend bool operator==(const Person &, const Person &) = default;
};

// A genre or a studio.
struct GenreItem
{
    Q_GADGET
    Q_PROPERTY(QVariant Name READ readName)
    Q_PROPERTY(QVariant Id READ readId)

public:
    std::optional<QString> Name{};
    std::optional<qint64> Id{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Name", &GenreItem::Name),
            kv::field("Id", &GenreItem::Id)};
    }

    static GenreItem fromJson(const kv::Json &json) { return kv::fromJson<GenreItem>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readName() const;
    QVariant readId() const;

    friend bool operator==(const GenreItem &, const GenreItem &) = default;
};

// A link to another site.
struct ExternalUrl
{
    Q_GADGET
    Q_PROPERTY(QVariant Name READ readName)
    Q_PROPERTY(QVariant Url READ readUrl)

public:
    std::optional<QString> Name{};
    std::optional<QString> Url{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Name", &ExternalUrl::Name),
            kv::field("Url", &ExternalUrl::Url)};
    }

    static ExternalUrl fromJson(const kv::Json &json) { return kv::fromJson<ExternalUrl>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readName() const;
    QVariant readUrl() const;

    friend bool operator==(const ExternalUrl &, const ExternalUrl &) = default;
};

// The five finished image addresses of an item, each "" when the item has no such image.
// Built by the library client, never sent by the server.
struct ImagesCustom
{
    Q_GADGET
    Q_PROPERTY(QString primary READ readPrimary)
    Q_PROPERTY(QString backdrop READ readBackdrop)
    Q_PROPERTY(QString logo READ readLogo)
    Q_PROPERTY(QString thumb READ readThumb)
    Q_PROPERTY(QString banner READ readBanner)

public:
    QString primary{};
    QString backdrop{};
    QString logo{};
    QString thumb{};
    QString banner{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("primary", &ImagesCustom::primary, kv::Required),
            kv::field("backdrop", &ImagesCustom::backdrop, kv::Required),
            kv::field("logo", &ImagesCustom::logo, kv::Required),
            kv::field("thumb", &ImagesCustom::thumb, kv::Required),
            kv::field("banner", &ImagesCustom::banner, kv::Required)};
    }

    static ImagesCustom fromJson(const kv::Json &json) { return kv::fromJson<ImagesCustom>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    // The item's five image addresses on the server it came from.
    static ImagesCustom builder(const EmbyItem &item, const Server &server);

    QString readPrimary() const;
    QString readBackdrop() const;
    QString readLogo() const;
    QString readThumb() const;
    QString readBanner() const;

    friend bool operator==(const ImagesCustom &, const ImagesCustom &) = default;
};

// One library item as the server describes it. "ServerName", "ServerRemark", "ImagesCustom" and
// "Children" are set by this program (search across servers, library client, home page).
struct EmbyItem
{
    Q_GADGET
    Q_PROPERTY(QVariant Name READ readName)
    Q_PROPERTY(QVariant OriginalTitle READ readOriginalTitle)
    Q_PROPERTY(QVariant ServerId READ readServerId)
    Q_PROPERTY(QVariant ServerName READ readServerName)
    Q_PROPERTY(QVariant ServerRemark READ readServerRemark)
    Q_PROPERTY(QVariant Id READ readId)
    Q_PROPERTY(QVariant Etag READ readEtag)
    Q_PROPERTY(QVariant Type READ readType)
    Q_PROPERTY(QVariant PlaylistItemId READ readPlaylistItemId)
    Q_PROPERTY(QVariant DateCreated READ readDateCreated)
    Q_PROPERTY(QVariant PrimaryImageAspectRatio READ readPrimaryImageAspectRatio)
    Q_PROPERTY(QVariant ParentPrimaryImageTag READ readParentPrimaryImageTag)
    Q_PROPERTY(QVariant ImageTags READ readImageTags)
    Q_PROPERTY(QVariant ParentThumbImageTag READ readParentThumbImageTag)
    Q_PROPERTY(QVariant SeriesPrimaryImageTag READ readSeriesPrimaryImageTag)
    Q_PROPERTY(QVariantList MediaSources READ readMediaSources)
    Q_PROPERTY(QVariantList ExternalUrls READ readExternalUrls)
    Q_PROPERTY(QVariantList People READ readPeople)
    Q_PROPERTY(QVariantList Studios READ readStudios)
    Q_PROPERTY(QVariantList GenreItems READ readGenreItems)
    Q_PROPERTY(QVariant CommunityRating READ readCommunityRating)
    Q_PROPERTY(QVariant SeriesId READ readSeriesId)
    Q_PROPERTY(QVariant RecursiveItemCount READ readRecursiveItemCount)
    Q_PROPERTY(QVariant SeriesCount READ readSeriesCount)
    Q_PROPERTY(QVariant ChildCount READ readChildCount)
    Q_PROPERTY(QVariant MovieCount READ readMovieCount)
    Q_PROPERTY(QVariant ParentId READ readParentId)
    Q_PROPERTY(QVariant EndDate READ readEndDate)
    Q_PROPERTY(QVariant PremiereDate READ readPremiereDate)
    Q_PROPERTY(QVariant SortName READ readSortName)
    Q_PROPERTY(QVariant ForcedSortName READ readForcedSortName)
    Q_PROPERTY(QVariant SeasonId READ readSeasonId)
    Q_PROPERTY(QVariant MediaType READ readMediaType)
    Q_PROPERTY(QVariant Overview READ readOverview)
    Q_PROPERTY(QVariant OfficialRating READ readOfficialRating)
    Q_PROPERTY(QVariant RunTimeTicks READ readRunTimeTicks)
    Q_PROPERTY(QVariant IndexNumber READ readIndexNumber)
    Q_PROPERTY(QVariant IndexNumberEnd READ readIndexNumberEnd)
    Q_PROPERTY(QVariant SeriesName READ readSeriesName)
    Q_PROPERTY(QStringList ProductionLocations READ readProductionLocations)
    Q_PROPERTY(QStringList ParentBackdropImageTags READ readParentBackdropImageTags)
    Q_PROPERTY(QStringList BackdropImageTags READ readBackdropImageTags)
    Q_PROPERTY(QVariant ParentBackdropItemId READ readParentBackdropItemId)
    Q_PROPERTY(QVariant SeriesThumbImageTag READ readSeriesThumbImageTag)
    Q_PROPERTY(QVariant ParentThumbItemId READ readParentThumbItemId)
    Q_PROPERTY(QVariant ParentLogoImageTag READ readParentLogoImageTag)
    Q_PROPERTY(QVariant ParentLogoItemId READ readParentLogoItemId)
    Q_PROPERTY(QVariant ProductionYear READ readProductionYear)
    Q_PROPERTY(QVariant CollectionType READ readCollectionType)
    Q_PROPERTY(QVariant ParentIndexNumber READ readParentIndexNumber)
    Q_PROPERTY(QVariant ImagesCustom READ readImagesCustom)
    Q_PROPERTY(QVariant UserData READ readUserData)
    Q_PROPERTY(QVariantList Children READ readChildren)

public:
    std::optional<QString> Name{};
    std::optional<QString> OriginalTitle{};
    std::optional<QString> ServerId{};
    std::optional<QString> ServerName{};
    std::optional<QString> ServerRemark{};
    std::optional<QString> Id{};
    std::optional<QString> Etag{};
    std::optional<QString> Type{};
    std::optional<QString> PlaylistItemId{};
    std::optional<kv::DateTime> DateCreated{};
    std::optional<kv::Number> PrimaryImageAspectRatio{};
    std::optional<QString> ParentPrimaryImageTag{};
    std::optional<::ImageTags> ImageTags{};
    std::optional<QString> ParentThumbImageTag{};
    std::optional<QString> SeriesPrimaryImageTag{};
    std::vector<MediaSource> MediaSources{};
    std::vector<ExternalUrl> ExternalUrls{};
    std::vector<Person> People{};
    std::vector<GenreItem> Studios{};
    std::vector<GenreItem> GenreItems{};
    std::optional<kv::Number> CommunityRating{};
    std::optional<QString> SeriesId{};
    std::optional<qint64> RecursiveItemCount{};
    std::optional<qint64> SeriesCount{};
    std::optional<qint64> ChildCount{};
    std::optional<qint64> MovieCount{};
    std::optional<QString> ParentId{};
    std::optional<kv::DateTime> EndDate{};
    std::optional<kv::DateTime> PremiereDate{};
    std::optional<QString> SortName{};
    std::optional<QString> ForcedSortName{};
    std::optional<QString> SeasonId{};
    std::optional<QString> MediaType{};
    std::optional<QString> Overview{};
    std::optional<QString> OfficialRating{};
    std::optional<qint64> RunTimeTicks{};
    std::optional<qint64> IndexNumber{};
    std::optional<qint64> IndexNumberEnd{};
    std::optional<QString> SeriesName{};
    QStringList ProductionLocations{};
    QStringList ParentBackdropImageTags{};
    QStringList BackdropImageTags{};
    std::optional<QString> ParentBackdropItemId{};
    std::optional<QString> SeriesThumbImageTag{};
    std::optional<QString> ParentThumbItemId{};
    std::optional<QString> ParentLogoImageTag{};
    std::optional<QString> ParentLogoItemId{};
    std::optional<qint64> ProductionYear{};
    std::optional<QString> CollectionType{};
    std::optional<qint64> ParentIndexNumber{};
    std::optional<::ImagesCustom> ImagesCustom{};
    std::optional<::UserData> UserData{};
    std::vector<EmbyItem> Children{};

    static constexpr auto jsonFields()
    {
        return std::tuple{
            kv::field("Name", &EmbyItem::Name),
            kv::field("OriginalTitle", &EmbyItem::OriginalTitle),
            kv::field("ServerId", &EmbyItem::ServerId),
            kv::field("ServerName", &EmbyItem::ServerName),
            kv::field("ServerRemark", &EmbyItem::ServerRemark),
            kv::field("SeasonId", &EmbyItem::SeasonId),
            kv::field("Id", &EmbyItem::Id),
            kv::field("Etag", &EmbyItem::Etag),
            kv::field("PlaylistItemId", &EmbyItem::PlaylistItemId),
            kv::field("DateCreated", &EmbyItem::DateCreated),
            kv::field("Type", &EmbyItem::Type),
            kv::field("MediaType", &EmbyItem::MediaType),
            kv::field("OfficialRating", &EmbyItem::OfficialRating),
            kv::field("Overview", &EmbyItem::Overview),
            kv::field("RunTimeTicks", &EmbyItem::RunTimeTicks),
            kv::field("PrimaryImageAspectRatio", &EmbyItem::PrimaryImageAspectRatio),
            kv::field("ParentPrimaryImageTag", &EmbyItem::ParentPrimaryImageTag),
            kv::field("ImageTags", &EmbyItem::ImageTags),
            kv::field("ExternalUrls", &EmbyItem::ExternalUrls),
            kv::field("MediaSources", &EmbyItem::MediaSources),
            kv::field("People", &EmbyItem::People),
            kv::field("Studios", &EmbyItem::Studios),
            kv::field("GenreItems", &EmbyItem::GenreItems),
            kv::field("SortName", &EmbyItem::SortName),
            kv::field("ForcedSortName", &EmbyItem::ForcedSortName),
            kv::field("SeriesPrimaryImageTag", &EmbyItem::SeriesPrimaryImageTag),
            kv::field("SeriesId", &EmbyItem::SeriesId),
            kv::field("SeriesCount", &EmbyItem::SeriesCount),
            kv::field("RecursiveItemCount", &EmbyItem::RecursiveItemCount),
            kv::field("ChildCount", &EmbyItem::ChildCount),
            kv::field("MovieCount", &EmbyItem::MovieCount),
            kv::field("ParentId", &EmbyItem::ParentId),
            kv::field("CollectionType", &EmbyItem::CollectionType),
            kv::field("ProductionYear", &EmbyItem::ProductionYear),
            kv::field("ParentBackdropImageTags", &EmbyItem::ParentBackdropImageTags),
            kv::field("ProductionLocations", &EmbyItem::ProductionLocations),
            kv::field("BackdropImageTags", &EmbyItem::BackdropImageTags),
            kv::field("ParentBackdropItemId", &EmbyItem::ParentBackdropItemId),
            kv::field("ParentThumbImageTag", &EmbyItem::ParentThumbImageTag),
            kv::field("SeriesThumbImageTag", &EmbyItem::SeriesThumbImageTag),
            kv::field("ParentThumbItemId", &EmbyItem::ParentThumbItemId),
            kv::field("ParentLogoImageTag", &EmbyItem::ParentLogoImageTag),
            kv::field("ParentLogoItemId", &EmbyItem::ParentLogoItemId),
            kv::field("ImagesCustom", &EmbyItem::ImagesCustom),
            kv::field("UserData", &EmbyItem::UserData),
            kv::field("SeriesName", &EmbyItem::SeriesName),
            kv::field("ParentIndexNumber", &EmbyItem::ParentIndexNumber),
            kv::field("IndexNumber", &EmbyItem::IndexNumber),
            kv::field("IndexNumberEnd", &EmbyItem::IndexNumberEnd),
            kv::field("CommunityRating", &EmbyItem::CommunityRating),
            kv::field("EndDate", &EmbyItem::EndDate),
            kv::field("PremiereDate", &EmbyItem::PremiereDate),
            kv::field("Children", &EmbyItem::Children)};
    }

    static EmbyItem fromJson(const kv::Json &json) { return kv::fromJson<EmbyItem>(json); }
    kv::Json toJson() const { return kv::toJson(*this); }

    QVariant readName() const;
    QVariant readOriginalTitle() const;
    QVariant readServerId() const;
    QVariant readServerName() const;
    QVariant readServerRemark() const;
    QVariant readId() const;
    QVariant readEtag() const;
    QVariant readType() const;
    QVariant readPlaylistItemId() const;
    QVariant readDateCreated() const;
    QVariant readPrimaryImageAspectRatio() const;
    QVariant readParentPrimaryImageTag() const;
    QVariant readImageTags() const;
    QVariant readParentThumbImageTag() const;
    QVariant readSeriesPrimaryImageTag() const;
    QVariantList readMediaSources() const;
    QVariantList readExternalUrls() const;
    QVariantList readPeople() const;
    QVariantList readStudios() const;
    QVariantList readGenreItems() const;
    QVariant readCommunityRating() const;
    QVariant readSeriesId() const;
    QVariant readRecursiveItemCount() const;
    QVariant readSeriesCount() const;
    QVariant readChildCount() const;
    QVariant readMovieCount() const;
    QVariant readParentId() const;
    QVariant readEndDate() const;
    QVariant readPremiereDate() const;
    QVariant readSortName() const;
    QVariant readForcedSortName() const;
    QVariant readSeasonId() const;
    QVariant readMediaType() const;
    QVariant readOverview() const;
    QVariant readOfficialRating() const;
    QVariant readRunTimeTicks() const;
    QVariant readIndexNumber() const;
    QVariant readIndexNumberEnd() const;
    QVariant readSeriesName() const;
    QStringList readProductionLocations() const;
    QStringList readParentBackdropImageTags() const;
    QStringList readBackdropImageTags() const;
    QVariant readParentBackdropItemId() const;
    QVariant readSeriesThumbImageTag() const;
    QVariant readParentThumbItemId() const;
    QVariant readParentLogoImageTag() const;
    QVariant readParentLogoItemId() const;
    QVariant readProductionYear() const;
    QVariant readCollectionType() const;
    QVariant readParentIndexNumber() const;
    QVariant readImagesCustom() const;
    QVariant readUserData() const;
    QVariantList readChildren() const;

    friend bool operator==(const EmbyItem &, const EmbyItem &) = default;
};

Q_DECLARE_METATYPE(UserData)
Q_DECLARE_METATYPE(Person)
Q_DECLARE_METATYPE(GenreItem)
Q_DECLARE_METATYPE(ExternalUrl)
Q_DECLARE_METATYPE(ImagesCustom)
Q_DECLARE_METATYPE(EmbyItem)
