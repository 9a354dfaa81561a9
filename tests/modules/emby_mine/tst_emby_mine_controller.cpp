// EmbyMineController against a store in a temporary home, the fake Emby server, a
// registered HomeController with a hand-driven sync scheduler, and a scripted pinger.
#include "../home/home_test_support.h"

#include "controllers/emby_mine_controller.h"

#include <qcoro/qcorosignal.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace hometest;
using namespace std::chrono_literals;

namespace {

// The latency the mirror page shows on the mirror at `row`.
template<class C>
QString latencyAt(const C &controller, int row)
{
    // Reads through the model role a view would use, so a stale row shows up here even when
    // latencyOf() has the right value. The template takes any handle with an arrow operator, such
    // as the unique_ptr from make().
    return controller->mirrorsModel()->index(row).data(MirrorListModel::LatencyRole).toString();
}

// Answers each host with its scripted result; while held, every answer waits for release().
class ScriptedPinger : public QObject
{
    Q_OBJECT

public:
    // The returned callable holds a raw pointer to this object, so the pinger must outlive each
    // controller built with it. As a fixture member it outlives the controllers, which are locals
    // of the tests.
    Pinger pinger()
    {
        // run() is static and gets the pointer and the host by value because coroutine parameters
        // are kept in the coroutine frame. Lambda captures are not, so a coroutine lambda could
        // lose them while suspended.
        return [this](QString host) { return run(this, std::move(host)); };
    }
    // Wakes the calls that are waiting at this moment and no later ones. While hold stays true,
    // the next host asked needs a release() of its own.
    void release() { Q_EMIT released(); }
    Q_SIGNAL void released();

    // Keyed by host name. A host without an entry is answered with NoReply, so a test scripts just
    // the hosts it cares about.
    QHash<QString, PingResult> results;
    // Hosts in the order they were asked, duplicates included.
    QStringList asked;
    // Read once at the start of each call. Setting it back to false does not free a call that
    // already waits.
    bool hold{false};

private:
    static QCoro::Task<PingResult> run(ScriptedPinger *self, QString host)
    {
        // Recorded before the possible wait, so a test can see which host is being pinged while
        // its answer is still held back.
        self->asked << host;
        if (self->hold)
            co_await qCoro(self, &ScriptedPinger::released);
        // Looked up after the wait, so a held call answers with whatever is scripted at the time
        // of its release.
        co_return self->results.value(host, PingResult{PingResult::NoReply, 0});
    }
};

// Builds a mirror with the id that mirrorId() derives from its address, which lets tests compare
// ids with those the controller gives to new mirrors.
ServerMirror mirror(const QString &remark, const QString &scheme, const QString &host, int port, bool isDefault = false)
{
    ServerMirror m;
    m.remark = remark;
    m.scheme = scheme;
    m.host = host;
    m.port = port;
    // A mirror that is not the default keeps the optional empty instead of holding false. The
    // tests tell these two states apart.
    if (isDefault)
        m.isDefault = true;
    // Must come after scheme, host and port are set, since the id is computed from them.
    m.id = mirrorId(m.scheme, m.host, m.port);
    return m;
}

} // namespace

// Fixture for the controller tests. A typical test scripts the fake server or the pinger, calls
// store() to fill the saved list, then make() to start a controller on it, and checks the
// controller, the stored JSON and the HomeController's list. store() has to come first because the
// controller takes its starting values, such as the old password, from what is stored.
class TestEmbyMineController : public ServerListTest
{
    Q_OBJECT

private:
    // Points to the controller that store() put in the registry. It is null before store() and in
    // tests that pass withHome as false, so those must not use it.
    HomeController *m_homeController{nullptr};
    // Shared by all tests, hence the reset of its script in init().
    ScriptedPinger m_pinger;

    // The port is the fake server's, so requests really arrive there, and "user-1" is the id in
    // the password route that the tests script. Each call builds a new value, which a test can
    // alter without touching the stored one.
    Server current(std::vector<ServerMirror> mirrors = {})
    {
        Server s = server(QStringLiteral("Main"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), m_emby.port());
        s.userId = QStringLiteral("user-1");
        // With no mirrors given, the field stays as server() left it, so tests also cover a server
        // whose mirror list was never set here.
        if (!mirrors.empty())
            s.mirrors = std::move(mirrors);
        return s;
    }

