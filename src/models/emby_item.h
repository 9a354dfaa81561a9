#pragma once

#include "image_tags.h"
#include "json/json.h"
#include "media_source.h"
#include "record_fields.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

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

// clang-format off

// "Rating": the server declares a decimal.
#define KV_USER_DATA_FIELDS(X)                                      \
    /* member type                QML type  name */                 \
    X(std::optional<kv::Number>,  double,   Rating)                 \
    X(std::optional<double>,      double,   PlayedPercentage)       \
    X(std::optional<qint64>,      int,      UnplayedItemCount)      \
    X(std::optional<qint64>,      qint64,   PlaybackPositionTicks)  \
    X(std::optional<qint64>,      int,      PlayCount)              \
    X(std::optional<bool>,        bool,     Played)                 \
    X(std::optional<bool>,        bool,     IsFavorite)             \
    X(std::optional<QString>,     QString,  LastPlayedDate)

// clang-format on

// The signed-in user's state of an item.
struct UserData
{
    Q_GADGET
    QML_VALUE_TYPE(userData)
    KV_RECORD(UserData, KV_USER_DATA_FIELDS)
};
// clang-format off

#define KV_PERSON_FIELDS(X)                                      \
    /* member type                QML type     name */           \
    X(std::optional<QString>,     QString,     Name)             \
    X(std::optional<QString>,     QString,     Id)               \
    X(std::optional<QString>,     QString,     Role)             \
    X(std::optional<QString>,     QString,     Type)             \
    X(std::optional<QString>,     QString,     PrimaryImageTag)  \
    X(std::optional<::UserData>,  ::UserData,  UserData)

// clang-format on

// A person of the cast or crew; also the answer of the person requests.
struct Person
{
    Q_GADGET
    QML_VALUE_TYPE(person)
    KV_RECORD(Person, KV_PERSON_FIELDS)
};
KV_RECORD_LIST(Person)

// clang-format off

#define KV_GENRE_ITEM_FIELDS(X)                   \
    /* member type             QML type  name */  \
    X(std::optional<QString>,  QString,  Name)    \
    X(std::optional<qint64>,   qint64,   Id)

// clang-format on

// A genre or a studio.
struct GenreItem
{
    Q_GADGET
    QML_VALUE_TYPE(genreItem)
    KV_RECORD(GenreItem, KV_GENRE_ITEM_FIELDS)
};
KV_RECORD_LIST(GenreItem)

// clang-format off

#define KV_EXTERNAL_URL_FIELDS(X)                 \
    /* member type             QML type  name */  \
    X(std::optional<QString>,  QString,  Name)    \
    X(std::optional<QString>,  QString,  Url)

// clang-format on

// A link to another site.
struct ExternalUrl
{
    Q_GADGET
    QML_VALUE_TYPE(externalUrl)
    KV_RECORD(ExternalUrl, KV_EXTERNAL_URL_FIELDS)
};
KV_RECORD_LIST(ExternalUrl)

// clang-format off

#define KV_IMAGES_CUSTOM_FIELDS(X)                 \
    /* member typeQML type  name */                \
    X(QString,  QString,  primary, kv::Required)   \
    X(QString,  QString,  backdrop, kv::Required)  \
    X(QString,  QString,  logo, kv::Required)      \
    X(QString,  QString,  thumb, kv::Required)     \
    X(QString,  QString,  banner, kv::Required)

// clang-format on

// The five finished image addresses of an item, each "" when the item has no such image.
// Built by the library client, never sent by the server.
struct ImagesCustom
{
    Q_GADGET
    QML_VALUE_TYPE(imagesCustom)
    KV_RECORD(ImagesCustom, KV_IMAGES_CUSTOM_FIELDS)

    // The item's five image addresses on the server it came from.
    static ImagesCustom builder(const EmbyItem &item, const Server &server);
};
// clang-format off

