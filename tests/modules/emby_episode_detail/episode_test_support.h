#pragma once

// What the episode page tests share: the store and server helpers of the home page tests,
// the episode route on the router, and fixtures of an episode of a season served by the
// fake Emby server.

#include "emby_home_test_support.h"

#include "bindings/emby_episode_detail_binding.h"
#include "controllers/emby_episode_detail_controller.h"
#include "controllers/emby_favorite_controller.h"
#include "api/emby_api.h"
#include "api/play_api.h"
#include "router/callback.h"

#include <QObject>
#include <QVariant>

namespace episodetest {

using namespace embyhometest;

inline const QByteArray kItemPath = kUserPath + "/Items/e2";
inline const QByteArray kEpisodesPath = "/emby/Shows/s1/Episodes";
inline const QByteArray kPlaybackPath = "/emby/Items/e2/PlaybackInfo";

inline kv::Json fixtureJson(const QString &name)
{
    return kv::parse(kvtest::FakeEmbyServer::fixture(name));
}

inline QByteArray dump(const kv::Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// The episode e2 of season se1, in two versions; the season's three episodes; e2's
// playback information. Toggles answer with empty user data.
inline void serveEpisode(kvtest::FakeEmbyServer &fake)
{
    fake.on("GET", kItemPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_detail.json")));
    fake.on("GET", kEpisodesPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_season.json")));
    fake.on("POST", kPlaybackPath, kvtest::FakeResponse::fixture(QStringLiteral("episode_playback_info.json")));
    fake.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::json("{\"IsFavorite\":true}"));
    fake.on("POST", kUserPath + "/PlayedItems/*", kvtest::FakeResponse::json("{\"Played\":true}"));
    fake.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::json("{\"Items\":[]}"));
}

inline kv::RouteDef episodeRoute(const QUrl &page = QUrl(QStringLiteral("qrc:/none.qml")))
{
    return {QStringLiteral("/emby-episode-detail"), std::make_shared<EmbyEpisodeDetailBinding>(), page,
            kv::Transition::Standard, {}};
}

inline EmbyItem episodeFixture()
{
    return EmbyItem::fromJson(fixtureJson(QStringLiteral("episode_detail.json")));
}

} // namespace episodetest
