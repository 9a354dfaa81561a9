// The WebDAV client and the server-list sync against servers that sign in with Digest:
// Apache's mod_auth_digest (MD5) and lighttpd (SHA-256 alone, and beside MD5), on 127.0.0.1.
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "util/webdav_helper.h"

#include "task_runner.h"
#include "webdav_server.h"

#include <QTest>

#include <map>

using namespace std::chrono_literals;
using Kind = WebDavTestServer::Kind;

// QTest data columns and QFETCH pass values through the meta-type system, so the enum has to be
// declared to it. The macro specialises a Qt template and must therefore stand at global scope,
// outside the unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(WebDavTestServer::Kind)

namespace {

const QString user = QStringLiteral("digest-user");
const QString password = QStringLiteral("Dig3st-Pa55word");
const QString backup = QStringLiteral("kavul/backup.json");
// In milliseconds, the longest wait for a server's request log to show the expected entries.
constexpr int logWait = 10000;

// Fills every field the tests rely on with fixed values, so two calls with the same name and date
// give servers that encode alike. Only the id, name and remark vary: "one" gets the id "id-one".
Server makeServer(const QString &name, const kv::DateTime &date)
{
    Server s;
    s.id = QStringLiteral("id-") + name;
    s.name = name;
    s.remark = name;
    s.scheme = QStringLiteral("http");
    s.host = QStringLiteral("10.0.0.1");
    s.port = 8096;
    s.username = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.token = QStringLiteral("tok");
    s.date = date;
    // Must stay last: the key is computed from the server as filled in so far, so a field set
    // after it could not be reflected in it.
    s.serverKey = encodeServerRemark(s);
    return s;
}

// Runs the task and turns a WebDavError into its message; an empty string means the task finished.
// Any other exception passes through and fails the calling test.
template<class T>
QString errorOf(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const WebDavError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Qt Test pairs each slot with the "_data" slot of the same name and runs it once per row, with
// init() before each run.
class TestWebDavDigest : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase() and shared by all tests, so what one run leaves on a server
    // has to be cleared before the next.
    std::map<Kind, std::unique_ptr<WebDavTestServer>> m_servers;

    // Uses at() rather than [], so a kind that was never started throws instead of yielding a null
    // pointer.
    WebDavTestServer &server(Kind kind) { return *m_servers.at(kind); }

    // Each call builds a fresh client, so no test starts with a challenge answered by an earlier
    // one. Pass another password to be refused.
    std::unique_ptr<WebDavClient> client(Kind kind, const QString &pass = password)
    {
        auto c = std::make_unique<WebDavClient>(server(kind).url(), user, pass);
        c->setTimeout(5s);
        return c;
    }

    // The column name and type must match QFETCH(Kind, kind) in the tests that use these rows.
    static void addKinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Apache, MD5") << Kind::ApacheDigestMd5;
        QTest::newRow("lighttpd, SHA-256") << Kind::LighttpdDigestSha256;
        QTest::newRow("lighttpd, SHA-256 or MD5") << Kind::LighttpdDigestSha256OrMd5;
    }

    // Runs a whole sync to its end and returns the report. The callback stores the restored list
    // in *downloaded, so an optional that is still empty afterwards means the callback never ran.
    // The pointer may be null when the caller doesn't care.
    SyncReport sync(std::unique_ptr<WebDavClient> c, std::vector<Server> servers,
                    std::optional<std::vector<Server>> *downloaded = nullptr)
    {
        return runTask(syncServers(std::move(c), std::move(servers),
                                   [downloaded](std::vector<Server> list) -> QCoro::Task<> {
                                       if (downloaded)
                                           *downloaded = std::move(list);
                                       co_return;
                                   },
                                   10));
    }

private slots:
    void initTestCase()
    {
        // The tests compare full English messages, so the language is fixed here instead of
        // following the machine's locale.
        kv::Translations::instance().setTables(AppTranslation::translations());
        kv::Translations::instance().setFallbackLocale(QStringLiteral("en_US"));
        kv::Translations::instance().setLocale(QStringLiteral("en_US"));
        for (Kind kind : {Kind::ApacheDigestMd5, Kind::LighttpdDigestSha256, Kind::LighttpdDigestSha256OrMd5}) {
            auto dav = std::make_unique<WebDavTestServer>();
            // A failure here makes Qt Test skip the tests, so they can count on all three servers
            // being present.
            QVERIFY2(dav->start(user, password, kind), qPrintable(dav->error()));
            m_servers[kind] = std::move(dav);
        }
    }

    void init()
    {
        for (auto &[kind, dav] : m_servers)
            dav->clearFolder();
        auto &overlays = kv::Overlays::instance();
        // A snackbar left by an earlier run could be mistaken for the one wrongPassword() checks.
        // The limit of 100 keeps the loop from hanging if one stays visible.
        for (int i = 0; i < 100 && overlays.snackbarVisible(); ++i)
            overlays.dismissSnackbar();
    }

