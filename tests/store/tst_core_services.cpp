// The shared state the screens observe, against a store in a temporary home: the saved
// servers and their display settings (byte-for-byte round trips, unreadable entries kept in
// place, writes by others seen), dark mode, and the item cache.
#include "prefs_fixture.h"

#include "models/settings.h"
#include "service/item_cache.h"
#include "service/saved_servers.h"
#include "service/theme_service.h"
#include "theme/theme.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

using kv::Json;

namespace {

Json serverJson(const char *remark, const char *host)
{
    Server s;
    s.id = QStringLiteral("id-") + QString::fromUtf8(remark);
    s.remark = QString::fromUtf8(remark);
    s.scheme = QStringLiteral("http");
    s.host = QString::fromUtf8(host);
    s.port = 8096;
    s.username = QStringLiteral("u");
    s.date = kv::DateTime::parse(QStringLiteral("2024-05-01T18:30:05.123456"));
    ServerMirror mirror;
    mirror.id = QStringLiteral("m1");
    mirror.host = QStringLiteral("mirror.example");
    mirror.port = 443;
    mirror.scheme = QStringLiteral("https");
    mirror.isDefault = true;
    s.mirrors = std::vector<ServerMirror>{mirror};
    s.showLibraryIds = QStringList{QStringLiteral("l2"), QStringLiteral("l1")};
    // What a read gives back (a mirror id is derived from its address), as the list is stored.
    return Server::fromJson(s.toJson()).toJson();
}

} // namespace

class TestCoreServices : public QObject
{
    Q_OBJECT

private slots:
    // A list written as Server.toJson gives, read and written back through the save path,
    // leaves the store file byte for byte as it was.
    void serverListRoundTripKeepsTheBytes_data()
    {
        QTest::addColumn<QString>("servers");
        const Json a = serverJson("A", "a.example");
        const Json b = serverJson("B", "b.example");
        const Json unreadable = Json{{"remark", "Broken"}, {"port", "not a number"}};
        QTest::newRow("empty") << QString::fromStdString(kv::dump(Json::array()));
        QTest::newRow("two servers") << QString::fromStdString(kv::dump(Json::array({a, b})));
        QTest::newRow("an unreadable entry between") << QString::fromStdString(kv::dump(Json::array({a, unreadable, b})));
        QTest::newRow("an unreadable entry first") << QString::fromStdString(kv::dump(Json::array({unreadable, a})));
    }
    void serverListRoundTripKeepsTheBytes()
    {
        QFETCH(QString, servers);
        TempHome home;
        QByteArray before;
        {
            auto prefs = startPrefs();
            prefs->setServers(kv::parse(servers.toUtf8()));
            prefs->setServerSetting(ServerSetting::defaults().copyWith({.iconSize = 80.0}).serialize());
            QCoro::waitFor(prefs->save());
            flush(*prefs);
            before = TempHome::read(home.mainFile());
        }
        auto prefs = startPrefs();
        SavedServers *saved = prefs->savedServers();
        QCoro::waitFor(saved->saveServer(saved->servers()));
        saved->setServerSetting(saved->serverSetting());
        QCoro::waitFor(prefs->save());
        flush(*prefs);
        QCOMPARE(TempHome::read(home.mainFile()), before);
        QCOMPARE(TempHome::read(home.backupFile()), before);
    }

    // Credentials are protected in the file, so the bytes are not comparable there: the
    // list read back after the save path is the list that was stored, and no password or
    // token stands in clear.
    void credentialsRoundTrip()
    {
        TempHome home;
        Json list = Json::array({serverJson("A", "a.example")});
        list[0]["password"] = "hunter2";
        list[0]["token"] = "tok-9f8e7d";
        list = Json::array({Server::fromJson(list[0]).toJson()});
        {
            auto prefs = startPrefs();
            prefs->setServers(list);
            QCoro::waitFor(prefs->save());
            flush(*prefs);
        }
        {
            auto prefs = startPrefs();
            SavedServers *saved = prefs->savedServers();
            QCoro::waitFor(saved->saveServer(saved->servers()));
            flush(*prefs);
        }
        const QByteArray file = TempHome::read(home.mainFile());
        QVERIFY(!file.contains("hunter2"));
        QVERIFY(!file.contains("tok-9f8e7d"));
        auto prefs = startPrefs();
        QCOMPARE(QString::fromStdString(kv::dump(prefs->servers())), QString::fromStdString(kv::dump(list)));
    }

