/*
 * Builds the route table that start-up hands to the router: each row ties a route name from
 * route_names.h to the QML page it shows, the binding object that goes with it and a transition.
 * The page URLs are constants, a small template turns one row's values into a kv::RouteDef, and
 * routes() lists the rows. app_root.cpp calls it once to find the first route's page and compile
 * it ahead, and again to fill the router, so the table is rebuilt on each call and keeps no state
 * between calls.
 */
#include "app/routes/app_pages.h"

#include "app/routes/route_names.h"
#include "bindings/emby_episode_detail_binding.h"
#include "bindings/emby_favorite_binding.h"
#include "bindings/emby_home_binding.h"
#include "bindings/emby_library_binding.h"
#include "bindings/emby_library_item_binding.h"
#include "bindings/emby_media_detail_binding.h"
#include "bindings/emby_mine_binding.h"
#include "bindings/emby_people_detail_binding.h"
#include "bindings/emby_search_binding.h"
#include "bindings/global_search_binding.h"
#include "bindings/emby_season_binding.h"
#include "bindings/home_binding.h"
#include "bindings/fvp_player_binding.h"
#include "bindings/player_binding.h"
#include "bindings/screencast_binding.h"
#include "bindings/setting_binding.h"

#include <QUrl>

#include <memory>

