// The media detail page on the real router, headless, against the fake Emby server: a
// film's page with its play row, choosers and MediaInfo; the favourite and played toggles
// reaching the server; a series' next-up and season rows; the empty state with its retry;
// the per-title options dialog editing only the page's copies; and a favourite changed here
// showing on the favourites page underneath.
#include "../../fixtures/accessible.h"
#include "../../fixtures/hand.h"
#include "detail_mirror_support.h"
#include "media_detail_test_support.h"
#include "stack_test_support.h"
#include "screen_test.h"

#include "bindings/emby_favorite_binding.h"
#include "components/images/image_cache.h"
#include "overlay/overlays.h"
#include "theme/theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QElapsedTimer>
#include <QUrlQuery>

#include <functional>

using namespace detailtest;

namespace {

// Gives a destination that a test only needs to reach by name. The tests then read the route's
// name, parameters and arguments from the router and ask nothing of the page itself.
kv::RouteDef stub(const char *name)
{
    return kvtest::stubRoute(QString::fromLatin1(name), kv::Transition::None);
}

using kvtest::collect;

// In Qt Quick isVisible() already takes hidden ancestors into account. The size check adds that an
// item collapsed to zero width or height counts as hidden too. Scroll position plays no part, so
// an item below the window's edge still counts as visible.
bool reallyVisible(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

} // namespace

// Each test first registers the fake server's answers on m_emby and then opens a page, because
// opening it sends the requests. An answer registered later for the same method and path takes the
// place of the earlier one; several tests rely on this to override init() or serveFilm(). Qt Test
// runs the private slots in the order they are declared, with init() and cleanup() around each
// test and around each data row.
class TestEmbyMediaDetailView : public kvtest::ScreenTest
{
    Q_OBJECT


    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    // Searches from the window's content item, so the result spans every page on the router's
    // stack and any open sheet, not just the current page.
    QList<QQuickItem *> all(const QString &name) const { return ui.all(name, ui.window()->contentItem()); }
    // Takes the first match in tree order, or nullptr when there is none. Where a name occurs more
    // than once, as "title" and "backButton" do, search below a known parent instead.
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    // A missing item gives false as well, so `!visible(...)` passes both for a hidden item and for
    // one that does not exist, or whose name is misspelt. Use `!one(...)` to demand that the item
    // was not created at all.
    bool visible(const QString &name) const { return reallyVisible(one(name)); }

    // The default argument is evaluated where click() is called, so `at` carries the line of the
    // test and not the line of this wrapper.
    bool click(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        return kvtest::click(ui.window(), item, at);
    }

    // Scrolls the page body so that `item` is in view.
    bool scrollTo(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        return kvtest::scrollTo(ui.window(), item, at);
    }

    // Opens the detail page for `id` and returns its controller, or nullptr if no page came up or
    // no controller is registered under that id. Running out of time is not reported here: callers
    // that depend on the outcome check apiState() themselves. With `wait` false the polling is
    // skipped, but the fixed pause at the end still applies.
    EmbyMediaDetailController *openPage(const QString &id, bool wait = true)
    {
        // The last path segment fills the `:id` of the route set up in initTestCase(), and the
        // same id is the key under which the controller is looked up below.
        router.toNamed(QStringLiteral("/emby-media-detail/") + id);
        if (!router.current() || !router.current()->page())
            return nullptr;
        auto *controller = kv::Registry::instance().tryFind<EmbyMediaDetailController>(id);
        // Polls for at most 200 turns of 50 ms, about 10 s, and leaves early on success or
        // failure. qWait() keeps the event loop running, without which the network answers could
        // not be delivered to the page.
        for (int i = 0; wait && controller && controller->apiState() != APIState::success
                        && controller->apiState() != APIState::failure && i < 200;
             ++i)
            QTest::qWait(50);
        QTest::qWait(400); // the loading layer fades out
        return controller;
    }

    // Registers film m1 with one version that has one video, one audio and one subtitle stream. It
    // has to run before openPage("m1"), or before a retry as in emptyStateRetries().
    void serveFilm()
    {
        // The same sources go into the item's answer and into the playback answer, so an index
        // into one list means the same version in the other.
        kv::Json sources = kv::Json::array(
            {source("ms0", "Film 1080p", "mkv", {{"Video", "H264"}, {"Audio", "AAC"}, {"Subtitle", "English"}})});
        // Both flags start as false, so the first click on the heart or the played button is the
        // one that sets it. togglesReachTheServer() counts on that.
        kv::Json item = film("m1", sources, {{"IsFavorite", false}, {"Played", false}});
        item["People"] = kv::Json::array({{{"Name", "Ann Actor"}, {"Id", "p1"}, {"Role", "Lead"}}});
        // The order matters to filmPage(): it expects the IMDb picture on the first link and the
        // generic icon on the second.
        item["ExternalUrls"] = kv::Json::array({{{"Name", "IMDb"}, {"Url", "https://imdb.invalid"}},
                                                {{"Name", "Homepage"}, {"Url", "https://home.invalid"}}});
        // The id is a JSON number, while filmPage() expects it as the text "42" in the route's
        // parameters.
        item["GenreItems"] = kv::Json::array({{{"Name", "Drama"}, {"Id", 42}}});
        item["CommunityRating"] = 7.46;
        item["ProductionYear"] = 2020;
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(dumped(item)));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
    }

    // "Name=Sub 1,Sub 2": a version and its subtitles' titles.
    static QString versionName(const QString &version) { return version.section(QLatin1Char('='), 0, 0); }
    // An empty part after the '=' has to give an empty list. split() on an empty string returns
    // one empty entry, so without the check "Film 4K=" would count as a version with one nameless
    // subtitle. "Film B=Dutch" gives one entry and "Film C=Italian,Spanish" gives two.
    static QStringList subtitlesOf(const QString &version)
    {
        const QString titles = version.section(QLatin1Char('='), 1);
        return titles.isEmpty() ? QStringList() : titles.split(QLatin1Char(','));
    }

    // What the choosers show ("version / subtitle", the subtitle "" when its chooser is not
    // shown) and what the play button asks the player for, in the same form.
    std::pair<QString, QString> shownAndPlayed(const QStringList &versions)
    {
        // A hidden chooser yields an empty text, the same text a missing subtitle yields on the
        // player's side, so the two can be compared directly. For a visible chooser its
        // headerTitle must exist, since the first match is used without a check.
        const auto header = [&](const char *select) {
            QQuickItem *chooser = one(QString::fromLatin1(select));
            if (!reallyVisible(chooser))
                return QString();
            return kvtest::findAll(chooser, QStringLiteral("headerTitle")).value(0)->property("text").toString();
        };
        // Read before the click, because the click leaves the page.
        const QString shown = header("versionSelect") + " / " + header("subtitleSelect");
        // Kept so that the wait after back() is for this very route and not for another page of
        // the same kind.
        kv::Route *page = router.current();
        // If the player does not open, the second text becomes one that no chooser shows, so the
        // caller's comparison fails and its message names the cause.
        if (!click(one("playButton")) || !QTest::qWaitFor([&] { return router.currentRouteName() == u"/player"; }))
            return {shown, QStringLiteral("(no player)")};
        // The arguments belong to the player's route, so they are copied before back() makes the
        // detail page current again.
        const SelectedMedia media = router.current()->arguments().value(QStringLiteral("media")).value<SelectedMedia>();
        router.back();
        (void)QTest::qWaitFor([&] { return router.current() == page; });
        QTest::qWait(100);
        // Turns the player's indexes back into names. With versions {"Film
        // A=English,French,German", ...}, source 0 and subtitle 2 give "Film A / German". value()
        // returns an empty string for an index out of range, so a subtitle index that the version
        // lacks gives "Film B / " and differs from a chooser that still shows "Dutch".
        const QString version = versions.value(media.mediaSourceIndex);
        return {shown, versionName(version) + " / " + subtitlesOf(version).value(media.subtitleIndex)};
    }

