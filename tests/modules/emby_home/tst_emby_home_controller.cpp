// The home page's data against the fake Emby server and a real store: the requests of a
// load and their order, the home-data cache, library order and visibility stored in the
// saved server, failures that keep what was there, and the resume row.
#include "emby_home_test_support.h"

#include "api/server_api.h"
#include "controllers/home_controller.h"
#include "service/item_cache.h"

#include <QElapsedTimer>

using namespace embyhometest;

// Drives the home controller through its route and its own coroutines, and compares three sides of
// each result: the requests the fake server recorded, the lists the controller holds, and the
// store file read back from disk. The settings service and the fake server are shared by all
// tests; init empties the store, saves one server and puts the usual answers back. openHome starts
// the first load, so answers, cache and settings for that load must be set before it. Later loads
// are started with fetchData(true) and run to their end.
class TestEmbyHomeController : public QObject
{
    Q_OBJECT

private:
    // Holds the store file, so it has to live as long as the tests run.
    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();

    // Built anew on each call from the fake server's address, so it is usable only after m_emby
    // has started. Each call gives the same plain server, without the order, visibility or mirrors
    // that a test has stored since.
    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }
    // The key under which this server's libraries are kept in the home data.
    QString key() const { return server().serverKey.value(); }

    // Method and path of every recorded request in the order recorded, such as "GET
    // /emby/Users/user-1/Views". The query is left out.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const auto &r : m_emby.requests())
            out << r.method + ' ' + r.path();
        return out;
    }

    int count(const QByteArray &path) const { return int(m_emby.requestsTo(path).size()); }

    // A cached home of two libraries that the server does not have.
    void storeCache()
    {
        // The ids differ from those serveHome gives, so the ids a test finds tell whether a load
        // used the cache or the server.
        EmbyItem a;
        a.Id = QStringLiteral("cached-a");
        a.Name = QStringLiteral("Cached A");
        EmbyItem child;
        child.Id = QStringLiteral("cached-a-1");
        a.Children = {child};
        EmbyItem b;
        // Without children, to show that such a library survives the cache too; cachedLibraries
        // lists it as "cached-b:".
        b.Id = QStringLiteral("cached-b");
        kv::Json all = kv::Json::object();
        all[key().toStdString()] = kv::Json::array({a.toJson(), b.toJson()});
        // Another server's entry. The home data is one object for all servers, and writing one
        // entry must leave the rest alone.
        all["someone-else"] = kv::Json::array();
        m_prefs->setHomeData(std::move(all));
        kvtest::runTask(m_prefs->save());
    }

    void setCacheEnabled(bool enabled)
    {
        // Starts from the defaults and changes one field, so any other server setting goes back to
        // its default.
        m_prefs->setServerSetting(ServerSetting::defaults().copyWith({.enableHomeDataCache = enabled}).serialize());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The tests compare the notices' titles with English texts.
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        // Must come before init, which saves a server with this host and port.
        QVERIFY(m_emby.start());
        // "/home" has no binding, so the test that needs the server list's controller registers
        // one itself.
        router.setRoutes({homeRoute(),
                          {QStringLiteral("/home"), nullptr, QUrl(QStringLiteral("qrc:/none.qml")),
                           kv::Transition::Standard, {}}});
    }

    void init()
    {
        // The last test's route is closed before the store beneath it is erased and filled again.
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_emby.setSilent(false);
        // Registers the usual answers again, because a test may have left a path failing, such as
        // a 401 for the views.
        serveHome(m_emby);
        storeServers(m_prefs, {server()});
        // Several tests check that a notice is or is not shown, and one left from an earlier test
        // would mislead them.
        drainSnackbars();
    }

    void cleanup()
    {
        router.reset();
        // reorderAndHideSurviveTogether puts this controller in by hand. Removing it here also
        // covers a run in which that test stopped at a failed check.
        kv::Registry::instance().remove<HomeController>();
        QCoreApplication::processEvents();
    }

    // ---- a load from the server ----

    void loadsResumeViewsAndLatestInOrder()
    {
        auto *home = openHome(server());
        QVERIFY(home);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));
        // openHome waits only for the controller's state to leave loading, and the resume row may
        // come in after that.
        QTRY_COMPARE(idsOf(home->resumes()), QStringList{"e1"});

        // Resume and views go out side by side, then the latest items of the kept libraries
        // (music and playlists are not served).
        QStringList latestFor;
        for (const auto &r : m_emby.requestsTo(kUserPath + "/Items/Latest"))
            latestFor << QUrlQuery(QString::fromUtf8(r.query())).queryItemValue(QStringLiteral("ParentId"));
        // The requests run side by side and may arrive in any order, so the ids are compared
        // sorted by name. The libraries below keep the order of the views instead.
        latestFor.sort();
        QCOMPARE(latestFor, (QStringList{"lib-films", "lib-mixed", "lib-shows"}));
        // Either of the two may arrive first; the test only asks that both come before any request
        // for latest items.
        const QList<QByteArray> first = paths().mid(0, 2);
        QVERIFY(first.contains("GET " + kUserPath + "/Items/Resume"));
        QVERIFY(first.contains("GET " + kUserPath + "/Views"));

        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QCOMPARE(childIds(home->libraries()[1]), (QStringList{"lib-shows-1", "lib-shows-2"}));
        QCOMPARE(home->showLibraryIds(), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QCOMPARE(home->sortLibraryIds(), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        // Each text is a library's id, a colon and its children's ids, so this checks both the
        // order of the libraries and which items belong to each.
        QCOMPARE(cachedLibraries(m_prefs, key()),
                 (QStringList{"lib-films:lib-films-1,lib-films-2", "lib-shows:lib-shows-1,lib-shows-2",
                              "lib-mixed:lib-mixed-1,lib-mixed-2"}));
        // The stored order of the saved server is not touched by a load.
        QVERIFY(storedServer(m_prefs)["sortLibraryIds"].is_null());
    }

    // Many libraries: their latest items are asked side by side, at most six at a time, and
    // the answers, whatever order they come in, keep the server's order of the libraries.
    // What the page loaded is known by id to the page opened next: the resume row's items
    // and each library's latest items, as the server sent them.
    void loadedItemsReachTheItemCache()
    {
        ItemCache *cache = m_prefs->items();
        // Earlier tests load the same ids, and an item left from them would pass for one that this
        // load put in.
        cache->clear();
        auto *home = openHome(server());
        QVERIFY(home);
        QTRY_COMPARE(idsOf(home->resumes()), QStringList{"e1"});
        // Compares the whole item and not only its id, so a cached item with fields missing would
        // fail.
        QVERIFY(cache->item(QStringLiteral("e1")) == home->resumes().front());
        QStringList latest;
        for (const EmbyItem &library : home->libraries()) {
            for (const EmbyItem &child : library.Children) {
                latest << child.Id.value_or(QString());
                QVERIFY2(cache->item(child.Id.value_or(QString())) == child, qPrintable(child.Id.value_or(QString())));
            }
        }
        // With no libraries the loops above would check nothing and still pass; this proves that
        // they ran.
        QVERIFY(latest.contains(QStringLiteral("lib-shows-1")));
        // The libraries themselves are no items a page opens.
        QVERIFY(!cache->item(QStringLiteral("lib-films")));
    }

    void latestItemsOverlapInTheServersOrder()
    {
        // Taken from the controller, so the test follows a change of the limit. Three libraries
        // more than that force some requests to wait for an answer.
        constexpr int kBatch = int(EmbyHomeController::kLatestInFlight);
        constexpr int kLibraries = kBatch + 3;
        constexpr int kDelayMs = 400;
        constexpr int kStepMs = 10;
        // Keeps every delay clearly above zero if the limit grows. With six in flight there are
        // nine libraries, and 400 - 10 * 9 = 310.
        static_assert(kDelayMs - kStepMs * kLibraries > 100);
        QByteArray views = "{\"Items\":[";
        for (int i = 0; i < kLibraries; ++i)
            views += QByteArray(i ? "," : "") + "{\"Id\":\"lib" + QByteArray::number(i) + "\",\"CollectionType\":\"movies\"}";
        m_emby.on("GET", kUserPath + "/Views",
                  kvtest::FakeResponse::json(views + "],\"TotalRecordCount\":" + QByteArray::number(kLibraries) + "}"));
        // The number after "lib" sets the delay: lib0 answers after 400 ms, lib5 after 350 ms.
        // Within the first batch the answers therefore come back in the reverse of the libraries'
        // order, and a result put together by arrival would be wrong.
        m_emby.on("GET", kUserPath + "/Items/Latest", [](const kvtest::RecordedRequest &request) {
            const QByteArray p =
                QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("ParentId")).toUtf8();
            auto response = kvtest::FakeResponse::json("[{\"Id\":\"" + p + "-1\",\"Type\":\"Movie\"}]");
            // Later libraries answer sooner.
            response.delayMs = kDelayMs - kStepMs * p.mid(3).toInt();
            return response;
        });
        QElapsedTimer timer;
        timer.start();
        auto *home = openHome(server());
        QVERIFY(home);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));

        const auto latest = m_emby.requestsTo(kUserPath + "/Items/Latest");
        QCOMPARE(latest.size(), kLibraries);
        // A batch goes out at once; each further one only when an answer has come.
        for (int i = 1; i < kBatch; ++i)
            QVERIFY2(latest[i].receivedAtMs - latest[0].receivedAtMs < kDelayMs / 2, "a batch side by side");
        // With six in flight the quickest answer is lib5's, after 350 ms, and no further request
        // may go out before it. The bound is 400 - 60 - 20 = 320 ms, which leaves some room for
        // timing.
        for (int i = kBatch; i < kLibraries; ++i)
            QVERIFY2(latest[i].receivedAtMs - latest[0].receivedAtMs >= kDelayMs - kStepMs * kBatch - 20,
                     "no more than a batch in flight");
        // Nine requests in a row would take 400 + 390 + ... + 320 = 3240 ms, well above the limit
        // of 1200 ms.
        QVERIFY2(timer.elapsed() < 3 * kDelayMs, "not one after another");

        QStringList expected;
        for (int i = 0; i < kLibraries; ++i)
            expected << QStringLiteral("lib%1").arg(i);
        QCOMPARE(idsOf(home->libraries()), expected);
        for (int i = 0; i < kLibraries; ++i)
            QCOMPARE(childIds(home->libraries()[size_t(i)]), QStringList{QStringLiteral("lib%1-1").arg(i)});
    }

    // The cache serves a load only when three things hold: there is an entry, the load is not a
    // refresh, and the setting is on. Only the first row has all three; the others drop one or two
    // of them.
    void cache_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("fromCache");

        QTest::newRow("cached, first load, cache on") << true << false << true << true;
        QTest::newRow("cached, refresh, cache on") << true << true << true << false;
        QTest::newRow("cached, first load, cache off") << true << false << false << false;
        QTest::newRow("cached, refresh, cache off") << true << true << false << false;
        QTest::newRow("nothing cached, cache on") << false << false << true << false;
    }

    void cache()
    {
        QFETCH(bool, cached);
        QFETCH(bool, refresh);
        QFETCH(bool, enabled);
        QFETCH(bool, fromCache);

        // Entry and setting must both be in place before openHome, whose load already decides
        // between cache and server.
        if (cached)
            storeCache();
        setCacheEnabled(enabled);
        auto *home = openHome(server());
        QVERIFY(home);
        if (refresh) {
            // The first load may have asked the server itself when the cache is off. Clearing here
            // leaves only the refresh to be counted.
            m_emby.clearRequests();
            QVERIFY(finish(home->fetchData(true)));
        }

        // One comparison for both cases: from the cache there must be no request at all, otherwise
        // at least one.
        QCOMPARE(count(kUserPath + "/Views") > 0, !fromCache);
        QCOMPARE(count(kUserPath + "/Items/Latest") > 0, !fromCache);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));
        if (fromCache) {
            QCOMPARE(idsOf(home->libraries()), (QStringList{"cached-a", "cached-b"}));
            QCOMPARE(childIds(home->libraries()[0]), QStringList{"cached-a-1"});
            QCOMPARE(cachedLibraries(m_prefs, key()), (QStringList{"cached-a:cached-a-1", "cached-b:"}));
        } else {
            // Written after every load from the server, whether the cache is used or not.
            QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
            QCOMPARE(cachedLibraries(m_prefs, key()).size(), 3);
        }
        // Other servers' entries stay.
        if (cached)
            QVERIFY(storeFile(m_prefs)["homeData"].contains("someone-else"));
        // The resume row always comes from the server.
        QTRY_COMPARE(idsOf(home->resumes()), QStringList{"e1"});
    }

    void unreadableCacheIsNoCache()
    {
        kv::Json all = kv::Json::object();
        // The id is a number where a text is expected, so the entry cannot be read as a library.
        // The load then goes on to the server and succeeds, as if nothing had been cached.
        all[key().toStdString()] = kv::Json::array({kv::Json{{"Id", 42}}});
        m_prefs->setHomeData(std::move(all));
        auto *home = openHome(server());
        QVERIFY(home);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));
        QCOMPARE(count(kUserPath + "/Views"), 1);
        QCOMPARE(idsOf(home->libraries()).size(), 3);
    }

    // ---- failures ----

    void failureKeepsLibrariesAndCache_data()
    {
        // The path that is made to fail; an empty one selects the case of the closed port.
        QTest::addColumn<QByteArray>("failing");
        QTest::newRow("views answer 500") << QByteArray("/Views");
        QTest::newRow("closed port") << QByteArray();
    }

    void failureKeepsLibrariesAndCache()
    {
        QFETCH(QByteArray, failing);

        auto *home = openHome(server());
        QVERIFY(home);
        QCOMPARE(home->libraries().size(), size_t(3));
        // Read from the file after a good load, so the test can show that the failed refresh did
        // not write over it.
        const QStringList cacheBefore = cachedLibraries(m_prefs, key());
        drainSnackbars();

        if (failing.isEmpty()) {
            // The same controller, its client pointed at a port nothing listens on.
            router.reset();
            // The server key is made from this changed server, so the cached libraries are copied
            // to its key below. Without them the page would have nothing to keep when the refresh
            // fails.
            Server closed = serverAt(m_emby.host(), kvtest::FakeEmbyServer::unusedPort());
            storeServers(m_prefs, {closed});
            kv::Json all = kv::Json::object();
            all[closed.serverKey->toStdString()] = storeFile(m_prefs)["homeData"][key().toStdString()];
            m_prefs->setHomeData(all);
            home = openHome(closed);
            QVERIFY(home);
            // The cache is shown first; a refresh asks the server, which is not there.
            QCOMPARE(home->libraries().size(), size_t(3));
            drainSnackbars();
            QVERIFY(finish(home->fetchData(true)));
            QCOMPARE(cachedLibraries(m_prefs, closed.serverKey.value()), cacheBefore);
        } else {
            // Only the views fail here; the resume row and the latest items still have their usual
            // answers.
            m_emby.on("GET", kUserPath + failing, kvtest::FakeResponse::empty(500));
            QVERIFY(finish(home->fetchData(true)));
            QCOMPARE(cachedLibraries(m_prefs, key()), cacheBefore);
        }

        // Both cases end alike: the state says failure and a notice is shown, but the libraries
        // loaded before stay.
        QCOMPARE(stateOf(home), QStringLiteral("APIState.failure"));
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QVERIFY(kv::Overlays::instance().snackbarVisible());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Get data failed"));

        // A later successful refresh replaces them.
        if (!failing.isEmpty()) {
            // Puts all the usual answers back, the failing path among them. The new views must be
            // registered after it, or serveHome would replace them.
            serveHome(m_emby);
            m_emby.on("GET", kUserPath + "/Views",
                      kvtest::FakeResponse::json(R"({"Items":[{"Id":"lib-new","Name":"New","CollectionType":"movies"}],
                                                     "TotalRecordCount":1})"));
            QVERIFY(finish(home->fetchData(true)));
            QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));
            // The new list takes the place of the old one; the three earlier libraries are not
            // merged into it.
            QCOMPARE(idsOf(home->libraries()), QStringList{"lib-new"});
        }
    }

    // One library whose latest items cannot be had loses only its row; its tile stays.
    void failedLatestItemsDropOnlyThatRow_data()
    {
        // The second row is a success by its status, but its body is an object where a list is
        // expected; it must be treated like the errors.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("unreadable answer") << 200 << QByteArray("{\"not\":\"a list\"}");
        QTest::newRow("401") << 401 << QByteArray();
    }

    void failedLatestItemsDropOnlyThatRow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        auto *home = openHome(server());
        QVERIFY(home);
        drainSnackbars();
        // Only lib-shows gets the bad answer. The other two get ids ending in "-new", which shows
        // that their rows come from this refresh and not from the first load.
        m_emby.on("GET", kUserPath + "/Items/Latest", [status, body](const kvtest::RecordedRequest &request) {
            const QByteArray p =
                QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("ParentId")).toUtf8();
            if (p == "lib-shows")
                return kvtest::FakeResponse::json(body, status);
            return kvtest::FakeResponse::json("[{\"Id\":\"" + p + "-new\",\"Type\":\"Movie\"}]");
        });
        QVERIFY(finish(home->fetchData(true)));

        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QCOMPARE(childIds(home->libraries()[0]), QStringList{"lib-films-new"});
        // The first load had given this library two items. They are dropped and not kept, unlike
        // the libraries themselves when the views fail.
        QCOMPARE(childIds(home->libraries()[1]), QStringList());
        QCOMPARE(childIds(home->libraries()[2]), QStringList{"lib-mixed-new"});
        QCOMPARE(home->visibleLibrariesModel()->ids(), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        // No "Get data failed": a 401 tells only that the token expired.
        QStringList titles;
        auto &overlays = kv::Overlays::instance();
        // Dismissing one notice may bring up the next, so all titles are collected in turn. The
        // limit of ten keeps the loop from running on without end.
        for (int i = 0; i < 10 && overlays.snackbarVisible(); ++i) {
            titles << overlays.snackbarTitle();
            overlays.dismissSnackbar();
        }
        QCOMPARE(titles, status == 401 ? QStringList{"Access token expired"} : QStringList());
    }

    // A 401 on the views: the library client's notice alone, no second, untranslated one.
    void expiredTokenIsToldOnce()
    {
        auto *home = openHome(server());
        QVERIFY(home);
        drainSnackbars();
        const QStringList cacheBefore = cachedLibraries(m_prefs, key());
        m_emby.on("GET", kUserPath + "/Views", kvtest::FakeResponse::empty(401));
        QVERIFY(finish(home->fetchData(true)));
        // The views are what a load cannot do without: a 401 here fails the load, while the same
        // answer for one library's latest items does not.
        QCOMPARE(stateOf(home), QStringLiteral("APIState.failure"));
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QCOMPARE(cachedLibraries(m_prefs, key()), cacheBefore);
        QStringList titles;
        auto &overlays = kv::Overlays::instance();
        for (int i = 0; i < 10 && overlays.snackbarVisible(); ++i) {
            titles << overlays.snackbarTitle();
            overlays.dismissSnackbar();
        }
        // Comparing the whole list also rules out a second notice such as "Get data failed".
        QCOMPARE(titles, QStringList{"Access token expired"});
    }

    void libraryWithoutIdFails()
    {
        m_emby.on("GET", kUserPath + "/Views",
                  kvtest::FakeResponse::json(R"({"Items":[{"Name":"No id","CollectionType":"movies"}],"TotalRecordCount":1})"));
        auto *home = openHome(server());
        QVERIFY(home);
        // A library without an id fails the whole load and is not merely skipped.
        QCOMPARE(stateOf(home), QStringLiteral("APIState.failure"));
        // init erased the store, so a missing entry shows that the failed load wrote nothing.
        QCOMPARE(cachedLibraries(m_prefs, key()), QStringList{"<no entry>"});
    }

    void withoutServerArgumentNothingLoads()
    {
        auto *home = openHome(std::nullopt);
        QVERIFY(home);
        // Gives a wrong load time to start; idle afterwards means that none was begun.
        QTest::qWait(50);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.idle"));
        QVERIFY(m_emby.requests().isEmpty());
        QVERIFY(!home->server());
    }

    // ---- order and visibility ----

    void savedOrder_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("full order") << QStringList{"lib-mixed", "lib-films", "lib-shows"}
                                    << QStringList{"lib-mixed", "lib-films", "lib-shows"};
        // Ids the server no longer has are skipped; libraries it added later follow.
        QTest::newRow("stale and missing ids") << QStringList{"gone", "lib-mixed", "lib-films", "lib-mixed"}
                                               << QStringList{"lib-mixed", "lib-films", "lib-shows"};
        QTest::newRow("only unknown ids") << QStringList{"gone"}
                                          << QStringList{"lib-films", "lib-shows", "lib-mixed"};
    }

    void savedOrder()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, shown);
        // The order is part of the saved server, so the same changed copy goes into the store and
        // to the page.
        Server s = server();
        s.sortLibraryIds = saved;
        storeServers(m_prefs, {s});
        auto *home = openHome(s);
        QVERIFY(home);
        // For the stale row, "gone" is skipped, the second lib-mixed does not count again, and
        // lib-shows, which was not saved, follows at the end.
        QCOMPARE(idsOf(home->libraries()), shown);
        // Only the shown order is tidied. The saved list keeps its unknown and repeated ids until
        // the user sorts again.
        QCOMPARE(home->sortLibraryIds(), saved);
    }

    // No saved list and an empty one both show every library. In the last row the ids are saved as
    // mixed, films but shown as films, mixed: the list picks the libraries, and their own order
    // decides the places.
    void visibility_data()
    {
        QTest::addColumn<std::optional<QStringList>>("saved");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("none saved") << std::optional<QStringList>() << QStringList{"lib-films", "lib-shows", "lib-mixed"};
        QTest::newRow("empty list") << std::optional<QStringList>(QStringList{})
                                    << QStringList{"lib-films", "lib-shows", "lib-mixed"};
        QTest::newRow("two of three") << std::optional<QStringList>(QStringList{"lib-mixed", "lib-films"})
                                      << QStringList{"lib-films", "lib-mixed"};
    }

    void visibility()
    {
        QFETCH(std::optional<QStringList>, saved);
        QFETCH(QStringList, visible);
        Server s = server();
        s.showLibraryIds = saved;
        storeServers(m_prefs, {s});
        auto *home = openHome(s);
        QVERIFY(home);
        QCOMPARE(home->visibleLibrariesModel()->ids(), visible);
    }

    void reorderAndHideSurviveTogether()
    {
        // The server list's controller is live, as it is while "/home" is on the stack.
        auto *serverApi = new ServerAPI;
        auto *list = kv::Registry::instance().put(new HomeController(m_prefs, serverApi));
        // The list controller now owns the API object, so both go when cleanup removes the
        // controller.
        serverApi->setParent(list);
        // The list must hold the server before the edits below, which are expected to reach it.
        kvtest::runTask(list->load());

        auto *home = openHome(server());
        QVERIFY(home);
        // A mirror added on the user page meanwhile stays in the stored server.
        Server withMirror = *m_prefs->server();
        ServerMirror mirror;
        mirror.scheme = QStringLiteral("https");
        mirror.host = QStringLiteral("mirror.example");
        mirror.port = 443;
        withMirror.mirrors = std::vector<ServerMirror>{mirror};
        // The home controller was opened with a copy that has no mirror. Its edits must go into
        // the server as stored now; writing its own copy back would lose the mirror.
        m_prefs->setServer(withMirror);

        // Moves the library at index 0 to index 2: films, shows, mixed becomes shows, mixed,
        // films.
        QVERIFY(finish(home->resortServer(0, 2)));
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-shows", "lib-mixed", "lib-films"}));
        QCOMPARE(home->sortLibraryIds(), (QStringList{"lib-shows", "lib-mixed", "lib-films"}));
        // The cached libraries are reordered as well, each with its children, so the next opening
        // from the cache shows the new order.
        QCOMPARE(cachedLibraries(m_prefs, key()).last(), QStringLiteral("lib-films:lib-films-1,lib-films-2"));

        QVERIFY(finish(home->saveShowLibraryIds({"lib-films", "lib-mixed"})));
        // The ids were given as films, mixed, but the model follows the order of the libraries
        // just sorted. The store below keeps them as given.
        QCOMPARE(home->visibleLibrariesModel()->ids(), (QStringList{"lib-mixed", "lib-films"}));

        const kv::Json stored = storedServer(m_prefs);
        QCOMPARE(texts(stored["sortLibraryIds"]), (QStringList{"lib-shows", "lib-mixed", "lib-films"}));
        QCOMPARE(texts(stored["showLibraryIds"]), (QStringList{"lib-films", "lib-mixed"}));
        QCOMPARE(stored["mirrors"].size(), size_t(1));
        // The server was saved without a date, so a text here comes from the edit.
        QVERIFY(stored["date"].is_string());
        QVERIFY(!kv::toQString(stored["date"].get<std::string>()).endsWith(QLatin1Char('Z')));
        // The server list carries the edit too, so opening the server again shows both.
        QCOMPARE(list->servers().size(), size_t(1));
        QCOMPARE(list->servers()[0].sortLibraryIds.value(), (QStringList{"lib-shows", "lib-mixed", "lib-films"}));
        QCOMPARE(list->servers()[0].showLibraryIds.value(), (QStringList{"lib-films", "lib-mixed"}));

        router.reset();
        m_emby.clearRequests();
        // Opened with the server from the list and not with server(), which knows nothing of the
        // new order and visibility.
        auto *again = openHome(list->servers()[0]);
        QVERIFY(again);
        QCOMPARE(count(kUserPath + "/Views"), 0); // from the reordered cache
        QCOMPARE(idsOf(again->libraries()), (QStringList{"lib-shows", "lib-mixed", "lib-films"}));
        QCOMPARE(again->visibleLibrariesModel()->ids(), (QStringList{"lib-mixed", "lib-films"}));
    }

    void hidingEveryLibraryShowsAllNextTime()
    {
        auto *home = openHome(server());
        QVERIFY(home);
        QVERIFY(finish(home->saveShowLibraryIds({})));
        // Hiding everything takes effect at once, while the same empty list reads as no choice
        // when the page is opened again.
        QCOMPARE(home->visibleLibrariesModel()->count(), 0);
        // An empty list is stored as a list; null would have given "<not a list>".
        QCOMPARE(texts(storedServer(m_prefs)["showLibraryIds"]), QStringList());

        router.reset();
        Server stored = *m_prefs->server();
        auto *again = openHome(stored);
        QVERIFY(again);
        QCOMPARE(again->visibleLibrariesModel()->count(), 3);
    }

    void resortOutsideTheListChangesNothing()
    {
        auto *home = openHome(server());
        QVERIFY(home);
        // Three libraries have the indexes 0 to 2, so 3 is just past the end. The call still
        // finishes, but neither the order nor the stored server changes.
        QVERIFY(finish(home->resortServer(0, 3)));
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));
        QVERIFY(storedServer(m_prefs)["sortLibraryIds"].is_null());
    }

    // ---- the resume row ----

    void removeFromResume_data()
    {
        // e1 stands in the row twice. Hiding it removes both entries and leaves m1; a refusal
        // leaves all three in their order.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("hidden") << 204 << QStringList{"m1"};
        QTest::newRow("not found") << 404 << QStringList{"e1", "m1", "e1"};
        QTest::newRow("server failed") << 500 << QStringList{"e1", "m1", "e1"};
    }

    void removeFromResume()
    {
        QFETCH(int, status);
        QFETCH(QStringList, kept);
        m_emby.on("GET", kUserPath + "/Items/Resume",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"e1","Type":"Episode"},{"Id":"m1","Type":"Movie"},
                                                 {"Id":"e1","Type":"Episode"}],"TotalRecordCount":3})"));
        // This exact path must answer before the wildcard of serveHome, which would accept every
        // such request with a 204.
        m_emby.on("POST", kUserPath + "/Items/e1/HideFromResume", kvtest::FakeResponse::empty(status));
        auto *home = openHome(server());
        QVERIFY(home);
        QTRY_COMPARE(home->resumes().size(), size_t(3));
        // Only the id is filled in, so the entries to remove are found by id and not by comparing
        // whole items.
        EmbyItem item;
        item.Id = QStringLiteral("e1");
        QVERIFY(finish(home->removeFromResume(item)));
        const auto hides = m_emby.requestsTo(kUserPath + "/Items/e1/HideFromResume");
        QCOMPARE(hides.size(), 1);
        QCOMPARE(hides[0].query(), QByteArray("Hide=true"));
        // Removed once the server has hidden it; a refusal keeps the row and says so.
        QCOMPARE(idsOf(home->resumes()), kept);
        auto &overlays = kv::Overlays::instance();
        // Success is silent; only a refusal shows a notice, with the status's reason phrase as its
        // message.
        QCOMPARE(overlays.snackbarVisible(), status >= 400);
        if (status >= 400) {
            QCOMPARE(overlays.snackbarTitle(), kv::tr(QStringLiteral("Remove_from_resume_failed")));
            QCOMPARE(overlays.snackbarMessage(), QString::fromLatin1(kvtest::FakeEmbyServer::reasonPhrase(status)));
        }
    }
};

QTEST_MAIN(TestEmbyHomeController)
#include "tst_emby_home_controller.moc"
