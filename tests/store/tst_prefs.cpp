#include "prefs_fixture.h"

#include "models/settings.h"
#include "theme/theme.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

using kv::Json;

namespace {

const QString kToken = QStringLiteral("Emby UserId=null,Client=kavul,Device=Windows,DeviceId=unknown,Version=v1.0.0");

Json serverJson(const char *user, const char *host, const char *password = "hunter2", const char *token = "tok-9f8e7d")
{
    return Json{{"id", "x"},          {"name", "N"},          {"host", host},     {"port", 8096},
                {"scheme", "http"},   {"username", user},     {"password", password}, {"token", token},
                {"date", "2024-05-01T18:30:05.123"}, {"mirrors", Json::array()}};
}

QString keyOf(const char *user, const char *host)
{
    Server s;
    s.username = QString::fromUtf8(user);
    s.scheme = QStringLiteral("http");
    s.host = QString::fromUtf8(host);
    s.port = 8096;
    return encodeServerRemark(s);
}

} // namespace

class TestPrefs : public QObject
{
    Q_OBJECT

    // Every key reads as its default.
    static void compareWithDefaults(const PrefsService &prefs)
    {
        QCOMPARE(prefs.isDarkMode(), false);
        QCOMPARE(prefs.isLargeScreen(), false);
        QCOMPARE(prefs.themeColor(), 0);
        QCOMPARE(prefs.playSetting(), PlaySetting::defaults().serialize());
        QCOMPARE(prefs.mpvSetting(), MpvSetting::defaults().serialize());
        QCOMPARE(prefs.librarySetting(), LibrarySetting::defaults().serialize());
        QCOMPARE(prefs.serverSetting(), ServerSetting::defaults().serialize());
        QCOMPARE(prefs.selected(), QString());
        QCOMPARE_JSON(prefs.servers(), Json::array());
        QCOMPARE(prefs.lang(), QStringLiteral("Chinese"));
        QCOMPARE(prefs.embyToken(), kToken);
        QCOMPARE(prefs.autoSync(), false);
        QCOMPARE(prefs.webdavURL(), QString());
        QCOMPARE(prefs.webdavUsername(), QString());
        QCOMPARE(prefs.webdavPassword(), QString());
        QCOMPARE(prefs.webdavThreshold(), 10);
        QCOMPARE_JSON(prefs.homeData(), Json::object());
        QCOMPARE(prefs.server(), std::nullopt);
        QCOMPARE(prefs.webdavClient().has_value(), false);
    }

private slots:
    void freshStoreGivesEveryDefault()
    {
        TempHome home;
        auto prefs = startPrefs();
        flush(*prefs);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray("{}"));
        QCOMPARE(TempHome::read(home.backupFile()), QByteArray("{}"));