    // Stores the current server between two others, selects it and registers the list's
    // controller.
    void store(const Server &s, bool withHome = true)
    {
        // The tested server sits at index 1, which is why tests read servers()[1]. The neighbours
        // reveal a save that hits the wrong entry or changes the order.
        m_prefs->setServers(toJsonList({server(QStringLiteral("A"), QStringLiteral("a.example")), s,
                                        server(QStringLiteral("B"), QStringLiteral("b.example"))}));
        // Dereferences the optional key, so the server passed in must have one.
        m_prefs->setSelected(*s.serverKey);
        // Saved before the HomeController is created, so that its load() below finds the finished
        // list.
        runTask(m_prefs->save());
        if (withHome) {
            HomeController::Options options;
            // With the hand-driven scheduler a sync is only counted as pending, and a test can
            // check its delay without waiting for it.
            options.scheduler = m_scheduler;
            options.sync = m_sync.runner();
            m_homeController = kv::Registry::instance().put(new HomeController(m_prefs, m_api.get(), options));
            runTask(m_homeController->load());
        }
    }

    // Calls onInit() by hand because this controller is owned by the test and not put in the
    // registry. Call it after store() and after any change to the selection.
    std::unique_ptr<EmbyMineController> make()
    {
        auto c = std::make_unique<EmbyMineController>(m_prefs, m_api.get(), EmbyMineController::Options{m_pinger.pinger()});
        c->onInit();
        return c;
    }

    // The current server as the store holds it (credentials are protected in the file).
    kv::Json storedCurrent()
    {
        // Lets outstanding storage work finish before the entries are read.
        runTask(m_prefs->storage()->flush());
        // Finds the entry by its remark, not by index or key, so a test that renames "Main" would
        // get the empty result below.
        for (const auto &entry : m_prefs->servers()) {
            if (entry["remark"] == "Main")
                return entry;
        }
        // A null value has no "mirrors" key, so storedMirrorRemarks() turns a missing server into
        // an empty list.
        return {};
    }

    // The stored counterpart of remarksOf(). Comparing both with the same list shows that memory
    // and store agree.
    QStringList storedMirrorRemarks()
    {
        QStringList out;
        // Being const, the entry cannot gain a key through a lookup. A missing key may not be read
        // that way either, so contains() has to be asked first.
        const kv::Json entry = storedCurrent();
        if (entry.contains("mirrors") && entry["mirrors"].is_array())
            for (const auto &m : entry["mirrors"])
                out << kv::toQString(m.value("remark", std::string("<null>")));
        return out;
    }

