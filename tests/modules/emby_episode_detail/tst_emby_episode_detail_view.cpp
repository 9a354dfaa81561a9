// The episode page on the real router, headless, against the fake Emby server: what it
// shows of a loaded episode, the failure state with its refresh, items that are not videos,
// have no sources or no id yet, the season row's arrows and taps, a switch to an episode
// with fewer versions and what the player is handed then, the toggles, the cover,
// the play button's request with the season's episodes, the options dialog, and stacked
// pages with their own or a shared controller.
#include "../../fixtures/accessible.h"
#include "../../fixtures/hand.h"
#include "episode_test_support.h"
#include "stack_test_support.h"
#include "screen_test.h"

#include "components/inputs/play_request.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QStyleHints>
#include <QQuickItem>
#include <QQuickView>

using namespace episodetest;

using kvtest::collect;

// Each private slot is one test, and Qt Test runs init before it and cleanup after it. The window,
// the routes and the fake server's port outlive the single test, while pages, overlays,
// preferences and served answers are set up anew. A test first replaces the answers it needs, then
// opens the page through openPage or openE2, and checks three sides: the items found by name, the
// controller's state and the requests the server recorded.
class TestEmbyEpisodeDetailView : public kvtest::ScreenTest
{
    Q_OBJECT

    kv::Registry &registry = kv::Registry::instance();

    // Built on each call from the fake server's host and port, so the stored server record leads
    // the page's requests to m_emby.
    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    // Items under the current page only.
    QList<QQuickItem *> all(const QString &name) const
    {
        // Stays empty while the router has no current route or the route has no page yet, so the
        // helpers built on this can be polled during a navigation. Searching from the page and not
        // from the window matters with stacked pages, where the lower page holds items of the same
        // names.
        QList<QQuickItem *> out;
        if (router.current() && router.current()->page())
            collect(router.current()->page(), name, &out);
        return out;
    }
    // The first match, or null when there is none: QList::value gives a default value for an index
    // out of range.
    QQuickItem *one(const QString &name) const { return all(name).value(0); }
    // An item counts as visible only when its parents are shown too. False covers both a hidden
    // item and one that was not created, so a negated check accepts either.
    bool visible(const QString &name) const { return one(name) && one(name)->isVisible(); }
    QQuickItem *child(QQuickItem *from, const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(from, name, &out);
        return out.value(0);
    }
    // An absent item reads as an empty string, so a polled comparison with expected text simply
    // keeps waiting until the item exists.
    QString text(const QString &name) const { return one(name) ? one(name)->property("text").toString() : QString(); }

    // The default argument is evaluated at the caller, so kvtest::click receives the line of the
    // test and not the line of this wrapper.
    bool click(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        return kvtest::click(ui.window(), item, at);
    }

    // Replaces the answer for episode e2 only. Tests that use e3 register its own path under
    // kUserPath. Call it before the page opens, since the load starts with the page.
    void serveItem(const kv::Json &item) { m_emby.on("GET", kItemPath, kvtest::FakeResponse::json(dump(item))); }

    // Opens the page for `id` with `media`; waits for its load when one starts.
    EmbyEpisodeDetailController *openPage(const QVariantMap &parameters, const QVariantMap &arguments)
    {
        // Each step that fails or times out returns null, which is why callers check the result
        // before using it. The waits go in order: controller registered, page in place, load
        // ended, loading layer gone. Only after the last one does a click reach the page's own
        // controls.
        if (!router.toNamed(QStringLiteral("/emby-episode-detail"), parameters, arguments, false))
            return nullptr;
        // Controllers are registered under the episode's id. Without an id parameter this is an
        // empty string, and the lookups below use that as the key.
        const QString id = parameters.value(QStringLiteral("id")).toString();
        if (!QTest::qWaitFor([&] { return registry.isRegistered<EmbyEpisodeDetailController>(id); }, 5000))
            return nullptr;
        auto *c = registry.tryFind<EmbyEpisodeDetailController>(id);
        // The page slides in; clicks land once it is in place.
        if (!QTest::qWaitFor([&] { return router.current()->page() && router.current()->page()->x() == 0; }, 5000))
            return nullptr;
        // This waits for the load to end, not to succeed: the failure test also gets its
        // controller back from here and then checks the error page.
        if (!waitLoadEnded(c))
            return nullptr;
        // The loading layer takes the clicks until it has faded out.
        if (!QTest::qWaitFor([&] { return !one(QStringLiteral("loadingOverlay"))
                                           || !one(QStringLiteral("loadingOverlay"))->property("layerPresent").toBool(); },
                             5000))
            return nullptr;
        // The caller does not own the controller. It goes away once the last page using it is
        // closed, as stackedPages shows, so the pointer must not be kept beyond a router.back()
        // from that page.
        return c;
    }

    // The usual start of a test: the page gets the fixture both as the id in its route and as the
    // media item in its arguments, as if opened from a card that already knows the episode.
    EmbyEpisodeDetailController *openE2()
    {
        return openPage({{QStringLiteral("id"), QStringLiteral("e2")}},
                        {{QStringLiteral("media"), QVariant::fromValue(episodeFixture())}});
    }

private slots:
    void initTestCase()
    {
        // Switched on before the window is shown, ahead of every page, because several tests find
        // controls by their accessible name and role.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        const auto stub = [](const char *name) {
            return kvtest::stubRoute(QString::fromLatin1(name), kv::Transition::None);
        };
        // Only the episode page is a real view here. The other routes are stubs, so a test can
        // check where a control leads and read the arguments handed over without starting a player
        // or loading a series.
        router.setRoutes({
            stub("/home"),
            episodeRoute(QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_episode_detail/views/emby_episode_detail_view.qml"))),
            stub("/emby-media-detail/:id"),
            stub("/player"),
            stub("/fvp-player"),
        });

        QVERIFY(ui.show(m_images.path()));
    }

