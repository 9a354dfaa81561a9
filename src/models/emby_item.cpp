#include "emby_item.h"

#include "qml_value.h"

namespace {

thread_local int itemListDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++itemListDepth; }
    ~DepthGuard() { --itemListDepth; }
};

} // namespace

std::vector<EmbyItem> kv::JsonValue<std::vector<EmbyItem>>::read(const Json &v)
{
    const DepthGuard guard;
    if (!v.is_array())
        detail::fail(nullptr, "list", v);
    if (itemListDepth > maxDepth && !v.empty())
        throw JsonError("invalid nesting: items deeper than " + std::to_string(maxDepth) + " levels");
    std::vector<EmbyItem> items;
    items.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            items.push_back(JsonValue<EmbyItem>::read(v[i]));
        } catch (JsonError &error) {
            detail::prefixError(error, std::to_string(i).c_str());
            throw;
        }
    }
    return items;
}

kv::Json kv::JsonValue<std::vector<EmbyItem>>::write(const std::vector<EmbyItem> &items)
{
    Json array = Json::array();
    for (const auto &item : items)
        array.push_back(JsonValue<EmbyItem>::write(item));
    return array;
}

QVariant UserData::readRating() const { return qml::value(Rating); }
QVariant UserData::readPlayedPercentage() const { return qml::value(PlayedPercentage); }
QVariant UserData::readUnplayedItemCount() const { return qml::value(UnplayedItemCount); }
QVariant UserData::readPlaybackPositionTicks() const { return qml::value(PlaybackPositionTicks); }
QVariant UserData::readPlayCount() const { return qml::value(PlayCount); }
QVariant UserData::readIsFavorite() const { return qml::value(IsFavorite); }
QVariant UserData::readLastPlayedDate() const { return qml::value(LastPlayedDate); }
QVariant UserData::readPlayed() const { return qml::value(Played); }

QVariant Person::readName() const { return qml::value(Name); }
QVariant Person::readId() const { return qml::value(Id); }
QVariant Person::readRole() const { return qml::value(Role); }
QVariant Person::readType() const { return qml::value(Type); }
QVariant Person::readPrimaryImageTag() const { return qml::value(PrimaryImageTag); }
QVariant Person::readUserData() const { return qml::value(UserData); }

QVariant GenreItem::readName() const { return qml::value(Name); }
QVariant GenreItem::readId() const { return qml::value(Id); }

QVariant ExternalUrl::readName() const { return qml::value(Name); }
QVariant ExternalUrl::readUrl() const { return qml::value(Url); }

QString ImagesCustom::readPrimary() const { return primary; }
QString ImagesCustom::readBackdrop() const { return backdrop; }
QString ImagesCustom::readLogo() const { return logo; }
QString ImagesCustom::readThumb() const { return thumb; }
QString ImagesCustom::readBanner() const { return banner; }

QVariant EmbyItem::readName() const { return qml::value(Name); }
QVariant EmbyItem::readOriginalTitle() const { return qml::value(OriginalTitle); }
QVariant EmbyItem::readServerId() const { return qml::value(ServerId); }
QVariant EmbyItem::readServerName() const { return qml::value(ServerName); }
QVariant EmbyItem::readServerRemark() const { return qml::value(ServerRemark); }
QVariant EmbyItem::readId() const { return qml::value(Id); }
QVariant EmbyItem::readEtag() const { return qml::value(Etag); }
QVariant EmbyItem::readType() const { return qml::value(Type); }
QVariant EmbyItem::readPlaylistItemId() const { return qml::value(PlaylistItemId); }
QVariant EmbyItem::readDateCreated() const { return qml::value(DateCreated); }
QVariant EmbyItem::readPrimaryImageAspectRatio() const { return qml::value(PrimaryImageAspectRatio); }
QVariant EmbyItem::readParentPrimaryImageTag() const { return qml::value(ParentPrimaryImageTag); }
QVariant EmbyItem::readImageTags() const { return qml::value(ImageTags); }
QVariant EmbyItem::readParentThumbImageTag() const { return qml::value(ParentThumbImageTag); }
QVariant EmbyItem::readSeriesPrimaryImageTag() const { return qml::value(SeriesPrimaryImageTag); }
QVariantList EmbyItem::readMediaSources() const { return qml::list(MediaSources); }
QVariantList EmbyItem::readExternalUrls() const { return qml::list(ExternalUrls); }
QVariantList EmbyItem::readPeople() const { return qml::list(People); }
QVariantList EmbyItem::readStudios() const { return qml::list(Studios); }
QVariantList EmbyItem::readGenreItems() const { return qml::list(GenreItems); }
QVariant EmbyItem::readCommunityRating() const { return qml::value(CommunityRating); }
QVariant EmbyItem::readSeriesId() const { return qml::value(SeriesId); }
QVariant EmbyItem::readRecursiveItemCount() const { return qml::value(RecursiveItemCount); }
QVariant EmbyItem::readSeriesCount() const { return qml::value(SeriesCount); }
QVariant EmbyItem::readChildCount() const { return qml::value(ChildCount); }
QVariant EmbyItem::readMovieCount() const { return qml::value(MovieCount); }
QVariant EmbyItem::readParentId() const { return qml::value(ParentId); }
QVariant EmbyItem::readEndDate() const { return qml::value(EndDate); }
QVariant EmbyItem::readPremiereDate() const { return qml::value(PremiereDate); }
QVariant EmbyItem::readSortName() const { return qml::value(SortName); }
QVariant EmbyItem::readForcedSortName() const { return qml::value(ForcedSortName); }
QVariant EmbyItem::readSeasonId() const { return qml::value(SeasonId); }
QVariant EmbyItem::readMediaType() const { return qml::value(MediaType); }
QVariant EmbyItem::readOverview() const { return qml::value(Overview); }
QVariant EmbyItem::readOfficialRating() const { return qml::value(OfficialRating); }
QVariant EmbyItem::readRunTimeTicks() const { return qml::value(RunTimeTicks); }
QVariant EmbyItem::readIndexNumber() const { return qml::value(IndexNumber); }
QVariant EmbyItem::readIndexNumberEnd() const { return qml::value(IndexNumberEnd); }
QVariant EmbyItem::readSeriesName() const { return qml::value(SeriesName); }
QStringList EmbyItem::readProductionLocations() const { return ProductionLocations; }
QStringList EmbyItem::readParentBackdropImageTags() const { return ParentBackdropImageTags; }
QStringList EmbyItem::readBackdropImageTags() const { return BackdropImageTags; }
QVariant EmbyItem::readParentBackdropItemId() const { return qml::value(ParentBackdropItemId); }
QVariant EmbyItem::readSeriesThumbImageTag() const { return qml::value(SeriesThumbImageTag); }
QVariant EmbyItem::readParentThumbItemId() const { return qml::value(ParentThumbItemId); }
QVariant EmbyItem::readParentLogoImageTag() const { return qml::value(ParentLogoImageTag); }
QVariant EmbyItem::readParentLogoItemId() const { return qml::value(ParentLogoItemId); }
QVariant EmbyItem::readProductionYear() const { return qml::value(ProductionYear); }
QVariant EmbyItem::readCollectionType() const { return qml::value(CollectionType); }
QVariant EmbyItem::readParentIndexNumber() const { return qml::value(ParentIndexNumber); }
QVariant EmbyItem::readImagesCustom() const { return qml::value(ImagesCustom); }
QVariant EmbyItem::readUserData() const { return qml::value(UserData); }
QVariantList EmbyItem::readChildren() const { return qml::list(Children); }