    // A backup to an empty server, then a restore of a newer file: one challenge per run,
    // every later request signed without one.
    void backupAndRestore_data() { addKinds(); }
    void backupAndRestore()
    {
        QFETCH(Kind, kind);
        WebDavTestServer &dav = server(kind);
        const kv::DateTime date(QDateTime(QDate(2024, 5, 1), QTime(18, 30, 5, 123), Qt::LocalTime));
        const std::vector<Server> mine{makeServer(QStringLiteral("one"), date), makeServer(QStringLiteral("two"), date)};

        const SyncReport up = sync(client(kind), mine);
        QCOMPARE(up.outcome, SyncOutcome::FirstUpload);
        QCOMPARE(up.message, QStringLiteral("Sync 2 items"));
        QCOMPARE(dav.readFile(backup), encodeServerBackup(mine));
        // Log entries read method, path, status and user, with "-" for an unsigned request, as in
        // "PUT /dav/kavul/backup.json 201 digest-user".
        const QString signedIn = u' ' + user;
        // Polls, since an entry may reach the log after the client has its response. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QTRY_COMPARE_WITH_TIMEOUT(dav.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207" + signedIn,
                                                  "MKCOL /dav/kavul/ 201" + signedIn,
                                                  "PROPFIND /dav/kavul/ 207" + signedIn,
                                                  "PUT /dav/kavul/backup.json 201" + signedIn}),
                                  logWait);

        // Someone else's newer backup comes back.
        const std::vector<Server> theirs{makeServer(QStringLiteral("theirs"), date)};
        // Whole seconds, because HTTP dates carry no fraction and the date is compared exactly
        // below. A minute ago is still far later than the 2024 date of the local servers, so the
        // file wins.
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        QVERIFY(dav.putFile(backup, encodeServerBackup(theirs), fileTime));
        // Drops the upload's entries, so the list below covers the restore alone. It has no MKCOL,
        // as the folder now exists.
        dav.clearLog();
        std::optional<std::vector<Server>> downloaded;
        const SyncReport down = sync(client(kind), mine, &downloaded);
        QCOMPARE(down.outcome, SyncOutcome::Download);
        QCOMPARE(down.message, QStringLiteral("Download 1 items"));
        QVERIFY(downloaded);
        QCOMPARE(downloaded->size(), std::size_t(1));
        QCOMPARE(downloaded->front().name, QStringLiteral("theirs"));
        // The restored server carries the file's modification time, not the 2024 date it was
        // encoded with.
        QCOMPARE(downloaded->front().date, std::optional(kv::DateTime(fileTime.toLocalTime())));
        QTRY_COMPARE_WITH_TIMEOUT(dav.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207" + signedIn,
                                                  "PROPFIND /dav/kavul/ 207" + signedIn,
                                                  "GET /dav/kavul/backup.json 200" + signedIn}),
                                  logWait);
    }

    // Names that need percent-encoding: the signed "uri" must be the request line's own.
    void encodedNames_data() { addKinds(); }
    void encodedNames()
    {
        QFETCH(Kind, kind);
        auto dav = client(kind);
        // Left raw, "#" would start a fragment and "?" a query, cutting the path short; they must
        // travel as %23 and %3F, and the space as %20.
        const QString folder = QStringLiteral("备份 #1");
        const QString file = folder + QStringLiteral("/服务器 列表?.json");
        runTask(dav->mkdir(folder));
        runTask(dav->write(file, QByteArrayLiteral("[]")));
        // Read through the test server, not the client, so a name encoded wrongly but consistently
        // in both directions would still be noticed.
        QCOMPARE(server(kind).readFile(file), QByteArrayLiteral("[]"));
        const auto entries = runTask(dav->readDir(folder));
        // A PROPFIND on a folder also reports the folder itself; one entry means it was left out.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("服务器 列表?.json"));
        QCOMPARE(runTask(dav->read(file)), QByteArrayLiteral("[]"));
    }

    void wrongPassword_data() { addKinds(); }
    void wrongPassword()
    {
        QFETCH(Kind, kind);
        const SyncReport report = sync(client(kind, QStringLiteral("not-the-password")), {});
        QCOMPARE(report.outcome, SyncOutcome::Failed);
        QCOMPARE(report.title, QStringLiteral("Sync failed"));
        QCOMPARE(report.message, QStringLiteral("PROPFIND %1: 401 Unauthorized: the user name or password was not accepted")
                                     .arg(server(kind).url().toString()));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), report.message);
        QVERIFY(!report.message.contains(u"not-the-password"));
        // Asked once, answered once, refused: no second guess.
        QTRY_COMPARE_WITH_TIMEOUT(server(kind).requests().size(), 2, logWait);
        // The refusal comes at the first PROPFIND, so the sync never gets as far as creating the
        // folder.
        QVERIFY(!QFileInfo::exists(server(kind).filePath(QStringLiteral("kavul"))));
    }

    // An address typed without "http://" fails before any request, naming what was typed.
    void missingScheme_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("host and path") << "127.0.0.1:%1/dav/" << "127.0.0.1:%1/dav";
        QTest::newRow("host name") << "localhost:%1/dav" << "localhost:%1/dav";
        // The user name and password are both replaced by "***" in the message, while host, port
        // and path stay readable.
        QTest::newRow("credentials in it") << "digest-user:Dig3st-Pa55word@127.0.0.1:%1/dav/" << "***@127.0.0.1:%1/dav";
    }
    void missingScheme()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        WebDavTestServer &dav = server(Kind::ApacheDigestMd5);
        const QString port = QString::number(dav.port());
        // As the settings store it: the folder's slash added.
        QString stored = typed.arg(port);
        if (!stored.endsWith(u'/'))
            stored += u'/';
        const SyncReport report = sync(webdavClientOf(WebdavAccount{stored, user, password}), {});
        QCOMPARE(report.outcome, SyncOutcome::Failed);
        QCOMPARE(report.message, QStringLiteral("The WebDAV address \"%1\" does not begin with http:// or https://")
                                     .arg(shown.arg(port)));
        QVERIFY(!report.message.contains(password));
        // Nothing reached the server: a request sent after it is the first the log holds.
        QCOMPARE(errorOf(client(Kind::ApacheDigestMd5)->readDir(QString())), QString());
        // These two entries are a single readDir(): the unsigned try and its signed repeat.
        // Anything sent by the failed sync would stand before them.
        QTRY_COMPARE(dav.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 " + user}));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it,
// below this line.
QTEST_MAIN(TestWebDavDigest)
#include "tst_webdav_digest.moc"
