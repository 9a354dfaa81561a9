/*
 * Exercises Protector against real files: how the 32-byte key file is created, reused, replaced or
 * tightened, and how values sealed with it open again. Each test builds a TempHome before it
 * touches Protector, because the key path is expected to lie under that home. Sealing and opening
 * share the key file and a context string, and an open that fails is expected to give nullopt.
 */
#include "store_fixture.h"

#include "secure/protector.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using kv::secure::Protector;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Keeps the nine permission bits and drops the file type, so the key file and its directory
    // can be compared with plain values such as 0600 and 0700.
    return info.st_mode & 0777;
}

} // namespace

class TestSecure : public QObject
{
    Q_OBJECT

private slots:
    void keyIsCreatedOnFirstUseForTheUserOnly()
    {
        TempHome home;
        const QString path = Protector::keyFilePath();
        QCOMPARE(path, home.path() + QStringLiteral("/data/kavul/store.key"));
        QVERIFY(!QFile::exists(path));

        auto protector = Protector::forCurrentUser();
        QVERIFY(protector);
        QCOMPARE(QFileInfo(path).size(), 32);
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));

        // The same key serves later calls and later runs.
        const QByteArray key = TempHome::read(path);
        const auto sealed = protector->protect("hunter2", "servers.password");
        QVERIFY(sealed);
        QCOMPARE(Protector::forCurrentUser()->unprotect(*sealed, "servers.password"), std::string("hunter2"));
        QCOMPARE(TempHome::read(path), key);
    }

    void protectedFormHidesAndBindsTheValue()
    {
        TempHome home;
        auto protector = Protector::forCurrentUser();
        const auto a = protector->protect("hunter2", "ctx");
        const auto b = protector->protect("hunter2", "ctx");
        QVERIFY(a && b);
        QVERIFY(*a != *b); // a fresh nonce each time
        QVERIFY(a->find("hunter2") == std::string::npos);
        QCOMPARE(protector->unprotect(*a, "ctx"), std::string("hunter2"));
        QCOMPARE(protector->unprotect(*a, "other"), std::nullopt);

        std::string tampered = *a;
        // Base64 text ends in at most two padding characters, so the third from the end carries
        // data. Choosing B when it is already A makes sure that the text really changes.
        tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
        QCOMPARE(protector->unprotect(tampered, "ctx"), std::nullopt);
        QCOMPARE(protector->unprotect("hunter2", "ctx"), std::nullopt);
        QCOMPARE(protector->unprotect("s1:not base64!", "ctx"), std::nullopt);
        QCOMPARE(protector->unprotect("s1:", "ctx"), std::nullopt);

        const auto empty = protector->protect("", "ctx");
        // An empty secret must come back as an empty string, which differs from the nullopt of a
        // failed open.
        QCOMPARE(protector->unprotect(*empty, "ctx"), std::string());

        const auto json = kv::secure::protectValue(*protector, "hunter2", "ctx");
        QVERIFY(json && kv::secure::isProtected(*json));
        QVERIFY(!kv::secure::isProtected(kv::Json("hunter2")));
        QCOMPARE(kv::secure::unprotectValue(*protector, *json, "ctx"), std::string("hunter2"));
    }

    void anotherUsersKeyCannotOpen()
    {
        std::optional<std::string> sealed;
        {
            // The inner scope ends the first home before the second one starts, so the two calls
            // work with different key files.
            TempHome first;
            sealed = Protector::forCurrentUser()->protect("hunter2", "ctx");
        }
        TempHome second;
        QCOMPARE(Protector::forCurrentUser()->unprotect(*sealed, "ctx"), std::nullopt);
    }

    void unusableKeyFileIsKeptAsideAndReplaced()
    {
        TempHome home;
        const QString path = Protector::keyFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        TempHome::write(path, "short");
        auto protector = Protector::forCurrentUser();
        QVERIFY(protector);
        QCOMPARE(QFileInfo(path).size(), 32);
        const QStringList aside = QFileInfo(path).dir().entryList({QStringLiteral("store.key.unusable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(TempHome::read(QFileInfo(path).dir().filePath(aside.first())), QByteArray("short"));
    }

    void keyFileOpenToOthersIsTightened()
    {
        TempHome home;
        const QString path = Protector::keyFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Exactly 32 bytes make this a usable key, so only the mode may change; the five bytes of
        // "short" in the test above lead to a replacement instead.
        TempHome::write(path, QByteArray(32, 'k'));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QVERIFY(Protector::forCurrentUser());
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(TempHome::read(path), QByteArray(32, 'k'));
    }
};

QTEST_GUILESS_MAIN(TestSecure)
#include "tst_secure.moc"
