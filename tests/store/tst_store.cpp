/*
 * Exercises kv::Store through its public calls and then reads the files it left on disk, so both
 * the values in memory and the exact bytes are checked. A typical test makes a TempHome, opens a
 * store in it, changes values, waits with flush(), and compares the main file with its backup.
 * Other tests prepare the folder first with corrupt text, links, stray files or a held lock, and
 * look at what opening makes of it. Two tests start a separate writer program, because exit and
 * locking between processes cannot be seen from inside one process.
 */
#include "store_fixture.h"

#include "secure/protector.h"
#include "store/store.h"
#include "store/store_file.h"

#include <QDir>
#include <QElapsedTimer>

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>
#include <sys/file.h>
#include <optional>

using kv::Json;

namespace {

// recovery() compares these two texts whole with the caught log lines, so they must stay equal,
// character for character, to what the store logs.
const QString kCorrupted = QStringLiteral("Corrupted box, recovering backup file");
const QString kCannot = QStringLiteral("Can not recover Corrupted box");

// Blocks until open() has finished, so a caller can read values at once. The caller's TempHome has
// to be alive already, and being declared earlier it also outlives the returned store.
std::unique_ptr<kv::Store> openStore(bool secrets = false)
{
    auto store = std::make_unique<kv::Store>(QStringLiteral("pelto"));
    // A pair names a list and a field inside its items, so {"servers", "password"} covers
    // servers[i].password. An empty second part marks the top-level value itself, as with
    // webdavPassword. The fields are set before open(), which is when the file's protected values
    // are read.
    if (secrets)
        store->setSecretFields({{"servers", "password"}, {"servers", "token"}, {"webdavPassword", ""}});
    QCoro::waitFor(store->open());
    return store;
}

// Waits for the store's coroutine, so that file reads after this call see the finished write and
// not an earlier state.
void flush(kv::Store &store)
{
    QCoro::waitFor(store.flush());
}

// Builds JSON text from the listed keys in the order given. Absent keys are skipped instead of
// being written as null, so a store with none of them gives "{}", which the recovery rows rely on.
QByteArray mapText(const kv::Store &store, std::initializer_list<const char *> keys)
{
    Json object = Json::object();
    for (const char *key : keys) {
        if (store.contains(key))
            object[key] = store.read(key);
    }
    return QByteArray::fromStdString(kv::dump(object));
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row. The class has no fields: each test builds its own TempHome, so the tests do
// not depend on their order.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    // With no files present, opening is enough to create both of them. A key that was not written
    // reads as JSON null and is not reported by contains(), so callers can tell absent from
    // stored.
    void freshStartWritesEmptyObjectToBoth()
    {
        TempHome home;
        auto store = openStore();
        flush(*store);
        QCOMPARE(store->filePath(), home.mainFile());
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray("{}"));
        QCOMPARE(TempHome::read(home.backupFile()), QByteArray("{}"));
        QVERIFY(!store->contains("isDarkMode"));
        QVERIFY(store->read("isDarkMode").is_null());
    }

