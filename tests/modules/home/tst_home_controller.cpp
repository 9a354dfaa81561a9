/*
 * Drives HomeController from start-up to form submit against a settings store in a temporary home
 * and a fake Emby server. A test first puts its settings and servers in the store, then builds the
 * controller with make(), acts on it, and compares the controller's lists and models with the
 * store file. Syncs go to a fake runner, or to the controller's own one talking to a WebDAV test
 * server when a case needs actual transfers. Delayed syncs wait in the fake scheduler until the
 * test runs them. Settings have to be in place before make(), because it loads the controller
 * before returning it.
 */
#include "home_test_support.h"
#include "full_folder.h"
#include "webdav_server.h"

#include "bindings/home_binding.h"
#include "router/router.h"
#include "service/saved_servers.h"
#include "util/webdav_helper.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace hometest;
using namespace std::chrono_literals;

// The settings service, the server client and the fake Emby server live as long as this object and
// are shared by the test functions, while the store's content, scheduler and sync runner are
// renewed by init(). QtTest calls the private slots in the order they are declared, and runs a
// slot once per row when a slot of the same name with "_data" exists.
class TestHomeController : public ServerListTest
{
    Q_OBJECT

private:
    // Callers store their state before this, since load() has run to its end when the controller
    // comes back. The runner made from m_sync holds that member's address; resetServerList()
    // assigns a new value to it instead of replacing the object, so the address stays good. Pass
    // realSync to leave the runner unset, and the controller then syncs over WebDAV by itself.
    std::unique_ptr<HomeController> make(const QString &assets = sourceDir(), bool realSync = false)
    {
        HomeController::Options options;
        // Shared with the controller: what it queues shows up in m_scheduler->pending() and runs
        // when the test calls runAll(), so no case has to wait out the real delay.
        options.scheduler = m_scheduler;
        if (!realSync)
            options.sync = m_sync.runner();
        options.assetsFolder = assets;
        auto controller = std::make_unique<HomeController>(m_prefs, m_api.get(), options);
        runTask(controller->load());
        return controller;
    }

    // Replaces the whole stored list and waits for the save, so a controller made next starts from
    // it. The entries are written with toJson(), which leaves the serverKey out; the controller
    // has to derive it again.
    void store(const std::vector<Server> &servers)
    {
        m_prefs->setServers(toJsonList(servers));
        runTask(m_prefs->save());
    }

    QString embyUrl() const { return m_emby.baseUrl(); }

    // A sync ends by showing its outcome: "Sync success" for a first upload, "Download
    // success", "Upload success", "Sync no need" or "Sync failed". The controller takes the
    // dates it filled in before the event loop runs again.
    static QString syncSnackbar() { return kv::Overlays::instance().snackbarTitle(); }

    // Fills the form as a user would and submits it.
    void fillForm(HomeController &c, const QString &url, const QString &user, const QString &remark = {})
    {
        c.setUrl(url);
        c.setUsername(user);
        // Differs from the "pw" that server() gives stored entries, so a test can tell a typed
        // password from a stored one. addSignsInAndStores looks for it in the sign-in request, and
        // badInput checks that no error message repeats it.
        c.setPassword(QStringLiteral("pw-typed"));
        // Set even when empty, which clears a remark left by an earlier fill. The logo and the
        // edit state are not touched here, so the form stays an add or an edit as jumpServer()
        // left it.
        c.setRemark(remark);
    }

private slots:
    // A failure here makes QtTest skip the test functions, which could not run without the
    // settings service or the fake server.
    void initTestCase()
    {
        QVERIFY(startServerList());
    }

    // Runs before each test function and again before each data row, so a row never sees the list
    // or the queued syncs of the row before it.
    void init()
    {
        resetServerList();
        // Registered afresh each time because badInput puts failing answers on these same two
        // routes, and the fake server outlives the row that did so.
        serveSignIn(m_emby);
    }

    // ---- start-up ----