#define KV_EMBY_ITEM_FIELDS(X)                                                             \
    /* member type                    QML type                   name */                   \
    X(std::optional<QString>,         QString,                   Name)                     \
    X(std::optional<QString>,         QString,                   OriginalTitle)            \
    X(std::optional<QString>,         QString,                   ServerId)                 \
    X(std::optional<QString>,         QString,                   ServerName)               \
    X(std::optional<QString>,         QString,                   ServerRemark)             \
    X(std::optional<QString>,         QString,                   SeasonId)                 \
    X(std::optional<QString>,         QString,                   Id)                       \
    X(std::optional<QString>,         QString,                   Etag)                     \
    X(std::optional<QString>,         QString,                   PlaylistItemId)           \
    X(std::optional<kv::DateTime>,    QDateTime,                 DateCreated)              \
    X(std::optional<QString>,         QString,                   Type)                     \
    X(std::optional<QString>,         QString,                   MediaType)                \
    X(std::optional<QString>,         QString,                   OfficialRating)           \
    X(std::optional<QString>,         QString,                   Overview)                 \
    X(std::optional<qint64>,          qint64,                    RunTimeTicks)             \
    X(std::optional<kv::Number>,      double,                    PrimaryImageAspectRatio)  \
    X(std::optional<QString>,         QString,                   ParentPrimaryImageTag)    \
    X(std::optional<::ImageTags>,     ::ImageTags,               ImageTags)                \
    X(std::vector<ExternalUrl>,       std::vector<ExternalUrl>,  ExternalUrls)             \
    X(std::vector<MediaSource>,       std::vector<MediaSource>,  MediaSources)             \
    X(std::vector<Person>,            std::vector<Person>,       People)                   \
    X(std::vector<GenreItem>,         std::vector<GenreItem>,    Studios)                  \
    X(std::vector<GenreItem>,         std::vector<GenreItem>,    GenreItems)               \
    X(std::optional<QString>,         QString,                   SortName)                 \
    X(std::optional<QString>,         QString,                   ForcedSortName)           \
    X(std::optional<QString>,         QString,                   SeriesPrimaryImageTag)    \
    X(std::optional<QString>,         QString,                   SeriesId)                 \
    X(std::optional<qint64>,          int,                       SeriesCount)              \
    X(std::optional<qint64>,          int,                       RecursiveItemCount)       \
    X(std::optional<qint64>,          int,                       ChildCount)               \
    X(std::optional<qint64>,          int,                       MovieCount)               \
    X(std::optional<QString>,         QString,                   ParentId)                 \
    X(std::optional<QString>,         QString,                   CollectionType)           \
    X(std::optional<qint64>,          int,                       ProductionYear)           \
    X(QStringList,                    QStringList,               ParentBackdropImageTags)  \
    X(QStringList,                    QStringList,               ProductionLocations)      \
    X(QStringList,                    QStringList,               BackdropImageTags)        \
    X(std::optional<QString>,         QString,                   ParentBackdropItemId)     \
    X(std::optional<QString>,         QString,                   ParentThumbImageTag)      \
    X(std::optional<QString>,         QString,                   SeriesThumbImageTag)      \
    X(std::optional<QString>,         QString,                   ParentThumbItemId)        \
    X(std::optional<QString>,         QString,                   ParentLogoImageTag)       \
    X(std::optional<QString>,         QString,                   ParentLogoItemId)         \
    X(std::optional<::ImagesCustom>,  ::ImagesCustom,            ImagesCustom)             \
    X(std::optional<::UserData>,      ::UserData,                UserData)                 \
    X(std::optional<QString>,         QString,                   SeriesName)               \
    X(std::optional<qint64>,          int,                       ParentIndexNumber)        \
    X(std::optional<qint64>,          int,                       IndexNumber)              \
    X(std::optional<qint64>,          int,                       IndexNumberEnd)           \
    X(std::optional<kv::Number>,      double,                    CommunityRating)          \
    X(std::optional<kv::DateTime>,    QDateTime,                 EndDate)                  \
    X(std::optional<kv::DateTime>,    QDateTime,                 PremiereDate)             \
    X(std::vector<EmbyItem>,          std::vector<EmbyItem>,     Children)

// clang-format on

// One library item as the server describes it. "ServerName", "ServerRemark", "ImagesCustom" and
// "Children" are set by this program (search across servers, library client, home page).
struct EmbyItem
{
    Q_GADGET
    QML_VALUE_TYPE(embyItem)
    KV_RECORD(EmbyItem, KV_EMBY_ITEM_FIELDS)
};
KV_RECORD_LIST(EmbyItem)

Q_DECLARE_METATYPE(UserData)
Q_DECLARE_METATYPE(Person)
Q_DECLARE_METATYPE(GenreItem)
Q_DECLARE_METATYPE(ExternalUrl)
Q_DECLARE_METATYPE(ImagesCustom)
Q_DECLARE_METATYPE(EmbyItem)