    // Home is put at the bottom of the stack, so the episode page opens at depth 2 and a page
    // opened from it sits at depth 3; coverOpensTheSeries and stackedPages count on these numbers.
    // The server record is stored before any page opens, because the page needs it to know whom to
    // ask.
    void init()
    {
        resetScreens();
        serveEpisode(m_emby);
        storeServers(m_prefs, {server()});
        drainSnackbars();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    // Runs after a failed test as well, so it assumes nothing about what is still open. Loops are
    // used because more than one dialog or sheet may be stacked. Snackbars are drained last, after
    // the routes are gone and queued events have run, so that a late message does not show up in
    // the next test.
    void cleanup()
    {
        while (kv::Overlays::instance().dialogOpen())
            kv::Overlays::instance().closeDialog();
        while (kv::Overlays::instance().bottomSheetOpen())
            kv::Overlays::instance().closeBottomSheet();
        router.reset();
        QCoreApplication::processEvents();
        drainSnackbars();
    }

    void cleanupTestCase() { ui.close(); }

    // Checks the fixture's values as the page formats them. The wait for the desktop layout comes
    // first; the plain comparisons after it rely on the page being complete.
    void showsTheLoadedEpisode()
    {
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(visible(QStringLiteral("embyEpisodeDesktop")));
        QVERIFY(!visible(QStringLiteral("emptyData")));
        QCOMPARE(text(QStringLiteral("title")), QStringLiteral("Night Desk"));
        QCOMPARE(text(QStringLiteral("name")), QStringLiteral("Second Shift"));
        QVERIFY(visible(QStringLiteral("rating")));
        QCOMPARE(text(QStringLiteral("ratingText")), QStringLiteral("8.1"));
        QVERIFY(visible(QStringLiteral("officialRating")));
        QCOMPARE(text(QStringLiteral("years")), QStringLiteral("2021"));
        QVERIFY(visible(QStringLiteral("runTime")));
        QCOMPARE(text(QStringLiteral("runTime")), QStringLiteral("45m"));
        QVERIFY(visible(QStringLiteral("embyDetailGenres")));

        // The item's name is passed as the failure message, since the line number alone would not
        // tell which round of the loop failed.
        for (const char *name : {"shareButton", "castscreenButton", "embyDetailMediaSelection", "playRow", "playButton",
                                 "moreButton", "seasonRow", "peopleRow", "streams", "embyDetailOverview"})
            QVERIFY2(visible(QString::fromLatin1(name)), name);
        // The choosers show the controller's picks.
        QCOMPARE(one(QStringLiteral("embyDetailMediaSelection"))->property("mediaSourceIndex").toInt(), 1);
        // Indices count from zero: a mediaSourceIndex of 1 is the second version, and a
        // currentIndex of 1 is e2, the second of the season's three episodes.
        QCOMPARE(one(QStringLiteral("embyDetailMediaSelection"))->property("subtitleIndex").toInt(), 1);
        QCOMPARE(one(QStringLiteral("seasonRow"))->property("currentIndex").toInt(), 1);
        QCOMPARE(one(QStringLiteral("shareButton"))->property("url").toString(), c->playUrl());
        QCOMPARE(one(QStringLiteral("castscreenButton"))->property("title").toString(), QStringLiteral("Second Shift"));
        // Both flags start off in the fixture. toggleButtons relies on this when it expects one
        // click to turn each of them on.
        QCOMPARE(one(QStringLiteral("playedButton"))->property("on").toBool(), false);
        QCOMPARE(one(QStringLiteral("favoriteButton"))->property("on").toBool(), false);
    }

    // Every control of a loaded episode's page (two versions with their audio and subtitle
    // streams, people, the season's episodes) has a name a screen reader reads out; the app
    // bar's buttons are found by what they do.
    void everyControlHasAName()
    {
        // The season row is awaited before the scan, otherwise its cards could be missing from the
        // page and their names would go unchecked.
        QVERIFY(openE2());
        QQuickItem *page = router.current()->page();
        QTRY_VERIFY(visible(QStringLiteral("seasonRow")));
        // The failure message lists the controls without a name, one per line, so a failing run
        // says what to label.
        QTRY_VERIFY2(kvtest::unnamedControls(page).isEmpty(),
                     qPrintable(kvtest::unnamedControls(page).join(u'\n')));
        // The names are looked up through kv::tr, so the check follows the current language and
        // does not depend on the English words.
        for (const char *key : {"Back", "Played", "Favorite", "Cast_screen", "External_player", "Setting"})
            QVERIFY2(kvtest::findAccessible(page, kv::tr(QString::fromLatin1(key)), QAccessible::Button), key);
        // The play button is named by what it shows (the time left of a started episode).
        const QString playLabel = one(QStringLiteral("playButton"))->property("label").toString();
        // Checked first because an empty label could match a button without a name, and the
        // comparison below would then prove nothing.
        QVERIFY(!playLabel.isEmpty());
        QCOMPARE(kvtest::findAccessible(page, playLabel, QAccessible::Button), one(QStringLiteral("playButton")));
    }

    void failureReplacesThePage()
    {
        // Set before the page opens, so the very first load of the episode fails. The page was
        // given a media item in its arguments, yet the failure state still replaces it.
        m_emby.on("GET", kItemPath, kvtest::FakeResponse::empty(404));
        auto *c = openE2();
        QVERIFY(c);
        QTRY_VERIFY(visible(QStringLiteral("emptyData")));
        QVERIFY(!visible(QStringLiteral("appBar")));
        QVERIFY(!visible(QStringLiteral("loadingOverlay")));
        QCOMPARE(child(one(QStringLiteral("emptyData")), QStringLiteral("message"))->property("text").toString(),
                 QStringLiteral("Get episode detail failed"));

        // The server works again before the refresh is pressed. Clearing the record after that
        // leaves only the retry's requests to be counted below.
        serveEpisode(m_emby);
        m_emby.clearRequests();
        // The result of the click is not checked here; a click that missed would show as a timeout
        // in the wait for success.
        click(child(one(QStringLiteral("emptyData")), QStringLiteral("refreshButton")));
        QTRY_COMPARE(APIStates::toString(c->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(visible(QStringLiteral("appBar")));
        QVERIFY(!visible(QStringLiteral("emptyData")));
        // A retry is a first load: the season and the playback information again.
        QCOMPARE(m_emby.requestsTo(kEpisodesPath).size(), 1);
        QCOMPARE(m_emby.requestsTo(kPlaybackPath).size(), 1);
    }

    // Two separate changes to the fixture: without a MediaType the sharing, casting, version, run
    // time and stream parts go, and an empty People list takes the people row away.
    void itemThatIsNotAVideo()
    {
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item.erase("MediaType");
        item["People"] = kv::Json::array();
        serveItem(item);
        QVERIFY(openE2());
        QTRY_VERIFY(visible(QStringLiteral("appBar")));
        for (const char *name : {"shareButton", "castscreenButton", "embyDetailMediaSelection", "runTime", "streams",
                                 "peopleRow"})
            QVERIFY2(!visible(QString::fromLatin1(name)), name);
        // The media sources are still in the item, so it can be played. Compare
        // episodeWithoutSourcesOrSeason, where emptying them removes the play button.
        QVERIFY(visible(QStringLiteral("playRow")));
        QVERIFY(visible(QStringLiteral("playButton")));
    }

    // Without sources the play row itself stays, because the options button in it is still of use;
    // only the play button goes. The empty season answer hides the season row independently of
    // that.
    void episodeWithoutSourcesOrSeason()
    {
        kv::Json item = fixtureJson(QStringLiteral("episode_detail.json"));
        item["MediaSources"] = kv::Json::array();
        serveItem(item);
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json("{\"Items\":[]}"));
        QVERIFY(openE2());
        QTRY_VERIFY(visible(QStringLiteral("playRow")));
        QVERIFY(!visible(QStringLiteral("playButton")));
        QVERIFY(visible(QStringLiteral("moreButton")));
        QVERIFY(!visible(QStringLiteral("seasonRow")));
    }

    // With no id there is nothing to load: the page shows just what the media argument carries,
    // here the name. The registry key is then the empty string that openPage derives from the
    // empty parameters.
    void routeItemWithoutIdHasNoPlayRow()
    {
        EmbyItem media;
        media.Name = QStringLiteral("From a card");
        media.MediaType = QStringLiteral("Video");
        auto *c = openPage({}, {{QStringLiteral("media"), QVariant::fromValue(media)}});
        QVERIFY(c);
        QTRY_VERIFY(visible(QStringLiteral("appBar")));
        QCOMPARE(text(QStringLiteral("name")), QStringLiteral("From a card"));
        QVERIFY(!visible(QStringLiteral("playRow")));
        QVERIFY(!visible(QStringLiteral("moreButton")));
        // Nothing clears the record within this test, so the zero covers the opening of the page
        // too.
        QCOMPARE(m_emby.requests().size(), 0);
    }

    void seasonRowArrowsAndTaps()
    {
        auto *c = openE2();
        QVERIFY(c);
        QQuickItem *row = one(QStringLiteral("seasonRow"));
        QVERIFY(row);
        // Scrolls the row to the top of the view, so that its cards are on screen for the tap
        // further down.
        one(QStringLiteral("body"))->setProperty("contentY", row->y());
        QCOMPARE(row->property("currentIndex").toInt(), 1);

        // The arrows move the highlight and load nothing.
        m_emby.clearRequests();
        // Calls the row's method directly, so the check does not depend on the arrow being shown.
        // The index goes from 1 to 0.
        QVERIFY(QMetaObject::invokeMethod(child(row, QStringLiteral("wrapper")), "moveLeft"));
        QTRY_COMPARE(c->episodeIndex(), 0);
        QCOMPARE(row->property("currentIndex").toInt(), 0);
        // That nothing happens cannot be polled for, so the test gives a late request a fixed time
        // to arrive before it counts. Afterwards the highlight is on index 0 while the page still
        // holds e2: the two are separate until a card is tapped.
        QTest::qWait(350);
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(c->id(), QStringLiteral("e2"));

        // A tap switches this page to the tapped episode.
        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        // The flags are the opposite of the fixture's, so the two buttons can only read as on if
        // the page took its state from e3.
        e3["Id"] = "e3";
        e3["Name"] = "Overtime";
        e3["UserData"] = {{"IsFavorite", true}, {"Played", true}};
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        // Kept to prove that the tap changes the episode within this route and does not push
        // another one.
        kv::Route *route = router.current();
        QQuickItem *third = nullptr;
        // Two things can go wrong separately: the call itself, reported by invokeMethod, and the
        // card, which is null when the list has not created a delegate for that index.
        QVERIFY(QMetaObject::invokeMethod(child(row, QStringLiteral("list")), "itemAtIndex",
                                          Q_RETURN_ARG(QQuickItem *, third), Q_ARG(int, 2)));
        QVERIFY(third);
        click(third);
        // Both conditions are needed. Before the tap takes effect the state is already not
        // loading, and the id alone could change before the new episode's data has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(c->id() == QStringLiteral("e3") && c->apiState() != APIState::loading, 10000);
        QCOMPARE(router.current(), route); // the same page
        QCOMPARE(c->id(), QStringLiteral("e3"));
        QTRY_COMPARE(text(QStringLiteral("name")), QStringLiteral("Overtime"));
        QCOMPARE(c->episodeIndex(), 2);
        QCOMPARE(row->property("currentIndex").toInt(), 2);
        QTRY_COMPARE(one(QStringLiteral("favoriteButton"))->property("on").toBool(), true);
        QCOMPARE(one(QStringLiteral("playedButton"))->property("on").toBool(), true);
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items/e3").size(), 1);
    }

    // Opened on the third of four episodes, the row's first right arrow press moves to the
    // fourth, as the user sees it by the highlight.
    void seasonRowArrowStartsFromTheShownEpisode()
    {
        // The fixture's season has three episodes, so opened on the third there would be no next
        // one to move to. A changed copy of the third is appended as the fourth.
        kv::Json season = fixtureJson(QStringLiteral("episode_season.json"));
        kv::Json fourth = season["Items"][2];
        fourth["Id"] = "e4";
        fourth["IndexNumber"] = 4;
        fourth["Name"] = "Night Shift";
        season["Items"].push_back(fourth);
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(dump(season)));
        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        e3["IndexNumber"] = 3;
        e3["Name"] = "Overtime";
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        auto *c = openPage({{QStringLiteral("id"), QStringLiteral("e3")}},
                           {{QStringLiteral("media"), QVariant::fromValue(EmbyItem::fromJson(e3))}});
        QVERIFY(c);
        QTRY_COMPARE(c->episodes().size(), size_t(4));
        QTRY_VERIFY(visible(QStringLiteral("seasonRow")));
        QQuickItem *row = one(QStringLiteral("seasonRow"));
        QVERIFY(kvtest::scrollTo(ui.window(), row));
        QQuickItem *list = child(row, QStringLiteral("list"));
        // A card that the list has not created counts as not highlighted. The card is looked up
        // anew on each call, so the polled checks do not hold on to a delegate that the list may
        // have replaced.
        const auto highlighted = [&](int index) {
            QQuickItem *card = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, index));
            return card && card->property("highlighted").toBool();
        };
        QTRY_VERIFY(highlighted(2));
        // The pointer is placed over the row first and the arrow awaited after that, because the
        // click needs a visible arrow to land on.
        QVERIFY(kvtest::hover(ui.window(), row));
        QQuickItem *right = child(row, QStringLiteral("rightArrow"));
        QTRY_VERIFY(right->isVisible());
        QVERIFY(click(right));
        // From index 2 one press must give 3. A row that counted from its first card would land on
        // 1 instead, which is why the test opens on a later episode.
        QTRY_COMPARE(c->episodeIndex(), 3);
        QTRY_VERIFY(highlighted(3));
        QVERIFY(!highlighted(2));
    }

    // After a tap switches the page to the third of four episodes, the row's arrows move on
    // from the third: Right highlights the fourth, Left then the third again.
    void seasonRowArrowsFollowATappedEpisode()
    {
        // The same four-episode season as in the test above, but here the page opens on e2 and
        // reaches e3 by a tap, so the row has to take over an index that changed after it was
        // built.
        kv::Json season = fixtureJson(QStringLiteral("episode_season.json"));
        kv::Json fourth = season["Items"][2];
        fourth["Id"] = "e4";
        fourth["IndexNumber"] = 4;
        fourth["Name"] = "Night Shift";
        season["Items"].push_back(fourth);
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(dump(season)));
        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        e3["IndexNumber"] = 3;
        e3["Name"] = "Overtime";
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        auto *c = openE2();
        QVERIFY(c);
        QTRY_COMPARE(c->episodes().size(), size_t(4));
        QTRY_VERIFY(visible(QStringLiteral("seasonRow")));
        QQuickItem *row = one(QStringLiteral("seasonRow"));
        QVERIFY(kvtest::scrollTo(ui.window(), row));
        QQuickItem *list = child(row, QStringLiteral("list"));
        const auto card = [&](int index) {
            QQuickItem *found = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
            return found;
        };
        const auto highlighted = [&](int index) { return card(index) && card(index)->property("highlighted").toBool(); };
        // The starting point, index 1, is confirmed before the tap, so the later highlight on
        // index 2 is known to be a change.
        QTRY_VERIFY(highlighted(1));

        QVERIFY(click(card(2)));
        QTRY_VERIFY_WITH_TIMEOUT(c->id() == QStringLiteral("e3") && c->apiState() != APIState::loading, 10000);
        QTRY_VERIFY(highlighted(2));
        // The tap started a new load, and its layer takes clicks until it has faded; without this
        // wait the click on the arrow could be swallowed.
        QTRY_VERIFY(!one(QStringLiteral("loadingOverlay"))
                    || !one(QStringLiteral("loadingOverlay"))->property("layerPresent").toBool());

        QVERIFY(kvtest::hover(ui.window(), row));
        QQuickItem *right = child(row, QStringLiteral("rightArrow"));
        QTRY_VERIFY(right->isVisible());
        QVERIFY(click(right));
        // The tap moved the index to 2, so Right gives 3. A row still counting from the episode it
        // was opened on, index 1, would give 2.
        QTRY_COMPARE(c->episodeIndex(), 3);
        QTRY_VERIFY(highlighted(3));
        QVERIFY(!highlighted(2));
        QQuickItem *left = child(row, QStringLiteral("leftArrow"));
        QTRY_VERIFY(left->isVisible());
        QVERIFY(click(left));
        // Left from 3 returns to 2, which shows that both arrows work from the same position.
        QTRY_COMPARE(c->episodeIndex(), 2);
        QTRY_VERIFY(highlighted(2));
    }

    // The episode opens on its preferred second version ("1080p"); a tap on an episode of
    // one version in the season row shows that episode, and the play button plays its one
    // version: the player is handed the new episode, its playback information and the
    // version's index, which make the stream address of that version.
    void switchToAnEpisodeOfOneVersionPlaysIt()
    {
        auto *c = openE2();
        QVERIFY(c);
        QCOMPARE(one(QStringLiteral("embyDetailMediaSelection"))->property("mediaSourceIndex").toInt(), 1);

        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        e3["Name"] = "Overtime";
        // Removes the second version. The one left has index 0, so the 1 chosen for e2 no longer
        // points to anything in this episode.
        e3["MediaSources"].erase(1);
        e3["MediaSources"][0]["Id"] = "e3-a";
        e3["MediaSources"][0]["Name"] = "Overtime 720p";
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        const kv::Json info = {{"MediaSources", kv::Json::array({{{"Id", "e3-a"}, {"Container", "mkv"},
                                                                 {"MediaStreams", kv::Json::array()},
                                                                 {"DirectStreamUrl", "/videos/e3/stream.mkv?MediaSourceId=e3-a"}}})},
                               {"PlaySessionId", "session-e3"}};
        // The playback information has a path for each episode, and kPlaybackPath is e2's. The
        // answer for e3 carries a session id and stream address of its own, so the checks below
        // can tell which episode's information reached the player.
        m_emby.on("POST", "/emby/Items/e3/PlaybackInfo", kvtest::FakeResponse::json(dump(info)));
        m_emby.clearRequests();

        QQuickItem *row = one(QStringLiteral("seasonRow"));
        QVERIFY(kvtest::scrollTo(ui.window(), row));
        QQuickItem *third = nullptr;
        QVERIFY(QMetaObject::invokeMethod(child(row, QStringLiteral("list")), "itemAtIndex",
                                          Q_RETURN_ARG(QQuickItem *, third), Q_ARG(int, 2)));
        QVERIFY(third);
        QVERIFY(click(third));
        QTRY_VERIFY_WITH_TIMEOUT(c->id() == QStringLiteral("e3") && c->apiState() != APIState::loading, 10000);
        QTRY_COMPARE(text(QStringLiteral("name")), QStringLiteral("Overtime"));
        QVERIFY(!visible(QStringLiteral("emptyData")));
        // No message may be raised on the way: the switch from index 1 to an episode with one
        // version has to pass without an error.
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        QCOMPARE(m_emby.requestsTo("/emby/Items/e3/PlaybackInfo").size(), 1);
        QQuickItem *version = child(one(QStringLiteral("versionSelect")), QStringLiteral("headerTitle"));
        QCOMPARE(version->property("text").toString(), QStringLiteral("Overtime 720p"));

        // The page was scrolled down to the season row, so the play button has to be brought back
        // into view. The loading layer must have gone as well before the button can be clicked.
        QVERIFY(kvtest::scrollTo(ui.window(), one(QStringLiteral("playButton"))));
        QTRY_VERIFY(!one(QStringLiteral("loadingOverlay"))
                    || !one(QStringLiteral("loadingOverlay"))->property("layerPresent").toBool());
        QVERIFY(click(one(QStringLiteral("playButton"))));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/player"));
        const PlayRequest request = PlayRequest::fromArguments(router.current()->arguments());
        // Comes before the checks below, which dereference all three parts of the request.
        QVERIFY(request.media && request.playBackinfo && request.site);
        QCOMPARE(request.media->id, QStringLiteral("e3"));
        QCOMPARE(request.media->title, QStringLiteral("Overtime"));
        // The index was 1 for e2 and must be 0 here, the only version of e3.
        QCOMPARE(request.media->mediaSourceIndex, 0);
        QCOMPARE(request.playBackinfo->PlaySessionId, QStringLiteral("session-e3"));
        // The address is put together from the server's base URL, "/emby" and the DirectStreamUrl
        // of source 0, so the MediaSourceId in it ends in e3-a.
        QCOMPARE(PlayAPI::markPlayUrl(request.playBackinfo, *request.site, request.media->mediaSourceIndex),
                 m_emby.baseUrl() + "/emby/videos/e3/stream.mkv?MediaSourceId=e3-a");
    }

    void toggleButtons()
    {
        auto *c = openE2();
        QVERIFY(c);
        m_emby.clearRequests();
        // Found by what a screen reader calls them; each says whether it is on.
        QQuickItem *page = router.current()->page();
        QQuickItem *favorite = kvtest::findAccessible(page, kv::tr(QStringLiteral("Favorite")), QAccessible::Button);
        QQuickItem *played = kvtest::findAccessible(page, kv::tr(QStringLiteral("Played")), QAccessible::Button);
        QVERIFY(favorite && played);
        // The two toggles go one after the other, each awaited both on its button and at the
        // server, so a failure shows which of them and which side broke.
        click(favorite);
        QTRY_COMPARE(favorite->property("on").toBool(), true);
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/e2").size(), 1);
        click(played);
        QTRY_COMPARE(played->property("on").toBool(), true);
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/PlayedItems/e2").size(), 1);
        QTRY_COMPARE(m_emby.requestsTo(kItemPath).size(), 1); // the reload after the played toggle
    }

    // The series page gets its id through the path and no arguments at all. The depth of 3 is
    // home, the episode and the series: the episode page stays underneath.
    void coverOpensTheSeries()
    {
        QVERIFY(openE2());
        click(one(QStringLiteral("embyDetailPrimaryCover")));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/s1"));
        QVERIFY(router.current()->arguments().isEmpty());
        QCOMPARE(router.depth(), 3);
    }

    void playButtonHandsTheSeasonToThePlayer()
    {
        auto *c = openE2();
        QVERIFY(c);
        click(one(QStringLiteral("playButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/player"));
        const QVariantMap args = router.current()->arguments();
        const QVariant episodes = args.value(QStringLiteral("episodes"));
        // The exact type matters: a typed list such as QList<EmbyItem> would fail here even with
        // the same three episodes. Each entry is an EmbyItem wrapped in a QVariant, as the next
        // check unwraps it.
        QCOMPARE(episodes.metaType(), QMetaType::fromType<QVariantList>());
        QCOMPARE(episodes.toList().size(), 3);
        QCOMPARE(episodes.toList().value(2).value<EmbyItem>().Id, QStringLiteral("e3"));
        const SelectedMedia media = args.value(QStringLiteral("media")).value<SelectedMedia>();
        QCOMPARE(media.title, QStringLiteral("Second Shift"));
        // The index of the second version, the one the page showed as chosen when the button was
        // pressed.
        QCOMPARE(media.mediaSourceIndex, 1);
        QCOMPARE(args.value(QStringLiteral("playerSetting")).metaType(), QMetaType::fromType<MpvSetting>());
        QCOMPARE(args.value(QStringLiteral("site")).value<ServerMirror>().port, int(m_emby.port()));
        QCOMPARE(args.value(QStringLiteral("playBackinfo")).value<PlaybackInfo>().PlaySessionId,
                 QStringLiteral("session-e2"));

        // The player hands a position back: the page reloads its episode and its season, which
        // the server now gives with a renamed episode.
        m_emby.clearRequests();
        // The renamed episode is served before the callback runs. The number of episodes stays the
        // same, so the new name is the visible proof that the season was fetched again.
        kv::Json season = fixtureJson(QStringLiteral("episode_season.json"));
        season["Items"][2]["Name"] = "Overtime (extended)";
        m_emby.on("GET", kEpisodesPath, kvtest::FakeResponse::json(dump(season)));
        // The test plays the player's part and calls the onBack callback from the route's
        // arguments. The player route is still on top at this point, so the reload does not depend
        // on the episode page being the current one.
        kv::invokeCallback(args.value(QStringLiteral("onBack")), {QVariant(30000)});
        QTRY_COMPARE_WITH_TIMEOUT(c->episodes().back().Name, QStringLiteral("Overtime (extended)"), 5000);
        QCOMPARE(m_emby.requestsTo(kItemPath).size(), 1);
        QCOMPARE(m_emby.requestsTo(kEpisodesPath).size(), 1);
    }

    void optionsDialogEditsTheCopies()
    {
        auto *c = openE2();
        QVERIFY(c);
        click(one(QStringLiteral("moreButton")));
        // The media page's frame: a sheet at the bottom of the screen.
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        // The sheet is not part of the page, so the search starts at the window's content. The
        // list is cleared on each round of the polling, so it holds only the items found in the
        // last one.
        QList<QQuickItem *> settings;
        QTRY_VERIFY([&] {
            settings.clear();
            collect(ui.window()->contentItem(), QStringLiteral("embyMediaSetting"), &settings);
            return !settings.isEmpty();
        }());
        QCOMPARE(settings[0]->property("type").toString(), QStringLiteral("Episode"));
        QVERIFY(settings[0]->property("episode").toBool());
    }

    // The options of one episode, as the hand sees and changes them: all thirteen rows, the
    // skip rows on at 180 seconds while the stored records leave them unset, a change shown
    // again when the sheet opens anew, and handed to the player the play button opens; the
    // stored settings stay as they were.
    void optionsChangedHereReachThePlayer()
    {
        // The empty records leave every option unset, and they are stored before the page opens,
        // so that its copies start from them. The values are read back for the comparison at the
        // end, whatever form the preferences keep them in.
        m_prefs->setPlaySetting(QStringLiteral("{}"));
        m_prefs->setMpvSetting(QStringLiteral("{}"));
        const QString storedPlay = m_prefs->playSetting();
        const QString storedMpv = m_prefs->mpvSetting();
        QVERIFY(openE2());
        // The rows of the sheet on screen (a closed sheet's rows may linger until deleted).
        const auto shownRows = [&](const QString &row) {
            QList<QQuickItem *> rows;
            collect(ui.window()->contentItem(), row, &rows);
            rows.removeIf([](QQuickItem *r) { return !r->isVisible(); });
            return rows;
        };
        const auto inSheet = [&](const QString &row, const QString &part) -> QQuickItem * {
            const QList<QQuickItem *> rows = shownRows(row);
            return rows.isEmpty() ? nullptr : child(rows.first(), part);
        };
        // The rate's stepper, scrolled into the sheet's view.
        const auto rate = [&](const QString &part) -> QQuickItem * {
            // The stepper is looked up and scrolled to on each use, because opening the sheet anew
            // may bring new items and other rows may have been scrolled to in between.
            QQuickItem *input = inSheet(QStringLiteral("play_playRate"), QStringLiteral("numberInput"));
            if (!input || !kvtest::scrollTo(ui.window(), input))
                return nullptr;
            return child(input, part);
        };
        const auto rateText = [&] {
            QQuickItem *text = rate(QStringLiteral("valueText"));
            return text ? text->property("text").toString() : QString();
        };
        const auto openSheet = [&] {
            if (!click(one(QStringLiteral("moreButton"))))
                return false;
            // The sheet counts as open once its first row is visible, not merely once it has been
            // requested.
            return QTest::qWaitFor([&] { return !shownRows(QStringLiteral("mpv_enableGpuNext")).isEmpty(); });
        };
        QVERIFY(openSheet());

        // Eight rows edit the libmpv record and five the second player's; the prefix tells which.
        // Several options occur in both, so a row without its prefix would be ambiguous.
        const QStringList rows{"mpv_enableGpuNext", "mpv_enableHardwareAcceleration", "mpv_enableLibass",
                               "mpv_playerbufferSize", "mpv_enableJumpToNext", "mpv_jumpToNextThreshold",
                               "mpv_enableSkipOpening", "mpv_skipOpeningThreshold", "play_playRate",
                               "play_enableJumpToNext", "play_jumpToNextThreshold", "play_enableSkipOpening",
                               "play_skipOpeningThreshold"};
        // Exactly one visible row for each name: this finds a row shown twice as well as a missing
        // one.
        for (const QString &row : rows)
            QVERIFY2(shownRows(row).size() == 1, qPrintable(row));
        for (const char *row : {"mpv_enableJumpToNext", "mpv_enableSkipOpening", "play_enableSkipOpening"})
            QVERIFY2(inSheet(QString::fromLatin1(row), QStringLiteral("switch"))->property("checked").toBool(), row);
        QVERIFY(!inSheet(QStringLiteral("mpv_enableGpuNext"), QStringLiteral("switch"))->property("checked").toBool());
        for (const char *row : {"mpv_jumpToNextThreshold", "play_skipOpeningThreshold"})
            QCOMPARE(inSheet(QString::fromLatin1(row), QStringLiteral("valueText"))->property("text").toString(),
                     QStringLiteral("180"));
        QCOMPARE(inSheet(QStringLiteral("mpv_playerbufferSize"), QStringLiteral("valueText"))->property("text").toString(),
                 QStringLiteral("32"));
        QCOMPARE(rateText(), QStringLiteral("1.0"));

        // The libmpv skip-opening switch off, the rate up twice.
        QQuickItem *skip = inSheet(QStringLiteral("mpv_enableSkipOpening"), QStringLiteral("switch"));
        QVERIFY(kvtest::scrollTo(ui.window(), skip));
        QVERIFY(click(skip));
        QTRY_VERIFY(!inSheet(QStringLiteral("mpv_enableSkipOpening"), QStringLiteral("switch"))->property("checked").toBool());
        // Each press adds 0.1, so two presses take the rate from 1.0 over 1.1 to 1.2.
        QVERIFY(click(rate(QStringLiteral("plusButton"))));
        QVERIFY(click(rate(QStringLiteral("plusButton"))));
        QTRY_COMPARE(rateText(), QStringLiteral("1.2"));
        // The second player's skip switch is another record's.
        QVERIFY(inSheet(QStringLiteral("play_enableSkipOpening"), QStringLiteral("switch"))->property("checked").toBool());

        // Closing and opening the sheet again shows that the changes are held by the page's copies
        // and not just by the rows on screen.
        QVERIFY(ui.key(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
        QVERIFY(openSheet());
        QTRY_VERIFY(!inSheet(QStringLiteral("mpv_enableSkipOpening"), QStringLiteral("switch"))->property("checked").toBool());
        QCOMPARE(rateText(), QStringLiteral("1.2"));
        QVERIFY(ui.key(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());

        // What the players receive: the libmpv copy on a tap, the second player's on a long press.
        click(one(QStringLiteral("playButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/player"));
        const MpvSetting mpv = router.current()->arguments().value(QStringLiteral("playerSetting")).value<MpvSetting>();
        QCOMPARE(mpv.enableSkipOpening, std::optional(false));
        // The rate was changed in the second player's record, so the libmpv copy must still have
        // none.
        QCOMPARE(mpv.playRate, std::optional<double>());
        // Compares the whole record: the stored one with that single field changed. Any other
        // option altered by merely showing its default in the sheet would fail here.
        QCOMPARE(mpv, MpvSetting::deserialize(storedMpv).copyWith({.enableSkipOpening = false}));
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-episode-detail"));
        QTRY_VERIFY(one(QStringLiteral("playButton")) && one(QStringLiteral("playButton"))->isVisible());
        QQuickItem *button = one(QStringLiteral("playButton"));
        // Press and release are sent separately, so that the button is held long enough to count
        // as a long press, which opens the second player.
        QVERIFY(kvtest::press(ui.window(), button));
        // Well past the hold interval, so a slow machine still sees a long press.
        QTest::qWait(2 * QGuiApplication::styleHints()->mousePressAndHoldInterval() + 500);
        QVERIFY(kvtest::release(ui.window(), button->mapToScene(kvtest::centreOf(button)).toPoint()));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/fvp-player"));
        const PlaySetting play = router.current()->arguments().value(QStringLiteral("playerSetting")).value<PlaySetting>();
        // An unset rate would read as 0 and fail. QCOMPARE compares doubles with a tolerance, so
        // rounding left over from adding 0.1 twice does no harm.
        QCOMPARE(play.playRate.value_or(0), 1.2);
        // The sheet shows this switch as on, yet the record still leaves it unset: a displayed
        // default is not written back.
        QCOMPARE(play.enableSkipOpening, std::optional<bool>());

        QCOMPARE(m_prefs->playSetting(), storedPlay);
        QCOMPARE(m_prefs->mpvSetting(), storedMpv);
    }

    void stackedPages()
    {
        auto *first = openE2();
        QVERIFY(first);
        // The same episode again shares the controller and loads nothing.
        m_emby.clearRequests();
        // No media argument this time; the page finds the controller already registered under e2
        // and uses it.
        QVERIFY(router.toNamed(QStringLiteral("/emby-episode-detail"), {{QStringLiteral("id"), QStringLiteral("e2")}},
                               {}, false));
        QTRY_VERIFY(one(QStringLiteral("embyEpisodeDesktop")));
        QTest::qWait(100);
        QCOMPARE(m_emby.requestsTo(kItemPath).size() + m_emby.requestsTo(kEpisodesPath).size()
                     + m_emby.requestsTo(kPlaybackPath).size(),
                 0);
        QCOMPARE(one(QStringLiteral("embyEpisodeDesktop"))->property("controller").value<QObject *>(), first);
        router.back();
        QTRY_COMPARE(router.depth(), 2);
        // Gives a delayed teardown of the upper page time to run. Only then does the next check
        // prove that closing one of two pages leaves the shared controller to the other.
        QTest::qWait(50);
        QCOMPARE(registry.tryFind<EmbyEpisodeDetailController>(QStringLiteral("e2")), first);

        // Another episode stacks with a controller of its own.
        kv::Json e3 = fixtureJson(QStringLiteral("episode_detail.json"));
        e3["Id"] = "e3";
        m_emby.on("GET", kUserPath + "/Items/e3", kvtest::FakeResponse::json(dump(e3)));
        QQuickItem *lower = router.current()->page();
        m_emby.clearRequests();
        // Opened by id alone, without a media item, so everything the page shows has to come from
        // the request counted below.
        auto *second = openPage({{QStringLiteral("id"), QStringLiteral("e3")}}, {});
        QVERIFY(second);
        QVERIFY(second != first);
        QQuickItem *upper = router.current()->page();
        QCOMPARE(child(upper, QStringLiteral("embyEpisodeDesktop"))->property("controller").value<QObject *>(), second);
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items/e3").size(), 1);
        QCOMPARE(m_emby.requestsTo(kItemPath).size(), 0);
        // A QPointer turns null when its object is deleted, so the test can wait for the deletion.
        // The raw pointer must not be used after router.back().
        QPointer<EmbyEpisodeDetailController> gone(second);
        router.back();
        QTRY_VERIFY(!gone);
        QVERIFY(!registry.isRegistered<EmbyEpisodeDetailController>(QStringLiteral("e3")));
        QCOMPARE(registry.tryFind<EmbyEpisodeDetailController>(QStringLiteral("e2")), first);

        // The lower page is still live: its heart acts on its own episode.
        QTRY_COMPARE(router.current()->page(), lower);
        // Lets the transition back finish before the click, so that the lower page is in place and
        // takes it.
        QTest::qWait(400);
        m_emby.clearRequests();
        QVERIFY(kvtest::handClick(ui.window(), child(lower, QStringLiteral("favoriteButton"))));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/e2").size(), 1);
        // A click that reached the closed episode's controller would show up here as a request for
        // e3.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/e3").size(), 0);
    }
};

// Supplies main() with an application object and runs the slots. The class has Q_OBJECT inside a
// .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TestEmbyEpisodeDetailView)
#include "tst_emby_episode_detail_view.moc"
