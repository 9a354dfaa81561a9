#pragma once

// What the media detail tests share: the settings service on a store in a temporary home,
// a saved server on the fake Emby server, item answers built from a few values, and the
// detail route opened with its controller registered under the item's id.

#include "emby_home_test_support.h"

#include "bindings/emby_media_detail_binding.h"
#include "controllers/emby_favorite_controller.h"
#include "controllers/emby_media_detail_controller.h"

#include "api/play_api.h"

namespace detailtest {

using namespace embyhometest;

inline QByteArray itemPath(const QByteArray &id)
{
    return kUserPath + "/Items/" + id;
}

inline QByteArray playbackPath(const QByteArray &id)
{
    return "/emby/Items/" + id + "/PlaybackInfo";
}

// One source's JSON: name, container, and streams given as (type, title) pairs.
inline kv::Json source(const QString &id, const QString &name, const QString &container,
                       const QList<std::pair<QString, QString>> &streams = {})
{
    kv::Json s = {{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"Container", container.toStdString()},
                  {"Path", "/media/" + id.toStdString() + ".mkv"}, {"Size", 1048576}, {"Bitrate", 8000000}};
    kv::Json list = kv::Json::array();
    int index = 0;
    for (const auto &[type, title] : streams)
        list.push_back({{"Type", type.toStdString()}, {"DisplayTitle", title.toStdString()},
                        {"Title", title.toStdString()}, {"Index", index++}});
    s["MediaStreams"] = list;
    return s;
}

inline kv::Json film(const QString &id, kv::Json sources = kv::Json::array(), kv::Json userData = nullptr)
{
    kv::Json j = {{"Name", "Film " + id.toStdString()}, {"OriginalTitle", "Original " + id.toStdString()},
                  {"Id", id.toStdString()}, {"Type", "Movie"}, {"MediaType", "Video"},
                  {"RunTimeTicks", 72000000000LL}, {"MediaSources", sources}};
    if (!userData.is_null())
        j["UserData"] = userData;
    return j;
}

inline kv::Json series(const QString &id)
{
    return {{"Name", "Series " + id.toStdString()}, {"SeriesName", "Show " + id.toStdString()},
            {"Id", id.toStdString()}, {"Type", "Series"}, {"UserData", {{"IsFavorite", false}, {"Played", false}}}};
}

// Playback info whose sources mirror the item's: DirectStreamUrl "/videos/<id>/stream".
inline kv::Json playback(const kv::Json &sources)
{
    kv::Json list = kv::Json::array();
    for (const auto &s : sources) {
        kv::Json p = s;
        p["DirectStreamUrl"] = "/videos/" + s["Id"].get<std::string>() + "/stream";
        list.push_back(p);
    }
    return {{"MediaSources", list}, {"PlaySessionId", "session-1"}};
}

inline QByteArray dumped(const kv::Json &j)
{
    return QByteArray::fromStdString(kv::dump(j));
}

inline kv::RouteDef detailRoute()
{
    return {QStringLiteral("/emby-media-detail/:id"), std::make_shared<EmbyMediaDetailBinding>(),
            QUrl(QStringLiteral("qrc:/none.qml")), kv::Transition::Standard, {}};
}

// Opens the detail route for `id` and makes the controller its binding registered, as the
// page's build does. The wait ends when the state leaves loading; a .strm probe may follow,
// and its tests wait for its requests.
inline EmbyMediaDetailController *openDetail(const QString &id, const std::optional<EmbyItem> &media = std::nullopt,
                                             bool waitForLoad = true)
{
    QVariantMap arguments;
    if (media)
        arguments.insert(QStringLiteral("media"), QVariant::fromValue(*media));
    if (!kv::Router::instance().toNamed(QStringLiteral("/emby-media-detail/") + id, {}, arguments))
        return nullptr;
    auto *controller = kv::Registry::instance().find<EmbyMediaDetailController>(id);
    if (waitForLoad && !waitLoadEnded(controller))
        return nullptr;
    return controller;
}

inline int requestsWith(const kvtest::FakeEmbyServer &fake, const QByteArray &path, const QString &key,
                        const QString &value)
{
    int n = 0;
    for (const auto &r : fake.requestsTo(path)) {
        if (QUrlQuery(QString::fromUtf8(r.query())).queryItemValue(key) == value)
            ++n;
    }
    return n;
}

} // namespace detailtest
