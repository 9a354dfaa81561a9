#pragma once

// Addresses of the Emby image endpoints: an item's five kinds of image, with the parent and
// the series as fallbacks, the signed-in user's avatar, and a display width for the server
// to scale to. Image requests carry no headers, so these addresses are all the server gets.

#include "models/emby_item.h"
#include "models/server.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

enum class ImageType { primary, backdrop, logo, thumb, banner };

// Parameters of one image address. An empty tag still counts as given ("tag=").
struct ImageProps
{
    std::optional<qint64> maxWidth{};
    std::optional<qint64> quality{};
    std::optional<QString> tag{};
    ImageType type{ImageType::primary};
};

// "primary", "backdrop", ...
QString imageTypeName(ImageType type);
QString capitalizeFirstLetter(const QString &word);

// scheme://host[:port]/emby/Items/{id}/Images/{Kind}[?maxWidth=..&quality=..&tag=..]; the port
// is left out when it is the scheme's default.
QString getImageUrl(const Server &server, const QString &id, const ImageProps &props);
// The same below an origin as imageOrigin gives it.
QString getImageUrl(const QString &imageOrigin, const QString &id, const ImageProps &props);
// scheme://host[:port] of the server's image addresses (no user, no token).
QString imageOrigin(const Server &server);

// The item's image of one kind at quality 100, or "" when neither the item nor its fallbacks
// have a tag for it (or the id that goes with the tag is missing).
QString getPrimaryImage(const Server &server, const EmbyItem &item);
QString getBackdropImage(const Server &server, const EmbyItem &item);
QString getLogoImage(const Server &server, const EmbyItem &item);
QString getThumbImage(const Server &server, const EmbyItem &item);
QString getBannerImage(const Server &server, const EmbyItem &item);

// The signed-in user's picture; callers use it only when the server has an imageTag.
QString getAvatarUrl(const Server &server);

// url + "&maxWidth=" + the width rounded up to 400, 540, 1080 or 1920 (wider passes
// unchanged); "" for an empty url. The url must already have a query.
QString formatImageUrl(const QString &url, qint64 width);

// formatImageUrl for the views: ImageUrl.format(item.ImagesCustom.primary, width).
class ImageUrlHelper : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ImageUrl)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString format(const QString &url, qint64 width) const { return formatImageUrl(url, width); }
};