namespace {

using kv::Transition;

// These URLs are built during static initialisation, so routes() must not be called from another
// file's static initialiser, where they could still be empty. Each path starts at the engine's
// import root, qrc:/qt/qml, followed by the module's folders, and has to match the resource path
// of the QML file exactly; a wrong path compiles here and shows up only when the page is loaded.
const QUrl kHomePage{QStringLiteral("qrc:/qt/qml/kavul/home/views/home_view.qml")};
const QUrl kSaveServerPage{QStringLiteral("qrc:/qt/qml/kavul/home/views/save_server_view.qml")};
const QUrl kSelectIconPage{QStringLiteral("qrc:/qt/qml/kavul/home/views/select_icon_view.qml")};
const QUrl kEmbyFavoritePage{QStringLiteral("qrc:/qt/qml/kavul/emby_favorite/views/emby_favorite_view.qml")};
const QUrl kEmbyHomePage{QStringLiteral("qrc:/qt/qml/kavul/emby_home/views/emby_home_view.qml")};
const QUrl kEmbySearchPage{QStringLiteral("qrc:/qt/qml/kavul/emby_search/views/emby_search_view.qml")};
const QUrl kGlobalSearchPage{QStringLiteral("qrc:/qt/qml/kavul/global_search/views/global_search_view.qml")};
const QUrl kEmbyPeopleDetailPage{QStringLiteral("qrc:/qt/qml/kavul/emby_people_detail/views/emby_people_detail_view.qml")};
const QUrl kSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/setting_view.qml")};
const QUrl kServerSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/server_setting_view.qml")};
const QUrl kLibrarySettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/library_setting_view.qml")};
const QUrl kPlayerSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/player_setting_view.qml")};
const QUrl kMpvSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/mpv_setting_view.qml")};
const QUrl kSubtitleSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/subtitle_setting_view.qml")};
const QUrl kSyncSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/sync_setting_view.qml")};
const QUrl kResetSettingPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/reset_setting_view.qml")};
const QUrl kAboutPage{QStringLiteral("qrc:/qt/qml/kavul/setting/views/about_view.qml")};
const QUrl kEmbyMinePage{QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/emby_mine_view.qml")};
const QUrl kEmbyLibraryPage{QStringLiteral("qrc:/qt/qml/kavul/emby_library/views/emby_library_view.qml")};
const QUrl kEmbyLibraryItemPage{QStringLiteral("qrc:/qt/qml/kavul/emby_library_item/views/emby_library_item_view.qml")};
// Lives in the emby_mine module, unlike kLibrarySettingPage, which belongs to setting; its row
// therefore takes EmbyMineBinding.
const QUrl kEmbyLibrarySettingPage{QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/emby_library_setting_view.qml")};
const QUrl kEmbyChangePasswordPage{QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/emby_change_password_view.qml")};
// The two players are separate pages in separate modules, each with a binding type of its own, so
// a change to one row leaves the other as it was.
const QUrl kPlayerPage{QStringLiteral("qrc:/qt/qml/kavul/player/views/player_view.qml")};
const QUrl kFvpPlayerPage{QStringLiteral("qrc:/qt/qml/kavul/fvp_player/views/fvp_player_view.qml")};
const QUrl kEmbyMirrorPage{QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/emby_mirror_view.qml")};
const QUrl kEmbyEpisodeDetailPage{QStringLiteral("qrc:/qt/qml/kavul/emby_episode_detail/views/emby_episode_detail_view.qml")};
const QUrl kEmbyMediaDetailPage{QStringLiteral("qrc:/qt/qml/kavul/emby_media_detail/views/emby_media_detail_view.qml")};
const QUrl kEmbySeasonPage{QStringLiteral("qrc:/qt/qml/kavul/emby_season/views/emby_season_view.qml")};
const QUrl kScreencastPage{QStringLiteral("qrc:/qt/qml/kavul/screencast/views/screencast_view.qml")};

// Binding cannot be deduced from the arguments, so each row names it explicitly; it must be
// default-constructible and convertible to the binding type RouteDef holds. A row that gives no
// transition gets Transition::Standard.
template<typename Binding>
kv::RouteDef page(QLatin1String name, const QUrl &view, Transition transition = Transition::Standard)
{
    // The values are matched to RouteDef by position, so a change to its member order must be
    // followed here; the last one is left at its default. The binding is held by a shared pointer:
    // copies of a RouteDef share one binding object, while another call of page() makes a new one.
    return {name, std::make_shared<Binding>(), view, transition, {}};
}

} // namespace

// Two calls give equal names and pages but different binding objects, so a binding taken from one
// list is not the one the router holds.
QList<kv::RouteDef> AppPages::routes()
{
    // A new screen needs a name in route_names.h, a page URL above and a row here. Rows with the
    // same binding type still get separate objects: the nine SettingBinding rows make nine, so
    // nothing stored in one object's members is seen by the next. The embyMediaDetail row is
    // registered under the pattern "/emby-media-detail/:id", while callers open it by a filled-in
    // path such as "/emby-media-detail/42".
    return {
        page<::HomeBinding>(routes::home, kHomePage),
        page<::HomeBinding>(routes::saveServer, kSaveServerPage),
        page<::HomeBinding>(routes::selectIcon, kSelectIconPage),
        page<::SettingBinding>(routes::setting, kSettingPage),
        page<::SettingBinding>(routes::serverSetting, kServerSettingPage),
        page<::SettingBinding>(routes::librarySetting, kLibrarySettingPage),
        page<::SettingBinding>(routes::playerSetting, kPlayerSettingPage),
        page<::SettingBinding>(routes::mpvSetting, kMpvSettingPage),
        page<::SettingBinding>(routes::subtitleSetting, kSubtitleSettingPage),
        page<::SettingBinding>(routes::syncSetting, kSyncSettingPage),
        page<::SettingBinding>(routes::resetSetting, kResetSettingPage),
        page<::SettingBinding>(routes::about, kAboutPage),
        // The side navigation's three destinations replace one another without animation.
        page<::EmbyHomeBinding>(routes::embyHome, kEmbyHomePage, Transition::None),
        page<::EmbyMediaDetailBinding>(routes::embyMediaDetail, kEmbyMediaDetailPage),
        page<::EmbySearchBinding>(routes::embySearch, kEmbySearchPage, Transition::None),
        page<::EmbyFavoriteBinding>(routes::embyFavorite, kEmbyFavoritePage, Transition::None),
        page<::EmbySeasonBinding>(routes::embySeason, kEmbySeasonPage),
        page<::EmbyEpisodeDetailBinding>(routes::embyEpisodeDetail, kEmbyEpisodeDetailPage),
        page<::PlayerBinding>(routes::player, kPlayerPage),
        page<::EmbyLibraryBinding>(routes::embyLibrary, kEmbyLibraryPage),
        page<::EmbyLibraryItemBinding>(routes::embyLibraryItem, kEmbyLibraryItemPage),
        page<::GlobalSearchBinding>(routes::globalSearch, kGlobalSearchPage),
        page<::EmbyMineBinding>(routes::embyMine, kEmbyMinePage),
        page<::EmbyMineBinding>(routes::embyLibrarySetting, kEmbyLibrarySettingPage),
        page<::EmbyMineBinding>(routes::embyChangePassword, kEmbyChangePasswordPage),
        page<::EmbyMineBinding>(routes::embyMirror, kEmbyMirrorPage),
        page<::EmbyPeopleDetailBinding>(routes::embyPeopleDetail, kEmbyPeopleDetailPage),
        page<::ScreencastBinding>(routes::screencast, kScreencastPage),
        page<::FvpPlayerBinding>(routes::fvpPlayer, kFvpPlayerPage),
    };
}
