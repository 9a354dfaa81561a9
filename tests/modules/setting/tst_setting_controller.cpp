// SettingController against a store in a temporary home: what onInit reads, every action
// writing its key and saving, the theme and locale switches, the cache erase, the resets,
// the hand-over to the server list's controller, and the manual sync against nginx's WebDAV.
#include "setting_test_support.h"

#include "theme/theme.h"
#include "util/cache_util.h"
#include "webdav_server.h"

#include "full_folder.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace settingtest;

using kvtest::FullFolder;

// Both sides are dumped to text before the comparison, so a failed check prints the two JSON
// texts. The check is therefore as strict as the text that dump writes.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(kv::toQString(kv::dump(actual)), kv::toQString(kv::dump(expected)))

// The test functions share one store, and init() empties it before each of them, once per data row
// too. A test sets m_prefs first, then calls make(), because onInit reads the values at that
// moment. It then acts on the controller and checks up to four places: the controller itself,
// m_prefs, the file on disk and the server list's controller.
class TestSettingController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Filled once in initTestCase from registerPrefs. This class holds a plain pointer and does
    // not delete it.
    PrefsService *m_prefs{nullptr};
    // The server list's controller is given this object as a plain pointer. Members are destroyed
    // in reverse order of declaration, so this one has to stay declared above m_homeController to
    // outlive it.
    std::unique_ptr<ServerAPI> m_api;
    // Shared with the current HomeController through its options, so a test can read which delayed
    // runs the controller has asked for and with what delay.
    std::shared_ptr<FakeScheduler> m_scheduler;
    // Replaced by each make() and dropped in cleanup(). A pointer taken from it, as in
    // serverSettingReachesTheServerList, is good until the next make().
    std::unique_ptr<HomeController> m_homeController;

    // A server list controller over the stored list, as "/home" has it.
    HomeController *home()
    {
        // Each server list controller gets a scheduler of its own, so runs asked for in an earlier
        // test are not counted in pending() or delays.
        m_scheduler = std::make_shared<FakeScheduler>();
        // The new controller is fully constructed before the assignment destroys the previous one,
        // so the two exist side by side for a moment when make() is called twice in one test.
        m_homeController = std::make_unique<HomeController>(
            m_prefs, m_api.get(), HomeController::Options{m_scheduler, {}, sourceDir()});
        // The stored list has to be loaded before a test compares servers(). Waiting for the task
        // here means that callers find the list filled.
        runTask(m_homeController->load());
        return m_homeController.get();
    }

    // The caller owns the result. Held in a local variable, it is destroyed when the test function
    // returns, which is before cleanup() drops the server list's controller.
    std::unique_ptr<SettingController> make()
    {
        // The server list observes what the settings change.
        home();
        // Both controllers are built on the same PrefsService, which is how a test can change a
        // setting in one and look for it in the other.
        auto c = std::make_unique<SettingController>(m_prefs);
        c->onInit();
        return c;
    }

    // Replaces the stored list and saves. Values put into m_prefs before the call are saved along
    // with it, so a test can set them first and needs no save of its own.
    void store(const std::vector<Server> &servers)
    {
        m_prefs->setServers(toJsonList(servers));
        runTask(m_prefs->save());
    }

    // One stored and selected server "A", dated a day before `fileTime`, and the account of
    // `dav` ("me", "dav-pass") stored.
    Server storeSelectedBefore(const QDateTime &fileTime, const WebDavTestServer &dav)
    {
        Server local = server(QStringLiteral("A"), QStringLiteral("a"));
        // The age decides the direction of the sync: with a backup stamped 60 seconds ago, the
        // local date is one day and 60 seconds back, the backup is the newer side, and the run
        // ends as Download.
        local.date = kv::DateTime(fileTime.addDays(-1));
        m_prefs->setServers(toJsonList({local}));
        // The selection is kept as the server's key and not as a position. The tests compare
        // selected() with the key of the returned server to see whether a sync left it alone.
        m_prefs->setSelected(*local.serverKey);
        m_prefs->setWebdavURL(dav.url().toString());
        m_prefs->setWebdavUsername(QStringLiteral("me"));
        m_prefs->setWebdavPassword(QStringLiteral("dav-pass"));
        runTask(m_prefs->save());
        return local;
    }

