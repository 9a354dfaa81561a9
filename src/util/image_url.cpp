/*
 * Builds image addresses from a server and an item. Each getter for a kind of image lists pairs of
 * tag and id in order of preference, firstImage() picks one, and getImageUrl() joins the origin,
 * the encoded path and the query. An empty string means there is no image. formatImageUrl() later
 * appends a width to a finished address, which relies on the query already being there.
 */
#include "image_url.h"

#include "address.h"

#include <QUrl>

#include <array>
#include <utility>

namespace {

// Form encoding of a query value: unreserved characters stay, a space becomes "+".
QString formEncode(const QString &value)
{
    // A literal plus is already "%2B" at this point, so only spaces turn into "+": "a+b c" gives
    // "a%2Bb+c".
    QByteArray encoded = QUrl::toPercentEncoding(value);
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

QString origin(const Server &server)
{
    // Nothing is checked here: an absent scheme or host simply leaves its part of the address
    // empty.
    return addressOf(server.scheme.value_or(QString()), server.host.value_or(QString()), server.port,
                     PortShown::UnlessDefault);
}

// A path segment: anything outside the segment's own characters is percent-encoded, so an id
// cannot add segments, a query or a fragment.
QString pathSegment(const QString &segment)
{
    // The slash, question mark, hash and percent sign are not in the list, so "a/b?c" becomes
    // "a%2Fb%3Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!$&'()*+,;=:@"));
}

QString withQuery(QString url, const std::vector<std::pair<const char *, QString>> &pairs)
{
    // With no pairs the url comes back without a question mark.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        url += QLatin1Char(i == 0 ? '?' : '&');
        url += QLatin1String(pairs[i].first) + QLatin1Char('=') + formEncode(pairs[i].second);
    }
    return url;
}

// Holds references, not copies: the item and any holder must outlive the candidate. The getters
// below use it only within the single call to firstImage().
struct Candidate
{
    const std::optional<QString> &tag;
    const std::optional<QString> &id;
};

// The first present tag wins; its id must be there too.
template<std::size_t N>
QString firstImage(const Server &server, ImageType type, const std::array<Candidate, N> &candidates)
{
    for (const auto &candidate : candidates) {
        if (!candidate.tag)
            continue;
        // A tag without its id ends the search, even if a later candidate is complete. Only
        // presence counts, so an empty tag is taken as well.
        if (!candidate.id)
            return {};
        // Quality and tag are both set, so an address from here has a query and formatImageUrl()
        // can extend it.
        return getImageUrl(server, *candidate.id, {.quality = 100, .tag = *candidate.tag, .type = type});
    }
    return {};
}

const std::optional<QString> &firstTag(const QStringList &tags, std::optional<QString> &holder)
{
    // A list has no optional to refer to, so the caller lends one. The returned reference is valid
    // as long as that holder is, and until it is filled again.
    holder = tags.isEmpty() ? std::nullopt : std::optional<QString>(tags.first());
    return holder;
}

const std::optional<QString> &tagOf(const std::optional<ImageTags> &tags, std::optional<QString> ImageTags::*kind)
{
    // The static gives absent tags something lasting to refer to. Both branches below are const
    // lvalues of one type, so the result is a reference and not a dangling temporary.
    static const std::optional<QString> none;
    return tags ? (*tags).*kind : none;
}

} // namespace

QString imageTypeName(ImageType type)
{
    switch (type) {
    case ImageType::primary:
        return QStringLiteral("primary");
    case ImageType::backdrop:
        return QStringLiteral("backdrop");
    case ImageType::logo:
        return QStringLiteral("logo");
    case ImageType::thumb:
        return QStringLiteral("thumb");
    case ImageType::banner:
        return QStringLiteral("banner");
    }
    // Reached only by a value outside the enumeration, for instance from a cast.
    return {};
}

QString capitalizeFirstLetter(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1);
}

QString imageOrigin(const Server &server)
{
    return origin(server);
}

QString getImageUrl(const Server &server, const QString &id, const ImageProps &props)
{
    return getImageUrl(origin(server), id, props);
}

