/*
 * Turns an EmbyItem into the image addresses, texts and numbers a card shows, and into the route a
 * tap opens. Free functions in mediacard do the work and keep no state; the MediaCard methods give
 * QML access to them. Addresses are picked first and get their width afterwards, while taps that
 * navigate end in a Router::toNamed call that carries the whole item as the media argument.
 */
#include "media_card_info.h"

#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "router/router.h"
#include "util/image_url.h"

#include <QUrl>

#include <algorithm>
#include <climits>

namespace mediacard {

namespace {

QString formatted(const QString &url, double width)
{
    // The width is cut to a whole number: 180.7 becomes 180.
    return formatImageUrl(url, qint64(width));
}

QVariantMap mediaArgument(const EmbyItem &item)
{
    return {{routes::arg::media, QVariant::fromValue(item)}};
}

bool isEpisode(const EmbyItem &item)
{
    return item.Type == QStringLiteral("Episode");
}

bool isMovie(const EmbyItem &item)
{
    return item.Type == QStringLiteral("Movie");
}

void openDetail(const EmbyItem &item)
{
    // The id is part of the route name here; a missing id leaves the bare prefix.
    kv::Router::instance().toNamed(routes::embyMediaDetailPrefix + item.Id.value_or(QString()), {},
                                   mediaArgument(item), false);
}

void openEpisode(const QString &name, const EmbyItem &item)
{
    // Unlike on the detail page, the id goes in as a route parameter and the name stays the same
    // for each episode.
    kv::Router::instance().toNamed(name, {{routes::param::id, item.Id.value_or(QString())}}, mediaArgument(item),
                                   false);
}

} // namespace

QString portraitAddress(const EmbyItem &item)
{
    return item.ImagesCustom ? item.ImagesCustom->primary : QString();
}

QString landscapeAddress(const EmbyItem &item)
{
    const ImagesCustom images = item.ImagesCustom.value_or(ImagesCustom{});
    if (isEpisode(item)) {
        // A missing ratio counts as 0 and so selects the backdrop; 1.78 selects the primary image.
        // An episode has no second choice: if the selected address is empty, so is the result.
        const double ratio = item.PrimaryImageAspectRatio ? item.PrimaryImageAspectRatio->toDouble() : 0.0;
        return ratio >= 1 ? images.primary : images.backdrop;
    }
    return images.backdrop.isEmpty() ? images.primary : images.backdrop;
}

QString portraitImage(const EmbyItem &item, double width)
{
    return formatted(portraitAddress(item), width);
}

QString landscapeImage(const EmbyItem &item, double width)
{
    return formatted(landscapeAddress(item), width);
}

int unplayedCount(const EmbyItem &item)
{
    if (!item.UserData || !item.UserData->UnplayedItemCount)
        return -1;
    // The clamp runs on 64 bits before the narrowing to int, so a huge count becomes INT_MAX
    // instead of wrapping. A negative count becomes 0 and can't be mistaken for the -1 that means
    // no count.
    return int(std::clamp<qint64>(*item.UserData->UnplayedItemCount, 0, INT_MAX));
}

double playedFraction(const EmbyItem &item)
{
    if (!item.UserData || !item.UserData->PlayedPercentage)
        return -1;
    // 45 gives 0.45 and 120 gives 1; the lower bound keeps a negative percentage from looking like
    // the -1 above.
    return std::clamp(*item.UserData->PlayedPercentage / 100.0, 0.0, 1.0);
}

bool played(const EmbyItem &item)
{
    return item.UserData && item.UserData->Played.value_or(false);
}

QString ratingText(const EmbyItem &item)
{
    if (!item.CommunityRating)
        return {};
    return QString::number(item.CommunityRating->toDouble(), 'f', 1);
}

QString yearText(const EmbyItem &item)
{
    return item.ProductionYear ? QString::number(*item.ProductionYear) : kv::tr(QStringLiteral("None"));
}

QString landscapeTitle(const EmbyItem &item)
{
    if (isMovie(item))
        return item.Name.value_or(QString());
    // Only an absent series name falls back to the item's name; one that is present but empty is
    // used as it is.
    return item.SeriesName.value_or(item.Name.value_or(QString()));
}

QString landscapeSubtitle(const EmbyItem &item)
{
    if (isMovie(item))
        return yearText(item);
    QString numbers;
    // The tests ask whether a number is present, not whether it is above zero: season 0, episode 2
    // gives "S0E2".
    if (item.ParentIndexNumber)
        numbers += QLatin1Char('S') + QString::number(*item.ParentIndexNumber);
    if (item.IndexNumber)
        numbers += QLatin1Char('E') + QString::number(*item.IndexNumber);
    const QString name = item.Name.value_or(QString());
    return numbers.isEmpty() ? name : numbers + QStringLiteral(" - ") + name;
}

void openPortrait(const EmbyItem &item)
{
    if (isEpisode(item))
        openEpisode(routes::embyEpisodeDetail, item);
    else
        openDetail(item);
}

void openSearchResult(const EmbyItem &item)
{
    openDetail(item);
}

bool openLandscape(const EmbyItem &item, bool episodeInPlace)
{
    if (!isEpisode(item)) {
        openDetail(item);
        return true;
    }
    // Only episodes get this far. The caller must act on false, since nothing has been opened.
    if (episodeInPlace)
        return false;
    // The id goes into the name, so only a request for the very page on top is a duplicate.
    const QString name = QStringLiteral("emby-episode-detail?id=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(item.Id.value_or(QString())));
    // The id was percent-encoded for the query: "a&b" becomes "a%26b", so the ampersand can't end
    // the value early.
    kv::Router::instance().toNamed(name, {}, mediaArgument(item), true);
    return true;
}

} // namespace mediacard

QString MediaCard::portraitImage(const EmbyItem &item, double width) const
{
    return mediacard::portraitImage(item, width);
}

QString MediaCard::landscapeImage(const EmbyItem &item, double width) const
{
    return mediacard::landscapeImage(item, width);
}

QString MediaCard::landscapeAddress(const EmbyItem &item) const
{
    return mediacard::landscapeAddress(item);
}

QString MediaCard::ratingText(const EmbyItem &item) const
{
    return mediacard::ratingText(item);
}

QString MediaCard::yearText(const EmbyItem &item) const
{
    return mediacard::yearText(item);
}

QString MediaCard::landscapeTitle(const EmbyItem &item) const
{
    return mediacard::landscapeTitle(item);
}

QString MediaCard::landscapeSubtitle(const EmbyItem &item) const
{
    return mediacard::landscapeSubtitle(item);
}

int MediaCard::unplayedCount(const EmbyItem &item) const
{
    return mediacard::unplayedCount(item);
}

double MediaCard::playedFraction(const EmbyItem &item) const
{
    return mediacard::playedFraction(item);
}

bool MediaCard::played(const EmbyItem &item) const
{
    return mediacard::played(item);
}

bool MediaCard::isEpisode(const EmbyItem &item) const
{
    return item.Type == QStringLiteral("Episode");
}

void MediaCard::openPortrait(const EmbyItem &item) const
{
    mediacard::openPortrait(item);
}

void MediaCard::openSearchResult(const EmbyItem &item) const
{
    mediacard::openSearchResult(item);
}

bool MediaCard::openLandscape(const EmbyItem &item, bool episodeInPlace) const
{
    return mediacard::openLandscape(item, episodeInPlace);
}