private slots:
    // Qt Test calls this once, before the other functions, and runs none of them if a check in
    // here fails. The store and the API object made here serve the whole run.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTemporaryFolderIn(m_home.path());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
    }

    // Runs before each test function and each data row. The theme, the locale and the snackbars
    // live in process-wide objects that erasing the store does not touch, so they are put back one
    // by one.
    void init()
    {
        runTask(m_prefs->erase());
        runTask(m_prefs->save());
        // Run after the erase, so that the theme comes from the emptied store and not from the
        // colour or dark mode of the test before.
        m_prefs->applyTheme();
        // The sync tests compare English snackbar texts. An emptied store reports its language as
        // "Chinese", and building a controller does not switch the locale, so the locale has to be
        // set here.
        kv::Translations::instance().setLocale(QStringLiteral("en_US"));
        // Without this, a message left by an earlier test could be the one that snackbarTitle()
        // returns.
        drainSnackbars();
    }

    // Runs after each test function or data row, also when a check in it failed and returned
    // early.
    void cleanup() { m_homeController.reset(); }

    void onInitReadsTheStore()
    {
        m_prefs->setLang(QStringLiteral("English"));
        m_prefs->setThemeColor(4);
        m_prefs->setIsDarkMode(true);
        m_prefs->setIsLargeScreen(true);
        m_prefs->setAutoSync(true);
        // A record with a single field, to show below that loading does not fill in the others:
        // playRate comes back as 1.5 and volume as an empty optional.
        m_prefs->setPlaySetting(QStringLiteral(R"({"playRate":1.5})"));
        m_prefs->setServerSetting(QStringLiteral(R"({"iconSize":80.0,"showType":1})"));
        m_prefs->setWebdavURL(QStringLiteral("http://dav.example/"));
        m_prefs->setWebdavUsername(QStringLiteral("me"));
        m_prefs->setWebdavPassword(QStringLiteral("dav-secret"));
        m_prefs->setWebdavThreshold(20);
        store({server(QStringLiteral("A"), QStringLiteral("a")), server(QStringLiteral("B"), QStringLiteral("b"))});

        auto c = make();
        QCOMPARE(c->lang(), QStringLiteral("English"));
        QCOMPARE(c->themeColor(), 4);
        QVERIFY(c->isDarkMode());
        QVERIFY(c->isLargeScreen());
        QVERIFY(c->autoSync());
        QCOMPARE(c->playSetting().playRate, std::optional(1.5));
        // A field the stored text lacks stays absent; QML reads the page's fallback.
        QCOMPARE(c->playSetting().volume, std::nullopt);
        // This is the way QML gets at the record, through an object with properties. There the
        // absent volume reads as 0.5, while the typed getter above reports it as missing.
        QObject *play = c->property("playSetting").value<QObject *>();
        QCOMPARE(play->property("playRate"), QVariant(1.5));
        QCOMPARE(play->property("volume"), QVariant(0.5));
        QCOMPARE(c->serverSetting().iconSize, std::optional(80.0));
        // Nothing was stored under this key, and then the whole set of defaults is used. That
        // differs from playSetting above, where a text was stored and its missing fields stay
        // missing.
        QCOMPARE(c->mpvSetting(), MpvSetting::defaults());
        // The literal has to be changed together with the version that the controller reports.
        QCOMPARE(c->version(), QStringLiteral("1.0.69"));
        QCOMPARE(c->urlController()->text(), QStringLiteral("http://dav.example/"));
        QCOMPARE(c->usernameController()->text(), QStringLiteral("me"));
        QCOMPARE(c->passwordController()->text(), QStringLiteral("dav-secret"));
        QCOMPARE(c->threshold(), 20);
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A", "B"}));

        // The measurement ends later and gives a number with two decimals and a unit.
        QTRY_VERIFY(!c->cacheSize().isEmpty());
        // Anchored at both ends: "4.00 KB" passes, while "4 KB", "4.0 KB" or a text with anything
        // after the unit does not.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d+\.\d\d (B|KB|MB|GB)$)")).match(c->cacheSize()).hasMatch(),
                 qPrintable(c->cacheSize()));

        // Closing empties the password field, so the plain text does not stay in the form's text
        // controller.
        c->onClose();
        QCOMPARE(c->passwordController()->text(), QString());
    }

    // init() has just erased the store, so these are the values used for absent keys: threshold
    // 10, language "Chinese", auto sync off and the default player record.
    void onInitWithAnEmptyStore()
    {
        auto c = make();
        QVERIFY(c->servers().empty());
        QCOMPARE(c->urlController()->text(), QString());
        QCOMPARE(c->threshold(), 10);
        QCOMPARE(c->lang(), QStringLiteral("Chinese"));
        QVERIFY(!c->autoSync());
        QCOMPARE(c->playSetting(), PlaySetting::defaults());
    }

    // Each action writes its key; the file on disk has it, so the store was saved.
    void actionsWriteTheirKey_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        // The exact JSON text expected in the file, which is why the language row carries its own
        // quotation marks. An empty text marks a record, whose fields are checked one by one
        // further down.
        QTest::addColumn<QString>("stored");
        QTest::newRow("dark mode") << "dark" << "isDarkMode" << "true";
        QTest::newRow("theme colour") << "colour" << "themeColor" << "7";
        QTest::newRow("language") << "lang" << "lang" << R"("English")";
        QTest::newRow("large screen") << "large" << "isLargeScreen" << "true";
        QTest::newRow("auto sync") << "autoSync" << "autoSync" << "true";
        QTest::newRow("player record") << "play" << "playSetting" << "";
        QTest::newRow("libmpv record") << "mpv" << "mpvSetting" << "";
        QTest::newRow("library record") << "library" << "librarySetting" << "";
        QTest::newRow("server-list record") << "server" << "serverSetting" << "";
        QTest::newRow("webdav threshold") << "webdav" << "webdavThreshold" << "25";
    }
    void actionsWriteTheirKey()
    {
        QFETCH(QString, action);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        auto c = make();
        if (action == u"dark")
            runTask(c->toggleDarkMode(true));
        else if (action == u"colour")
            runTask(c->changeThemeColor(7));
        else if (action == u"lang")
            runTask(c->changeLang(QStringLiteral("English")));
        else if (action == u"large")
            runTask(c->toggleLargeScreen(true));
        else if (action == u"autoSync")
            runTask(c->toggleAutoSync(true));
        else if (action == u"play")
            runTask(c->updatePlaySetting({.volume = 0.6, .enableSeekGesture = false}));
        else if (action == u"mpv")
            runTask(c->updateMpvSetting({.subtitleFontBold = true}));
        else if (action == u"library")
            runTask(c->updateLibrarySetting({.seriesSortIndex = 16}));
        else if (action == u"server")
            runTask(c->updateServerSetting({.iconSize = 52.0}));
        else if (action == u"webdav") {
            // Setting the threshold and storing it are two steps. saveWebdavSetting writes the
            // number together with the address, user name and password of the form.
            c->setThreshold(25);
            runTask(c->saveWebdavSetting());
        }

        // The test itself calls no save after the action, so what is found here was written by the
        // action.
        const kv::Json file = storeFile(m_prefs);
        QVERIFY2(file.contains(key.toStdString()), qPrintable(key));
        if (!stored.isEmpty()) {
            QCOMPARE(kv::toQString(kv::dump(file[key.toStdString()])), stored);
            return;
        }
        // A record sits in the store as serialized text under its key, as the texts given to
        // setPlaySetting show, so its fields are read through this helper. The temporary Latin-1
        // array lives until the end of the statement, long enough for the call.
        const kv::Json record = storedRecord(m_prefs, key.toLatin1().constData());
        if (action == u"play") {
            // The update carried false, which must count as a given value. An optional that is set
            // to false is different from one that is not set.
            QCOMPARE_JSON(record["enableSeekGesture"], kv::Json(false));
            QCOMPARE_JSON(record["volume"], kv::Json(0.6));
            // Every other field is carried over.
            QCOMPARE_JSON(record["jumpToNextThreshold"], kv::Json(180.0));
            // The controller's own copy changes along with the file, without another onInit.
            QCOMPARE(c->playSetting().volume, std::optional(0.6));
        } else if (action == u"mpv") {
            QCOMPARE_JSON(record["subtitleFontBold"], kv::Json(true));
            QCOMPARE_JSON(record["libassFont"], kv::Json("pingfang-normal.ttf"));
        } else if (action == u"library") {
            QCOMPARE_JSON(record["seriesSortIndex"], kv::Json(16));
            // This field was not part of the update and the store held no library record, so its
            // value comes from the defaults the update was applied to.
            QCOMPARE_JSON(record["allSortOrder"], kv::Json("Descending"));
        } else if (action == u"server") {
            QCOMPARE_JSON(record["iconSize"], kv::Json(52.0));
            // The server list's controller follows the change without being loaded again.
            QCOMPARE(m_homeController->serverSetting().iconSize, std::optional(52.0));
        }
    }

    void saveWritesTheThreeRecordsAndTheLanguageOnly()
    {
        auto c = make();
        // Text typed into the form but not saved. The check on webdavURL below shows that save()
        // leaves the form out, since only saveWebdavSetting and a sync store it in these tests.
        c->urlController()->setText(QStringLiteral("http://typed.example/"));
        runTask(c->save());
        const kv::Json file = storeFile(m_prefs);
        for (const char *key : {"lang", "playSetting", "mpvSetting", "librarySetting"})
            QVERIFY2(file.contains(key), key);
        // Absence can be tested because init() erased the store: a key found in the file must have
        // been written by make() or save().
        QVERIFY(!file.contains("serverSetting"));
        QVERIFY(!file.contains("webdavURL"));
    }

    void serverSettingReachesTheServerList()
    {
        auto c = make();
        HomeController *h = m_homeController.get();
        // Created after make(), so signals sent while the list was loading are not counted. The
        // single change of showType has to give exactly one signal.
        QSignalSpy layout(h, &HomeController::showTypeChanged);
        runTask(c->updateServerSetting({.showType = 1}));
        QCOMPARE(h->showType(), 1);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(h->serverSetting().showType, std::optional(1));
        QCOMPARE_JSON(storedRecord(m_prefs, "serverSetting")["showType"], kv::Json(1));

        // Names a different field than the first update. Comparing the whole records next shows
        // that both controllers hold the same merged result, not just the same new field.
        runTask(c->updateServerSetting({.dragAndDropSort = true}));
        QCOMPARE(h->serverSetting(), c->serverSetting());
        QCOMPARE(h->serverSetting().dragAndDropSort, std::optional(true));
    }

    // The pages' assignments, as QML makes them on the typed objects, leave the store file
    // byte for byte as the same changes did before the records came from one table; so do the
    // resets. The record texts and the file's key order are compared, not only values.
    void pageAssignmentsStoreTheSameBytes()
    {
        // A file that cannot be opened yields empty bytes, and the comparison with the store's
        // bytes then fails instead of passing unnoticed.
        const auto fixture = [](const char *name) {
            QFile file(sourceDir() + QStringLiteral("/tests/store/data/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The stored records are partial on purpose: the expected bytes depend on which fields
        // were there at the start as well as on the assignments that follow.
        m_prefs->setPlaySetting(QStringLiteral(R"({"volume":0.8,"enablePIP":true})"));
        m_prefs->setLibrarySetting(QStringLiteral(R"({"allSortIndex":3})"));
        m_prefs->setServerSetting(QStringLiteral(R"({"iconSize":52.0,"displayAvatar":false})"));
        runTask(m_prefs->save());
        auto c = make();
        // setProperty answers false for a name that is no declared property, so a renamed field
        // fails here with its name. A failed check returns from the lambda alone; the test then
        // goes on to the byte comparison.
        const auto assign = [&](const char *record, const char *field, const QVariant &value) {
            QObject *object = c->property(record).value<QObject *>();
            QVERIFY2(object && object->setProperty(field, value), field);
        };
        assign("playSetting", "enableSeekGesture", false);
        assign("playSetting", "videoFit", 3);
        assign("playSetting", "playRate", 1.5);
        assign("playSetting", "subtitleFontsize", 20.0);
        assign("playSetting", "jumpToNextThreshold", 120.0);
        assign("playSetting", "speedChipVisible", true);
        assign("mpvSetting", "volume", 59.0);
        assign("mpvSetting", "libassFont", QStringLiteral("pingfang-strong.ttf"));
        assign("mpvSetting", "subtitleFontBold", true);
        assign("mpvSetting", "enableHardwareAcceleration", false);
        assign("mpvSetting", "playerbufferSize", 80.0);
        assign("librarySetting", "seriesSortIndex", 16);
        assign("librarySetting", "preferredVersion", QStringLiteral("2160p"));
        assign("serverSetting", "showType", 1);
        assign("serverSetting", "dragAndDropSort", true);
        // The expected file holds the outcome of exactly the values above. A changed or added
        // assignment needs a matching change in that file. No save is called in between, because
        // each assignment stores by itself.
        QCOMPARE(storeBytes(m_prefs), fixture("settings_changed.gs"));

        // The type of the argument selects which record is reset. Its current values do not
        // matter, as the result is the defaults in each case.
        runTask(c->resetSetting(c->playSetting()));
        runTask(c->resetSetting(c->mpvSetting()));
        runTask(c->resetSetting(c->librarySetting()));
        runTask(c->resetSetting(c->serverSetting()));
        QCOMPARE(storeBytes(m_prefs), fixture("settings_defaults.gs"));
    }

    void darkModeAndColourInstallTheTheme()
    {
        auto c = make();
        runTask(c->toggleDarkMode(true));
        QVERIFY(kv::Theme::instance().isDark());
        runTask(c->changeThemeColor(3));
        QVERIFY(kv::Theme::instance().isDark());
        // fromRgba reads the number as alpha, red, green, blue: FF is opaque, then F4, 43 and 36.
        // Colour index 3 must give this seed.
        QCOMPARE(kv::Theme::instance().current().seed, QColor::fromRgba(0xFFF44336));
        // The same colour again installs the same theme again.
        QSignalSpy changed(&kv::Theme::instance(), &kv::Theme::currentChanged);
        runTask(c->changeThemeColor(3));
        QCOMPARE(kv::Theme::instance().current().seed, QColor::fromRgba(0xFFF44336));
        // Leaving dark mode must not lose the chosen colour, just as choosing a colour above did
        // not leave dark mode.
        runTask(c->toggleDarkMode(false));
        QVERIFY(!kv::Theme::instance().isDark());
        QCOMPARE(kv::Theme::instance().current().seed, QColor::fromRgba(0xFFF44336));
    }

    void languageSwitchesTheLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("settingText");
        QTest::newRow("Chinese") << "Chinese" << "zh_CN" << QStringLiteral("设置");
        QTest::newRow("English") << "English" << "en_US" << QStringLiteral("Setting");
        // A language without a case of its own selects the en_US locale, yet the text itself is
        // stored unchanged: "Klingon" stays "Klingon" in the file and in lang().
        QTest::newRow("any other text") << "Klingon" << "en_US" << QStringLiteral("Setting");
    }
    void languageSwitchesTheLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, locale);
        QFETCH(QString, settingText);
        auto c = make();
        // Starts from the opposite locale, so the check cannot pass without a switch. For
        // "Chinese" the locale goes from en_US to zh_CN, for the other two rows from zh_CN to
        // en_US.
        kv::Translations::instance().setLocale(locale == u"zh_CN" ? QStringLiteral("en_US") : QStringLiteral("zh_CN"));
        runTask(c->changeLang(lang));
        QCOMPARE(kv::Translations::instance().locale(), locale);
        QCOMPARE(kv::tr(QStringLiteral("Setting")), settingText);
        QCOMPARE(kv::toQString(storeFile(m_prefs)["lang"].get<std::string>()), lang);
        QCOMPARE(c->lang(), lang);
    }

    void largeScreenReachesTheServerList()
    {
        auto c = make();
        runTask(c->toggleLargeScreen(true));
        QVERIFY(m_homeController->isLargeScreen());
        QVERIFY(m_prefs->isLargeScreen());
        // The way back is tested as well, since a listener that reacts to true alone would pass
        // the first half.
        runTask(c->toggleLargeScreen(false));
        QVERIFY(!m_homeController->isLargeScreen());
    }

    void webdavFormIsStoredAsTypedWithThePasswordProtected()
    {
        auto c = make();
        // The blanks at both ends are part of the test: the address is stored with them, not
        // trimmed.
        c->urlController()->setText(QStringLiteral(" http://dav.example/x "));
        c->usernameController()->setText(QStringLiteral("me"));
        c->passwordController()->setText(QStringLiteral("Pl41n-Dav-Secret"));
        c->setThreshold(15);
        runTask(c->saveWebdavSetting());
        QCOMPARE(m_prefs->webdavURL(), QStringLiteral(" http://dav.example/x "));
        QCOMPARE(m_prefs->webdavPassword(), QStringLiteral("Pl41n-Dav-Secret"));
        QCOMPARE(m_prefs->webdavThreshold(), 15);
        const QByteArray bytes = storeBytes(m_prefs);
        // Finding the key proves that the password entry did reach the file. Without this, the
        // next check would also pass if nothing had been written.
        QVERIFY(bytes.contains("webdavPassword"));
        QVERIFY(!bytes.contains("Pl41n-Dav-Secret"));
        // A new controller reads the password back.
        auto again = make();
        QCOMPARE(again->passwordController()->text(), QStringLiteral("Pl41n-Dav-Secret"));
    }

    void eraseCacheDeletesTheImageCacheAndHomeData()
    {
        QVERIFY(QDir().mkpath(imageCacheDir() + QStringLiteral("/d1")));
        QFile f(imageCacheDir() + QStringLiteral("/d1/img"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes are enough to bring the measured size into the KB range, which the check on
        // the unit below relies on.
        f.write(QByteArray(4096, 'x'));
        f.close();
        m_prefs->setHomeData(kv::Json{{"key-a", kv::Json::array({1, 2})}});
        runTask(m_prefs->save());
        auto c = make();
        // The measurement runs on after onInit. It has to be finished before the erase, or there
        // would be no earlier text to compare with at the end.
        QTRY_VERIFY(!c->cacheSize().isEmpty());
        const QString measured = c->cacheSize();
        QVERIFY2(measured.endsWith(QStringLiteral(" KB")), qPrintable(measured));
        runTask(c->eraseCache());
        // The folder itself is gone, not just emptied, while homeData stays in the file as an
        // empty object.
        QVERIFY(!QFileInfo::exists(imageCacheDir()));
        QCOMPARE_JSON(storeFile(m_prefs)["homeData"], kv::Json::object());
        // Not measured again.
        QCOMPARE(c->cacheSize(), measured);
    }

    void resetAllKeepsTheServers()
    {
        const std::vector<Server> saved{server(QStringLiteral("A"), QStringLiteral("a")),
                                        server(QStringLiteral("B"), QStringLiteral("b"))};
        store(saved);
        // The second server is selected, so the key really holds something before the reset
        // removes it.
        m_prefs->setSelected(*saved[1].serverKey);
        m_prefs->setHomeData(kv::Json{{"k", 1}});
        m_prefs->setAutoSync(true);
        m_prefs->setIsLargeScreen(true);
        m_prefs->setWebdavURL(QStringLiteral("http://dav.example/"));
        m_prefs->setWebdavPassword(QStringLiteral("pw"));
        m_prefs->setWebdavThreshold(22);
        m_prefs->setServerSetting(ServerSetting::defaults().copyWith({.showType = 1}).serialize());
        m_prefs->setLang(QStringLiteral("English"));
        runTask(m_prefs->save());
        auto c = make();
        // Shows that the flag had reached the server list's controller, so finding it false after
        // the reset is a real change.
        QVERIFY(m_homeController->isLargeScreen());

        runTask(c->resetAll());
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A", "B"}));
        const kv::Json file = storeFile(m_prefs);
        // The selection's key is removed from the file altogether, and reading it then gives an
        // empty string.
        QVERIFY(!file.contains("selected"));
        QCOMPARE(m_prefs->selected(), QString());
        QCOMPARE_JSON(m_prefs->homeData(), kv::Json::object());
        QVERIFY(!c->autoSync());
        QCOMPARE(c->urlController()->text(), QString());
        QCOMPARE(c->passwordController()->text(), QString());
        QCOMPARE(c->threshold(), 10);
        // The controller reports the default language again, although the locale stays en_US, as
        // the last check shows. The reset of the setting and the switch of the locale are
        // separate.
        QCOMPARE(c->lang(), QStringLiteral("Chinese"));
        QCOMPARE(c->serverSetting(), ServerSetting::defaults());
        QCOMPARE(m_homeController->serverSetting(), ServerSetting::defaults());
        QVERIFY(!m_homeController->isLargeScreen());
        QVERIFY(!c->isLargeScreen());
        // The flag stands in the store as false, written at the next save.
        runTask(m_prefs->save());
        QCOMPARE_JSON(storeFile(m_prefs)["isLargeScreen"], kv::Json(false));
        // The locale in use is left as it was.
        QCOMPARE(kv::Translations::instance().locale(), QStringLiteral("en_US"));
    }

    void resetServerEmptiesBothLists()
    {
        store({server(QStringLiteral("A"), QStringLiteral("a"))});
        m_prefs->setAutoSync(true);
        m_prefs->setWebdavURL(QStringLiteral("http://127.0.0.1:1/dav/"));
        auto c = make();
        QCOMPARE(m_homeController->servers().size(), std::size_t(1));
        runTask(c->resetServer());
        QVERIFY(c->servers().empty());
        // The server list's controller may follow a little later through the event loop, so this
        // check waits. Once it holds, the filtered list must be empty too.
        QTRY_VERIFY(m_homeController->servers().empty());
        QVERIFY(m_homeController->filterServers().empty());
        QCOMPARE_JSON(storedServers(m_prefs), kv::Json::array());
        // With auto sync on and an address set, the server list syncs 300 ms later.
        QTRY_COMPARE(m_scheduler->pending(), 1);
        // The delay is read from the fake scheduler instead of being waited for. The check above
        // guarantees that there is an entry to read.
        QCOMPARE(m_scheduler->delays.front(), std::chrono::milliseconds(300));
    }

    void resetSettingStartsFromTheDefaults()
    {
        // Set without a save: the controller takes its values from PrefsService, so the file need
        // not have them yet.
        m_prefs->setPlaySetting(QStringLiteral(R"({"enableMPV":false,"volume":0.9})"));
        m_prefs->setServerSetting(QStringLiteral(R"({"iconSize":99.0})"));
        auto c = make();
        runTask(c->resetSetting(c->playSetting()));
        QCOMPARE(c->playSetting(), PlaySetting::defaults());
        QCOMPARE_JSON(storedRecord(m_prefs, "playSetting"), PlaySetting::defaults().toJson());
        // An update after the reset must build on the defaults. If the old record were still kept
        // somewhere, enableMPV false and volume 0.9 would come back with it.
        runTask(c->updatePlaySetting({.playRate = 2.0}));
        QCOMPARE_JSON(storedRecord(m_prefs, "playSetting"), PlaySetting::defaults().copyWith({.playRate = 2.0}).toJson());

        runTask(c->resetSetting(c->serverSetting()));
        QCOMPARE(m_homeController->serverSetting(), ServerSetting::defaults());
        QCOMPARE_JSON(storedRecord(m_prefs, "serverSetting"), ServerSetting::defaults().toJson());
        runTask(c->resetSetting(c->mpvSetting()));
        QCOMPARE_JSON(storedRecord(m_prefs, "mpvSetting"), MpvSetting::defaults().toJson());
        runTask(c->resetSetting(c->librarySetting()));
        QCOMPARE_JSON(storedRecord(m_prefs, "librarySetting"), LibrarySetting::defaults().toJson());
    }

    // ---- the manual sync, against nginx ----

    void syncWithoutAnAddressReportsTheSetting()
    {
        // The stored address and the emptied field disagree on purpose. The form is stored first
        // and then used, so the run finds no address and the old one is replaced by an empty text.
        m_prefs->setWebdavURL(QStringLiteral("http://stale.example/"));
        runTask(m_prefs->save());
        auto c = make();
        c->urlController()->setText(QString());
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::NoClient);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync failed"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Sync setting is invalid"));
        QCOMPARE_JSON(storeFile(m_prefs)["webdavURL"], kv::Json(""));
    }

    void syncUploadsTheFormsListFirst()
    {
        // Declared before the controller, so it is destroyed after it and the server is still
        // there while the controller goes away.
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        store({server(QStringLiteral("A"), QStringLiteral("a"))});
        auto c = make();
        // Typed into the form and not saved. The check on webdavURL further down shows that the
        // sync itself stored it.
        c->urlController()->setText(dav.url().toString());
        c->usernameController()->setText(QStringLiteral("me"));
        c->passwordController()->setText(QStringLiteral("dav-pass"));
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::FirstUpload);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync success"));
        const auto uploaded = decodeServerBackup(dav.readFile(QStringLiteral("kavul/backup.json")));
        QCOMPARE(remarksOf(uploaded), (QStringList{"A"}));
        // The missing date was filled in on this controller's record.
        const kv::DateTime epoch(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
        // The date filled in is the start of 1970 in local time and not the time of the upload.
        QCOMPARE(c->servers()[0].date, std::optional(epoch));
        QCOMPARE(m_prefs->webdavURL(), dav.url().toString());
        QVERIFY(dav.requests().join(u'\n').contains(QStringLiteral("PUT /dav/kavul/backup.json")));
    }

    void syncDownloadReplacesBothListsAndClearsTheSelection()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        const std::vector<Server> remote{server(QStringLiteral("R1"), QStringLiteral("r1")),
                                         server(QStringLiteral("R2"), QStringLiteral("r2"))};
        // Built from whole seconds, because an HTTP date carries no fractions. The exact
        // comparison of the date below would fail if milliseconds were left in.
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(QStringLiteral("kavul/backup.json"), encodeServerBackup(remote), fileTime));
        storeSelectedBefore(fileTime, dav);
        auto c = make();
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::Download);
        QCOMPARE(remarksOf(c->servers()), (QStringList{"R1", "R2"}));
        QCOMPARE(remarksOf(m_homeController->servers()), (QStringList{"R1", "R2"}));
        QCOMPARE(remarksOf(m_homeController->filterServers()), (QStringList{"R1", "R2"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"R1", "R2"}));
        QCOMPARE(m_prefs->selected(), QString());
        // Downloaded servers take the backup's file time as their date, in local time. Local and
        // remote then have the same age, which is why the next run has nothing to do.
        QCOMPARE(c->servers()[0].date, std::optional(kv::DateTime(fileTime.toLocalTime())));
        // A second run right after finds nothing to do.
        QCOMPARE(runTask(c->syncServer()).outcome, SyncOutcome::NoNeed);
    }

    // A restore whose list cannot reach the disk says so: "Sync failed" with the reason, not
    // "Download success" over a file that still holds the old list at the next start; the
    // screens keep showing that old list, and a later write of the store does not put the
    // restored one on disk.
    void restoreOnAFullDiskReportsTheFailure()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        const std::vector<Server> remote{server(QStringLiteral("R1"), QStringLiteral("r1"))};
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(QStringLiteral("kavul/backup.json"), encodeServerBackup(remote), fileTime));
        const Server local = storeSelectedBefore(fileTime, dav);
        auto c = make();
        // Writes still waiting have to be on disk before the folder is filled up, or the old list
        // might be missing from the file that is read below.
        runTask(m_prefs->storage()->flush());

        // From here until freeSpace() there is no room in the folder that holds the store's file.
        // The download still works and the save after it is what fails.
        FullFolder full(QFileInfo(m_prefs->storage()->filePath()).absolutePath());
        QVERIFY2(full.ok(), qPrintable(full.error()));
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::Failed);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync failed"));
        const QString message = kv::Overlays::instance().snackbarMessage();
        // The text must begin with this sentence; the reason follows it and is left open, as its
        // wording is not fixed by the test.
        QVERIFY2(message.startsWith(QStringLiteral("The downloaded servers could not be saved: ")), qPrintable(message));
        // What the next start reads: the old list.
        const kv::Json onDisk = kv::parse(full.read(QStringLiteral("pelto.gs")));
        QCOMPARE(onDisk["servers"].size(), std::size_t(1));
        QCOMPARE(kv::toQString(onDisk["servers"][0]["remark"].get<std::string>()), QStringLiteral("A"));
        // Every screen still shows what the disk holds, and the selection stays.
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A"}));
        QCOMPARE(c->serverCount(), 1);
        QCOMPARE(remarksOf(m_homeController->servers()), (QStringList{"A"}));
        QCOMPARE(remarksOf(m_homeController->filterServers()), (QStringList{"A"}));
        QCOMPARE(m_prefs->selected(), *local.serverKey);

        // Room again: the next write of anything keeps the old list, on screen and after a restart.
        full.freeSpace();
        // An unrelated change writes the store again. If the failed restore had left R1 and its
        // list in memory, this write would put them on disk.
        runTask(c->toggleDarkMode(true));
        QCOMPARE(remarksOf(m_homeController->servers()), (QStringList{"A"}));
        QCOMPARE(remarksAtNextStart(m_prefs), (QStringList{"A"}));
        // Proves that the write did reach the disk; otherwise the old list above would be no
        // evidence.
        QVERIFY(kv::parse(full.read(QStringLiteral("pelto.gs")))["isDarkMode"].get<bool>());
        runTask(c->toggleDarkMode(false));
    }

    void syncDownloadOfAnEmptyListChangesNothing()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(QStringLiteral("kavul/backup.json"), "[]", fileTime));
        const Server local = storeSelectedBefore(fileTime, dav);
        auto c = make();
        // The times are as in the download test, so the outcome is Download as well. The empty
        // list is what makes the difference: neither the servers nor the selection are replaced by
        // it.
        QCOMPARE(runTask(c->syncServer()).outcome, SyncOutcome::Download);
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A"}));
        QCOMPARE(remarksOf(m_homeController->servers()), (QStringList{"A"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A"}));
        QCOMPARE(m_prefs->selected(), *local.serverKey);
    }

    // An address typed with its account in it: the account moves to the user name and
    // password fields, the password is protected at rest like one typed into its field, and
    // the sync signs in with it.
    void addressWithUserInformationKeepsThePasswordOutOfTheFiles()
    {
        const QString password = QStringLiteral("In-Url-S3cret");
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), password), qPrintable(dav.error()));
        auto c = make();
        QUrl typed = dav.url();
        typed.setUserName(QStringLiteral("me"));
        typed.setPassword(password);
        c->urlController()->setText(typed.toString());
        c->usernameController()->setText(QString());
        c->passwordController()->setText(QString());

        QCOMPARE(runTask(c->syncServer()).outcome, SyncOutcome::FirstUpload);
        QCOMPARE(m_prefs->webdavURL(), dav.url().toString());
        QCOMPARE(m_prefs->webdavUsername(), QStringLiteral("me"));
        QCOMPARE(m_prefs->webdavPassword(), password);
        QCOMPARE(c->urlController()->text(), dav.url().toString());
        QCOMPARE(c->usernameController()->text(), QStringLiteral("me"));
        QCOMPARE(c->passwordController()->text(), password);
        const QByteArray mainFile = storeBytes(m_prefs);
        QVERIFY(mainFile.contains("\"webdavUsername\":\"me\""));
        // Both copies on disk are searched. The text "me:" would betray an account left in an
        // address even if the password in it were written differently; the stored key and value do
        // not match it, since a quotation mark follows "me" in each.
        for (const QString &path : {m_prefs->storage()->filePath(), m_prefs->storage()->backupPath()}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(password.toUtf8()) && !bytes.contains("me:"), bytes.constData());
        }
    }

    // A 200 MB backup is no list of saved servers: the run fails with the reason, and the
    // servers on screen and in the store stay.
    void oversizedBackupKeepsTheSavedServers()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        // Cuts the brackets off an encoded list of one server, leaving the bare object to be
        // repeated.
        const QByteArray entry = encodeServerBackup({server(QStringLiteral("R"), QStringLiteral("r"))}).mid(1).chopped(1);
        QByteArray huge = "[";
        // Reserves 201 MiB for a text that passes 200 MiB by little more than one entry, so the
        // appends below need not move the buffer as it grows.
        huge.reserve(201 << 20);
        while (huge.size() < (200 << 20))
            huge += entry + ',';
        // The last entry is closed without a comma, which keeps the text well-formed JSON. Its
        // size is then the reason for the refusal, not a parse error.
        huge += entry + ']';
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(QStringLiteral("kavul/backup.json"), huge, fileTime));
        huge.clear();
        const Server local = storeSelectedBefore(fileTime, dav);
        auto c = make();
        QVERIFY(!c->syncing());
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::Failed);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync failed"));
        QVERIFY2(kv::Overlays::instance().snackbarMessage().contains(QStringLiteral("larger than 2 MiB")),
                 qPrintable(kv::Overlays::instance().snackbarMessage()));
        QCOMPARE(remarksOf(c->servers()), (QStringList{"A"}));
        QCOMPARE(remarksOf(m_homeController->servers()), (QStringList{"A"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"A"}));
        QCOMPARE(m_prefs->selected(), *local.serverKey);
        // A list of 200 MiB would show in the file's size at once. Staying under 65536 bytes means
        // that nothing of it was written.
        QVERIFY(storeBytes(m_prefs).size() < 64 * 1024);
    }

    // A run under way shows, and so does a second one waiting behind it.
    void syncingWhileRunsWait()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        // The account must be stored before make(), as the form is filled from the store and this
        // test types nothing.
        storeSelectedBefore(QDateTime::currentDateTime(), dav);
        auto c = make();
        QSignalSpy changes(c.get(), &SettingController::syncingChanged);
        std::vector<SyncOutcome> outcomes;
        // The captured references live in the lambda object and not in the coroutine, so the
        // lambda has to be a named variable that outlasts both runs.
        auto one = [&]() -> QCoro::Task<> { outcomes.push_back((co_await c->syncServer()).outcome); };
        auto first = one();
        auto second = one();
        // A QCoro task runs at once up to its first suspension, so the flag is already set here
        // without the event loop having turned.
        QVERIFY(c->syncing());
        // Two complete runs against a real server are awaited, which is why the limit is 20
        // seconds and not the macro's shorter default.
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), std::size_t(2), 20000);
        QVERIFY(!c->syncing());
        // One change to true and one to false. The flag must not drop between the two runs, as
        // that would give four changes.
        QCOMPARE(changes.size(), 2);
    }

    void syncWithAWrongPasswordFails()
    {
        WebDavTestServer dav;
        QVERIFY2(dav.start(QStringLiteral("me"), QStringLiteral("dav-pass")), qPrintable(dav.error()));
        auto c = make();
        c->urlController()->setText(dav.url().toString());
        c->usernameController()->setText(QStringLiteral("me"));
        c->passwordController()->setText(QStringLiteral("Wr0ng-Secret"));
        const SyncReport report = runTask(c->syncServer());
        QCOMPARE(report.outcome, SyncOutcome::Failed);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync failed"));
        // The message is shown on screen, so the typed password must not appear in it.
        QVERIFY(!kv::Overlays::instance().snackbarMessage().contains(QStringLiteral("Wr0ng-Secret")));
        // The form was stored all the same.
        QCOMPARE(m_prefs->webdavPassword(), QStringLiteral("Wr0ng-Secret"));
    }
};

int main(int argc, char **argv)
{
    // Has to come before the application object is created. QTEST_MAIN would create that object
    // first and leave no place for this call, hence the written-out main.
    kvtest::enterPrivateMounts();
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Created after the application and destroyed before it, so the controllers it holds have a
    // QGuiApplication throughout their lives.
    TestSettingController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setting_controller.moc"