QString getImageUrl(const QString &imageOrigin, const QString &id, const ImageProps &props)
{
    // Absent properties add no pair; the order in the address is maxWidth, quality, tag.
    std::vector<std::pair<const char *, QString>> pairs;
    if (props.maxWidth)
        pairs.emplace_back("maxWidth", QString::number(*props.maxWidth));
    if (props.quality)
        pairs.emplace_back("quality", QString::number(*props.quality));
    if (props.tag)
        pairs.emplace_back("tag", *props.tag);
    // The type name is stored in lower case and capitalised for the path: backdrop gives
    // "/Images/Backdrop".
    const QString path = QStringLiteral("/emby/Items/") + pathSegment(id) + QStringLiteral("/Images/")
                         + capitalizeFirstLetter(imageTypeName(props.type));
    return withQuery(imageOrigin + path, pairs);
}

QString getPrimaryImage(const Server &server, const EmbyItem &item)
{
    // The item's own image comes first, then the parent's, then the series'. Each tag must stand
    // beside the id of the entry it belongs to.
    return firstImage(server, ImageType::primary,
                      std::array<Candidate, 3>{{{tagOf(item.ImageTags, &ImageTags::Primary), item.Id},
                                                {item.ParentPrimaryImageTag, item.ParentId},
                                                {item.SeriesPrimaryImageTag, item.SeriesId}}});
}

QString getBackdropImage(const Server &server, const EmbyItem &item)
{
    // Two holders, because both candidates exist at the same time; with a shared one the second
    // call would overwrite the first tag.
    std::optional<QString> own, parent;
    return firstImage(server, ImageType::backdrop,
                      std::array<Candidate, 2>{{{firstTag(item.BackdropImageTags, own), item.Id},
                                                {firstTag(item.ParentBackdropImageTags, parent),
                                                 item.ParentBackdropItemId}}});
}

QString getLogoImage(const Server &server, const EmbyItem &item)
{
    return firstImage(server, ImageType::logo,
                      std::array<Candidate, 2>{{{tagOf(item.ImageTags, &ImageTags::Logo), item.Id},
                                                {item.ParentLogoImageTag, item.ParentLogoItemId}}});
}

QString getThumbImage(const Server &server, const EmbyItem &item)
{
    return firstImage(server, ImageType::thumb,
                      std::array<Candidate, 3>{{{tagOf(item.ImageTags, &ImageTags::Thumb), item.Id},
                                                {item.ParentThumbImageTag, item.ParentThumbItemId},
                                                {item.SeriesThumbImageTag, item.SeriesId}}});
}

QString getBannerImage(const Server &server, const EmbyItem &item)
{
    // A banner has no fallback: without its own tag the item gets an empty address.
    return firstImage(server, ImageType::banner,
                      std::array<Candidate, 1>{{{tagOf(item.ImageTags, &ImageTags::Banner), item.Id}}});
}

QString getAvatarUrl(const Server &server)
{
    const QString path =
        QStringLiteral("/emby/Users/") + pathSegment(server.userId.value_or(QString())) + QStringLiteral("/Images/Primary");
    // The tag parameter is written even when the server has no imageTag, then as "tag=".
    return withQuery(origin(server) + path, {{"tag", server.imageTag.value_or(QString())}});
}

QString formatImageUrl(const QString &url, qint64 width)
{
    if (url.isEmpty())
        return {};
    // The steps must stay in ascending order, as the first one large enough wins: 400 stays 400,
    // 401 becomes 540, 2000 matches none and is kept. Zero or a negative width becomes 400.
    for (const qint64 step : {400, 540, 1080, 1920}) {
        if (step >= width) {
            width = step;
            break;
        }
    }
    return url + QStringLiteral("&maxWidth=") + QString::number(width);
}

ImagesCustom ImagesCustom::builder(const EmbyItem &item, const Server &server)
{
    // Each kind is looked up on its own, so some may be empty while others are set. Designated
    // initializers must follow the order in which the fields are declared.
    return {.primary = getPrimaryImage(server, item),
            .backdrop = getBackdropImage(server, item),
            .logo = getLogoImage(server, item),
            .thumb = getThumbImage(server, item),
            .banner = getBannerImage(server, item)};
}