    // A film of two versions, each with two audio and three subtitle streams, with people,
    // genres, links and a second mirror.
    QStringList serveRichFilm()
    {
        Server s = server();
        // Names under `.invalid` are reserved and never resolve, so choosing the second address
        // cannot reach a real host.
        s.mirrors = std::vector<ServerMirror>{detailmirrors::httpsMirror(QStringLiteral("Second address"),
                                                                        QStringLiteral("mirror.invalid"), 8443, false)};
        // Replaces the server stored by init(). It is done before the page opens, so that the page
        // finds both addresses.
        storeServers(m_prefs, {s});
        kv::Json sources = kv::Json::array();
        // The id is taken from the array's size before the push, so the versions become ms0 and
        // ms1. Within each version French is audio 1 and German is subtitle 2, counted inside
        // their own kind; pickedStreamsReachThePlayer() checks these numbers.
        for (const char *version : {"Film 1080p", "Film 2160p"})
            sources.push_back(source(QStringLiteral("ms%1").arg(sources.size()), QString::fromLatin1(version), "mkv",
                                     {{"Video", "H264"}, {"Audio", "English AAC"}, {"Audio", "French AC3"},
                                      {"Subtitle", "English"}, {"Subtitle", "French"}, {"Subtitle", "German"}}));
        kv::Json item = film("m1", sources, {{"IsFavorite", false}, {"Played", false}});
        // One entry has a Role and the other only a Type, so the row of people holds both shapes
        // when the controls' names are checked.
        item["People"] = kv::Json::array({{{"Name", "Ann Actor"}, {"Id", "p1"}, {"Role", "Lead"}},
                                          {{"Name", "Bob Director"}, {"Id", "p2"}, {"Type", "Director"}}});
        item["ExternalUrls"] = kv::Json::array({{{"Name", "IMDb"}, {"Url", "https://imdb.invalid"}}});
        item["GenreItems"] = kv::Json::array({{{"Name", "Drama"}, {"Id", 42}}, {{"Name", "Crime"}, {"Id", 43}}});
        item["Overview"] = std::string(600, 'x');
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(dumped(item)));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
        return {"Film 1080p", "Film 2160p"};
    }

    // A series with its next-up episode and two seasons.
    void serveSeries()
    {
        // The page of a series plays its next-up episode, so the playback answer is registered for
        // e7 and not for s1. The episode is found through the NextUp answer, which links the two.
        m_emby.on("GET", itemPath("s1"), kvtest::FakeResponse::json(dumped(series("s1"))));
        m_emby.on("GET", "/emby/Shows/s1/Seasons",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Name":"Season 1"},{"Id":"se2","Name":"Season 2"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Name":"Ep 7","Type":"Episode","SeasonId":"se1"}]})"));
        m_emby.on("POST", playbackPath("e7"), kvtest::FakeResponse::json(dumped(playback(kv::Json::array({source("es0", "ep", "mkv")})))));
    }

    // Data rows of the two themes, for what a page draws.
    static void bothThemes()
    {
        // Called from the `_data` functions. Qt Test then runs the matching test once per row,
        // each time with a fresh init().
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The film's page in the theme of the current data row.
    EmbyMediaDetailController *openFilmInTheTheme()
    {
        // QFETCH reads the current data row, so this helper can be called only from a test whose
        // `_data` function defines the `dark` column, as bothThemes() does.
        QFETCH(bool, dark);
        // Set before the page is opened, so the page is drawn in this theme from the start. init()
        // puts the light theme back, so a dark row does not carry over into the next test.
        kv::Theme::instance().setCurrent(dark ? m_prefs->darkTheme() : m_prefs->originTheme());
        serveFilm();
        return openPage("m1");
    }

private slots:
    // Runs once for all tests. Just two routes have real pages, the media detail and the
    // favourites; the others are stubs that a click can land on.
    void initTestCase()
    {
        // Turned on before the screens start. The tests that look controls up by accessible name
        // and role depend on it.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        router.setRoutes({stub("/home"),
                          {QStringLiteral("/emby-media-detail/:id"), std::make_shared<EmbyMediaDetailBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_media_detail/views/emby_media_detail_view.qml")),
                           kv::Transition::None, {}},
                          {QStringLiteral("/emby-favorite"), std::make_shared<EmbyFavoriteBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_favorite/views/emby_favorite_view.qml")),
                           kv::Transition::None, {}},
                          stub("/emby-library-item"), stub("/emby-season"), stub("/emby-people-detail"),
                          stub("/emby-library"), stub("/emby-episode-detail"), stub("/player"), stub("/fvp-player"),
                          stub("/screencast")});
    }

    // Gives each test and each data row the same start: answers that suit any item, one stored
    // server, the light theme and freshly opened screens. The server and the theme are stored
    // before openScreens(), so the screens come up with them.
    void init()
    {
        resetScreens();
        // The wildcard covers the Similar request of any item, for example /emby/Items/m1/Similar,
        // so single tests need not register it.
        m_emby.on("GET", "/emby/Items/*", kvtest::FakeResponse::json(R"({"Items":[{"Id":"sim1","Name":"Similar one","Type":"Movie"}],"TotalRecordCount":1})"));
        // The wildcard matches both /FavoriteItems/m1, which marks the film, and
        // /FavoriteItems/m1/Delete, which takes the mark away.
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::fixture(QStringLiteral("user_data.json")));
        m_emby.on("POST", kUserPath + "/PlayedItems/*", kvtest::FakeResponse::fixture(QStringLiteral("user_data.json")));
        storeServers(m_prefs, {server()});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        QVERIFY(openScreens());
    }

    // Qt Test calls this after a failed test as well. Draining the snackbars keeps a message from
    // one test out of the next, where some tests check that no snackbar is visible.
    void cleanup()
    {
        closeScreens();
        drainSnackbars();
    }

    // Covers one film from the server's answers to the drawn page: which rows are shown, what the
    // play and share buttons carry, the MediaInfo cards, the link icons and where a genre chip
    // leads.
    void filmPage()
    {
        serveFilm();
        auto *c = openPage("m1");
        QVERIFY(c);
        // Compares the state by its name, so that a failure prints readable text instead of a
        // number.
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        // Section headings and sheets use the name "title" too. This relies on the page's own
        // title being the first one in the tree.
        QTRY_COMPARE(one("title")->property("text").toString(), QStringLiteral("Film m1"));
        QVERIFY(!visible("emptyData"));
        QVERIFY(visible("playRow"));
        QVERIFY(visible("playButton"));
        QVERIFY(visible("shareButton"));
        QVERIFY(visible("castscreenButton"));
        QVERIFY(visible("versionSelect"));
        QVERIFY(visible("audioSelect"));
        QVERIFY(visible("subtitleSelect"));
        QVERIFY(visible("mirrorSelect"));
        QVERIFY(visible("peopleRow"));
        QVERIFY(visible("embyDetailExternalLinks"));
        QVERIFY(visible("runTime"));
        QVERIFY(!visible("nextUpRow"));
        QVERIFY(!visible("seasonRow"));
        // The similar items come with a request of their own, which may be answered after the item
        // itself. That is why this check retries while the ones above do not.
        QTRY_VERIFY(visible("similarRow"));

        // The play button hands the page's choices to the player.
        QCOMPARE(one("playButton")->property("site").value<PlaySite>().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(one("playButton")->property("media").value<SelectedMedia>().id, QStringLiteral("m1"));
        // The shared address is built from the server's base address and the id of the first
        // source, ms0.
        QCOMPARE(one("shareButton")->property("url").toString(), m_emby.baseUrl() + QStringLiteral("/emby/videos/ms0/stream"));

        // The MediaInfo section: the file name and one card per stream.
        QCOMPARE(one("fileName")->property("text").toString(), QStringLiteral("ms0.mkv"));
        // One card each for the video, audio and subtitle stream. The bound is a minimum, so extra
        // items of that name in the tree do not break it.
        QTRY_COMPARE(all("mediaStreamCard").size() >= 3, true);
        // Provider icons: IMDb has its picture, another name the generic link icon.
        const auto icons = all("providerIcon");
        // Each link holds both icons and shows just one of them, so the same position in the two
        // lists belongs to the same link.
        const auto generic = all("linkIcon");
        QCOMPARE(icons.size(), 2);
        QVERIFY(icons[0]->isVisible());
        QVERIFY(!icons[1]->isVisible());
        QVERIFY(generic[1]->isVisible());

        // A genre chip opens the filtered list with type Video and an empty parentId.
        scrollTo(one("genreChip"));
        // The chip has been scrolled into view first, because the click is delivered at a position
        // in the window.
        click(one("genreChip"));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-library-item"));
        QCOMPARE(router.current()->parameter("genreIds"), QStringLiteral("42"));
        QCOMPARE(router.current()->parameter("type"), QStringLiteral("Video"));
        // QString() compares equal to any empty string, so this accepts a parameter that is empty
        // as well as one that is null.
        QCOMPARE(router.current()->parameter("parentId"), QString());
    }

    // The four icons of the app bar stand on one line, each in the middle of its button, in
    // both themes.
    void appBarIconsStandInTheirButtons_data() { bothThemes(); }
    // Takes a picture of the window, finds the drawn pixels inside each button's box and compares
    // their centre with the centre of the box. This checks what is really painted, which the
    // geometry of the icon item alone would not show.
    void appBarIconsStandInTheirButtons()
    {
        QVERIFY(openFilmInTheTheme());
        QTRY_VERIFY(visible("castscreenButton"));
        QTest::qWait(300);
        // One picture serves all four buttons. It is taken after the pause above, so that the page
        // has settled.
        const QImage shot = ui.window()->grabWindow();
        for (const char *name : {"playedButton", "favoriteButton", "shareButton", "castscreenButton"}) {
            QQuickItem *button = one(QString::fromLatin1(name));
            QVERIFY2(reallyVisible(button), name);
            const QRectF box = button->mapRectToScene(kvtest::rectOf(button));
            const QRectF drawn = kvtest::inkIn(shot, box);
            // A button with nothing drawn in it must fail here. The centre of a null rectangle
            // would otherwise go into the comparisons below and give a misleading distance.
            QVERIFY2(!drawn.isNull(), name);
            const QPointF ink = drawn.center();
            // With a button centred at y 28, an icon centred at 29.5 still passes and one at 30
            // fails.
            QVERIFY2(std::abs(ink.y() - box.center().y()) <= 1.5,
                     qPrintable(QStringLiteral("%1: icon at y %2, button centre %3").arg(name).arg(ink.y()).arg(box.center().y())));
            QVERIFY2(std::abs(ink.x() - box.center().x()) <= 1.5,
                     qPrintable(QStringLiteral("%1: icon at x %2, button centre %3").arg(name).arg(ink.x()).arg(box.center().x())));
        }
    }

    // Beside the cover the choosers, and the list a chooser opens, stay inside the window;
    // the second mirror picked from the list is the one the play button hands on.
    void choosersAndTheirListsStayInTheWindow()
    {
        // The first address is the fake server's own, and the mirror added here becomes entry 1 of
        // the chooser's list.
        Server s = server();
        s.mirrors = std::vector<ServerMirror>{detailmirrors::httpsMirror(QStringLiteral("Second address"),
                                                                         QStringLiteral("mirror.invalid"), 8920, false)};
        storeServers(m_prefs, {s});
        serveFilm();
        QVERIFY(openPage("m1"));
        QTRY_VERIFY(visible("mirrorSelect"));
        // The window's rectangle in scene coordinates. Everything compared with it is mapped to
        // the scene first.
        const QRectF window(QPointF(0, 0), QSizeF(ui.window()->size()));
        for (const char *name : {"mirrorSelect", "versionSelect", "audioSelect", "subtitleSelect"}) {
            // Every chooser contains an item named "dropdown", so the search starts at the chooser
            // and not at the window.
            QQuickItem *box = kvtest::findAll(one(QString::fromLatin1(name)), QStringLiteral("dropdown")).value(0);
            QVERIFY2(box, name);
            const QRectF shown = box->mapRectToScene(kvtest::rectOf(box));
            QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1 at %2 + %3").arg(QString::fromLatin1(name)).arg(shown.x()).arg(shown.width())));
        }

        QQuickItem *mirrors = kvtest::findAll(one(QStringLiteral("mirrorSelect")), QStringLiteral("dropdown")).value(0);
        QVERIFY(click(mirrors));
        // A Qt Quick Controls popup is an object and not an item, so it has no rectangle to map.
        // Its background item stands in for the list's outline.
        auto *popup = mirrors->property("popup").value<QObject *>();
        // `opened` turns true only when the enter transition has finished, so the outline measured
        // below is the final one.
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *list = popup->property("background").value<QQuickItem *>();
        const QRectF listBox = list->mapRectToScene(kvtest::rectOf(list));
        QVERIFY2(window.contains(listBox), qPrintable(QStringLiteral("the list spans %1 to %2").arg(listBox.left()).arg(listBox.right())));
        auto *entries = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *second = nullptr;
        // itemAtIndex() is a method of the QML view and is therefore called through the
        // meta-object. It returns null for an entry that has no item yet. Index 1 is the second
        // mirror.
        QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, second), Q_ARG(int, 1));
        QVERIFY(click(second));
        // `visible` stays true while the popup's exit transition runs, so this waits until the
        // list is really gone.
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(one("playButton")->property("site").value<PlaySite>().host(), QStringLiteral("mirror.invalid"));
    }

    // A video whose item lists no sources shows no MediaInfo section, not even its title.
    void videoWithoutSourcesShowsNoMediaInfo()
    {
        // The playback answer below has no sources either, so the page cannot take any from there.
        const kv::Json item = film("m2", kv::Json::array(), {{"IsFavorite", false}, {"Played", false}});
        m_emby.on("GET", itemPath("m2"), kvtest::FakeResponse::json(dumped(item)));
        m_emby.on("POST", playbackPath("m2"), kvtest::FakeResponse::json(dumped(playback(kv::Json::array()))));
        auto *c = openPage("m2");
        QVERIFY(c);
        QTRY_COMPARE(one("title")->property("text").toString(), QStringLiteral("Film m2"));
        QVERIFY(visible("runTime")); // a video
        QVERIFY(!visible("embyDetailStreams"));
        // Checks every label named "title", since the section's heading shares that name with the
        // page's title.
        for (QQuickItem *label : all("title"))
            QVERIFY(!(reallyVisible(label) && label->property("text").toString() == u"MediaInfo"));
    }

    // The share sheet stands inside the window with its three buttons, and a drag down
    // closes it.
    void shareSheetShowsAndDragsClosed()
    {
        serveFilm();
        QVERIFY(openPage("m1"));
        QVERIFY(click(one("shareButton")));
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        QQuickItem *sheet = nullptr;
        // The sheet is looked up again on each turn, because it may not exist yet when the overlay
        // first reports itself open.
        QTRY_VERIFY((sheet = one("shareSheet")) && sheet->isVisible());
        QTest::qWait(400); // the sheet's enter transition
        QQuickItem *title = nullptr;
        QList<QQuickItem *> titles;
        // Searches inside the sheet, because the page behind it has items named "title" as well.
        collect(sheet, QStringLiteral("title"), &titles);
        QVERIFY(!titles.isEmpty());
        title = titles.first();
        QCOMPARE(title->property("text").toString(), QStringLiteral("External player"));
        for (QQuickItem *part : {title, one("potplayerButton"), one("vlcButton"), one("copyButton")})
            QVERIFY2(kvtest::reachable(ui.window(), part), qPrintable(kvtest::whyUnreachable(ui.window(), part)));

        // A short drag lets it spring back; a long one closes it.
        QVERIFY(kvtest::drag(ui.window(), title, kvtest::centreOf(title), QPoint(0, 20), 5, 20));
        // Leaves time for the sheet to spring back. Without the pause the next check could pass
        // while a closing sheet is still on its way out.
        QTest::qWait(300);
        QVERIFY(kv::Overlays::instance().bottomSheetOpen());
        // The longest way down that still ends inside the window, 2 short of its bottom edge. In a
        // window 800 high with the title's centre at 500 it is 298.
        const int room = int(ui.window()->height() - 2 - title->mapToScene(kvtest::centreOf(title)).y());
        // The long drag has to be clearly longer than the short one of 20, so a layout that leaves
        // too little room fails here with its number and not later with an unclear timeout.
        QVERIFY2(room > 60, qPrintable(QString::number(room)));
        QVERIFY(kvtest::drag(ui.window(), title, kvtest::centreOf(title), QPoint(0, room), 10, 20));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
    }

    // The options sheet is as tall as its rows (a film has few), at most two thirds of the
    // window, standing on the window's bottom edge.
    void optionsSheetFitsItsRows()
    {
        serveFilm();
        QVERIFY(openPage("m1"));
        QVERIFY(click(one("moreButton")));
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = one("mediaSettingDialog")) && dialog->isVisible());
        QTest::qWait(400);
        QQuickItem *rows = one("embyMediaSetting");
        QVERIFY(rows);
        const QRectF box = dialog->mapRectToScene(kvtest::rectOf(dialog));
        // contentHeight is the height of all rows, whether or not they fit. When it equals the
        // item's own height, nothing is cut off and nothing is left empty.
        const qreal rowsHeight = rows->property("contentHeight").toReal();
        // In a window 900 high the limit is 600 and the half allows for rounding. The next check
        // asks for less than 599, which shows that the rows set the height and not the limit.
        QVERIFY2(box.height() <= ui.window()->height() * 2.0 / 3.0 + 0.5, qPrintable(QString::number(box.height())));
        QVERIFY2(box.height() < ui.window()->height() * 2.0 / 3.0 - 1, "a film's few rows do not fill two thirds");
        QVERIFY2(qAbs(rows->height() - rowsHeight) < 1, qPrintable(QStringLiteral("%1 vs %2").arg(rows->height()).arg(rowsHeight)));
        // The sheet stands on the bottom edge, so its height and this check together fix where it
        // begins.
        QVERIFY2(qAbs(box.bottom() - ui.window()->height()) < 1, qPrintable(QString::number(box.bottom())));
        QVERIFY(box.top() >= 50);
        // Escape closes it, as a tap beside it does.
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
    }

    // A sheet darkens the page behind it in either theme: the dark page is not washed out
    // with a light veil.
    void sheetDimsThePageBehindIt_data() { bothThemes(); }
    // Measures the lightness of one point of the page before the sheet opens and again under it.
    // The dark row is the telling one: a light veil would raise the value there instead of
    // lowering it.
    void sheetDimsThePageBehindIt()
    {
        QVERIFY(openFilmInTheTheme());
        // A point of the app bar's plain background, between the back button and the title.
        const QPointF spot(ui.window()->width() / 4.0, 4);
        // The picture is in device pixels, so the point is scaled first. With a pixel ratio of 2
        // the point (100, 4) is read at (200, 8). Each call takes a new picture.
        const auto lightness = [this, spot] {
            const QImage shot = ui.window()->grabWindow();
            const qreal k = shot.devicePixelRatio();
            return shot.pixelColor((spot * k).toPoint()).lightnessF();
        };
        const qreal before = lightness();
        QVERIFY(click(one("moreButton")));
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        // The dimming may still be fading in when the sheet reports itself open.
        QTest::qWait(400);
        QQuickItem *sheet = one("mediaSettingDialog");
        // The measured point has to lie above the sheet. Otherwise the second value would be the
        // colour of the sheet and not that of the dimmed page.
        QVERIFY(sheet && sheet->mapRectToScene(kvtest::rectOf(sheet)).top() > spot.y());
        const qreal under = lightness();
        // The drop has to exceed 0.05, so a page at 0.12 must fall below 0.07. That rules out a
        // difference made by rounding alone.
        QVERIFY2(under < before - 0.05, qPrintable(QStringLiteral("lightness %1 before, %2 under the dim").arg(before).arg(under)));
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
    }

    // The favourites page, a film's card on it, the heart on the film's page, back: the
    // server is told, and the favourites page no longer shows the film, without asking the
    // server for its lists again. Marking it again brings it back.
    void favouriteChangedHereShowsOnTheFavouritesPage()
    {
        kv::Json sources = kv::Json::array({source("ms0", "Film 1080p", "mkv", {{"Video", "H264"}})});
        // The server keeps the flag it was last told.
        auto favourite = std::make_shared<bool>(true);
        // Both handlers hold a copy of the shared pointer. They see the same flag, and it stays
        // alive for as long as either handler is registered, even after the test function has
        // returned.
        m_emby.on("GET", itemPath("m1"), [sources, favourite](const kvtest::RecordedRequest &) {
            return kvtest::FakeResponse::json(dumped(film("m1", sources, {{"IsFavorite", *favourite}, {"Played", false}})));
        });
        // The path alone tells marking from unmarking. Both get the same fixed answer, so the
        // server's flag shows only when the film itself is asked for again.
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", [favourite](const kvtest::RecordedRequest &request) {
            *favourite = !request.path().endsWith("/Delete");
            return kvtest::FakeResponse::fixture(QStringLiteral("user_data.json"));
        });
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
        // The answer for films lists m1 as a favourite whatever the flag says. If the favourites
        // page loaded its lists again, the card would come back after the unmarking, so its
        // absence below shows that the page changed its own list.
        m_emby.on("GET", kUserPath + "/Items", [](const kvtest::RecordedRequest &request) {
            const QString type = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("IncludeItemTypes"));
            if (type == u"Movie")
                return kvtest::FakeResponse::json(
                    R"({"Items":[{"Id":"m1","Name":"Film m1","Type":"Movie","UserData":{"IsFavorite":true}}],"TotalRecordCount":1})");
            return kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
        });
        m_emby.on("GET", "/emby/Persons", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        // Counts only cards inside the row's list, and none while the row is hidden. The tree is
        // searched on each call, so the result can be polled while the page changes.
        const auto movieCards = [this] {
            QQuickItem *row = one(QStringLiteral("movieRow"));
            QList<QQuickItem *> lists;
            QList<QQuickItem *> cards;
            if (row && row->isVisible())
                collect(row, QStringLiteral("list"), &lists);
            for (QQuickItem *list : lists)
                collect(list, QStringLiteral("mediaCardV"), &cards);
            return cards;
        };

        // Expects the page of m1 to be open or opening. `sent` must be a path not yet requested
        // since the last clearRequests(), because exactly one request to it is expected. A failing
        // check leaves only this lambda, which is why the callers ask currentTestFailed() after
        // it.
        const auto toggleAndGoBack = [this](const QByteArray &sent) {
            auto *c = kv::Registry::instance().tryFind<EmbyMediaDetailController>(QStringLiteral("m1"));
            QVERIFY(c);
            QTRY_VERIFY(c->apiState() == APIState::success);
            QTest::qWait(400); // the loading layer fades out
            // The heart has to agree with the controller before it is clicked; on the first visit
            // the server's flag makes both true.
            QVERIFY(one(QStringLiteral("favoriteButton"))->property("on").toBool() == c->isFavorite());
            QVERIFY(click(one(QStringLiteral("favoriteButton"))));
            QTRY_COMPARE(m_emby.requestsTo(sent).size(), 1);
            // The app bar's, not the empty state's hidden one.
            QQuickItem *back = nullptr;
            // Takes the first back button that is shown and keeps it for the remaining turns of
            // the loop.
            for (QQuickItem *button : all(QStringLiteral("backButton")))
                back = back ? back : (reallyVisible(button) ? button : nullptr);
            QVERIFY(click(back));
            // Waits until the controller is gone. The test opens the same id a second time, and a
            // leftover controller would be mistaken for that of the new page.
            QTRY_VERIFY(!kv::Registry::instance().isRegistered<EmbyMediaDetailController>(QStringLiteral("m1")));
        };

        QVERIFY(router.toNamed(QStringLiteral("/emby-favorite")));
        QTRY_COMPARE(movieCards().size(), 1);
        QTest::qWait(400);
        // From here on just the requests of the toggles and the detail pages count; the lists that
        // the favourites page loaded at its start are forgotten.
        m_emby.clearRequests();

        QVERIFY(click(movieCards().value(0)));
        QTRY_VERIFY(kv::Registry::instance().isRegistered<EmbyMediaDetailController>(QStringLiteral("m1")));
        toggleAndGoBack(kUserPath + "/FavoriteItems/m1/Delete");
        if (QTest::currentTestFailed())
            return;
        // The film was the only card, so the row is now empty.
        QTRY_COMPARE(movieCards().size(), 0);

        // With no card left to tap, the film's page opens from its route.
        QVERIFY(router.toNamed(QStringLiteral("/emby-media-detail/m1")));
        // The page has loaded the film anew and found the flag false, so this click marks it. The
        // earlier request ended in /Delete and is not counted for this path.
        toggleAndGoBack(kUserPath + "/FavoriteItems/m1");
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(movieCards().size(), 1);
        // The check covers both changes, the removal and the return of the card. Neither asked for
        // the lists again.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    // Follows the heart on, the played mark on and the heart off again, and checks for each the
    // request that the server receives.
    void togglesReachTheServer()
    {
        serveFilm();
        auto *c = openPage("m1");
        QVERIFY(c);
        // Drops the requests made while the page loaded, so that the counts below start at the
        // first click.
        m_emby.clearRequests();

        QVERIFY(!one("favoriteButton")->property("on").toBool());
        click(one("favoriteButton"));
        // The heart changes at once.
        QVERIFY(one("favoriteButton")->property("on").toBool());
        QVERIFY(m_emby.waitForRequests(1));
        QCOMPARE(m_emby.lastRequest().path(), kUserPath + "/FavoriteItems/m1");

        click(one("playedButton"));
        // Checked without a retry: the button must not wait for the server's answer before it
        // changes.
        QVERIFY(one("playedButton")->property("on").toBool());
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/PlayedItems/m1").size(), 1);
        QTRY_COMPARE(m_emby.requestsTo(itemPath("m1")).size(), 1); // the reload after the toggle

        // The second click on the heart takes the mark back, which goes to the path ending in
        // /Delete.
        click(one("favoriteButton"));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/m1/Delete").size(), 1);
        QVERIFY(!c->isFavorite());
    }

    // A film's page over another film's (its Similar row): the upper page asks for and shows
    // its own item; back on the lower page, it shows its film still and its toggles act on it.
    void twoFilmsStacked()
    {
        serveFilm();
        kv::Json sources = kv::Json::array({source("ms2", "Other 720p", "mp4", {{"Video", "H264"}})});
        // This film needs its own item and playback answers, since serveFilm() registers just
        // those of m1.
        m_emby.on("GET", itemPath("m2"), kvtest::FakeResponse::json(dumped(film("m2", sources))));
        m_emby.on("POST", playbackPath("m2"), kvtest::FakeResponse::json(dumped(playback(sources))));
        QVERIFY(openPage("m1"));
        // Kept to show later that back() leads to the same page object and not to one built anew.
        QQuickItem *lower = router.current()->page();
        // Looks for a name below one page. With two pages of the same kind on the stack, one()
        // would return the first match of either.
        auto under = [](QQuickItem *page, const char *name) {
            QList<QQuickItem *> out;
            collect(page, QString::fromLatin1(name), &out);
            return out.value(0);
        };
        QTRY_COMPARE(under(lower, "title")->property("text").toString(), QStringLiteral("Film m1"));

        m_emby.clearRequests();
        // The page on top already has the same route pattern, differing only in its id. The check
        // on the next lines makes sure that a second page was really put above it.
        QVERIFY(router.toNamed(QStringLiteral("/emby-media-detail/m2"), {}, {}, false));
        QQuickItem *upper = router.current()->page();
        QVERIFY(upper && upper != lower);
        QTRY_COMPARE(under(upper, "title")->property("text").toString(), QStringLiteral("Film m2"));
        QCOMPARE(m_emby.requestsTo(itemPath("m2")).size(), 1);
        // The lower page must not load its film again because another one opens above it.
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), 0);
        QTRY_COMPARE(under(upper, "playButton")->property("media").value<SelectedMedia>().id, QStringLiteral("m2"));

        router.back();
        QTRY_COMPARE(router.current()->page(), lower);
        QTest::qWait(400); // the lower page shows again
        QCOMPARE(under(lower, "title")->property("text").toString(), QStringLiteral("Film m1"));
        QCOMPARE(under(lower, "playButton")->property("media").value<SelectedMedia>().id, QStringLiteral("m1"));
        m_emby.clearRequests();
        QVERIFY(kvtest::handClick(ui.window(), under(lower, "favoriteButton")));
        QVERIFY(m_emby.waitForRequests(1));
        // The id in the path shows which film the toggle acted on; a controller shared by both
        // pages would have sent m2.
        QCOMPARE(m_emby.lastRequest().path(), kUserPath + "/FavoriteItems/m1");
    }

    // A film's versions, each picked by hand, and in each the last subtitle picked by hand
    // before the next version: the subtitle the chooser shows is always the one the play
    // button asks the player for, also where the preferred pick or an earlier choice left
    // an index that the version's subtitles do not have.
    void shownSubtitleIsThePlayedOne_data()
    {
        // Each version is written as "Name=Sub 1,Sub 2", which versionName() and subtitlesOf()
        // take apart. An empty preference means that none is set.
        QTest::addColumn<QString>("preferredVersion");
        QTest::addColumn<QString>("preferredSubtitle");
        QTest::addColumn<QStringList>("versions");

        // Both versions contain "1080p". "English (SDH)" is subtitle 2 of the first, while the
        // second has only subtitle 0, so an index found in one version does not fit the other.
        QTest::newRow("the preferred pick ends on fewer subtitles")
            << "1080p" << "english"
            << QStringList{"Film 1080p=Chinese Simplified,Japanese,English (SDH)", "Film 1080p remux=French"};
        // In the second version English is subtitle 1. The first has no subtitles at all, so its
        // chooser is hidden and the compared text ends after the slash: "Film 4K / ".
        QTest::newRow("a version without subtitles")
            << "1080p" << "english" << QStringList{"Film 4K=", "Film 1080p=German,English"};
        // The versions have three, one and two subtitles. Choosing the last one of Film A leaves
        // index 2, which neither Film B nor Film C has.
        QTest::newRow("no preferences")
            << "" << "" << QStringList{"Film A=English,French,German", "Film B=Dutch", "Film C=Italian,Spanish"};
    }

    // Compares the choosers with the player's arguments after the page has made its own choice,
    // after each choice of a version and after each choice of a subtitle. shownAndPlayed() comes
    // back to the page every time, so the choices add up on one and the same page.
    void shownSubtitleIsThePlayedOne()
    {
        QFETCH(QString, preferredVersion);
        QFETCH(QString, preferredSubtitle);
        QFETCH(QStringList, versions);
        LibrarySetting setting = LibrarySetting::defaults();
        // An empty column becomes an unset option and not an empty text to look for.
        setting.preferredVersion = preferredVersion.isEmpty() ? std::nullopt : std::optional(preferredVersion);
        setting.preferredSubtitle = preferredSubtitle.isEmpty() ? std::nullopt : std::optional(preferredSubtitle);
        // Stored before the page opens, so the page makes its first choice with these preferences.
        m_prefs->setLibrarySetting(setting.serialize());
        kv::Json sources = kv::Json::array();
        for (const QString &version : versions) {
            // A video and an audio stream come first in each version. A subtitle's index is
            // counted among the subtitles alone, so the first one is 0 although it is the third
            // stream.
            QList<std::pair<QString, QString>> streams{{"Video", "H264"}, {"Audio", "AAC"}};
            for (const QString &title : subtitlesOf(version))
                streams.append({QStringLiteral("Subtitle"), title});
            sources.push_back(source(QStringLiteral("ms%1").arg(sources.size()), versionName(version), "mkv", streams));
        }
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(dumped(film("m1", sources))));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
        QVERIFY(openPage("m1"));
        QTRY_VERIFY(visible("versionSelect"));

        // Nothing has been chosen by hand yet, so this round checks the choice the page made from
        // the preferences.
        auto [shown, played] = shownAndPlayed(versions);
        QCOMPARE(shown, played);
        for (int v = 0; v < versions.size(); ++v) {
            // Picks the version by its position in the chooser's list, which has the order of
            // `versions`.
            QVERIFY(kvtest::pick(ui.window(), kvtest::findAll(one("versionSelect"), QStringLiteral("dropdown")).value(0), v));
            std::tie(shown, played) = shownAndPlayed(versions);
            QCOMPARE(shown, played);
            QVERIFY(shown.startsWith(versionName(versions[v]) + " / "));
            const int subtitles = int(subtitlesOf(versions[v]).size());
            // With no subtitle or just one there is no other entry to change to.
            if (subtitles < 2)
                continue;
            // The last subtitle is left chosen when the loop moves on. In the third row Film A
            // ends on index 2, and picking Film B, which has only index 0, then tests the stale
            // index.
            QVERIFY(kvtest::pick(ui.window(), kvtest::findAll(one("subtitleSelect"), QStringLiteral("dropdown")).value(0),
                                 subtitles - 1));
            std::tie(shown, played) = shownAndPlayed(versions);
            QCOMPARE(shown, played);
            QCOMPARE(shown, versionName(versions[v]) + " / " + subtitlesOf(versions[v]).last());
        }
    }

    // Every control of a film's and a series' page has a name a screen reader reads out.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("film") << "m1";
        QTest::newRow("series") << "s1";
    }

    // The film brings the choosers, people, genres and links, the series the next-up and season
    // rows, so between them the two rows cover both kinds of page.
    void everyControlHasAName()
    {
        QFETCH(QString, id);
        if (id == u"m1")
            serveRichFilm();
        else
            serveSeries();
        QVERIFY(openPage(id));
        QQuickItem *page = router.current()->page();
        // Waits for a part that stands for the finished page, so that the controls are not
        // examined before they exist.
        QTRY_VERIFY(visible(id == u"m1" ? "subtitleSelect" : "seasonRow"));
        QTRY_VERIFY2(kvtest::unnamedControls(page).isEmpty(),
                     qPrintable(kvtest::unnamedControls(page).join(u'\n')));
        // The names are compared in the language in use, so the keys go through kv::tr() as the
        // page's own texts do.
        for (const char *key : {"Back", "Played", "Favorite", "Setting"})
            QVERIFY2(kvtest::findAccessible(page, kv::tr(QString::fromLatin1(key)), QAccessible::Button), key);
        QVERIFY(kvtest::findAccessible(page, kv::tr(QStringLiteral("Play")), QAccessible::Button));

        // The open lists of the choosers name their rows too.
        if (id != u"m1")
            return;
        QQuickItem *subtitles = kvtest::findAccessible(page, kv::tr(QStringLiteral("Subtitle")) + QStringLiteral(": English"),
                                                       QAccessible::ComboBox);
        QVERIFY(subtitles);
        QVERIFY(click(subtitles));
        auto *popup = subtitles->property("popup").value<QObject *>();
        QTRY_VERIFY(popup && popup->property("opened").toBool());
        // An open list is placed in the window's overlay and not below the page, so the search
        // starts at the window's content item.
        QQuickItem *window = ui.window()->contentItem();
        // An entry's name is its title, a comma and the line under the title. For these streams
        // both are the same text.
        QTRY_VERIFY(kvtest::findAccessible(window, QStringLiteral("German, German"), QAccessible::ListItem));
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(),
                     qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        // The chosen entry again closes the list.
        QVERIFY(click(kvtest::findAccessible(window, QStringLiteral("English, English"), QAccessible::ListItem)));
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // A hand picks the second version, its French audio and its German subtitle, each in
    // the list its chooser opens, and the player is asked for just those on the mirror the
    // page streams from.
    void pickedStreamsReachThePlayer()
    {
        serveRichFilm();
        QVERIFY(openPage("m1"));
        QQuickItem *page = router.current()->page();
        QTRY_VERIFY(visible("subtitleSelect"));
        // The shown entry of an open list whose name starts with `row` (a version's line under
        // its name tells its bitrate and size).
        const std::function<QQuickItem *(QQuickItem *, const QString &)> entryOf = [&](QQuickItem *from, const QString &row) {
            // A hidden item ends the search of its whole branch, so the entries of closed lists
            // are not found.
            if (!from || !from->isVisible())
                return static_cast<QQuickItem *>(nullptr);
            // Compares only the start of the name, because the line under a version's title
            // follows it and holds values that the test does not fix.
            if (kvtest::accessibleRole(from) == QAccessible::ListItem && kvtest::shown(from)
                && kvtest::accessibleName(from).startsWith(row))
                return from;
            for (QQuickItem *child : from->childItems()) {
                if (QQuickItem *hit = entryOf(child, row))
                    return hit;
            }
            // The cast gives every return of the lambda the same type. A bare nullptr would have a
            // type of its own, and the lambda's return type could not be deduced.
            return static_cast<QQuickItem *>(nullptr);
        };
        // Opens the chooser by its accessible name, clicks the entry and waits until the list has
        // closed. It returns false on any failure, so that the QVERIFY around each call names the
        // step that went wrong. A chooser's name contains its current value, so the caller has to
        // know what is chosen at that moment.
        const auto choose = [&](const QString &chooser, const QString &row) {
            QQuickItem *box = kvtest::findAccessible(page, chooser, QAccessible::ComboBox);
            if (!box || !click(box))
                return false;
            auto *popup = box->property("popup").value<QObject *>();
            QQuickItem *entry = nullptr;
            // Waits for both the open list and the entry, since the entry's item may appear later
            // than the list.
            if (!QTest::qWaitFor([&] {
                    return popup->property("opened").toBool() && (entry = entryOf(ui.window()->contentItem(), row));
                }))
                return false;
            if (!click(entry))
                return false;
            return QTest::qWaitFor([&] { return !popup->property("visible").toBool(); });
        };
        const QString version = kv::tr(QStringLiteral("Version")) + QStringLiteral(": ");
        const QString audio = kv::tr(QStringLiteral("Audio")) + QStringLiteral(": ");
        const QString subtitle = kv::tr(QStringLiteral("Subtitle")) + QStringLiteral(": ");
        // The comma in "Film 2160p, " ends the title, so a longer title with the same beginning
        // would not match. The version comes first, because the audio and subtitle lists belong to
        // the chosen version.
        QVERIFY(choose(version + QStringLiteral("Film 1080p"), QStringLiteral("Film 2160p, ")));
        // Waits until the chooser shows the new version before going on to the streams of that
        // version.
        QTRY_VERIFY(kvtest::findAccessible(page, version + QStringLiteral("Film 2160p"), QAccessible::ComboBox));
        QVERIFY(choose(audio + QStringLiteral("English AAC"), QStringLiteral("French AC3, French AC3")));
        QTRY_VERIFY(kvtest::findAccessible(page, audio + QStringLiteral("French AC3"), QAccessible::ComboBox));
        QVERIFY(choose(subtitle + QStringLiteral("English"), QStringLiteral("German, German")));
        QTRY_VERIFY(kvtest::findAccessible(page, subtitle + QStringLiteral("German"), QAccessible::ComboBox));

        QVERIFY(click(kvtest::findAccessible(page, kv::tr(QStringLiteral("Play")), QAccessible::Button)));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/player"));
        const QVariantMap args = router.current()->arguments();
        const SelectedMedia media = args.value(QStringLiteral("media")).value<SelectedMedia>();
        QCOMPARE(media.id, QStringLiteral("m1"));
        // The indexes count from 0 within their own kind: version ms1, French as audio 1, German
        // as subtitle 2. In the version's whole stream list the last two stand at positions 2 and
        // 5.
        QCOMPARE(media.mediaSourceIndex, 1);
        QCOMPARE(media.audioIndex, 1);
        QCOMPARE(media.subtitleIndex, 2);
        // Two addresses are stored and none was chosen by hand, so the player has to get the
        // server's own.
        QCOMPARE(args.value(QStringLiteral("site")).value<ServerMirror>().host, QStringLiteral("127.0.0.1"));
        // The key must be spelt exactly like this. A missing key gives an empty variant, from
        // which value() makes a default PlaybackInfo, and the next checks would fail.
        const PlaybackInfo info = args.value(QStringLiteral("playBackinfo")).value<PlaybackInfo>();
        QCOMPARE(info.PlaySessionId, QStringLiteral("session-1"));
        // QCOMPARE wants the same type on both sides, hence size_t for the size of a standard
        // container.
        QCOMPARE(info.MediaSources.size(), size_t(2));
        // The page asked the server for the playback info once, for this item.
        QCOMPARE(m_emby.requestsTo(playbackPath("m1")).size(), 1);
    }

    // Checks the rows that only a series has, the absence of those that only a video has, and that
    // a season card hands its season on.
    void seriesRows()
    {
        kv::Json s = series("s1");
        m_emby.on("GET", itemPath("s1"), kvtest::FakeResponse::json(dumped(s)));
        m_emby.on("GET", "/emby/Shows/s1/Seasons",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Name":"Season 1"},{"Id":"se2","Name":"Season 2"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Name":"Ep 7","Type":"Episode","SeasonId":"se1"}]})"));
        // The play row belongs to the next-up episode, so the playback info is served for e7.
        m_emby.on("POST", playbackPath("e7"), kvtest::FakeResponse::json(dumped(playback(kv::Json::array({source("es0", "ep", "mkv")})))));
        auto *c = openPage("s1");
        QVERIFY(c);
        QTRY_VERIFY(visible("nextUpRow"));
        QVERIFY(visible("seasonRow"));
        QVERIFY(visible("playRow"));
        // Not a video: no share, cast, choosers, run time or MediaInfo.
        QVERIFY(!visible("shareButton"));
        QVERIFY(!visible("castscreenButton"));
        QVERIFY(!visible("versionSelect"));
        QVERIFY(!visible("runTime"));
        QVERIFY(!visible("embyDetailStreams"));
        QVERIFY(!visible("peopleRow"));
        QTRY_COMPARE(all("embyDetailSeasonCard").size() >= 3, true); // the sizer and two cards

        // A season card opens the season page with the season.
        QList<QQuickItem *> cards;
        // The sizer carries the cards' name as well but is not shown, so only visible ones can be
        // clicked.
        for (QQuickItem *card : all("embyDetailSeasonCard")) {
            if (card->isVisible())
                cards << card;
        }
        QVERIFY(!cards.isEmpty());
        scrollTo(cards.first());
        click(cards.first());
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-season"));
        // The season travels twice, as the id in the route's parameters and as the whole item in
        // the arguments.
        QCOMPARE(router.current()->parameter("id"), QStringLiteral("se1"));
        QCOMPARE(router.current()->argument("media").value<EmbyItem>().Name, QStringLiteral("Season 1"));
    }

    // The series page shows its rows whichever of its requests answers first, opened from a
    // card (its requests side by side) or by its address alone.
    void seriesRowsInAnyOrder_data()
    {
        QTest::addColumn<bool>("withCard");
        QTest::addColumn<QByteArray>("slowPath");
        // Two ways of opening times four slow requests make eight rows, each named after its
        // combination.
        for (const bool card : {true, false}) {
            // The two constants are wrapped in QByteArray so that all four elements of the list
            // have one type.
            for (const QByteArray &path : {itemPath("s1"), QByteArray("/emby/Shows/s1/Seasons"),
                                           QByteArray("/emby/Shows/NextUp"), playbackPath("e7")})
                QTest::addRow("%s, slow %s", card ? "card" : "no card", path.constData()) << card << path;
        }
    }

    void seriesRowsInAnyOrder()
    {
        QFETCH(bool, withCard);
        QFETCH(QByteArray, slowPath);
        m_emby.on("GET", itemPath("s1"), kvtest::FakeResponse::json(dumped(series("s1"))));
        m_emby.on("GET", "/emby/Shows/s1/Seasons",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Name":"Season 1"},{"Id":"se2","Name":"Season 2"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e7","Name":"Ep 7","Type":"Episode","SeasonId":"se1"}]})"));
        m_emby.on("POST", playbackPath("e7"), kvtest::FakeResponse::json(dumped(playback(kv::Json::array({source("es0", "ep", "mkv")})))));
        // All answers take 10 ms and the chosen one 300 ms, so it comes after those that were sent
        // beside it. Requests that need its result are held back with it.
        m_emby.setDelay(10);
        m_emby.delay("*", slowPath, 300);
        QVariantMap arguments;
        // With the card in the arguments the page knows the type of the item before the server has
        // answered. Without it, it has just the id from the address.
        if (withCard) {
            EmbyItem card;
            card.Id = QStringLiteral("s1");
            card.Type = QStringLiteral("Series");
            card.Name = QStringLiteral("Series s1");
            arguments.insert(QStringLiteral("media"), QVariant::fromValue(card));
        }
        // Goes to the router directly, because openPage() passes no arguments.
        router.toNamed(QStringLiteral("/emby-media-detail/s1"), {}, arguments);
        QVERIFY(router.current() && router.current()->page());
        auto *c = kv::Registry::instance().tryFind<EmbyMediaDetailController>(QStringLiteral("s1"));
        QVERIFY(c);
        QVERIFY(m_emby.waitForAnswers());
        QTRY_COMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(visible("nextUpRow"));
        QVERIFY(visible("seasonRow"));
        QVERIFY(visible("playRow"));
        QVERIFY(!visible("emptyData"));
        QTRY_COMPARE(all("embyDetailSeasonCard").size() >= 3, true); // the sizer and two cards
        // es0 is the source of episode e7, so this address shows that the next-up episode and its
        // playback info were both found and joined, whatever the order.
        QCOMPARE(c->playUrl(), m_emby.baseUrl() + QStringLiteral("/emby/videos/es0/stream"));
        // A request sent too early or for the wrong item could end in an error message even if the
        // rows appear in the end.
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    // With an empty next-up list there is no episode to play, so the play row is hidden along with
    // the next-up row while the seasons stay. No playback answer is registered, as there is no
    // episode to ask for.
    void seriesWithoutNextUp()
    {
        m_emby.on("GET", itemPath("s1"), kvtest::FakeResponse::json(dumped(series("s1"))));
        m_emby.on("GET", "/emby/Shows/s1/Seasons", kvtest::FakeResponse::json(R"({"Items":[{"Id":"se1","Name":"S1"}]})"));
        m_emby.on("GET", "/emby/Shows/NextUp", kvtest::FakeResponse::json(R"({"Items":[]})"));
        auto *c = openPage("s1");
        QVERIFY(c);
        QTRY_VERIFY(visible("seasonRow"));
        QVERIFY(!visible("nextUpRow"));
        QVERIFY(!visible("playRow"));
    }

    // Back pressed while the page waits for a server that does not answer: the page closes at
    // once, and the answer that comes late changes nothing.
    void backWhileTheItemLoads()
    {
        serveFilm();
        kvtest::FakeResponse late = kvtest::FakeResponse::json(dumped(film("m1", kv::Json::array({source("ms0", "Film", "mkv")}))));
        late.delayMs = 1500;
        // Replaces only the item's answer from serveFilm(). The playback answer stays, so a
        // request for it would succeed and be recorded.
        m_emby.on("GET", itemPath("m1"), late);
        // Does not wait for the item. The fixed pause of 400 ms in openPage() still passes, well
        // within the delay of 1500 ms.
        openPage("m1", false);
        // The router names a route by its pattern, not by the address it was opened with.
        QCOMPARE(router.currentRouteName(), QStringLiteral("/emby-media-detail/:id"));
        QTRY_COMPARE(m_emby.requestsTo(itemPath("m1")).size(), 1);
        QElapsedTimer sinceAsked;
        // Started after the server has received the request, so the answer is due no later than
        // 1500 ms on this clock.
        sinceAsked.start();
        QTRY_VERIFY(one(QStringLiteral("loadingOverlay"))->property("layerPresent").toBool());
        // The item's own actions wait for it.
        QVERIFY(!one(QStringLiteral("favoriteButton"))->isEnabled());

        // Looks inside the app bar, because the empty state has a button of the same name.
        QQuickItem *back = kvtest::findAll(one(QStringLiteral("appBar")), QStringLiteral("backButton")).value(0);
        QVERIFY(click(back));
        // Checked without a retry, as leaving must not wait for the pending answer. Depth 1 means
        // that only the home route is left.
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(router.depth(), 1);
        // The controller goes with its page, so the late answer finds no controller of this film
        // in the registry.
        QTRY_VERIFY(!kv::Registry::instance().tryFind<EmbyMediaDetailController>(QStringLiteral("m1")));

        // The server's answer falls due 1.5 s after the request; by 2 s the page would have it.
        QTest::qWait(int(std::max<qint64>(0, 2000 - sinceAsked.elapsed())));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(router.depth(), 1);
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        // The playback info is asked for after the item has arrived. No such request means that
        // the late answer was not acted on.
        QCOMPARE(m_emby.requestsTo(playbackPath("m1")).size(), 0);
    }

    void emptyStateRetries()
    {
        // The 404 ends the load in the failure state, which also ends the polling in openPage().
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::empty(404));
        auto *c = openPage("m1");
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.failure"));
        QTRY_VERIFY(visible("emptyData"));
        QCOMPARE(one("emptyData")->property("message").toString(), kv::tr(QStringLiteral("Get_media_detail_failed")));

        // Takes the place of the 404 for the same path, so the retry finds the film.
        serveFilm();
        // Leaves only the requests of the retry to be counted at the end.
        m_emby.clearRequests();
        click(one("refreshButton"));
        QTRY_COMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(!visible("emptyData"));
        QVERIFY(visible("playRow"));
        QCOMPARE(m_emby.requestsTo(itemPath("m1")).size(), 1);
        // The retry also loads what goes with the film: the similar items are asked for once more.
        QTRY_COMPARE(m_emby.requestsTo("/emby/Items/m1/Similar").size(), 1);
    }

    // Versions, audio and subtitle streams with long names: every name and every line under
    // it stands whole in the list its chooser opens, and the list stays in the window.
    void longNamesStandWholeInTheChoosersLists()
    {
        // Appended to every version and stream title, so each entry of the three lists is far
        // longer than a usual name.
        const QString longer = QStringLiteral(" (a long name, with director's commentary)");
        kv::Json sources = kv::Json::array();
        for (const char *version : {"Night Harbour 720p", "Night Harbour 2160p HDR"}) {
            kv::Json s = source(QStringLiteral("ms%1").arg(sources.size()), QString::fromLatin1(version) + longer, "mkv",
                                {{"Video", "H264"}, {"Audio", "English AAC 5.1" + longer}, {"Audio", "French AC3 2.0" + longer},
                                 {"Subtitle", "English (SDH)" + longer}, {"Subtitle", "Français (forcé)" + longer}});
            sources.push_back(s);
        }
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(dumped(film("m1", sources))));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
        QVERIFY(openPage("m1"));
        QTRY_VERIFY(visible("subtitleSelect"));
        const QRectF window(QPointF(0, 0), QSizeF(ui.window()->size()));
        // The three lists are opened one after the other on the same page, so each has to be
        // closed again before the next can be clicked.
        for (const char *name : {"versionSelect", "audioSelect", "subtitleSelect"}) {
            QQuickItem *box = kvtest::findAll(one(QString::fromLatin1(name)), QStringLiteral("dropdown")).value(0);
            QVERIFY2(box, name);
            QVERIFY(click(box));
            auto *popup = box->property("popup").value<QObject *>();
            QTRY_VERIFY(popup->property("opened").toBool());
            auto *list = popup->property("background").value<QQuickItem *>();
            QVERIFY(window.contains(list->mapRectToScene(kvtest::rectOf(list))));
            auto *entries = popup->property("contentItem").value<QQuickItem *>();
            // Each chooser has exactly two entries: two versions, and in each version two audio
            // and two subtitle streams.
            for (int i = 0; i < 2; ++i) {
                QQuickItem *entry = nullptr;
                QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
                QVERIFY(entry);
                // The second line may be missing or hidden, in which case there is nothing to
                // check. The title and the line under it are tested alike.
                for (const char *line : {"optionTitle", "optionSubtitle"}) {
                    QQuickItem *label = kvtest::findAll(entry, QString::fromLatin1(line)).value(0);
                    if (!label || !label->isVisible())
                        continue;
                    // A QML Text reports `truncated` when part of its text was elided or left out,
                    // so this notices a cut name that a comparison of the text property would
                    // miss.
                    QVERIFY2(!label->property("truncated").toBool(),
                             qPrintable(QStringLiteral("%1 #%2 cuts \"%3\" at %4 px")
                                            .arg(QString::fromLatin1(name)).arg(i)
                                            .arg(label->property("text").toString()).arg(label->width())));
                }
            }
            // The entry already chosen closes the list and changes nothing.
            QQuickItem *chosen = nullptr;
            // Clicking the current entry keeps the version as it is, so the audio and subtitle
            // lists that follow still belong to the same version.
            QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, chosen),
                                      Q_ARG(int, box->property("currentIndex").toInt()));
            QVERIFY(click(chosen));
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
    }

    // MediaInfo's row is as tall as its tallest card: a short video card first, then audio
    // and subtitle cards of many lines, each shown to its last line.
    void everyStreamCardShowsItsLastLine()
    {
        kv::Json s = source(QStringLiteral("ms0"), QStringLiteral("Film 1080p"), "mkv");
        // The video card gets few fields and the audio and subtitle cards many. A row that took
        // its height from the first card would cut off the others.
        s["MediaStreams"] = kv::Json::array(
            {{{"Type", "Video"}, {"Codec", "h264"}, {"Index", 0}},
             {{"Type", "Audio"}, {"Codec", "aac"}, {"Language", "eng"}, {"Title", "English"}, {"DisplayTitle", "English AAC 5.1"},
              {"ChannelLayout", "5.1"}, {"BitRate", 384000}, {"Channels", 6}, {"SampleRate", 48000}, {"IsDefault", true},
              {"IsForced", false}, {"Index", 1}},
             {{"Type", "Subtitle"}, {"Codec", "subrip"}, {"Language", "eng"}, {"Title", "English"}, {"DisplayTitle", "English (SRT)"},
              {"DisplayLanguage", "English"}, {"IsDefault", false}, {"IsForced", false}, {"IsExternal", false},
              {"IsTextSubtitleStream", true}, {"SupportsExternalStream", true}, {"Index", 2}}});
        const kv::Json sources = kv::Json::array({s});
        m_emby.on("GET", itemPath("m1"), kvtest::FakeResponse::json(dumped(film("m1", sources))));
        m_emby.on("POST", playbackPath("m1"), kvtest::FakeResponse::json(dumped(playback(sources))));
        QVERIFY(openPage("m1"));
        QQuickItem *row = one("streamRow");
        QTRY_VERIFY(reallyVisible(row));
        // Brings the row into view before its cards are counted and measured.
        QVERIFY(scrollTo(row));
        QQuickItem *list = kvtest::findAll(row, QStringLiteral("streamList")).value(0);
        QTRY_COMPARE(kvtest::findAll(list, QStringLiteral("mediaStreamCard")).size(), 3);
        for (QQuickItem *card : kvtest::findAll(list, QStringLiteral("mediaStreamCard"))) {
            const QList<QQuickItem *> lines = kvtest::findAll(card, QStringLiteral("streamLine"));
            QVERIFY(!lines.isEmpty());
            // Maps the lower edge of the last line into the row's coordinates. A line that begins
            // at 180 and is 16 high ends at 196 and fits a row 200 high.
            const qreal bottom = lines.last()->mapToItem(row, QPointF(0, lines.last()->height())).y();
            QVERIFY2(bottom <= row->height(),
                     qPrintable(QStringLiteral("\"%1\" ends at %2 in a row %3 high")
                                    .arg(lines.last()->property("text").toString()).arg(bottom).arg(row->height())));
        }
    }

    // The per-title options show the settings' switch, drawn from the theme: the thumb in
    // on-surface-variant while off, in on-primary on the primary track once switched on.
    void optionsSheetUsesTheSettingsSwitch_data() { bothThemes(); }
    void optionsSheetUsesTheSettingsSwitch()
    {
        // Fetched here as well as in openFilmInTheTheme(), since each QFETCH only makes a local
        // variable. The scheme gives the expected colours for this row.
        QFETCH(bool, dark);
        const kv::ThemeData scheme = dark ? m_prefs->darkTheme() : m_prefs->originTheme();
        auto *c = openFilmInTheTheme();
        QVERIFY(c);
        scrollTo(one("moreButton"));
        click(one("moreButton"));
        QTRY_VERIFY(visible("embyMediaSetting"));
        // The row is named after its setting, and the switch is looked up inside it because other
        // rows have switches too.
        QQuickItem *toggle = kvtest::findAll(one("mpv_enableHardwareAcceleration"), QStringLiteral("switch")).value(0);
        QVERIFY(toggle);
        QQuickItem *thumb = kvtest::findAll(toggle, QStringLiteral("thumb")).value(0);
        QVERIFY2(thumb, "the switch has no thumb of the settings' switch");
        QQuickItem *track = kvtest::findAll(toggle, QStringLiteral("track")).value(0);
        QVERIFY(track);
        // Adds up the differences of red, green and blue. Being off by 8 in each gives 24 and
        // passes, 9 in each gives 27 and fails.
        const auto near = [](QRgb a, QColor b) {
            return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) <= 24;
        };
        // Takes a new picture on each call, so the retried check below follows the thumb while it
        // moves and changes colour.
        const auto pixelAt = [&](QQuickItem *item) {
            const QImage shot = ui.window()->grabWindow();
            const QPointF at = item->mapToScene(kvtest::centreOf(item)) * shot.devicePixelRatio();
            return shot.pixel(at.toPoint());
        };
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen() || thumb->isVisible());
        QTest::qWait(300); // the sheet's enter transition; its end is not signalled
        // Reads the track 4 units from its left end at half height, a spot the thumb does not
        // cover while the switch is on.
        const auto trackEnd = [&] {
            const QImage shot = ui.window()->grabWindow();
            return shot.pixel((track->mapToScene(QPointF(4, track->height() / 2)) * shot.devicePixelRatio()).toPoint());
        };
        // Two turns show the switch both on and off, whatever its first state, and leave the
        // setting as it was.
        for (int turn = 0; turn < 2; ++turn) {
            const bool on = toggle->property("checked").toBool();
            // An unset option counts as off, and the switch has to agree with that.
            QCOMPARE(on, c->mpvSetting().enableHardwareAcceleration.value_or(false));
            QTRY_VERIFY2(near(pixelAt(thumb), on ? scheme.onPrimary : scheme.onSurfaceVariant),
                         qPrintable(QColor(pixelAt(thumb)).name()));
            if (on)
                QVERIFY(near(trackEnd(), scheme.primary));
            QVERIFY(click(toggle));
            // Waits for both the controller's copy and the switch itself, so that the next turn
            // starts from a settled state.
            QTRY_COMPARE(c->mpvSetting().enableHardwareAcceleration.value_or(false), !on);
            QTRY_COMPARE(toggle->property("checked").toBool(), !on);
        }
    }

    // A snackbar at the top stands below the app bar, clear of its title.
    void snackbarLeavesTheTitleInView()
    {
        // Compares the snackbar's box with the title's and with the lower edge of the app bar, all
        // in scene coordinates.
        serveFilm();
        QVERIFY(openPage("m1"));
        QQuickItem *title = one("title");
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Film m1"));
        kv::Overlays::instance().showSnackbar(QStringLiteral("Get_detail_failed"), QStringLiteral("A message"));
        QQuickItem *snackbar = kvtest::findNamed(ui.window()->contentItem(), QStringLiteral("snackbar"));
        QTRY_VERIFY(snackbar && snackbar->isVisible());
        QQuickItem *bar = one("appBar");
        QVERIFY(bar);
        const QRectF shown = snackbar->mapRectToScene(kvtest::rectOf(snackbar));
        const QRectF titleBox = title->mapRectToScene(kvtest::rectOf(title));
        QVERIFY2(!shown.intersects(titleBox), qPrintable(QStringLiteral("the snackbar spans y %1 to %2, the title %3 to %4")
                                                             .arg(shown.top()).arg(shown.bottom()).arg(titleBox.top()).arg(titleBox.bottom())));
        // Stricter than the check before it: the snackbar may not cover any part of the app bar,
        // not just the title.
        QVERIFY(shown.top() >= bar->mapRectToScene(kvtest::rectOf(bar)).bottom());
        kv::Overlays::instance().dismissSnackbar();
    }

    // Changes one libmpv option and one play option in the dialog. Each must show in its own copy
    // on the controller, and the stored play settings must stay as they were.
    void optionsDialogEditsTheCopies()
    {
        serveFilm();
        // The stored text is read before the page opens, as the reference for both comparisons
        // below.
        const QString storedPlay = m_prefs->playSetting();
        auto *c = openPage("m1");
        QVERIFY(c);
        scrollTo(one("moreButton"));
        click(one("moreButton"));
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        QTRY_VERIFY(one("embyMediaSetting"));
        QTRY_VERIFY(visible("embyMediaSetting"));
        // A film: the four libmpv rows and the rate.
        QVERIFY(one("mpv_enableGpuNext"));
        QVERIFY(one("mpv_playerbufferSize"));
        QVERIFY(one("play_playRate"));
        // Asks for rows that were not created at all, which is stricter than being hidden.
        QVERIFY(!one("mpv_enableJumpToNext"));
        QVERIFY(!one("play_skipOpeningThreshold"));

        // The hardware-acceleration switch changes only the libmpv copy.
        QList<QQuickItem *> switches;
        collect(one("mpv_enableHardwareAcceleration"), QStringLiteral("switch"), &switches);
        QCOMPARE(switches.size(), 1);
        // An unset option is read as off, so the expected value after the click is defined in that
        // case too.
        const bool before = c->mpvSetting().enableHardwareAcceleration.value_or(false);
        click(switches.first());
        QTRY_COMPARE(c->mpvSetting().enableHardwareAcceleration.value_or(false), !before);
        // The play copy still equals what was stored, so the libmpv switch did not touch it.
        QCOMPARE(c->playSetting(), PlaySetting::deserialize(storedPlay));

        // The rate's plus button steps by 0.1 in the play copy; the store keeps its value.
        QList<QQuickItem *> plus;
        collect(one("play_playRate"), QStringLiteral("plusButton"), &plus);
        QCOMPARE(plus.size(), 1);
        click(plus.first());
        // QCOMPARE compares floating-point numbers with a tolerance, so the rounding in 1.0 plus
        // 0.1 does no harm. An unset rate would read as 0 and fail.
        QTRY_COMPARE(c->playSetting().playRate.value_or(0), 1.1);
        // Compares the stored text itself, so any write that alters it is noticed.
        QCOMPARE(m_prefs->playSetting(), storedPlay);
    }
};

// Provides main() for this one test class. The class has Q_OBJECT and is declared in a .cpp, so
// the file made by moc is included after it; without that include the meta-object code would be
// missing at link time.
QTEST_MAIN(TestEmbyMediaDetailView)
#include "tst_emby_media_detail_view.moc"