    // An unset remark becomes "<null>", which keeps it distinct from an empty one in comparisons.
    static QStringList remarksOf(const std::vector<ServerMirror> &mirrors)
    {
        QStringList out;
        for (const auto &m : mirrors)
            out << m.remark.value_or(QStringLiteral("<null>"));
        return out;
    }

private slots:
    // Runs once before the tests. If the check fails, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(startServerList());
    }

    // Runs before each test and each data row, so scripted answers and a held pinger never carry
    // over.
    void init()
    {
        resetServerList();
        m_pinger.results.clear();
        m_pinger.asked.clear();
        m_pinger.hold = false;
    }

    // Runs after failed tests as well. Without it a HomeController could stay registered and spoil
    // the test that needs none.
    void cleanup()
    {
        kv::Registry::instance().remove<HomeController>();
        m_homeController = nullptr;
    }

    // ---- password change ----

    void changePassword_data()
    {
        // A sync is scheduled only when the switch is on and an address is set; "syncs" is the
        // number of jobs then pending.
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<QString>("webdav");
        QTest::addColumn<int>("syncs");
        QTest::newRow("no sync") << false << "http://127.0.0.1:1/dav" << 0;
        QTest::newRow("auto sync") << true << "http://127.0.0.1:1/dav" << 1;
        QTest::newRow("auto sync without address") << true << "" << 0;
    }
    void changePassword()
    {
        QFETCH(bool, autoSync);
        QFETCH(QString, webdav);
        QFETCH(int, syncs);
        m_emby.on("POST", "/emby/Users/user-1/Password", kvtest::FakeResponse::empty(204));
        // Both settings are made before store(), whose save() and load() follow them.
        m_prefs->setAutoSync(autoSync);
        m_prefs->setWebdavURL(webdav);
        store(current());
        auto c = make();
        QCOMPARE(c->oldPassword(), QStringLiteral("pw"));
        c->setNewPassword(QStringLiteral("new-pw"));
        c->setRepeatPassword(QStringLiteral("new-pw"));
        QVERIFY(runTask(c->submitPasswordForm()));

        const auto requests = m_emby.requestsTo("/emby/Users/user-1/Password");
        QCOMPARE(requests.size(), 1);
        // The request carries the stored server's token, not the password being replaced.
        QCOMPARE(requests[0].header("x-emby-token"), QByteArray("tok"));
        QVERIFY(kv::parse(requests[0].body)["NewPw"] == "new-pw");
        QVERIFY(storedCurrent()["password"] == "new-pw");
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A", "Main", "B"}));
        // The open list must show the new password too, not just the store.
        QCOMPARE(m_homeController->servers()[1].password, std::optional(QStringLiteral("new-pw")));
        QCOMPARE(m_scheduler->pending(), syncs);
        // The delay exists only when a job was scheduled, so the index is guarded by the count.
        if (syncs)
            QCOMPARE(m_scheduler->delays[0], 300ms);
        // Success is silent; a snackbar appears only in the refused cases.
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        // The form keeps what was typed, and the old field what was stored at the start.
        QCOMPARE(c->oldPassword(), QStringLiteral("pw"));
        QCOMPARE(c->newPassword(), QStringLiteral("new-pw"));
    }

    // "sent" separates the two kinds of refusal: 1 when the server turned the request down, 0 when
    // the form stopped it first. For a server refusal the message is the reason phrase of the
    // response.
    void refusedPasswordChange_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("unauthorized") << 401 << QByteArray("Unauthorized") << "new-pw" << 1 << "Unauthorized";
        QTest::newRow("server error") << 500 << QByteArray("Broken Password Store") << "new-pw" << 1
                                      << "Broken Password Store";
        // The server would accept this one with 204, so the failure can come only from the form's
        // own check. "new-pX" is as long as "new-pw", so comparing lengths would not be enough.
        QTest::newRow("repetition differs") << 204 << QByteArray() << "new-pX" << 0
                                            << EmbyMineController::passwordMismatchText();
    }
    void refusedPasswordChange()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QString, repeat);
        QFETCH(int, sent);
        QFETCH(QString, message);
        m_emby.on("POST", "/emby/Users/user-1/Password", kvtest::FakeResponse::empty(status, reason));
        // Automatic sync is fully set up here, so zero pending jobs means that nothing was saved,
        // not that syncing was off.
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(QStringLiteral("http://127.0.0.1:1/dav"));
        store(current());
        const kv::Json before = storedServers(m_prefs);
        auto c = make();
        c->setNewPassword(QStringLiteral("new-pw"));
        c->setRepeatPassword(repeat);
        QVERIFY(!runTask(c->submitPasswordForm()));
        QCOMPARE(m_emby.requestsTo("/emby/Users/user-1/Password").size(), sent);
        QVERIFY(storedServers(m_prefs) == before);
        QCOMPARE(m_homeController->servers()[1].password, std::optional(QStringLiteral("pw")));
        QCOMPARE(m_scheduler->pending(), 0);
        auto &overlays = kv::Overlays::instance();
        QVERIFY(overlays.snackbarVisible());
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Change password failed"));
        QCOMPARE(overlays.snackbarMessage(), message);
    }

    // The locale is shared by the whole process. English is restored before the check, so even a
    // failure leaves later tests with the English messages they compare against.
    void mismatchTextIsTranslated()
    {
        auto &tr = kv::Translations::instance();
        tr.setLocale(QStringLiteral("zh_CN"));
        const QString zh = EmbyMineController::passwordMismatchText();
        useEnglish();
        QVERIFY(zh != EmbyMineController::passwordMismatchText());
    }

    void saveInHomeWithoutCurrentServerChangesNothing()
    {
        store(current());
        // The key matches no entry, so the controller starts without a server. The selection is
        // changed after store() but before make(), and each call below must then leave the list
        // and the scheduler alone.
        m_prefs->setSelected(QStringLiteral("no-such-key"));
        runTask(m_prefs->save());
        const kv::Json before = storedServers(m_prefs);
        auto c = make();
        QVERIFY(!c->server());
        runTask(c->saveInHome(current()));
        runTask(c->saveInHome(Server{}));
        runTask(c->setMainDefault());
        QVERIFY(storedServers(m_prefs) == before);
        QCOMPARE(m_scheduler->pending(), 0);
    }

    // The saved-server store is the save path whether or not the server list is open: a
    // password the server accepted is kept; only the list's automatic sync needs the list.
    void withoutHomeControllerTheChangeIsStoredWithoutSync()
    {
        store(current(), false);
        // With these settings the "auto sync" row of changePassword() gets one job, so zero here
        // is due to the absent HomeController.
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(QStringLiteral("http://127.0.0.1:1/dav"));
        auto c = make();
        Server changed = current();
        changed.password = QStringLiteral("other");
        runTask(c->saveInHome(changed));
        QVERIFY(storedCurrent()["password"] == "other");
        QCOMPARE(m_scheduler->pending(), 0);
    }

    // A stored entry that cannot be read stays: the change reaches the current server alone.
    void unreadableStoredServerIsKept()
    {
        store(current());
        kv::Json list = m_prefs->servers();
        // The port is text where a number is expected, which makes the entry unreadable as a
        // server. It is added after the HomeController has loaded.
        list.push_back(kv::Json{{"remark", "Broken"}, {"port", "not a number"}});
        m_prefs->setServers(list);
        runTask(m_prefs->save());
        auto c = make();
        Server changed = current();
        changed.password = QStringLiteral("other");
        runTask(c->saveInHome(changed));
        QVERIFY(storedCurrent()["password"] == "other");
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A", "Main", "B", "Broken"}));
        // The raw value survives, so saving does not rebuild the list from the readable servers
        // alone, which would drop this entry.
        QVERIFY(storedServers(m_prefs)[3]["port"] == "not a number");
    }

    // With the version unset, readversion() gives an empty string. The result is held by value
    // because the controller is a temporary that is gone after the statement.
    void serverInfo()
    {
        Server s = current();
        s.version.reset();
        store(s);
        const Server info = make()->serverInfo();
        QCOMPARE(info.readhost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(info.readport(), m_emby.port());
        QCOMPARE(info.readversion(), QString());
        QCOMPARE(info.readusername(), QStringLiteral("alice"));
    }

    // ---- mirrors ----

    void addMirror_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        QTest::newRow("https default port") << "https://Mirror.Example" << "https" << "mirror.example" << 443
                                            << "https://mirror.example";
        QTest::newRow("http default port") << "http://m.example" << "http" << "m.example" << 80 << "http://m.example";
        // 8920 is not the default for http, so it has to stay visible in the address.
        QTest::newRow("own port") << "http://m.example:8920" << "http" << "m.example" << 8920
                                  << "http://m.example:8920";
        QTest::newRow("other scheme") << "ftp://m.example" << "ftp" << "m.example" << 0 << "ftp://m.example";
        // Empty input is accepted as a mirror with empty scheme and host and port 0. Reopened, it
        // reads "http:".
        QTest::newRow("empty") << "" << "" << "" << 0 << "http:";
    }
    void addMirror()
    {
        QFETCH(QString, url);
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, address);
        store(current({mirror(QStringLiteral("old"), QStringLiteral("http"), QStringLiteral("o.example"), 80)}));
        auto c = make();
        // Without an index the form is opened for a new mirror; with one, as further down, it is
        // filled from that mirror for editing.
        c->jumpMirror();
        c->setUrl(url);
        c->setRemark(QStringLiteral("new"));
        const QVariantMap result = runTask(c->submitMirrorForm());
        QVERIFY(result["ok"].toBool());
        QCOMPARE(remarksOf(c->mirrors()), (QStringList{"old", "new"}));
        QCOMPARE(storedMirrorRemarks(), (QStringList{"old", "new"}));
        const ServerMirror &m = c->mirrors()[1];
        QCOMPARE(m.scheme, std::optional(scheme));
        QCOMPARE(m.host, std::optional(host));
        QCOMPARE(m.port, std::optional(port));
        // Checks that the optional is empty, not that it holds false. The stored entry must
        // likewise have no flag or a null one.
        QVERIFY(!m.isDefault);
        QCOMPARE(m.id, std::optional(mirrorId(scheme, host, port)));
        const kv::Json stored = storedCurrent()["mirrors"][1];
        QVERIFY(!stored.contains("isDefault") || stored["isDefault"].is_null());
        QVERIFY(storedCurrent()["date"].is_string());
        QCOMPARE(m_homeController->servers()[1].mirrors->size(), std::size_t(2));
        // Reopening the new mirror shows that its stored parts can be put together into an address
        // again.
        c->jumpMirror(1);
        QCOMPARE(c->url(), address);
        QCOMPARE(c->remark(), QStringLiteral("new"));
        QCOMPARE(c->editMirrorId(), *m.id);
    }

    void refusedMirror_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("duplicate") << "http://o.example" << "Same server exists";
        QTest::newRow("unparsable") << "http://bad host/" << "";
        // Ports end at 65535, so 99999 makes the address invalid.
        QTest::newRow("bad port") << "http://m.example:99999" << "";
    }
    void refusedMirror()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        store(current({mirror(QStringLiteral("old"), QStringLiteral("http"), QStringLiteral("o.example"), 80)}));
        // Taken after store(), so the comparison at the end covers the whole list, neighbours
        // included.
        const kv::Json before = storedServers(m_prefs);
        auto c = make();
        c->jumpMirror();
        c->setUrl(url);
        const QVariantMap result = runTask(c->submitMirrorForm());
        QVERIFY(!result["ok"].toBool());
        // A duplicate is told under the field; an address that cannot be parsed is not.
        QCOMPARE(result["error"].toString(), error);
        QCOMPARE(remarksOf(c->mirrors()), QStringList{"old"});
        QVERIFY(storedServers(m_prefs) == before);
    }

    // The duplicate check looks at the mirrors only, so the address of the server itself is
    // accepted.
    void mainSiteAddressMayBeAMirror()
    {
        store(current());
        auto c = make();
        c->jumpMirror();
        c->setUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_emby.port()));
        QVERIFY(runTask(c->submitMirrorForm())["ok"].toBool());
        QCOMPARE(c->mirrors().size(), std::size_t(1));
    }

    // The id is made from the first address and then stays, even when scheme, host and port
    // change. Latencies are looked up by id, so the 42ms measured for a.example is still shown
    // after the edit.
    void editKeepsIdDefaultAndLatency()
    {
        store(current({mirror(QStringLiteral("a"), QStringLiteral("http"), QStringLiteral("a.example"), 80, true),
                       mirror(QStringLiteral("b"), QStringLiteral("http"), QStringLiteral("b.example"), 80)}));
        m_pinger.results[QStringLiteral("a.example")] = {PingResult::Reply, 42};
        auto c = make();
        // Watches the model's signals and indexes through all the changes below. Declared after
        // the controller, it is destroyed before the model it watches.
        QAbstractItemModelTester tester(c->mirrorsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        runTask(c->pingServerMirror());
        // A copy, because the edit below changes the mirror it is read from.
        const QString id = *c->mirrors()[0].id;
        QCOMPARE(c->latencyOf(id), QStringLiteral("42ms"));
        c->jumpMirror(0);
        // Editing is never refused as a duplicate, even onto another mirror's address.
        c->setUrl(QStringLiteral("https://b.example"));
        c->setRemark(QStringLiteral("a2"));
        QVERIFY(runTask(c->submitMirrorForm())["ok"].toBool());
        const ServerMirror &m = c->mirrors()[0];
        QCOMPARE(m.id, std::optional(id));
        QCOMPARE(m.isDefault, std::optional(true));
        QCOMPARE(m.scheme, std::optional(QStringLiteral("https")));
        QCOMPARE(m.port, std::optional(443));
        QCOMPARE(c->latencyOf(id), QStringLiteral("42ms"));
        QCOMPARE(latencyAt(c, 0), QStringLiteral("42ms"));
        QCOMPARE(storedMirrorRemarks(), (QStringList{"a2", "b"}));
    }

    // At most one mirror is the default, and when none is, the main site is. Choosing a mirror
    // therefore clears the flag of the previous one.
    void defaults()
    {
        store(current({mirror(QStringLiteral("a"), QStringLiteral("http"), QStringLiteral("a.example"), 80),
                       mirror(QStringLiteral("b"), QStringLiteral("http"), QStringLiteral("b.example"), 80, true),
                       mirror(QStringLiteral("c"), QStringLiteral("http"), QStringLiteral("c.example"), 80)}));
        auto c = make();
        QVERIFY(!c->mainIsDefault());
        runTask(c->setServerMirrorDefault(2));
        // Counts an unset flag as false, so it shows which mirror is the default but not whether a
        // flag was ever set.
        auto flags = [&] {
            QList<bool> out;
            for (const auto &m : c->mirrors())
                out << m.isDefault.value_or(false);
            return out;
        };
        QCOMPARE(flags(), (QList<bool>{false, false, true}));
        QVERIFY(storedCurrent()["mirrors"][2]["isDefault"] == true);
        // The former default is stored with an explicit false, unlike a newly added mirror, which
        // has no flag.
        QVERIFY(storedCurrent()["mirrors"][1]["isDefault"] == false);
        runTask(c->setMainDefault());
        QCOMPARE(flags(), (QList<bool>{false, false, false}));
        QVERIFY(c->mainIsDefault());
        // Makes the first mirror the default again so that deleting it tests the fall back to the
        // main site.
        runTask(c->setServerMirrorDefault(0));
        runTask(c->deleteServerMirror(0)); // the default goes: the main site is the default
        QCOMPARE(remarksOf(c->mirrors()), (QStringList{"b", "c"}));
        QVERIFY(c->mainIsDefault());
        QCOMPARE(storedMirrorRemarks(), (QStringList{"b", "c"}));
        // Indexes outside the list change nothing.
        runTask(c->deleteServerMirror(5));
        runTask(c->setServerMirrorDefault(-1));
        QCOMPARE(storedMirrorRemarks(), (QStringList{"b", "c"}));
    }

    // ---- latency ----

    void latencies()
    {
        // "-bad" starts with a hyphen, which no valid host name does, and stands for the case
        // where the pinger refuses the host.
        store(current({mirror(QStringLiteral("a"), QStringLiteral("http"), QStringLiteral("a.example"), 80),
                       mirror(QStringLiteral("b"), QStringLiteral("http"), QStringLiteral("-bad"), 80)}));
        m_pinger.results[QStringLiteral("127.0.0.1")] = {PingResult::Reply, 35};
        m_pinger.results[QStringLiteral("a.example")] = {PingResult::NoReply, 0};
        m_pinger.results[QStringLiteral("-bad")] = {PingResult::Refused, 0};
        auto c = make();
        // Before the first ping the latency is an empty string, not zero.
        QCOMPARE(c->mainLatency(), QString());
        runTask(c->pingServer());
        QCOMPARE(c->mainLatency(), QStringLiteral("35ms"));
        runTask(c->pingServerMirror());
        // pingServer() asks only the main host and pingServerMirror() only the mirrors, in list
        // order.
        QCOMPARE(m_pinger.asked, (QStringList{"127.0.0.1", "a.example", "-bad"}));
        // The scripted 0 is not shown: without a reply the text is always "9999ms".
        QCOMPARE(latencyAt(c, 0), QStringLiteral("9999ms"));
        // A host that is no host name (an empty one too) is pinged as no reply: red 9999ms.
        QCOMPARE(latencyAt(c, 1), QStringLiteral("9999ms"));
        // Latencies are never stored.
        QVERIFY(storedServers(m_prefs).dump().find("latency") == std::string::npos);
    }

    // Changes the list while a ping pass is suspended. The answer for the deleted mirror must not
    // bring it back or land on another row, and the mirror added meanwhile is not part of the
    // running pass.
    void lateLatencyKeepsListChanges()
    {
        store(current({mirror(QStringLiteral("a"), QStringLiteral("http"), QStringLiteral("a.example"), 80),
                       mirror(QStringLiteral("b"), QStringLiteral("http"), QStringLiteral("b.example"), 80)}));
        m_pinger.results[QStringLiteral("a.example")] = {PingResult::Reply, 10};
        m_pinger.results[QStringLiteral("b.example")] = {PingResult::Reply, 20};
        auto c = make();
        // Set before the pass starts, since each ping reads it on entry.
        m_pinger.hold = true;
        bool done = false;
        // Named, so the captures outlive the coroutine.
        auto body = [&]() -> QCoro::Task<> {
            co_await c->pingServerMirror();
            done = true;
        };
        // The task runs at once up to its first wait, so a.example is already asked on the next
        // line. The variable keeps the task alive until it is done.
        auto pass = body();
        QCOMPARE(m_pinger.asked, QStringList{"a.example"});
        runTask(c->deleteServerMirror(0));
        c->jumpMirror();
        c->setUrl(QStringLiteral("http://n.example"));
        c->setRemark(QStringLiteral("n"));
        QVERIFY(runTask(c->submitMirrorForm())["ok"].toBool());
        m_pinger.release(); // a
        // Wait for the second question before releasing again. A signal sent before b.example
        // waits would be lost, and the pass would never finish.
        QTRY_COMPARE(m_pinger.asked.size(), 2);
        m_pinger.release(); // b
        QTRY_VERIFY(done);
        QCOMPARE(remarksOf(c->mirrors()), (QStringList{"b", "n"}));
        // After the deletion b has moved from row 1 to row 0 and still gets its own 20ms, so
        // answers are not matched by the old row.
        QCOMPARE(latencyAt(c, 0), QStringLiteral("20ms"));
        QCOMPARE(latencyAt(c, 1), QString());
        QCOMPARE(storedMirrorRemarks(), (QStringList{"b", "n"}));
    }

    // The rows sit on both sides of each limit: 1 to 299 is green, 300 to 999 amber, and 1000 or
    // more red. Zero, negative and empty values give the caller's fallback.
    void latencyColor_data()
    {
        QTest::addColumn<QString>("latency");
        QTest::addColumn<QColor>("colour");
        // Equals none of the three level colours, so a returned fallback cannot be mistaken for
        // one. It must match the colour passed in latencyColor().
        const QColor fallback(0xFF123456);
        QTest::newRow("0") << "0ms" << fallback;
        QTest::newRow("negative") << "-5ms" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("1") << "1ms" << QColor(0xFF4CAF50);
        QTest::newRow("299") << "299ms" << QColor(0xFF4CAF50);
        QTest::newRow("300") << "300ms" << QColor(0xFFF9A825);
        QTest::newRow("999") << "999ms" << QColor(0xFFF9A825);
        QTest::newRow("1000") << "1000ms" << QColor(0xFFF44336);
        QTest::newRow("9999") << "9999ms" << QColor(0xFFF44336);
    }
    void latencyColor()
    {
        QFETCH(QString, latency);
        QFETCH(QColor, colour);
        QCOMPARE(EmbyMineController::latencyColor(latency, QColor(0xFF123456)), colour);
    }
};

// Runs the private slots under a QCoreApplication, so no display is needed while the event loop
// still serves the coroutines. The .moc include that follows is required because classes with
// Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestEmbyMineController)
#include "tst_emby_mine_controller.moc"
