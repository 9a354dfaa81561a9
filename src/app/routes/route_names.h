#pragma once

// Route names and the names of their parameters and arguments: a contract between the
// screens. Header only, so any module can use it without linking the route table.

#include <QLatin1String>

namespace routes {

inline constexpr QLatin1String home{"/home"};
inline constexpr QLatin1String saveServer{"/save-server"};
inline constexpr QLatin1String selectIcon{"/select-icon"};
inline constexpr QLatin1String setting{"/setting"};
inline constexpr QLatin1String serverSetting{"/server-setting"};
inline constexpr QLatin1String librarySetting{"/library-setting"};
inline constexpr QLatin1String playerSetting{"/player-setting"};
inline constexpr QLatin1String mpvSetting{"/mpv-setting"};
inline constexpr QLatin1String subtitleSetting{"/subtitle-setting"};
inline constexpr QLatin1String syncSetting{"/sync-setting"};
inline constexpr QLatin1String resetSetting{"/reset-setting"};
inline constexpr QLatin1String about{"/about"};
inline constexpr QLatin1String embyHome{"/emby-home"};
// Opened as embyMediaDetailPrefix + the item's id.
inline constexpr QLatin1String embyMediaDetail{"/emby-media-detail/:id"};
inline constexpr QLatin1String embyMediaDetailPrefix{"/emby-media-detail/"};
inline constexpr QLatin1String embySearch{"/emby-search"};
inline constexpr QLatin1String embyFavorite{"/emby-favorite"};
inline constexpr QLatin1String embySeason{"/emby-season"};
inline constexpr QLatin1String embyEpisodeDetail{"/emby-episode-detail"};
inline constexpr QLatin1String player{"/player"};
inline constexpr QLatin1String embyLibrary{"/emby-library"};
inline constexpr QLatin1String embyLibraryItem{"/emby-library-item"};
inline constexpr QLatin1String globalSearch{"/global-search"};
inline constexpr QLatin1String embyMine{"/emby-mine"};
inline constexpr QLatin1String embyLibrarySetting{"/emby-library-setting"};
inline constexpr QLatin1String embyChangePassword{"/emby-change-password"};
inline constexpr QLatin1String embyMirror{"/emby-mirror"};
inline constexpr QLatin1String embyPeopleDetail{"/emby-people-detail"};
inline constexpr QLatin1String screencast{"/screencast"};
inline constexpr QLatin1String fvpPlayer{"/fvp-player"};

// Route parameters: texts.
namespace param {
// Item of a detail, episode or season page; person of the person page (required there).
inline constexpr QLatin1String id{"id"};
inline constexpr QLatin1String title{"title"};
inline constexpr QLatin1String type{"type"};
inline constexpr QLatin1String parentId{"parentId"};
inline constexpr QLatin1String genreIds{"genreIds"};
inline constexpr QLatin1String personIds{"personIds"};
inline constexpr QLatin1String filter{"filter"};
// "/emby-library-item": the item types to list, as the server spells them ("Episode").
inline constexpr QLatin1String includeItemTypes{"includeItemTypes"};
} // namespace param

// Route arguments: objects, passed as they are.
namespace arg {
// "/emby-home": the Server to show.
inline constexpr QLatin1String server{"server"};
// An EmbyItem (detail, episode and season pages) or a SelectedMedia (players, cast screen).
inline constexpr QLatin1String media{"media"};
// "/emby-people-detail": the Person.
inline constexpr QLatin1String person{"person"};

// The players ("/player", "/fvp-player").
inline constexpr QLatin1String playerSetting{"playerSetting"};
inline constexpr QLatin1String site{"site"};
// The players' spelling; the cast screen spells it playbackInfo.
inline constexpr QLatin1String playBackinfo{"playBackinfo"};
inline constexpr QLatin1String episodes{"episodes"};
inline constexpr QLatin1String onBack{"onBack"};
// "/player" only; no screen passes it.
inline constexpr QLatin1String enableLibass{"enableLibass"};

// The cast screen ("/screencast"), besides media and onBack.
inline constexpr QLatin1String url{"url"};
inline constexpr QLatin1String title{"title"};
inline constexpr QLatin1String playbackInfo{"playbackInfo"};
} // namespace arg

} // namespace routes