    // Whoever writes the key, the list is read anew: the current server's write, a reset.
    void writesByOthersAreSeen()
    {
        TempHome home;
        auto prefs = startPrefs();
        SavedServers *saved = prefs->savedServers();
        prefs->setServers(Json::array({serverJson("A", "a.example"), serverJson("B", "b.example")}));
        QCOMPARE(saved->servers().size(), std::size_t(2));

        QSignalSpy changed(saved, &SavedServers::serversChanged);
        prefs->setSelected(saved->servers()[1].serverKey.value());
        Server current = *prefs->server();
        current.remark = QStringLiteral("B2");
        prefs->setServer(current);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved->servers()[1].remark, std::optional(QStringLiteral("B2")));

        QCoro::waitFor(prefs->erase());
        QVERIFY(saved->servers().empty());
        QCOMPARE(changed.count(), 2);
    }

    // Start-up reads the stored list into records ahead of the first ask (unreadable entries
    // set aside at their places as ever); a write before that ask is what the ask gets.
    void listReadAheadAtStart()
    {
        TempHome home;
        const Json unreadable = Json{{"remark", "Broken"}, {"port", "not a number"}};
        {
            auto prefs = startPrefs();
            prefs->setServers(Json::array({serverJson("A", "a.example"), unreadable, serverJson("B", "b.example")}));
            QCoro::waitFor(prefs->save());
            flush(*prefs);
        }
        {
            auto prefs = startPrefs();
            SavedServers *saved = prefs->savedServers();
            QCOMPARE(saved->servers().size(), std::size_t(2));
            QCOMPARE(saved->servers()[0].remark, std::optional(QStringLiteral("A")));
            QCOMPARE(saved->servers()[1].remark, std::optional(QStringLiteral("B")));
            QCOMPARE(saved->unreadable().size(), std::size_t(1));
            QCOMPARE(saved->unreadable()[0].first, std::size_t(1));
        }
        auto prefs = startPrefs();
        prefs->setServers(Json::array({serverJson("C", "c.example")}));
        SavedServers *saved = prefs->savedServers();
        QCOMPARE(saved->servers().size(), std::size_t(1));
        QCOMPARE(saved->servers()[0].remark, std::optional(QStringLiteral("C")));
        QVERIFY(saved->unreadable().empty());
    }

    // The save path tells its observers after the store is saved; a replaced list says so.
    void saveAndReplaceSignals()
    {
        TempHome home;
        auto prefs = startPrefs();
        SavedServers *saved = prefs->savedServers();
        prefs->setServers(Json::array({serverJson("A", "a.example"), Json{{"port", "x"}}}));
        QSignalSpy changed(saved, &SavedServers::serversChanged);
        QSignalSpy savedSpy(saved, &SavedServers::saved);
        QSignalSpy replaced(saved, &SavedServers::replaced);

        QCoro::waitFor(saved->saveServer(saved->servers()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(savedSpy.count(), 1);
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(prefs->servers().size(), std::size_t(2));

        // A replacing list (a download, a reset) keeps nothing of the old one.
        QCOMPARE(QCoro::waitFor(saved->replaceServers({})), std::nullopt);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(savedSpy.count(), 1);
        QVERIFY(prefs->servers().empty());
    }

    void serverSettingIsReadOnceAndFollowed()
    {
        TempHome home;
        auto prefs = startPrefs();
        SavedServers *saved = prefs->savedServers();
        QCOMPARE(saved->serverSetting().serialize(), ServerSetting::defaults().serialize());

        QSignalSpy changed(saved, &SavedServers::serverSettingChanged);
        prefs->setServerSetting(QStringLiteral(R"({"iconSize":52.0,"showType":1})"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved->serverSetting().showType, std::optional(1));

        saved->setServerSetting(saved->serverSetting().copyWith({.iconSize = 90.0}));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(prefs->serverSetting(), saved->serverSetting().serialize());
        QCOMPARE(saved->serverSetting().iconSize, std::optional(90.0));
    }

    // The one object every screen binds to: it shows writes by others, and an assignment
    // replaces only its field, writes the key and saves the store, whose other bytes stay.
    void serverSettingObjectIsTheStoredRecord()
    {
        TempHome home;
        auto prefs = startPrefs();
        prefs->setServers(Json::array({serverJson("A", "a.example")}));
        const ServerSetting start = ServerSetting::deserialize(QStringLiteral(R"({"iconSize":52.0,"displayAvatar":false})"));
        prefs->setServerSetting(start.serialize());
        QCoro::waitFor(prefs->save());
        flush(*prefs);
        const QByteArray before = TempHome::read(home.mainFile());

        SavedServers *saved = prefs->savedServers();
        ServerSettingObject *object = saved->serverSettingObject();
        QCOMPARE(object, saved->serverSettingObject());
        QCOMPARE(object->iconSize(), 52.0);
        // Unset fields read as the settings page shows them.
        QCOMPARE(object->dragAndDropSort(), true);
        QCOMPARE(object->displayAvatar(), false);

        QSignalSpy changed(object, &ServerSettingObject::changed);
        QSignalSpy chosen(saved, &SavedServers::showTypeChosen);
        object->set_showType(1);
        QTRY_COMPARE(prefs->serverSetting(), start.copyWith({.showType = 1}).serialize());
        QCOMPARE(object->showType(), 1);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(chosen.count(), 1);
        flush(*prefs);
        QByteArray after = TempHome::read(home.mainFile());
        // The key's text is the only change.
        const auto escaped = [](const QString &text) {
            return QByteArray::fromStdString(kv::dump(Json(text.toStdString())));
        };
        QVERIFY(before.contains(escaped(start.serialize())));
        after.replace(escaped(start.copyWith({.showType = 1}).serialize()), escaped(start.serialize()));
        QCOMPARE(after, before);

        // A write by another (a reset) shows at once.
        prefs->setServerSetting(ServerSetting::defaults().serialize());
        QCOMPARE(object->iconSize(), 60.0);
        QCOMPARE(object->dragAndDropSort(), false);
    }

    void darkModeIsOnePlace()
    {
        TempHome home;
        auto prefs = startPrefs();
        ThemeService *theme = prefs->theme();
        QSignalSpy changed(theme, &ThemeService::isDarkModeChanged);
        theme->changeDarkMode(true);
        QVERIFY(theme->isDarkMode());
        QVERIFY(prefs->isDarkMode());
        QVERIFY(kv::Theme::instance().current().isDark());
        QCOMPARE(changed.count(), 1);

        // A reset of the store is seen too.
        QCoro::waitFor(prefs->erase());
        QVERIFY(!theme->isDarkMode());
        QCOMPARE(changed.count(), 2);

        theme->changeThemeColor(3);
        QCOMPARE(prefs->themeColor(), 3);
        QCOMPARE(kv::Theme::instance().current().seed, QColor::fromRgba(PrefsService::kThemeColors[3]));
    }

    // Loaded items replace what was known of their ids; the cache keeps the ones put last,
    // up to its capacity, so paging through a large library stays bounded.
    void itemCacheKeepsTheLatestLoads()
    {
        ItemCache cache(nullptr, 3);
        const auto item = [](const char *id, const char *name) {
            EmbyItem i;
            i.Id = QString::fromLatin1(id);
            i.Name = QString::fromLatin1(name);
            return i;
        };
        cache.remember(std::vector<EmbyItem>{item("a", "A"), item("b", "B"), item("c", "C"), EmbyItem{}});
        QCOMPARE(cache.size(), 3);
        cache.remember(item("a", "A again"));
        QCOMPARE(cache.item(QStringLiteral("a"))->Name, QStringLiteral("A again"));
        // "b" is now the oldest.
        cache.remember(item("d", "D"));
        QCOMPARE(cache.size(), 3);
        QVERIFY(!cache.item(QStringLiteral("b")));
        for (const char *id : {"a", "c", "d"})
            QVERIFY2(cache.item(QString::fromLatin1(id)), id);

        // A favourite reported for an item not held yet takes its place as the newest.
        FavoriteChange change;
        change.id = QStringLiteral("e");
        change.isFavorite = true;
        change.item = item("e", "E");
        cache.reportFavorite(change);
        QCOMPARE(cache.size(), 3);
        QVERIFY(!cache.item(QStringLiteral("c")));
        QCOMPARE(cache.item(QStringLiteral("e"))->UserData->IsFavorite, std::optional(true));

        cache.clear();
        QCOMPARE(cache.size(), 0);
        cache.remember(item("a", "A"));
        QCOMPARE(cache.item(QStringLiteral("a"))->Name, QStringLiteral("A"));
    }

    void itemCacheTellsFavouritesAndPlayState()
    {
        TempHome home;
        auto prefs = startPrefs();
        ItemCache *items = prefs->items();
        EmbyItem film;
        film.Id = QStringLiteral("m1");
        film.Type = QStringLiteral("Movie");
        items->remember(film);

        QSignalSpy favorite(items, &ItemCache::favoriteChanged);
        QSignalSpy played(items, &ItemCache::playStateChanged);
        items->reportFavorite({QStringLiteral("m1"), QStringLiteral("Movie"), true, film, std::nullopt});
        QCOMPARE(favorite.count(), 1);
        QCOMPARE(items->item(QStringLiteral("m1"))->UserData->IsFavorite, std::optional(true));
        items->reportPlayState(QStringLiteral("m1"));
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.at(0).at(0).toString(), QStringLiteral("m1"));

        // Ids are unique per server only.
        prefs->setSelected(QStringLiteral("another server"));
        QVERIFY(!items->item(QStringLiteral("m1")));
    }
};

QTEST_MAIN(TestCoreServices)
#include "tst_core_services.moc"