        compareWithDefaults(*prefs);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray("{}")); // defaults are never written
    }

    void keysOfTheWrongTypeReadAsTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("texts, numbers and lists swapped")
            << QByteArray(R"({"isDarkMode":"yes","isLargeScreen":1,"themeColor":"3","playSetting":5,)"
                          R"("mpvSetting":{},"librarySetting":[],"serverSetting":true,"selected":7,"servers":5,)"
                          R"("lang":false,"embyToken":null,"autoSync":"true","webdavURL":[],"webdavUsername":1,)"
                          R"("webdavPassword":2,"webdavThreshold":1.5,"homeData":[]})");
        QTest::newRow("nulls") << QByteArray(R"({"isDarkMode":null,"servers":null,"homeData":null,"themeColor":null})");
        QTest::newRow("objects for lists") << QByteArray(R"({"servers":{"a":1},"homeData":"x"})");
    }

    void keysOfTheWrongTypeReadAsTheirDefaults()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        TempHome::write(home.mainFile(), file);
        auto prefs = startPrefs();
        compareWithDefaults(*prefs);
    }

    void writesAreSeenAtOnceAndReachTheFile()
    {
        TempHome home;
        auto prefs = startPrefs();
        QSignalSpy dark(prefs.get(), &PrefsService::isDarkModeChanged);
        prefs->setIsDarkMode(true);
        prefs->setThemeColor(3);
        prefs->setIsDarkMode(true);
        QCOMPARE(dark.count(), 1);
        QCOMPARE(prefs->isDarkMode(), true);
        QCOMPARE(prefs->themeColor(), 3);
        QCoro::waitFor(prefs->save());
        flush(*prefs);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"isDarkMode":true,"themeColor":3})"));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));

        prefs.reset();
        prefs = startPrefs();
        QCOMPARE(prefs->isDarkMode(), true);
        QCOMPARE(prefs->themeColor(), 3);
    }

    void eraseBringsBackTheStartToken()
    {
        TempHome home;
        TempHome::write(home.mainFile(), R"({"embyToken":"stored token","lang":"English","isDarkMode":true})");
        auto prefs = startPrefs();
        QCOMPARE(prefs->embyToken(), QStringLiteral("stored token"));
        QSignalSpy lang(prefs.get(), &PrefsService::langChanged);
        QCoro::waitFor(prefs->erase());
        QCOMPARE(lang.count(), 1);
        QCOMPARE(prefs->embyToken(), kToken);
        QCOMPARE(prefs->lang(), QStringLiteral("Chinese"));
        QCOMPARE(prefs->isDarkMode(), false);
        flush(*prefs);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray("{}"));
    }

    void credentialsAreProtectedInBothFiles()
    {
        TempHome home;
        {
            auto prefs = startPrefs();
            prefs->setServers(Json::array({serverJson("admin", "a.example")}));
            prefs->setWebdavPassword(QStringLiteral("dav-Pa55"));
            QCoro::waitFor(prefs->save());
            flush(*prefs);
            for (const auto &path : {home.mainFile(), home.backupFile()}) {
                const QByteArray bytes = TempHome::read(path);
                QVERIFY2(!bytes.contains("hunter2") && !bytes.contains("tok-9f8e7d") && !bytes.contains("dav-Pa55"),
                         bytes.constData());
                QVERIFY(bytes.contains("\"username\":\"admin\""));
            }
        }
        auto prefs = startPrefs();
        prefs->setSelected(keyOf("admin", "a.example"));
        const auto server = prefs->server();
        QVERIFY(server);
        QCOMPARE(server->password, QStringLiteral("hunter2"));
        QCOMPARE(server->token, QStringLiteral("tok-9f8e7d"));
        QCOMPARE(prefs->webdavPassword(), QStringLiteral("dav-Pa55"));
    }

    void olderFileWithClearCredentialsOpensAndIsProtectedAtTheNextWrite()
    {
        TempHome home;
        const Json old{{"servers", Json::array({serverJson("admin", "a.example")})},
                       {"selected", kv::toStdString(keyOf("admin", "a.example"))},
                       {"webdavPassword", "dav-Pa55"}};
        TempHome::write(home.mainFile(), QByteArray::fromStdString(kv::dump(old)));
        auto prefs = startPrefs();
        QCOMPARE(prefs->server()->password, QStringLiteral("hunter2"));
        QCOMPARE(prefs->server()->token, QStringLiteral("tok-9f8e7d"));
        QCOMPARE(prefs->webdavPassword(), QStringLiteral("dav-Pa55"));

        prefs->setIsLargeScreen(true);
        flush(*prefs);
        for (const auto &path : {home.mainFile(), home.backupFile()}) {
            const QByteArray bytes = TempHome::read(path);
            QVERIFY2(!bytes.contains("hunter2") && !bytes.contains("tok-9f8e7d") && !bytes.contains("dav-Pa55"),
                     bytes.constData());
        }
        QCOMPARE(prefs->server()->password, QStringLiteral("hunter2"));
    }

    void currentServer()
    {
        TempHome home;
        auto prefs = startPrefs();
        QCOMPARE(prefs->server(), std::nullopt);

        Json unreadable{{"host", 5}};
        prefs->setServers(Json::array({serverJson("a", "one"), unreadable, serverJson("b", "two")}));
        QCOMPARE(prefs->server(), std::nullopt); // selected is ""

        prefs->setSelected(keyOf("b", "two"));
        auto first = prefs->server();
        auto second = prefs->server();
        QVERIFY(first && second);
        QCOMPARE(first->host, QStringLiteral("two"));
        QCOMPARE(first->serverKey, keyOf("b", "two"));
        first->remark = QStringLiteral("changed");
        QCOMPARE(second->remark, std::nullopt);
        QCOMPARE(prefs->server()->remark, std::nullopt);

        // Writing replaces the entry with the same key; the unreadable one stays as it was.
        QSignalSpy servers(prefs.get(), &PrefsService::serversChanged);
        prefs->setServer(second->copyWith({.token = QStringLiteral("fresh")}));
        QCOMPARE(servers.count(), 1);
        QCOMPARE(prefs->server()->token, QStringLiteral("fresh"));
        QCOMPARE(prefs->servers().size(), std::size_t(3));
        QCOMPARE_JSON(prefs->servers()[1], unreadable);
        QCOMPARE_JSON(prefs->servers()[0]["token"], Json("tok-9f8e7d"));

        // A server no longer in the list changes nothing.
        const Server gone = *prefs->server();
        prefs->setServers(Json::array({serverJson("a", "one")}));
        const Json before = prefs->servers();
        prefs->setServer(gone);
        QCOMPARE_JSON(prefs->servers(), before);
        QCOMPARE(prefs->server(), std::nullopt);

        prefs->setServers(Json::array());
        prefs->setServer(gone);
        QCOMPARE_JSON(prefs->servers(), Json::array());
    }

    void webdavAddressRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base"); // "" for none
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no slash") << "https://dav.example/remote.php/dav" << "https://dav.example/remote.php/dav/";
        QTest::newRow("slash") << "https://dav.example/dav/" << "https://dav.example/dav/";
        QTest::newRow("not checked") << "not a url" << "not a url/";
    }

    void webdavAddressRule()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        TempHome home;
        auto prefs = startPrefs();
        prefs->setWebdavURL(url);
        prefs->setWebdavUsername(QStringLiteral("me"));
        prefs->setWebdavPassword(QStringLiteral("pw"));
        const auto account = prefs->webdavClient();
        QCOMPARE(account.has_value(), !base.isEmpty());
        if (account) {
            QCOMPARE(account->baseUrl, base);
            QCOMPARE(account->username, QStringLiteral("me"));
            QCOMPARE(account->password, QStringLiteral("pw"));
        }
    }

    // User information is never stored in the address: with no user name stored it becomes
    // the account (the password protected at rest); beside a stored user name it is
    // dropped, as the client then used the stored account.
    void webdavAddressWithUserInformation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("user and password") << "http://bob:Url-Pa55@dav.example/dav/" << "" << "http://dav.example/dav/"
                                           << "bob" << "Url-Pa55";
        QTest::newRow("encoded") << "https://b%40b:Url%3APa55%2F@dav.example:8443/remote.php/dav" << ""
                                 << "https://dav.example:8443/remote.php/dav" << "b@b" << "Url:Pa55/";
        QTest::newRow("user only") << "http://bob@dav.example/" << "" << "http://dav.example/" << "bob" << "";
        QTest::newRow("beside a stored user") << "http://bob:Url-Pa55@dav.example/" << "me"
                                              << "http://dav.example/" << "me" << "pw";
        QTest::newRow("none") << "http://dav.example/dav/" << "me" << "http://dav.example/dav/" << "me" << "pw";
    }
    void webdavAddressWithUserInformation()
    {
        QFETCH(QString, url);
        QFETCH(QString, storedUser);
        QFETCH(QString, address);
        QFETCH(QString, username);
        QFETCH(QString, password);
        TempHome home;
        const QString stored = storedUser.isEmpty() ? QString() : QStringLiteral("pw");
        {
            auto prefs = startPrefs();
            prefs->setWebdavUsername(storedUser);
            prefs->setWebdavPassword(stored);
            prefs->setWebdavURL(url);
            QCOMPARE(prefs->webdavURL(), address);
            QCOMPARE(prefs->webdavUsername(), username);
            QCOMPARE(prefs->webdavPassword(), password.isEmpty() ? stored : password);
            flush(*prefs);
        }
        // A file an earlier version wrote with the account in the address is mended at start.
        const Json old{{"webdavURL", kv::toStdString(url)},
                       {"webdavUsername", kv::toStdString(storedUser)},
                       {"webdavPassword", kv::toStdString(stored)}};
        TempHome::write(home.mainFile(), QByteArray::fromStdString(kv::dump(old)));
        auto prefs = startPrefs();
        QCOMPARE(prefs->webdavURL(), address);
        QCOMPARE(prefs->webdavUsername(), username);
        QCOMPARE(prefs->webdavPassword(), password.isEmpty() ? stored : password);
        flush(*prefs);
        for (const auto &path : {home.mainFile(), home.backupFile()}) {
            const QByteArray bytes = TempHome::read(path);
            QVERIFY2(!bytes.contains("Url-Pa55") && !bytes.contains("Pa55") && !bytes.contains("bob:"),
                     bytes.constData());
            QVERIFY(bytes.contains(QByteArray("\"webdavURL\":\"") + address.toUtf8() + '"'));
        }
    }

    void themes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<bool>("dark");
        QTest::newRow("default") << QByteArray("{}") << QColor(0xFF5E35B1) << false;
        QTest::newRow("fourth colour, dark") << QByteArray(R"({"themeColor":3,"isDarkMode":true})")
                                             << QColor(0xFFF44336) << true;
        QTest::newRow("last colour") << QByteArray(R"({"themeColor":9})") << QColor(0xFF795548) << false;
        QTest::newRow("past the list") << QByteArray(R"({"themeColor":10})") << QColor(0xFF5E35B1) << false;
        QTest::newRow("negative") << QByteArray(R"({"themeColor":-1})") << QColor(0xFF5E35B1) << false;
    }

    void themes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QColor, seed);
        QFETCH(bool, dark);
        TempHome home;
        TempHome::write(home.mainFile(), file);
        auto prefs = startPrefs();

        const auto &current = kv::Theme::instance().current();
        QCOMPARE(current.isDark(), dark);
        QCOMPARE(current, dark ? prefs->darkTheme() : prefs->originTheme());

        const auto light = prefs->originTheme();
        const auto night = prefs->darkTheme();
        QCOMPARE(light.seed, seed);
        QCOMPARE(night.seed, seed);
        QCOMPARE(light.brightness, kv::ThemeData::Brightness::Light);
        QCOMPARE(night.brightness, kv::ThemeData::Brightness::Dark);
        QCOMPARE(light.inverseSurface, QColor::fromRgba(0xFFEEEEEE));
        QCOMPARE(light.onInverseSurface, QColor::fromRgba(0xFFF5F5F5));
        QCOMPARE(night.inverseSurface, QColor::fromRgba(0xDD000000));
        QCOMPARE(night.onInverseSurface, QColor::fromRgba(0x42000000));
        QCOMPARE(light.fontFamily, QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(night.fontFamily, light.fontFamily);
        QVERIFY(light.surface.lightness() > night.surface.lightness());

        // Dark mode puts the dark theme in place; a new colour reseeds both.
        prefs->setIsDarkMode(!dark);
        prefs->setThemeColor(1);
        prefs->applyTheme();
        QCOMPARE(kv::Theme::instance().current(), !dark ? prefs->darkTheme() : prefs->originTheme());
        QCOMPARE(kv::Theme::instance().current().seed, QColor(0xFF1E88E5));
    }

    void themeColorsInOrder()
    {
        TempHome home;
        auto prefs = startPrefs();
        const QList<QColor> colors = prefs->themeColors();
        QCOMPARE(colors.size(), 10);
        QCOMPARE(colors.first(), QColor(0xFF5E35B1));
        QCOMPARE(colors[3], QColor(0xFFF44336));
        QCOMPARE(colors.last(), QColor(0xFF795548));
    }
};

QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