    void loadsStoredState()
    {
        store({server(QStringLiteral("A"), QStringLiteral("a.example")), server(QStringLiteral("B"), QStringLiteral("b.example"))});
        // These two are set after store() and not saved by the test: the controller is handed the
        // same PrefsService object and finds them there.
        m_prefs->setIsLargeScreen(true);
        m_prefs->setServerSetting(QStringLiteral(R"({"showType":1,"iconSize":80.0})"));
        auto c = make();
        QVERIFY(c->isLoaded());
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"A", "B"}));
        // The key is not part of the stored form, so this shows that loading works it out from the
        // entry's own fields.
        QCOMPARE(c->servers()[0].serverKey, std::optional(encodeServerRemark(c->servers()[0])));
        QVERIFY(c->isLargeScreen());
        QCOMPARE(c->showType(), 1);
        QCOMPARE(c->serverSetting().iconSize, std::optional(80.0));
        // The icon sets come from the JSON files under the source folder, which make() passes by
        // default. The picker starts on the first tab, so the shown icons are the yuan set.
        QVERIFY(!c->yuanIcons().empty());
        QVERIFY(!c->fangIcons().empty());
        QCOMPARE(c->shownIcons(), c->yuanIcons());
        QCOMPARE(c->servers()[0].remark, std::optional(QStringLiteral("A")));
        QCOMPARE(c->serversModel()->data(c->serversModel()->index(1), ServerListModel::DisplayNameRole).toString(),
                 QStringLiteral("B"));
    }

    void emptyStartLeavesIconSetsEmpty()
    {
        // The icon files are there to be read, as loadsStoredState shows with the same folder. It
        // is the empty server list at start that leaves the sets empty, and adding a server
        // afterwards does not load them.
        auto c = make();
        QVERIFY(c->isLoaded());
        QVERIFY(c->servers().empty());
        QCOMPARE(c->showType(), 0);
        QCOMPARE(c->serverSetting(), ServerSetting::defaults());
        QVERIFY(c->yuanIcons().empty());
        QVERIFY(c->fangIcons().empty());
        // Still empty after a server is added.
        runTask(c->saveServer({server(QStringLiteral("A"), QStringLiteral("a.example"))}));
        QVERIFY(c->yuanIcons().empty());
        QVERIFY(c->shownIcons().empty());
    }

    void unreadableIconFilesLeaveSetsEmpty()
    {
        // Two ways to fail at once: yuan.json is well-formed JSON whose "icons" is a number
        // instead of a list, and fang.json does not exist. Neither may stop the load from
        // finishing.
        QTemporaryDir assets;
        QDir(assets.path()).mkpath(QStringLiteral("assets/json"));
        QFile bad(assets.path() + QStringLiteral("/assets/json/yuan.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"icons": 3})");
        // Closed before make(), so that the controller finds the text on disk and not still in
        // this object's buffer.
        bad.close();
        // Without a stored server the sets would be empty anyway, as in
        // emptyStartLeavesIconSetsEmpty, and the checks below would pass without a file being
        // tried.
        store({server(QStringLiteral("A"), QStringLiteral("a.example"))});
        m_prefs->setServerSetting(QStringLiteral(R"({"showType":1})"));
        auto c = make(assets.path()); // fang.json is missing
        QVERIFY(c->isLoaded());
        QVERIFY(c->yuanIcons().empty());
        QVERIFY(c->fangIcons().empty());
        QCOMPARE(c->showType(), 1);
    }

    // ---- the list operations and their store writes and syncs ----

    void saveStoresAndClearsError()
    {
        // saveServer takes the complete new list, not an entry to add. That is why the cases that
        // add one pass the servers already there along with the new one.
        auto c = make();
        runTask(c->saveServer({server(QStringLiteral("A"), QStringLiteral("a.example")),
                               server(QStringLiteral("B"), QStringLiteral("b.example"))}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A", "B"}));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));
        // saveServer leaves the shown list to its caller.
        QVERIFY(c->filterServers().empty());
        // The stored form is Server.toJson: no serverKey, credentials protected in the file.
        const kv::Json stored = storedServers(m_prefs);
        QVERIFY(!stored[0].contains("serverKey"));
        // Compared with the plain "pw" that server() sets: the file must hold something else in
        // its place.
        QVERIFY(stored[0]["password"] != kv::Json("pw"));
    }

    void deleteRemovesEveryEntryWithTheKey()
    {
        const Server a = server(QStringLiteral("A"), QStringLiteral("a.example"));
        // A is stored twice, so the list is A, B, A. Both copies yield the same key, and one
        // delete by that key leaves just B.
        store({a, server(QStringLiteral("B"), QStringLiteral("b.example")), a});
        m_prefs->setSelected(*a.serverKey);
        auto c = make();
        runTask(c->deleteServer(*a.serverKey));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"B"}));
        // Unlike saveServer, a delete refreshes the shown list by itself.
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"B"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"B"}));
        // The selection still names the removed server; deleting does not clear or move it.
        QCOMPARE(m_prefs->selected(), *a.serverKey);
    }

    // Entries this version cannot read stay in the stored list as they were, at their
    // places, through every change of the list.
    void unreadableEntriesSurviveEveryWrite_data()
    {
        // The store starts as A, X1, B, X2. The readable servers fill the places not held by X1
        // and X2 in turn: deleting A leaves B alone, which takes the first place ahead of X1, and
        // reordering to B, A gives B, X1, A, X2. A server beyond the old places, such as C, goes
        // to the end.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("save") << "save" << QStringList{"A", "X1", "B", "X2", "C"};
        QTest::newRow("delete") << "delete" << QStringList{"B", "X1", "X2"};
        QTest::newRow("reorder") << "reorder" << QStringList{"B", "X1", "A", "X2"};
    }
    void unreadableEntriesSurviveEveryWrite()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, order);
        const Server a = server(QStringLiteral("A"), QStringLiteral("a.example"));
        const Server b = server(QStringLiteral("B"), QStringLiteral("b.example"));
        // Each entry is unreadable for one reason: X1 has its port as a string, X2 a date that is
        // no date. The nested "future" value is there to show that unknown fields come through a
        // rewrite whole.
        const kv::Json x1 = kv::Json::parse(R"({"remark":"X1","host":"x1","port":"8096","future":{"k":[1,2]}})");
        const kv::Json x2 = kv::Json::parse(R"({"remark":"X2","host":"x2","date":"next tuesday"})");
        m_prefs->setServers(kv::Json::array({a.toJson(), x1, b.toJson(), x2}));
        runTask(m_prefs->save());
        auto c = make();
        // The controller's list leaves the unreadable entries out, so its indexes skip them too: B
        // is 1 here although it sits at 2 in the store. resortServer(1, 0) below therefore moves B
        // before A.
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));

        if (change == QLatin1String("save"))
            runTask(c->saveServer({a, b, server(QStringLiteral("C"), QStringLiteral("c.example"))}));
        else if (change == QLatin1String("delete"))
            runTask(c->deleteServer(*a.serverKey));
        else
            runTask(c->resortServer(1, 0));

        QCOMPARE(storedRemarks(m_prefs), order);
        const kv::Json stored = storedServers(m_prefs);
        // The whole entry is compared as text, found by its place in the expected order, so a lost
        // or altered field fails the test even when the remark is still right.
        QCOMPARE(kv::toQString(kv::dump(stored[std::size_t(order.indexOf(QStringLiteral("X1")))])), kv::toQString(kv::dump(x1)));
        QCOMPARE(kv::toQString(kv::dump(stored[std::size_t(order.indexOf(QStringLiteral("X2")))])), kv::toQString(kv::dump(x2)));
    }

    // The upload after a change carries them too, at their places.
    void unreadableEntriesAreUploaded()
    {
        // A WebDAV server that starts out without a backup, so the sync ends as a first upload.
        // The server has to outlive the controller's run, which is why it is declared before the
        // controller.
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("home"), QStringLiteral("home-pass")), qPrintable(dav.error()));
        const Server a = server(QStringLiteral("A"), QStringLiteral("a.example"));
        const kv::Json x = kv::Json::parse(R"({"remark":"X","host":"x","port":"8096"})");
        m_prefs->setServers(kv::Json::array({x, a.toJson()}));
        // Auto sync and an address are both needed for a save to queue a sync, see syncTriggers.
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(dav.url().toString());
        m_prefs->setWebdavUsername(QStringLiteral("home"));
        m_prefs->setWebdavPassword(QStringLiteral("home-pass"));
        runTask(m_prefs->save());
        auto c = make(sourceDir(), true);
        runTask(c->saveServer({a, server(QStringLiteral("B"), QStringLiteral("b.example"))}));
        // The sync is the controller's own but the scheduler is still the fake one, so the upload
        // starts here. Its requests are answered through the event loop, hence the wait for the
        // closing snackbar before the file is read.
        m_scheduler->runAll();
        QTRY_COMPARE_WITH_TIMEOUT(syncSnackbar(), kv::tr(QStringLiteral("Sync_success")), 10000);
        const kv::Json uploaded = kv::parse(dav.readFile(QStringLiteral("kavul/backup.json")));
        // The unreadable X counts as well: the controller was given just A and B, yet the backup
        // holds X, A, B, with X still in front.
        QCOMPARE(int(uploaded.size()), 3);
        QCOMPARE(kv::toQString(kv::dump(uploaded[0])), kv::toQString(kv::dump(x)));
        QCOMPARE(kv::toQString(uploaded[1]["remark"].get<std::string>()), QStringLiteral("A"));
        QCOMPARE(kv::toQString(uploaded[2]["remark"].get<std::string>()), QStringLiteral("B"));
    }

    void resortMovesAndDropsTheSearch_data()
    {
        // "to" is the index the entry has after the move: 0 to 2 turns A, B, C into B, C, A. A
        // target of 9 ends up at the last place, the same result as 2, while a source of 5 names
        // no entry and moves nothing.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first to last") << 0 << 2 << QStringList{"B", "C", "A"};
        QTest::newRow("last to first") << 2 << 0 << QStringList{"C", "A", "B"};
        QTest::newRow("in place") << 1 << 1 << QStringList{"A", "B", "C"};
        QTest::newRow("past the end is clamped") << 0 << 9 << QStringList{"B", "C", "A"};
        QTest::newRow("no such entry") << 5 << 0 << QStringList{"A", "B", "C"};
    }

    void resortMovesAndDropsTheSearch()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        store({server(QStringLiteral("A"), QStringLiteral("a")), server(QStringLiteral("B"), QStringLiteral("b")),
               server(QStringLiteral("C"), QStringLiteral("c"))});
        auto c = make();
        // Narrows the shown list to B first, so that the comparison further down can tell a list
        // rebuilt by the reorder from one that was merely left alone.
        c->doSearch(QStringLiteral("B"));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"B"}));
        runTask(c->resortServer(from, to));
        QCOMPARE(remarksOf(c->servers()), order);
        QCOMPARE(storedRemarks(m_prefs), order);
        // With a source of 5 nothing moves, so that row checks the full list and the store but
        // makes no demand on the shown list.
        if (from < 3)
            QCOMPARE(remarksOf(c->filterServers()), order);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // The match is on the remark alone. "ing" is found in Living and King; an empty text is
        // found in each remark that exists, even an empty one, but a server whose remark is null
        // is left out.
        QTest::newRow("substring") << "ing" << QStringList{"Living", "King"};
        QTest::newRow("case-sensitive") << "living" << QStringList{};
        QTest::newRow("empty hides servers without remark") << "" << QStringList{"Living", "King", ""};
        QTest::newRow("name and address are not searched") << "a.example" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        Server none = server(QStringLiteral("x"), QStringLiteral("a.example"));
        // A null remark, as opposed to the empty one of the last stored server. Its host is the
        // "a.example" the last row searches for, so a search through addresses would show it.
        none.remark.reset();
        store({server(QStringLiteral("Living"), QStringLiteral("l")), none, server(QStringLiteral("King"), QStringLiteral("k")),
               server(QString(), QStringLiteral("e"))});
        auto c = make();
        c->doSearch(text);
        QCOMPARE(remarksOf(c->filterServers()), shown);
        // Searching narrows the shown list and leaves the full one with its four servers.
        QCOMPARE(c->servers().size(), std::size_t(4));
    }

    void searchKeepsTheRowsBothResultsShow_data()
    {
        // The rows cover removals, insertions and both together. For instance "a-" finds only
        // beta-2 and "beta" then finds beta and beta-2, so one row has to appear above a row that
        // stays.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all, then a part") << "" << "ta" << QStringList{"beta", "delta", "beta-2"};
        QTest::newRow("a part, then all") << "ta" << "" << QStringList{"alpha", "beta", "gamma", "delta", "beta-2"};
        QTest::newRow("two overlapping parts") << "a-" << "beta" << QStringList{"beta", "beta-2"};
        QTest::newRow("nothing in common") << "alpha" << "gamma" << QStringList{"gamma"};
        QTest::newRow("to none and back") << "none" << "e" << QStringList{"beta", "delta", "beta-2"};
    }

    // The shown list changes row by row: the cards of servers both results show stay
    // (a view keeps a delegate whose row survives), and the model's signals stay consistent.
    void searchKeepsTheRowsBothResultsShow()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, shown);
        std::vector<Server> list;
        for (const char *remark : {"alpha", "beta", "gamma", "delta", "beta-2"})
            list.push_back(server(QString::fromLatin1(remark), QString::fromLatin1(remark) + QStringLiteral(".example")));
        store(list);
        auto c = make();
        ServerListModel *model = c->filterServersModel();
        // Watches the model's signals from here on and fails the test when they do not fit its
        // rows, for example an insert announced at the wrong place.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        c->doSearch(first);
        // Persistent indexes follow their rows through inserts and removals and turn invalid when
        // the row is removed, or on a reset. Kept with the remark they had, they show which rows
        // really survived the second search. The remarks are distinct, so a remark names one row.
        QList<std::pair<QPersistentModelIndex, QString>> before;
        for (int row = 0; row < model->rowCount(); ++row)
            before.append({QPersistentModelIndex(model->index(row)), model->index(row).data(ServerListModel::RemarkRole).toString()});
        // The spies start after the first search, so they count the second one alone.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &ServerListModel::listChanged);

        c->doSearch(second);
        QCOMPARE(remarksOf(c->filterServers()), shown);
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row).data(ServerListModel::RemarkRole).toString();
        QCOMPARE(rows, shown);
        QCOMPARE(model->count(), int(shown.size()));
        QCOMPARE(resets.count(), 0);
        // One listChanged for the whole search, however many rows come and go: from "" to "ta"
        // both alpha and gamma leave, and the signal is still sent once.
        QCOMPARE(changed.count(), first == second ? 0 : 1);
        for (const auto &[index, remark] : before) {
            // A server both searches find must keep its row, and one the second search drops must
            // lose it. Removing and inserting a surviving server again would give the right list
            // but an invalid index here.
            QCOMPARE(index.isValid(), shown.contains(remark));
            if (index.isValid())
                QCOMPARE(index.data(ServerListModel::RemarkRole).toString(), remark);
        }
    }

    void selectStoresTheKey()
    {
        const Server a = server(QStringLiteral("A"), QStringLiteral("a"));
        const Server b = server(QStringLiteral("B"), QStringLiteral("b"));
        store({a, b});
        auto c = make();
        const auto picked = runTask(c->selectServer(*b.serverKey));
        QVERIFY(picked);
        QCOMPARE(picked->remark, std::optional(QStringLiteral("B")));
        QCOMPARE(m_prefs->selected(), *b.serverKey);
        QCOMPARE(m_prefs->server()->remark, std::optional(QStringLiteral("B")));

        // A key no server has yields no server, yet it is stored as the selection all the same.
        // Callers have to look at the result and cannot take the stored key as proof of a match.
        QCOMPARE(runTask(c->selectServer(QStringLiteral("unknown"))), std::nullopt);
        QCOMPARE(m_prefs->selected(), QStringLiteral("unknown"));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The fallbacks in order: the remark, then the name when the remark is empty, then
        // user@host:port. In the last row alice and 8096 are the defaults of server().
        QTest::newRow("remark") << "Den" << "Server" << "Den";
        QTest::newRow("empty remark gives the name") << "" << "Server" << "Server";
        QTest::newRow("nothing gives the address") << "" << "" << "alice@a.example:8096";
    }

    void displayName()
    {
        QFETCH(QString, remark);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Server s = server(remark, QStringLiteral("a.example"));
        s.name = name;
        QCOMPARE(HomeController::getDisplayName(s), expected);
    }

    void smallSetters()
    {
        auto c = make();
        QSignalSpy showType(c.get(), &HomeController::showTypeChanged);
        // The change is made from 0, the value an empty store gives, so it counts as one change
        // and sends one signal.
        c->toggleShowType(1);
        QCOMPARE(c->showType(), 1);
        QCOMPARE(showType.size(), 1);
        c->changeGridFocusIndex(4);
        c->changeListFocusIndex(2);
        QCOMPARE(c->gridFocusIndex(), 4);
        QCOMPARE(c->listFocusIndex(), 2);
        // Written to the store without a save of its own.
        const quint64 writes = m_prefs->storage()->writesDone();
        c->changeIsLargeScreen(true);
        QVERIFY(c->isLargeScreen());
        QVERIFY(m_prefs->isLargeScreen());
        // The new value is visible through the settings service at once, while the count of
        // finished writes has not moved.
        QCOMPARE(m_prefs->storage()->writesDone(), writes);
        // The stored ServerSetting keeps its show type.
        QVERIFY(!m_prefs->serverSetting().contains(u"\"showType\":1"));
    }

    void syncTriggers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<bool>("withUrl");
        QTest::addColumn<bool>("syncs");

        // Twelve rows from three operations and two switches, of which four sync: save and resort
        // need both auto sync and an address, delete just auto sync.
        for (const char *op : {"save", "delete", "resort"}) {
            for (int autoSync = 0; autoSync < 2; ++autoSync) {
                for (int url = 0; url < 2; ++url) {
                    // Deleting needs no address: the run reports the missing setting.
                    const bool syncs = autoSync && (url || QByteArray(op) == "delete");
                    QTest::addRow("%s, auto %s, %s", op, autoSync ? "on" : "off", url ? "address" : "no address")
                        << QString::fromLatin1(op) << bool(autoSync) << bool(url) << syncs;
                }
            }
        }
    }

    void syncTriggers()
    {
        QFETCH(QString, operation);
        QFETCH(bool, autoSync);
        QFETCH(bool, withUrl);
        QFETCH(bool, syncs);

        const Server a = server(QStringLiteral("A"), QStringLiteral("a"));
        const Server b = server(QStringLiteral("B"), QStringLiteral("b"));
        store({a, b});
        m_prefs->setAutoSync(autoSync);
        // An address where no server is expected, which does no harm: the fake runner records the
        // client it is given and sends nothing.
        m_prefs->setWebdavURL(withUrl ? QStringLiteral("http://127.0.0.1:1/dav") : QString());
        m_prefs->setWebdavUsername(QStringLiteral("u"));
        m_prefs->setWebdavThreshold(10);
        auto c = make();

        if (operation == u"save")
            runTask(c->saveServer({b, a}));
        else if (operation == u"delete")
            runTask(c->deleteServer(*a.serverKey));
        else
            runTask(c->resortServer(1, 0));
        // The three operations start from A, B. Saving the list as B, A and moving index 1 to 0
        // give the same order, and deleting A leaves B.
        const QStringList expected = operation == u"delete" ? QStringList{"B"} : QStringList{"B", "A"};

        QCOMPARE(storedRemarks(m_prefs), expected);
        QCOMPARE(m_scheduler->pending(), syncs ? 1 : 0);
        // The change is on disk and its sync merely queued. Nothing may start before the scheduler
        // runs the task.
        QVERIFY(m_sync.calls.empty());
        if (!syncs)
            return;
        QCOMPARE(m_scheduler->delays.front(), 300ms);

        // The run takes the list, the client and the threshold as they are when it starts;
        // the list is the saved-server store's, whoever changed it since.
        const std::vector<Server> changed{b, a, server(QStringLiteral("C"), QStringLiteral("c"))};
        // Changed through the saved-server store and not through the controller, as another page
        // would do it. An empty result means the write went through. If the queued task had copied
        // the list when it was queued, C would be missing from the call below.
        QCOMPARE(runTask(m_prefs->savedServers()->update([&](const std::vector<Server> &) { return changed; })),
                 std::nullopt);
        m_prefs->setWebdavThreshold(42);
        // Offered to the run to prove the point below: the fake hands it over if it gets a
        // handler, and the list must stay as it was even so.
        m_sync.download = std::vector<Server>{server(QStringLiteral("remote"), QStringLiteral("r"))};
        m_scheduler->runAll();
        QTRY_COMPARE(m_sync.calls.size(), std::size_t(1));
        const auto &call = m_sync.calls.front();
        QCOMPARE(remarksOf(call.servers), (QStringList{"B", "A", "C"}));
        QCOMPARE(call.threshold, 42);
        // Without an address no client is made; the run starts with a null one and has to cope
        // with that itself.
        QCOMPARE(call.hasClient, withUrl);
        // The client's base address ends in a slash even though the setting does not: /dav becomes
        // /dav/.
        if (withUrl)
            QCOMPARE(call.baseUrl, QStringLiteral("http://127.0.0.1:1/dav/"));
        // The download of a change's own sync is not applied.
        QCOMPARE(remarksOf(c->servers()), (QStringList{"B", "A", "C"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"B", "A", "C"}));
    }

    void firstDisplaySync_data()
    {
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<QStringList>("download"); // remarks; "-" for no download
        QTest::addColumn<QStringList>("after");
        // An empty list and no list at all are different cases, hence the "-" marker: the first
        // hands the controller a download without entries, the second never calls its handler.
        // Both leave A in place.
        QTest::newRow("auto sync off") << false << QStringList{"R1"} << QStringList{"A"};
        QTest::newRow("non-empty download adopted") << true << QStringList{"R1", "R2"} << QStringList{"R1", "R2"};
        QTest::newRow("empty download ignored") << true << QStringList{} << QStringList{"A"};
        QTest::newRow("no download") << true << QStringList{"-"} << QStringList{"A"};
    }

    void firstDisplaySync()
    {
        QFETCH(bool, autoSync);
        QFETCH(QStringList, download);
        QFETCH(QStringList, after);
        const Server a = server(QStringLiteral("A"), QStringLiteral("a"));
        store({a});
        m_prefs->setSelected(*a.serverKey);
        m_prefs->setAutoSync(autoSync);
        m_prefs->setWebdavThreshold(7);
        if (download != QStringList{"-"}) {
            std::vector<Server> list;
            for (const auto &remark : download)
                list.push_back(server(remark, remark.toLower()));
            m_sync.download = list;
        }
        auto c = make();
        QSignalSpy focus(c.get(), &HomeController::focusRequested);
        // The first display starts its sync directly and not through the scheduler, so the call is
        // recorded without running any queued task.
        c->onReady();
        c->onReady(); // once only

        QCOMPARE(m_sync.calls.size(), std::size_t(autoSync ? 1 : 0));
        // One focus request for two calls of onReady, whether or not a sync was started.
        QCOMPARE(focus.size(), 2 - 1);
        QCOMPARE(focus.front().front().value<HomeController::FocusTarget>(), HomeController::ServerGrid);
        if (autoSync) {
            // Without an address the run gets no client and reports so itself.
            QVERIFY(!m_sync.calls.front().hasClient);
            QCOMPARE(m_sync.calls.front().threshold, 7);
        }
        // A download shows once the store has it on disk.
        QTRY_COMPARE(remarksOf(c->servers()), after);
        QCOMPARE(remarksOf(c->filterServers()), after);
        QCOMPARE(storedRemarks(m_prefs), after);
        // The adopted list may no longer contain A, and the selection keeps A's key even then.
        QCOMPARE(m_prefs->selected(), *a.serverKey);
    }

    void firstDisplayDownloadNeverOverwritesALaterChange()
    {
        store({server(QStringLiteral("A"), QStringLiteral("a"))});
        m_prefs->setAutoSync(true);
        auto c = make();
        c->onReady();
        // The fake was given no download, so its own run ends without one. It kept the
        // controller's handler, though, and calling that later plays a download that arrives late.
        QCOMPARE(m_sync.calls.size(), std::size_t(1));
        // The user adds a server while the run is under way; then its download arrives.
        runTask(c->saveServer({server(QStringLiteral("A"), QStringLiteral("a")), server(QStringLiteral("typed"), QStringLiteral("t"))}));
        // The handler runs after the save has changed the list, so it must drop what it is given:
        // taking it would leave "remote" alone and lose the typed server.
        runTask(m_sync.calls.front().onChange({server(QStringLiteral("remote"), QStringLiteral("r"))}));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "typed"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A", "typed"}));
    }

    // Another sync (the settings page's) fills in a missing date meanwhile: no change of
    // the list, so the first display's download is still taken.
    void firstDisplayDownloadStillAppliesAfterDatesAreFilled()
    {
        const Server a = server(QStringLiteral("A"), QStringLiteral("a"));
        store({a});
        m_prefs->setAutoSync(true);
        auto c = make();
        c->onReady();
        QCOMPARE(m_sync.calls.size(), std::size_t(1));
        // Differs from the stored entry in its date alone. Compare the case above, where a server
        // was added meanwhile and the download is dropped.
        Server dated = a;
        dated.date = kv::DateTime::currentLocal();
        m_prefs->savedServers()->keepFilledDates({dated});
        // The date came in through the saved-server store and is visible in the controller's list
        // at once, which shows that the list did move on since the run started.
        QVERIFY(c->servers().front().date.has_value());
        runTask(m_sync.calls.front().onChange({server(QStringLiteral("remote"), QStringLiteral("r"))}));
        QCOMPARE(remarksOf(c->servers()), QStringList{"remote"});
        QCOMPARE(storedRemarks(m_prefs), QStringList{"remote"});
    }

    void firstDisplayWithoutAddressReportsInvalidSetting()
    {
        m_prefs->setAutoSync(true);
        auto c = make(sourceDir(), true);
        c->onReady();
        // The failure is reported by the controller's own sync, which receives no client because
        // no address is set. The fake runner would show no message.
        QTRY_COMPARE(syncSnackbar(), QStringLiteral("Sync failed"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Sync setting is invalid"));
    }

    void firstDisplayAdoptsRealDownload()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("home"), QStringLiteral("home-pass")), qPrintable(dav.error()));
        const std::vector<Server> remote{server(QStringLiteral("R1"), QStringLiteral("r1")),
                                         server(QStringLiteral("R2"), QStringLiteral("r2"))};
        // Whole seconds, because a WebDAV server reports a file's modification time without
        // fractions, and the date is compared exactly further down. A minute back keeps it in the
        // past.
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(QStringLiteral("kavul/backup.json"), encodeServerBackup(remote), fileTime));

        Server local = server(QStringLiteral("A"), QStringLiteral("a"));
        // A day older than the backup file, which makes the remote side the newer one, so the sync
        // downloads instead of uploading.
        local.date = kv::DateTime(fileTime.addDays(-1));
        store({local});
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(dav.url().toString());
        m_prefs->setWebdavUsername(QStringLiteral("home"));
        m_prefs->setWebdavPassword(QStringLiteral("home-pass"));
        auto c = make(sourceDir(), true);
        c->onReady();
        QTRY_COMPARE_WITH_TIMEOUT(syncSnackbar(), kv::tr(QStringLiteral("Download_success")), 10000);
        QCOMPARE(remarksOf(c->servers()), (QStringList{"R1", "R2"}));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"R1", "R2"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"R1", "R2"}));
        // The servers in the backup have no date of their own, so after the download R1 carries
        // the time of the file, in local time.
        QCOMPARE(c->servers()[0].date, std::optional(kv::DateTime(fileTime.toLocalTime())));
        // The full exchange: the first request goes out without credentials and is refused, the
        // second repeats it as "home", then the folder is listed and the file fetched. An extra
        // round trip or a changed order fails here.
        QTRY_COMPARE(dav.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 home", "PROPFIND /dav/kavul/ 207 home",
                                              "GET /dav/kavul/backup.json 200 home"}));

        // A save then uploads 300 ms later; its sync is the real one too.
        drainSnackbars();
        std::vector<Server> edited = c->servers();
        // Now newer than the backup file, which turns the direction round: the next sync uploads.
        edited[0].date = kv::DateTime::currentLocal();
        runTask(c->saveServer(edited));
        QCOMPARE(m_scheduler->pending(), 1);
        m_scheduler->runAll();
        QTRY_COMPARE_WITH_TIMEOUT(syncSnackbar(), kv::tr(QStringLiteral("Upload_success")), 10000);
        // Read back from the server and decoded, so the upload is checked as a readable backup of
        // both servers and not by its title alone.
        QCOMPARE(decodeServerBackup(dav.readFile(QStringLiteral("kavul/backup.json"))).size(), std::size_t(2));
    }

    void syncFillsMissingDatesInMemory()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("home"), QStringLiteral("home-pass")), qPrintable(dav.error()));
        store({server(QStringLiteral("A"), QStringLiteral("a"))});
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(dav.url().toString());
        m_prefs->setWebdavUsername(QStringLiteral("home"));
        m_prefs->setWebdavPassword(QStringLiteral("home-pass"));
        auto c = make(sourceDir(), true);
        // server() sets no date, so the entry starts without one and the sync has to fill it in.
        QCOMPARE(c->servers()[0].date, std::nullopt);
        c->onReady();
        QTRY_COMPARE_WITH_TIMEOUT(syncSnackbar(), kv::tr(QStringLiteral("Sync_success")), 10000);
        // Midnight of 1 January 1970 in local time, not in UTC. The text in the backup carries no
        // zone, so a UTC value would be another moment wherever local time is not UTC.
        const kv::DateTime epoch(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(c->servers()[0].date, std::optional(epoch));
        QCOMPARE(c->filterServers()[0].date, std::optional(epoch));
        QVERIFY(dav.readFile(QStringLiteral("kavul/backup.json")).contains(R"("date":"1970-01-01T00:00:00.000")"));
        // Only memory changes; the store keeps its list until the next save.
        QVERIFY(storedServers(m_prefs)[0]["date"].is_null());
    }

    // ---- the server form ----

    void jumpServerFillsTheForm_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("url");
        // The port is left out just when it is the default of that very scheme: 80 for http, 443
        // for https, so https on 80 keeps its ":80". A server without a scheme is shown as http.
        QTest::newRow("http default port") << "http" << 80 << "http://h.example";
        QTest::newRow("https default port") << "https" << 443 << "https://h.example";
        QTest::newRow("other port") << "http" << 8096 << "http://h.example:8096";
        QTest::newRow("https on 80") << "https" << 80 << "https://h.example:80";
        QTest::newRow("no scheme") << "" << 8096 << "http://h.example:8096";
    }

    void jumpServerFillsTheForm()
    {
        QFETCH(QString, scheme);
        QFETCH(int, port);
        QFETCH(QString, url);
        Server s = server(QStringLiteral("Den"), QStringLiteral("h.example"), QStringLiteral("bob"), port);
        if (scheme.isEmpty())
            s.scheme.reset();
        else
            s.scheme = scheme;
        s.logo = QStringLiteral("http://logo");
        // Computed again because server() made the key before the scheme was changed. The
        // controller derives its key from the stored fields, and editKey() is compared with this
        // one.
        s.serverKey = encodeServerRemark(s);
        // Den is second in the full list but first once the search has narrowed it, so
        // jumpServer(0) opens the wrong server if the index is taken from the full list.
        store({server(QStringLiteral("other"), QStringLiteral("o")), s});
        auto c = make();
        c->doSearch(QStringLiteral("Den")); // the index is one of the shown list
        // Made visible first, so that the checks below prove that opening the form hides the
        // password again, for an edit and for a new server alike.
        c->setPasswordVisible(true);
        c->jumpServer(0);
        QVERIFY(c->isEdit());
        QCOMPARE(c->editKey(), *s.serverKey);
        QCOMPARE(c->url(), url);
        QCOMPARE(c->username(), QStringLiteral("bob"));
        QCOMPARE(c->password(), QStringLiteral("pw"));
        QCOMPARE(c->logo(), QStringLiteral("http://logo"));
        QCOMPARE(c->remark(), QStringLiteral("Den"));
        QVERIFY(!c->passwordVisible());

        c->setPasswordVisible(true);
        // A negative index opens the form for a new server: the edit state ends and the fields are
        // emptied.
        c->jumpServer(-1);
        QVERIFY(!c->isEdit());
        QCOMPARE(c->editKey(), QString());
        // The joined text is empty only when each of the five fields is, so one comparison covers
        // them.
        QCOMPARE(c->url() + c->username() + c->password() + c->logo() + c->remark(), QString());
        QVERIFY(!c->passwordVisible());
    }

    void parseServerUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // A missing port becomes the default of the scheme. The scheme and host are stored in
        // lower case, blanks around the text are dropped, and a path such as /web is accepted
        // without becoming part of the result.
        QTest::newRow("http without port") << "http://emby.example" << "http" << "emby.example" << 80;
        QTest::newRow("https without port") << "https://emby.example" << "https" << "emby.example" << 443;
        QTest::newRow("capitals") << "HTTP://Emby.EXAMPLE:8096/web" << "http" << "emby.example" << 8096;
        QTest::newRow("surrounding blanks") << " http://h:1 " << "http" << "h" << 1;
    }

    void parseServerUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(int, port);
        const Server s = HomeController::parseServerUrl(text);
        QCOMPARE(s.scheme, std::optional(scheme));
        QCOMPARE(s.host, std::optional(host));
        QCOMPARE(s.port, std::optional(port));
    }

    void validators()
    {
        // A validator returns the message to show, or an empty string when the input may pass. It
        // looks for missing input: "x" passes here, and an address that cannot be used is refused
        // later by the submit, see badInput.
        QCOMPARE(HomeController::validateUrl(QString()), QStringLiteral("Please enter a host"));
        QCOMPARE(HomeController::validateUrl(QStringLiteral("x")), QString());
        QCOMPARE(HomeController::validateUsername(QString()), QStringLiteral("Please enter your username"));
        QCOMPARE(HomeController::validateUsername(QStringLiteral("x")), QString());
    }

    void addSignsInAndStores()
    {
        auto c = make();
        c->jumpServer(-1);
        // Typed with a capital scheme, so the lower-case "http" expected below shows that the
        // address is normalised on its way into the list.
        const QString url = embyUrl().replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
        fillForm(*c, url, QStringLiteral("alice"));
        QSignalSpy loading(c.get(), &HomeController::isLoadingChanged);
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());
        // Two changes, on and off again. Together with the check that follows they show that the
        // form does not stay busy after a submit.
        QCOMPARE(loading.size(), 2);
        QVERIFY(!c->isLoading());

        QCOMPARE(c->servers().size(), std::size_t(1));
        const Server &s = c->servers().front();
        QCOMPARE(s.remark, std::optional(QStringLiteral("Living Room"))); // empty remark: the name
        QCOMPARE(s.scheme, std::optional(QStringLiteral("http")));
        QCOMPARE(s.host, std::optional(QStringLiteral("127.0.0.1")));
        QCOMPARE(s.port, std::optional(int(m_emby.port())));
        // From here to the version, the values are those of the two answers served by
        // serveSignIn(), not anything typed in the form.
        QCOMPARE(s.token, std::optional(QStringLiteral("fresh-token-123")));
        QCOMPARE(s.userId, std::optional(QStringLiteral("user-1")));
        QCOMPARE(s.imageTag, std::optional(QStringLiteral("avatar-1")));
        QCOMPARE(s.id, std::optional(QStringLiteral("srv1")));
        QCOMPARE(s.version, std::optional(QStringLiteral("4.8.0.80")));
        QCOMPARE(s.password, std::optional(QStringLiteral("pw-typed")));
        QCOMPARE(s.serverKey, std::optional(encodeServerRemark(s)));
        QVERIFY(s.date);
        // The entry is stamped with the time of the submit. The minute allowed is for slow
        // machines, and the date is kept in local time.
        QVERIFY(std::abs(s.date->secsSinceEpoch() - QDateTime::currentSecsSinceEpoch()) < 60);
        QVERIFY(!s.date->isUtc());
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"Living Room"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Living Room"}));

        const auto signIn = m_emby.requestsTo("/emby/Users/AuthenticateByName");
        QCOMPARE(signIn.size(), 1);
        // Compared as parsed JSON, so the order and spacing of the fields in the request do not
        // matter.
        QVERIFY(kv::parse(signIn.front().body) == kv::parse(std::string_view(R"({"Username":"alice","Pw":"pw-typed"})")));

        // The same user at the same address again, even with another remark: refused.
        fillForm(*c, embyUrl(), QStringLiteral("alice"), QStringLiteral("Other"));
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QStringLiteral("Exception: Same server exists"));
        QCOMPARE(c->servers().size(), std::size_t(1));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Living Room"}));

        // Another user at that address is another server.
        fillForm(*c, embyUrl(), QStringLiteral("bob"), QStringLiteral("Bob's"));
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Living Room", "Bob's"}));
        // Same address, two users, two keys: the user name is part of what tells servers apart.
        QCOMPARE(c->serverKeys().size(), 2);
    }

    void editMergeRules_data()
    {
        // The library choices belong to a user on a server and are kept only if both ids are
        // unchanged. Mirrors belong to the server alone, so they survive a change of user but not
        // a change of server id.
        QTest::addColumn<QString>("oldId");
        QTest::addColumn<QString>("oldUserId");
        QTest::addColumn<bool>("keepsLibraries");
        QTest::addColumn<bool>("keepsMirrors");
        // The fake server answers id "srv1" and user "user-1".
        QTest::newRow("same server, same user") << "srv1" << "user-1" << true << true;
        QTest::newRow("same server, other user") << "srv1" << "user-9" << false << true;
        QTest::newRow("other server id") << "srv-old" << "user-1" << false << false;
    }

    void editMergeRules()
    {
        QFETCH(QString, oldId);
        QFETCH(QString, oldUserId);
        QFETCH(bool, keepsLibraries);
        QFETCH(bool, keepsMirrors);

        // Stored at the fake server's own address and port, so that submitting the edit signs in
        // there and gets "srv1" and "user-1" back, to be compared with the old ids.
        Server old = server(QStringLiteral("Mine"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), m_emby.port());
        old.id = oldId;
        old.userId = oldUserId;
        old.showLibraryIds = QStringList{"lib1"};
        old.sortLibraryIds = QStringList{"lib2", "lib1"};
        ServerMirror mirror;
        mirror.scheme = QStringLiteral("http");
        mirror.host = QStringLiteral("mirror.example");
        mirror.port = 80;
        old.mirrors = std::vector<ServerMirror>{mirror};
        const Server other = server(QStringLiteral("Other"), QStringLiteral("o"));
        // The edited entry comes second, so the checks on the first one show that the edit
        // replaced its own row and left the other server as it was.
        store({other, old});
        auto c = make();
        c->jumpServer(1);
        c->setRemark(QString()); // stored as typed when editing
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());

        QCOMPARE(c->servers().size(), std::size_t(2));
        const Server &edited = c->servers()[1];
        QCOMPARE(edited.remark, std::optional(QString()));
        // The empty remark is kept for an edit, whereas an add puts the name there. The name still
        // appears on screen, through the fallback in getDisplayName.
        QCOMPARE(HomeController::getDisplayName(edited), QStringLiteral("Living Room"));
        QCOMPARE(edited.id, std::optional(QStringLiteral("srv1")));
        QCOMPARE(edited.token, std::optional(QStringLiteral("fresh-token-123")));
        // value_or makes an absent list and an empty one count the same: what matters is that the
        // old choices are gone.
        QCOMPARE(edited.showLibraryIds.value_or(QStringList()), keepsLibraries ? QStringList{"lib1"} : QStringList());
        QCOMPARE(edited.sortLibraryIds.value_or(QStringList()), keepsLibraries ? (QStringList{"lib2", "lib1"}) : QStringList());
        QCOMPARE(edited.mirrors.value_or(std::vector<ServerMirror>()).size(), std::size_t(keepsMirrors ? 1 : 0));
        QCOMPARE(c->filterServers()[1], edited);
        const kv::Json stored = storedServers(m_prefs);
        QCOMPARE(stored[1]["mirrors"].size(), std::size_t(keepsMirrors ? 1 : 0));
        QCOMPARE(c->servers()[0].serverKey, other.serverKey);
        QCOMPARE(c->servers()[0].token, other.token);
    }

    // Two users of one address; the second edited to the first's user would give two
    // entries one key, which a Delete then removes together: refused as an add is.
    void editIntoAnotherSavedServerIsRefused()
    {
        const Server demo = server(QStringLiteral("Demo"), QStringLiteral("127.0.0.1"), QStringLiteral("demo"), m_emby.port());
        const Server demo1 = server(QStringLiteral("Demo1"), QStringLiteral("127.0.0.1"), QStringLiteral("demo1"), m_emby.port());
        store({demo, demo1});
        auto c = make();
        // Taken as the file holds it before the edit and compared as a whole afterwards, so any
        // changed field would show, not just a remark.
        const kv::Json before = storedServers(m_prefs);
        c->jumpServer(1);
        c->setUsername(QStringLiteral("demo"));
        runTask(c->submitForm());
        QCOMPARE(c->errorMessage(), QStringLiteral("Exception: Same server exists"));
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Submit failed"));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"Demo", "Demo1"}));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"Demo", "Demo1"}));
        QCOMPARE(kv::dump(storedServers(m_prefs)), kv::dump(before));

        // Had the edit been stored, both entries would share the key of "demo" and no entry would
        // answer to this one. Removing Demo1 alone shows that the two are still apart.
        runTask(c->deleteServer(*demo1.serverKey));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"Demo"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Demo"}));

        // Its own user again is the same entry, not another one.
        c->jumpServer(0);
        // Only the remark changes, so the new key equals the key of the entry being edited. The
        // check for duplicates has to leave that entry out, or no server could be edited without
        // changing its user or address.
        c->setRemark(QStringLiteral("Demo again"));
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Demo again"}));
    }

    // Every write of the list on a full disk: the screen keeps the list the disk holds, a
    // message says the change was not kept, and once there is room a later write of the
    // store does not bring the change back: the next start reads the old list too.
    void failedWriteChangesNeitherScreenNorDisk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("add") << "add" << "Submit failed";
        QTest::newRow("delete") << "delete" << "Update failed";
        QTest::newRow("reorder") << "reorder" << "Update failed";
        QTest::newRow("first display download") << "download" << "Sync failed";
    }
    void failedWriteChangesNeitherScreenNorDisk()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        Server a = server(QStringLiteral("A"), QStringLiteral("a"));
        Server b = server(QStringLiteral("B"), QStringLiteral("b"));
        // Filled for the download row alone, and declared out here because the server has to keep
        // answering until the end of the test.
        std::optional<WebDavTestServer> dav;
        if (action == u"download") {
            dav.emplace();
            QVERIFY2(dav->start(QStringLiteral("home"), QStringLiteral("home-pass")), qPrintable(dav->error()));
            const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
            QVERIFY(dav->putFile(QStringLiteral("kavul/backup.json"),
                                 encodeServerBackup({server(QStringLiteral("R1"), QStringLiteral("r1"))}), fileTime));
            // Both local servers are a day older than the backup, so the sync chooses to download
            // and reaches the write that is to fail.
            a.date = b.date = kv::DateTime(fileTime.addDays(-1));
            m_prefs->setAutoSync(true);
            m_prefs->setWebdavURL(dav->url().toString());
            m_prefs->setWebdavUsername(QStringLiteral("home"));
            m_prefs->setWebdavPassword(QStringLiteral("home-pass"));
        }
        store({a, b});
        auto c = make(sourceDir(), action == u"download");
        // Whatever is still waiting to be written has to reach the disk before the space runs out;
        // otherwise it would fail as well and the file would not hold A and B.
        runTask(m_prefs->storage()->flush());
        kvtest::FullFolder full(QFileInfo(m_prefs->storage()->filePath()).absolutePath());
        QVERIFY2(full.ok(), qPrintable(full.error()));
        // Clears older messages, so that the title checked below can come only from the action of
        // this row.
        drainSnackbars();

        if (action == u"add") {
            c->jumpServer(-1);
            fillForm(*c, embyUrl(), QStringLiteral("carol"));
            runTask(c->submitForm());
        } else if (action == u"delete") {
            runTask(c->deleteServer(*a.serverKey));
        } else if (action == u"reorder") {
            runTask(c->resortServer(0, 1));
        } else {
            c->onReady();
            // The download runs through the event loop and needs a wait. The other three actions
            // have finished, message included, when runTask returns.
            QTRY_COMPARE_WITH_TIMEOUT(syncSnackbar(), title, 10000);
        }
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), title);
        const QString message = kv::Overlays::instance().snackbarMessage();
        // The text goes on with a reason after the colon, which depends on the system, so only the
        // fixed part is compared.
        QVERIFY2(message.contains(QStringLiteral("could not be saved: ")), qPrintable(message));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"A", "B"}));
        QCOMPARE(c->serversModel()->rowCount(), 2);
        QCOMPARE(m_scheduler->pending(), 0);
        QCOMPARE(kv::parse(full.read(QStringLiteral("pelto.gs")))["servers"].size(), std::size_t(2));

        full.freeSpace();
        // Selecting a server makes the store write again now that there is room. If the failed
        // list were still held in memory as the one to save, this write would put it on disk, and
        // the next start would read it.
        runTask(c->selectServer(*b.serverKey));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));
        QCOMPARE(remarksAtNextStart(m_prefs), (QStringList{"A", "B"}));
        // The selection itself did get through, so the write after the failure was a working one
        // and the unchanged list is not just the result of a second failure.
        QCOMPARE(m_prefs->selected(), *b.serverKey);
    }

    void editOfARemovedServerChangesNothing()
    {
        const Server old = server(QStringLiteral("Mine"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), m_emby.port());
        store({old, server(QStringLiteral("B"), QStringLiteral("b"))});
        auto c = make();
        // The form remembers the entry by its key, which no longer matches anything after the
        // delete. The sign-in still succeeds, since the address is the fake server's, but there is
        // no entry left to replace: nothing is added and no error is shown.
        c->jumpServer(0);
        runTask(c->deleteServer(*old.serverKey));
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());
        QCOMPARE(remarksOf(c->servers()), (QStringList{"B"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"B"}));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("answer"); // how the fake answers the sign-in
        QTest::addColumn<QString>("message");
        // An empty url stands for the fake server's address, and the message is a part the error
        // has to contain. Where it is empty, any error text will do, because the wording comes
        // from a parser or from the system.
        QTest::newRow("not a URL") << "not a url" << "ok" << "Invalid address";
        QTest::newRow("no scheme") << "127.0.0.1:8096" << "ok" << "Invalid address";
        QTest::newRow("no host") << "http://" << "ok" << "Invalid address";
        QTest::newRow("unknown scheme") << "ftp://127.0.0.1" << "ok" << "unsupported scheme \"ftp\"";
        QTest::newRow("port out of range") << "http://127.0.0.1:99999" << "ok" << "port";
        QTest::newRow("port zero") << "http://127.0.0.1:0" << "ok" << "port out of range";
        QTest::newRow("wrong password") << "" << "401" << "Unauthorized";
        QTest::newRow("garbage sign-in answer") << "" << "garbage" << "";
        QTest::newRow("sign-in answer without user") << "" << "no user" << "";
        QTest::newRow("public info fails") << "" << "info 500" << "Internal Server Error";
        QTest::newRow("sign-in answer stalls") << "" << "stalled" << "The server sent no data for 0.3 s";
        QTest::newRow("nobody listens") << "http://127.0.0.1:" + QString::number(closedLocalPort()) << "ok" << "";
    }

    void badInput()
    {
        QFETCH(QString, url);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        // These replace the good answers that init() registered. Rows that answer "ok" keep them,
        // so their failure comes from the typed address.
        if (answer == u"401")
            m_emby.on("POST", "/emby/Users/AuthenticateByName", kvtest::FakeResponse::empty(401));
        else if (answer == u"garbage")
            m_emby.on("POST", "/emby/Users/AuthenticateByName", kvtest::FakeResponse::json("<html>hello</html>"));
        else if (answer == u"no user")
            m_emby.on("POST", "/emby/Users/AuthenticateByName", kvtest::FakeResponse::json(R"({"AccessToken":"t"})"));
        else if (answer == u"info 500")
            m_emby.on("GET", "/emby/System/Info/Public", kvtest::FakeResponse::empty(500));
        const int stall = m_api->stallTimeout();
        // The client is shared by the whole class, and a failed check leaves the function early.
        // The guard puts the old timeout back on each way out, so the short one does not reach
        // later tests.
        const auto restore = qScopeGuard([&] { m_api->setStallTimeout(stall); });
        if (answer == u"stalled") {
            kvtest::FakeResponse stalled = kvtest::FakeResponse::fixture(QStringLiteral("auth.json"));
            stalled.stallAt = 3;
            m_emby.on("POST", "/emby/Users/AuthenticateByName", stalled);
            // 300 ms is the "0.3 s" the expected message speaks of, and it keeps the row quick.
            m_api->setStallTimeout(300);
        }

        // A server already in the list, to show that a failed add leaves the list, the shown list
        // and the file as they were.
        const Server kept = server(QStringLiteral("Kept"), QStringLiteral("k"));
        store({kept});
        auto c = make();
        c->jumpServer(-1);
        fillForm(*c, url.isEmpty() ? embyUrl() : url, QStringLiteral("alice"), QStringLiteral("New"));
        runTask(c->upInsertServer());
        // Checked on its own because an empty expected part is contained in any text, even in an
        // empty error.
        QVERIFY(!c->errorMessage().isEmpty());
        QVERIFY2(c->errorMessage().contains(message), qPrintable(c->errorMessage()));
        QVERIFY(!c->errorMessage().contains(u"pw-typed"));
        QVERIFY(!c->isLoading());
        QCOMPARE(remarksOf(c->servers()), (QStringList{"Kept"}));
        QCOMPARE(remarksOf(c->filterServers()), (QStringList{"Kept"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"Kept"}));
        QCOMPARE(m_scheduler->pending(), 0);
        // The form keeps what was typed.
        QCOMPARE(c->remark(), QStringLiteral("New"));
    }

    void submitFailureShowsSnackbar()
    {
        m_emby.on("POST", "/emby/Users/AuthenticateByName", kvtest::FakeResponse::empty(401));
        auto c = make();
        fillForm(*c, embyUrl(), QStringLiteral("alice"));
        // submitForm is what turns a failed sign-in into a message on screen; the text is the bare
        // reason, here that of a 401 answer.
        runTask(c->submitForm());
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Submit failed"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Unauthorized"));
    }

    void addedServerStartsDelayedSync()
    {
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(QStringLiteral("http://127.0.0.1:1/"));
        auto c = make();
        fillForm(*c, embyUrl(), QStringLiteral("alice"));
        runTask(c->upInsertServer());
        QCOMPARE(c->errorMessage(), QString());
        // An add goes the same way as a save: auto sync and an address are set, so one sync is
        // queued. The queue is never run here, so the address is not contacted.
        QCOMPARE(m_scheduler->pending(), 1);
    }

    // ---- the icon picker ----

    void iconFilters()
    {
        QTemporaryDir assets;
        QDir(assets.path()).mkpath(QStringLiteral("assets/json"));
        // The file is closed when f goes out of scope, so its content is on disk before the
        // controller reads it.
        const auto write = [&](const QString &name, const QByteArray &json) {
            QFile f(assets.path() + QStringLiteral("/assets/json/") + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(json);
        };
        // Chosen to tell the matches apart: "Emby" and "EMBY Dark" differ in case, and u3 has no
        // name, so only an empty search can show it. In the other set "Jelly" has no address and
        // appears as "-".
        write(QStringLiteral("yuan.json"),
              R"({"version":2,"icons":[{"name":"Emby","url":"u1"},{"name":"EMBY Dark","url":"u2"},{"url":"u3"},{"name":"Plex","url":"u4"}]})");
        write(QStringLiteral("fang.json"),
              R"({"icons":[{"name":"emby square","url":"f1"},{"name":"EMBY","url":"f2"},{"name":"Jelly"}]})");
        // Needed for the icon sets to be loaded at all; with an empty server list they stay empty.
        store({server(QStringLiteral("A"), QStringLiteral("a"))});
        auto c = make(assets.path());
        QAbstractItemModelTester tester(c->shownIconsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The icons the grid shows: the model's rows ("-" for no address), which hold the
        // controller's list.
        const auto urls = [&] {
            QStringList list;
            const ServerIconListModel *model = c->shownIconsModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString url = model->index(row).data(ServerIconListModel::UrlRole).toString();
                list << (url.isEmpty() ? QStringLiteral("-") : url);
            }
            QStringList held;
            for (const auto &icon : c->shownIcons())
                held << icon.url.value_or(QStringLiteral("-"));
            // Gives the rows when the model and the controller's list agree, and otherwise a text
            // that no expectation contains, so each comparison below checks both.
            return list == held ? list : QStringList{QStringLiteral("model differs")};
        };
        QCOMPARE(urls(), (QStringList{"u1", "u2", "u3", "u4"}));
        QCOMPARE(c->tabIndex(), 0);

        // A submitted search ignores case.
        c->searchIcons(QStringLiteral("emby"));
        QCOMPARE(urls(), (QStringList{"u1", "u2"}));
        // A tab change refilters with the same text, case-sensitive.
        c->onTabChanged(1);
        QCOMPARE(c->tabIndex(), 1);
        // "emby" in its exact case is found in "emby square" but not in "EMBY". Back on the first
        // tab it matches neither "Emby" nor "EMBY Dark", so nothing is shown there.
        QCOMPARE(urls(), (QStringList{"f1"}));
        c->onTabChanged(0);
        QCOMPARE(urls(), QStringList());
        c->searchIcons(QStringLiteral("Emby"));
        // The tab is already 0, and the call filters again all the same: the submitted search
        // ignored case, the refilter does not, so "EMBY Dark" drops out and u1 remains.
        c->onTabChanged(0);
        QCOMPARE(urls(), (QStringList{"u1"}));
        // Other indexes change nothing.
        c->onTabChanged(5);
        QCOMPARE(c->tabIndex(), 0);
        QCOMPARE(urls(), (QStringList{"u1"}));
        // Selecting a tab alone (a swipe) keeps the shown icons; the next search reads its set.
        c->selectTab(1);
        QCOMPARE(c->tabIndex(), 1);
        QCOMPARE(urls(), (QStringList{"u1"}));
        // An index without a tab is ignored here just as in onTabChanged.
        c->selectTab(7);
        QCOMPARE(c->tabIndex(), 1);
        c->searchIcons(QStringLiteral("Emby"));
        QCOMPARE(urls(), (QStringList{"f1", "f2"}));
        c->selectTab(0);
        // Tab 0 is selected but the icons of tab 1 are still shown; it takes onTabChanged or a new
        // search to bring the list in line with the tab.
        QCOMPARE(urls(), (QStringList{"f1", "f2"}));
        c->onTabChanged(0);
        QCOMPARE(urls(), (QStringList{"u1"}));
        // An empty search shows the whole set of the selected tab.
        c->onTabChanged(1);
        c->searchIcons(QString());
        QCOMPARE(urls(), (QStringList{"f1", "f2", "-"}));
        QCOMPARE(c->iconSearchText(), QString());

        // Picking an icon writes its address into the logo field of the form, and an empty address
        // clears the field again.
        c->selectServerIcon(QStringLiteral("f2"));
        QCOMPARE(c->logo(), QStringLiteral("f2"));
        c->selectServerIcon(QString());
        QCOMPARE(c->logo(), QString());
    }

    void shippedIconFilesAreReadable()
    {
        for (const char *name : {"assets/json/yuan.json", "assets/json/fang.json"}) {
            QFile file(sourceDir() + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto icons = parseServerIcons(file.readAll());
            QVERIFY(!icons.empty());
            for (const auto &icon : icons) {
                // The parser accepts icons without a name or an address, as iconFilters relies on,
                // so the files themselves have to be checked for both. An icon without a name
                // could not be found by a search.
                QVERIFY(icon.name && !icon.name->isEmpty());
                QVERIFY(icon.url && QUrl(*icon.url).isValid());
            }
        }
    }

    // ---- through the route table's binding ----

    void bindingSharesOneControllerAndSubmitCloses()
    {
        // Both are process-wide, so what this test registers has to be gone again at its end. The
        // controller comes from the binding and not from make(), without the fake scheduler and
        // sync runner.
        auto &registry = kv::Registry::instance();
        auto &router = kv::Router::instance();
        // No view is attached, so no page is built.
        router.setRoutes({{QStringLiteral("/home"), std::make_shared<HomeBinding>(), QUrl(), kv::Transition::Standard, {}},
                          {QStringLiteral("/save-server"), std::make_shared<HomeBinding>(), QUrl(),
                           kv::Transition::Standard, {}}});
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *controller = registry.find<HomeController>();
        QVERIFY(controller);
        QVERIFY(registry.isRegistered<ServerAPI>());
        QVERIFY(router.toNamed(QStringLiteral("save-server")));
        // Each route has a binding object of its own, yet opening the second finds the controller
        // of the first. That is what lets the form page change the list the home page shows.
        QCOMPARE(registry.find<HomeController>(), controller);

        controller->jumpServer(-1);
        fillForm(*controller, embyUrl(), QStringLiteral("carol"));
        runTask(controller->submitForm());
        QCOMPARE(controller->errorMessage(), QString());
        // A successful submit closes the form's route and returns to the one below. The controller
        // has to outlive that, since the home route still uses it.
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(registry.find<HomeController>(), controller);
        QCOMPARE(remarksOf(controller->servers()), (QStringList{"Living Room"}));

        // Leaves no route open, and with the last one the controller goes as well, so the pointer
        // above must not be used after this.
        router.reset();
        QVERIFY(!registry.isRegistered<HomeController>());
    }

    void cleanupTestCase()
    {
        // Members are destroyed in reverse order of declaration, which would take the fake Emby
        // server away before the client. Dropping the client here ends it while its server is
        // still there.
        m_api.reset();
    }
};

// Written out instead of using QTEST_MAIN, because the mounts have to be set up before the
// application object exists, and that macro leaves no room for it.
int main(int argc, char **argv)
{
    // Before any thread: the full-disk cases mount over the store's folder.
    kvtest::enterPrivateMounts();
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Declared after the application, so it is destroyed first: the models, timers and sockets of
    // the tests do not outlive the object they depend on.
    TestHomeController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home_controller.moc"