    void keyWritesOfOneTurnMakeOneWrite()
    {
        TempHome home;
        auto store = openStore();
        // Drains the write that a fresh start makes by itself; otherwise it could be counted among
        // the writes measured below.
        flush(*store);
        QSignalSpy written(store.get(), &kv::Store::written);
        const quint64 before = store->writesDone();

        store->write("isDarkMode", true);
        store->write("themeColor", 3);
        store->write("themeColor", 4);
        QCOMPARE_JSON(store->read("themeColor"), Json(4)); // the map is the truth at once
        QCoreApplication::processEvents(); // the turn ends
        flush(*store);

        // Three write() calls, two of them to the same key, must end as a single disk write and a
        // single signal. The file then holds only the last value, 4, with the keys in the order
        // they were first written.
        QCOMPARE(store->writesDone(), before + 1);
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.first().first().toBool(), true);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"isDarkMode":true,"themeColor":4})"));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));
    }

    void writesOfLaterTurnsRunInOrder()
    {
        TempHome home;
        auto store = openStore();
        // The last turn decides the result: i = 18 removes "gone" (18 % 3 is 0), and i = 19 sets
        // it again (19 % 3 is 1). A write that overtook a later one would leave a smaller n, or a
        // file without "gone".
        for (int i = 0; i < 20; ++i) {
            store->write("n", i);
            if (i % 3 == 0)
                store->remove("gone");
            else
                store->write("gone", true);
            QCoreApplication::processEvents(); // each turn hands its write to the queue
        }
        flush(*store);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"n":19,"gone":true})"));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));

        // Shorter content than before: the file is cut to the new length.
        store->erase();
        flush(*store);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray("{}"));
    }

    // There is no flush() and no event processing here. The closing brace destroys the store, and
    // its destructor has to finish the pending write before it returns, because the files are read
    // straight afterwards.
    void pendingWriteReachesDiskWhenStoreCloses()
    {
        TempHome home;
        {
            auto store = openStore();
            store->write("lang", "English");
        }
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"lang":"English"})"));
        QCOMPARE(TempHome::read(home.backupFile()), QByteArray(R"({"lang":"English"})"));
    }

    // Each row gives the two files as found, then what opening must make of them: the values, the
    // log lines in order, whether both files are rewritten, and whether the bad main file is kept
    // under another name.
    void recovery_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("backup"); // null: no backup file
        QTest::addColumn<QByteArray>("map");    // what the store holds afterwards
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("rewritten"); // both files now hold `map`
        QTest::addColumn<bool>("keptAside");

        const QByteArray good = R"({"a":1,"servers":[{"host":"h"}]})";
        // The two files differ on purpose. A readable main file wins, and opening does not bring
        // the backup into line with it.
        QTest::newRow("good main, backup untouched") << QByteArray(R"({"b":2})") << good << QByteArray(R"({"b":2})")
                                                     << QStringList() << false << false;
        QTest::newRow("broken main, good backup") << QByteArray("{x") << good << good << QStringList{kCorrupted} << true
                                                  << false;
        QTest::newRow("list main counts as corrupt")
            << QByteArray("[]") << good << good << QStringList{kCorrupted} << true << false;
        // A lone 0xff byte cannot occur in UTF-8, so the text is refused although its JSON
        // structure is sound.
        QTest::newRow("bad utf-8 counts as corrupt")
            << QByteArray("{\"a\":\"\xff\"}") << good << good << QStringList{kCorrupted} << true << false;
        QTest::newRow("both garbage") << QByteArray("{x") << QByteArray("garbage") << QByteArray("{}")
                                      << QStringList{kCorrupted, kCannot} << true << true;
        // A null QByteArray means that no backup file is made. With nothing to try, only the first
        // line is logged; the second is for a backup that exists but has unusable content, such as
        // "garbage" or "[1]".
        QTest::newRow("broken main, no backup")
            << QByteArray("{x") << QByteArray() << QByteArray("{}") << QStringList{kCorrupted} << true << true;
        // A backup holding JSON null counts like a missing one: the store starts empty without
        // logging the second line, unlike the list in the next row.
        QTest::newRow("broken main, null backup")
            << QByteArray("{x") << QByteArray("null") << QByteArray("{}") << QStringList{kCorrupted} << true << true;
        QTest::newRow("broken main, list backup") << QByteArray("{x") << QByteArray("[1]") << QByteArray("{}")
                                                  << QStringList{kCorrupted, kCannot} << true << true;
        // The brackets balance, so this is well-formed JSON that is merely 200000 levels deep. It
        // has to be turned down as corrupt rather than use up the stack, and "lang" behind it is
        // not salvaged.
        QTest::newRow("deeply nested main, good backup")
            << (R"({"homeData":)" + QByteArray(200000, '[') + QByteArray(200000, ']') + R"(,"lang":"English"})")
            << good << good << QStringList{kCorrupted} << true << false;
        // An empty main file is still recovered from the backup, but silently: nothing is logged,
        // and there are no bytes worth keeping aside.
        QTest::newRow("empty main, good backup")
            << QByteArray("") << good << good << QStringList() << true << false;
        QTest::newRow("empty main, empty backup")
            << QByteArray("") << QByteArray("{}") << QByteArray("{}") << QStringList() << true << false;
    }

    void recovery()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, backup);
        QFETCH(QByteArray, map);
        QFETCH(QStringList, lines);
        QFETCH(bool, rewritten);
        QFETCH(bool, keptAside);

        TempHome home;
        TempHome::write(home.mainFile(), main);
        // The test is for null, not for empty, because null is the rows' mark for "no backup
        // file".
        if (!backup.isNull())
            TempHome::write(home.backupFile(), backup);

        // The catcher has to exist before the store opens, since the recovery lines are logged
        // during opening.
        MessageCatcher catcher("kavul.store");
        auto store = openStore();
        flush(*store);

        QCOMPARE(mapText(*store, {"a", "b", "servers"}), map);
        QStringList seen;
        for (const auto &line : catcher.messages()) {
            // Other messages of the category are ignored, so the row fixes only the number and
            // order of these two lines.
            if (line == kCorrupted || line == kCannot)
                seen.append(line);
        }
        QCOMPARE(seen, lines);
        if (rewritten) {
            QCOMPARE(TempHome::read(home.mainFile()), map);
            QCOMPARE(TempHome::read(home.backupFile()), map);
        } else {
            QCOMPARE(TempHome::read(home.mainFile()), main);
            QCOMPARE(TempHome::read(home.backupFile()), backup);
        }
        // The rows ask for a ".corrupt" copy just where a broken main file had no usable backup.
        // It must hold the original bytes, as the main file itself has been replaced by "{}" by
        // then.
        QCOMPARE(QFile::exists(home.mainFile() + QStringLiteral(".corrupt")), keptAside);
        if (keptAside)
            QCOMPARE(TempHome::read(home.mainFile() + QStringLiteral(".corrupt")), main);
    }

    // The name ".corrupt" is already taken here, so the new copy must go to ".corrupt.1" and leave
    // the older one as it was.
    void secondCorruptCopyDoesNotReplaceTheFirst()
    {
        TempHome home;
        TempHome::write(home.mainFile() + QStringLiteral(".corrupt"), "first");
        TempHome::write(home.mainFile(), "second");
        TempHome::write(home.backupFile(), "garbage");
        auto store = openStore();
        flush(*store);
        QCOMPARE(TempHome::read(home.mainFile() + QStringLiteral(".corrupt")), QByteArray("first"));
        QCOMPARE(TempHome::read(home.mainFile() + QStringLiteral(".corrupt.1")), QByteArray("second"));
    }

    void credentialsNeverReachTheFilesInClear()
    {
        TempHome home;
        {
            auto store = openStore(true);
            // The list mixes shapes deliberately: full credentials, a null password, and an item
            // that is a number and not an object. Protecting and reading back must return all
            // three unchanged.
            store->write("servers", Json::parse(R"([{"host":"a","password":"hunter2","token":"tok-123456"},)"
                                                R"({"host":"b","password":null},7])"));
            store->write("webdavPassword", "dav-secret");
            flush(*store);
        }
        for (const auto &path : {home.mainFile(), home.backupFile()}) {
            const QByteArray bytes = TempHome::read(path);
            QVERIFY2(!bytes.contains("hunter2") && !bytes.contains("tok-123456") && !bytes.contains("dav-secret"),
                     bytes.constData());
            // Without this check, a store that simply dropped the credentials would pass the one
            // above.
            QVERIFY(bytes.contains(kv::secure::kProtectedKey));
        }
        QCOMPARE(TempHome::read(home.mainFile()), TempHome::read(home.backupFile()));

        // The first store was closed with its scope, so these values come from the files and not
        // from memory.
        auto store = openStore(true);
        QCOMPARE_JSON(store->read("webdavPassword"), Json("dav-secret"));
        QCOMPARE_JSON(store->read("servers"), Json::parse(R"([{"host":"a","password":"hunter2","token":"tok-123456"},)"
                                                     R"({"host":"b","password":null},7])"));
    }

    // Clear values in an existing file are accepted as they are. Opening leaves the file alone,
    // and protection comes with the first write after it.
    void clearCredentialsOfAnOlderFileAreProtectedAtTheNextWrite()
    {
        TempHome home;
        const QByteArray old = R"({"servers":[{"host":"a","password":"hunter2","token":"tok-1"}],"webdavPassword":"dav"})";
        TempHome::write(home.mainFile(), old);
        auto store = openStore(true);
        flush(*store);
        QCOMPARE_JSON(store->read("servers")[0]["password"], Json("hunter2"));
        QCOMPARE_JSON(store->read("webdavPassword"), Json("dav"));
        QCOMPARE(TempHome::read(home.mainFile()), old); // opening alone writes nothing

        // save() causes a write although no value has changed, which is what moves the clear
        // credentials into protected form.
        store->save();
        flush(*store);
        const QByteArray bytes = TempHome::read(home.mainFile());
        // "dav" is searched for with its quotes because the bare letters also occur in the key
        // "webdavPassword", which stays readable in the file.
        QVERIFY(!bytes.contains("hunter2") && !bytes.contains("tok-1") && !bytes.contains("\"dav\""));
    }

    void valueThatCannotBeOpenedReadsAsAbsent_data()
    {
        QTest::addColumn<bool>("otherUser"); // else: a value moved to another field
        QTest::newRow("protected for another user") << true;
        QTest::newRow("moved from another field") << false;
    }

    // A protected value is bound to both a key and the place it was made for. If either differs,
    // the field must look absent, while the rest of the map remains usable.
    void valueThatCannotBeOpenedReadsAsAbsent()
    {
        QFETCH(bool, otherUser);
        TempHome home;
        QByteArray file;
        {
            std::optional<TempHome> other;
            if (otherUser)
                other.emplace(); // another user's data folder, hence another key
            // Has to come after other.emplace(), so that the key is taken from the other user's
            // folder. In the second row there is no other user, and the key is the right one.
            auto protector = kv::secure::Protector::forCurrentUser();
            QVERIFY(protector);
            // In the first row the context fits webdavPassword, so only the key is wrong there. In
            // the second the value was sealed for servers.password but is placed in webdavPassword
            // and in a token, so neither place matches.
            const char *context = otherUser ? "webdavPassword" : "servers.password";
            const Json sealed = *kv::secure::protectValue(*protector, "s3cret-value", context);
            Json map{{"webdavPassword", sealed}, {"servers", Json::array({Json{{"host", "a"}, {"token", sealed}}})}};
            file = QByteArray::fromStdString(kv::dump(map));
        }
        TempHome::write(home.mainFile(), file);
        MessageCatcher catcher("kavul.store");
        auto store = openStore(true);
        QVERIFY(!store->contains("webdavPassword"));
        QVERIFY(store->read("servers")[0]["token"].is_null());
        QCOMPARE_JSON(store->read("servers")[0]["host"], Json("a"));
        const QString log = catcher.messages().join(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("cannot be opened")));
        // The log may say that a value failed to open, but must show neither its plain text nor
        // the stored protected form.
        QVERIFY(!log.contains(QStringLiteral("s3cret")) && !log.contains(QStringLiteral("$protected")));
    }

    // A credential that cannot be protected (no key folder can be made) holds back only
    // itself: every other value is written, and the credential keeps the protected form it
    // last had in the file, or stays out of it when it never had one.
    void unprotectableCredentialKeepsItsLastFormAndTheRestIsWritten()
    {
        TempHome home;
        auto store = openStore(true);
        store->write("lang", "English");
        store->write("webdavPassword", "old-secret");
        flush(*store);
        // Kept to compare later: the file must go on holding this same protected value while the
        // new one cannot be protected.
        const Json sealedBefore = Json::parse(TempHome::read(home.mainFile()).toStdString())["webdavPassword"];
        QVERIFY(kv::secure::isProtected(sealedBefore));

        // No key can be made under a data folder whose parent is a file: protecting fails.
        TempHome::write(home.path() + QStringLiteral("/blocked"), "x");
        // The store is already open and has protected a value before, so the expectations below
        // hold only if the change of folder takes effect at the next write.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/blocked/data")));
        QSignalSpy written(store.get(), &kv::Store::written);
        store->write("webdavPassword", "new-secret");
        store->write("servers", Json::parse(R"([{"host":"a","token":"tok-999"}])"));
        store->write("isDarkMode", true);
        flush(*store);
        QCOMPARE(written.count(), 1);
        // The write counts as successful even though two values were held back.
        QCOMPARE(written.first().first().toBool(), true);
        const QByteArray during = TempHome::read(home.mainFile());
        QVERIFY(!during.contains("new-secret") && !during.contains("tok-999"));
        const Json file = Json::parse(during.toStdString());
        // "servers" is missing as a whole, host included: it had no earlier form in the file to
        // fall back on. webdavPassword keeps its old protected value, while memory already has the
        // new one.
        QCOMPARE_JSON(file, (Json{{"lang", "English"}, {"webdavPassword", sealedBefore}, {"isDarkMode", true}}));
        QCOMPARE(TempHome::read(home.backupFile()), during);
        QCOMPARE_JSON(store->read("webdavPassword"), Json("new-secret"));
        QCOMPARE_JSON(store->read("servers")[0]["token"], Json("tok-999"));

        // Once a key can be had again, the next write protects the values of now.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
        // Writing an unrelated key is enough, because a write covers the whole map and so picks up
        // the credentials that were held back.
        store->write("themeColor", 2);
        flush(*store);
        QCOMPARE(written.count(), 2);
        QCOMPARE(written.last().first().toBool(), true);
        const QByteArray after = TempHome::read(home.mainFile());
        QVERIFY(!after.contains("new-secret") && !after.contains("tok-999"));
        // Closes the store first, so that the reopened one must take its values from disk.
        store.reset();
        auto reopened = openStore(true);
        QCOMPARE_JSON(reopened->read("webdavPassword"), Json("new-secret"));
        QCOMPARE_JSON(reopened->read("servers")[0]["token"], Json("tok-999"));
        QCOMPARE_JSON(reopened->read("themeColor"), Json(2));
    }

    // Another program holding the file locked makes a write fail after a short wait, not
    // hang; the values stay in memory and the next write, once the lock is gone, has them.
    void lockedFileFailsTheWriteAfterAShortWait()
    {
        TempHome home;
        auto store = openStore();
        store->write("lang", "English");
        flush(*store);
        const QByteArray before = TempHome::read(home.mainFile());

        QFile other(home.mainFile());
        QVERIFY(other.open(QIODevice::ReadWrite));
        // A flock belongs to the open file, not to the process, so this second handle blocks the
        // store just as another program would. LOCK_NB makes the call return at once, and 0
        // confirms that the lock is held.
        QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
        QSignalSpy written(store.get(), &kv::Store::written);
        QElapsedTimer waited;
        waited.start();
        store->write("isDarkMode", true);
        flush(*store);
        // Only an upper limit is checked: the store's own lock wait plus three seconds of slack
        // for a slow machine.
        QVERIFY2(waited.elapsed() < kv::file::kLockWaitMs + 3000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.first().first().toBool(), false);
        QCOMPARE(TempHome::read(home.mainFile()), before);
        QCOMPARE_JSON(store->read("isDarkMode"), Json(true));

        ::flock(other.handle(), LOCK_UN);
        other.close();
        store->write("themeColor", 5);
        flush(*store);
        QCOMPARE(written.last().first().toBool(), true);
        // isDarkMode comes from the write that failed. It was kept in memory and reaches the file
        // together with themeColor.
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"lang":"English","isDarkMode":true,"themeColor":5})"));
    }

    // A process stopped in the middle of a write leaves a temporary file beside the store;
    // the next start removes it and keeps every other file of the folder.
    void strayTemporariesAreRemovedAtOpen()
    {
        TempHome home;
        const QDir folder(home.documents());
        // Only the first two names are a store file's name plus six letters or digits, and only
        // they may go. "corrupt" has seven characters, "a1B2c" has five, "notes.txt" contains a
        // dot, and "other" is a different store.
        for (const char *name : {"pelto.gs.a1B2c3", "pelto.bak.Zz9Yy8", "pelto.gs.corrupt", "pelto.bak.notes.txt",
                                 "other.gs.a1B2c3", "pelto.gs.a1B2c"})
            TempHome::write(folder.filePath(QString::fromLatin1(name)), "x");
        TempHome::write(home.mainFile(), R"({"lang":"English"})");
        auto store = openStore();
        flush(*store);
        QCOMPARE_JSON(store->read("lang"), Json("English"));
        QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // pelto.bak is not in the list because opening a good main file writes no backup.
        // pelto.lock is there because the store is still open.
        QCOMPARE(left, QStringList({"other.gs.a1B2c3", "pelto.bak.notes.txt", "pelto.gs", "pelto.gs.a1B2c",
                                    "pelto.gs.corrupt", "pelto.lock"}));
    }

    // A store file that is a link: the store never creates or writes a file through it. A
    // link to a missing file reads as a missing file, a link to a file as that file; the
    // first write puts a file of the store's own in the link's place, and the target stays as
    // it was (absent, or with its own content).
    void linksAreNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("linked");      // the store's file that is a link
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QByteArray>("mainText"); // what the main file holds when it is no link
        QTest::addColumn<bool>("readsLang");      // the target's or the main file's "lang" is read
        QTest::newRow("main file, to a missing file") << "pelto.gs" << false << QByteArray() << false;
        QTest::newRow("main file, to a file") << "pelto.gs" << true << QByteArray() << true;
        QTest::newRow("backup, to a missing file, fresh start") << "pelto.bak" << false << QByteArray() << false;
        QTest::newRow("backup, to a missing file, corrupt main file") << "pelto.bak" << false << QByteArray("{x") << false;
        QTest::newRow("backup, to a file, corrupt main file") << "pelto.bak" << true << QByteArray("{x") << true;
        QTest::newRow("lock file, to a missing file")
            << "pelto.lock" << false << QByteArray(R"({"lang":"English"})") << true;
    }
    void linksAreNeverWrittenThrough()
    {
        QFETCH(QString, linked);
        QFETCH(bool, targetExists);
        QFETCH(QByteArray, mainText);
        QFETCH(bool, readsLang);
        TempHome home;
        // The target's folder exists even when the target does not, so creating a file through the
        // link would succeed and be noticed below.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/elsewhere")));
        const QString target = home.path() + QStringLiteral("/elsewhere/target");
        const QByteArray targetText = R"({"lang":"English"})";
        if (targetExists)
            TempHome::write(target, targetText);
        // Empty text means no main file is written: either the link itself takes that place, or
        // the row tests a fresh start.
        if (!mainText.isEmpty())
            TempHome::write(home.mainFile(), mainText);
        const QString link = home.documents() + u'/' + linked;
        QVERIFY(QFile::link(target, link));

        auto store = openStore();
        flush(*store);
        QVERIFY(store->isOpen());
        QCOMPARE_JSON(store->read("lang"), readsLang ? Json("English") : Json());
        store->write("isDarkMode", true);
        flush(*store);

        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(TempHome::read(target), targetText);
        // The lock file is exempt, since only the main file and the backup are replaced by a
        // write. For those, both checks are needed because isFile() follows links.
        if (linked != u"pelto.lock") {
            QVERIFY(!QFileInfo(link).isSymLink());
            QVERIFY(QFileInfo(link).isFile());
        }
        const Json main = kv::parse(TempHome::read(home.mainFile()));
        QCOMPARE_JSON(main["isDarkMode"], Json(true));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));
    }

    // A store that lives to the end of the process (as the registry's services do) puts the
    // writes of its last moments on disk before the process tears down.
    void lastWritesReachTheDiskAtExit()
    {
        TempHome home;
        QProcess writer;
        // The helper program takes the store's folder and then key=value pairs. What it writes
        // last must be on disk once it has ended.
        writer.start(QStringLiteral(KAVUL_STORE_EXIT_WRITER),
                     {QFileInfo(home.mainFile()).absolutePath(), QStringLiteral("lang=English"),
                      QStringLiteral("selected=abc")});
        QVERIFY(writer.waitForFinished(30000));
        // Checked before the exit code, which means something only after a normal exit; a crash
        // during teardown is caught here.
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(TempHome::read(home.mainFile()), QByteArray(R"({"lang":"English","selected":"abc"})"));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));
    }

    // Each process rewrites the whole map, so a second one on the same files would undo
    // the first one's changes: while one has them open, another cannot open them, and
    // once it is gone the other's changes join what the first left. Nothing is lost.
    void twoProcessesOnOneFolderLoseNothing()
    {
        TempHome home;
        const QString folder = QFileInfo(home.mainFile()).absolutePath();
        // Runs the helper with one pair, hands back its error output through err, and returns its
        // exit code, or -1 if it crashed, so a crash cannot pass for a result.
        auto runWriter = [&folder](const QString &pair, QByteArray *err) {
            QProcess writer;
            writer.start(QStringLiteral(KAVUL_STORE_EXIT_WRITER), {folder, pair});
            writer.waitForFinished(30000);
            *err = writer.readAllStandardError();
            return writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
        };

        auto store = openStore();
        store->write("servers", Json::parse(R"([{"host":"a.example"}])"));
        flush(*store);
        QByteArray err;
        // The store above is still open, so the helper must refuse with code 3 and write nothing.
        // That is why "lang" is absent from the final file.
        QCOMPARE(runWriter(QStringLiteral("lang=English"), &err), 3);
        QVERIFY2(err.contains("is in use by another running copy of the program"), err.constData());
        // A store of the same process shares the files.
        {
            auto second = openStore();
            QCOMPARE_JSON(second->read("servers"), store->read("servers"));
        }
        store->write("isDarkMode", true);
        flush(*store);
        // Gives up the files. Until then a second process is turned away, and the next run would
        // fail like the first.
        store.reset();

        QCOMPARE(runWriter(QStringLiteral("selected=abc"), &err), 0);
        const Json file = Json::parse(TempHome::read(home.mainFile()).toStdString());
        QCOMPARE_JSON(file, (Json{{"servers", Json::parse(R"([{"host":"a.example"}])")}, {"isDarkMode", true},
                                  {"selected", "abc"}}));
        QCOMPARE(TempHome::read(home.backupFile()), TempHome::read(home.mainFile()));
    }
};

// Supplies main() with a QCoreApplication and no GUI, which is enough for the event processing
// these tests need.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
