/*
 * Runs the backup sync against a local WebDAV server and checks the outcome, the snackbar, the
 * stored bytes and the requests made. run() awaits syncServers and catches the list handed to the
 * download callback. The stored file's modification time is weighed against the newest date in the
 * local list, so tests set the one and derive the other from it. The server, its request log and
 * the snackbar queue are shared by the tests, and init() empties them before each one. The
 * translations must be loaded first, because the texts are compared in English.
 */
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "util/webdav_helper.h"

#include "fake_emby_server.h"
#include "task_runner.h"
#include "webdav_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString user = QStringLiteral("sync-user");
const QString password = QStringLiteral("Sync-Pa55word");
// Relative to the served folder; it appears in the request log as /dav/kavul/backup.json.
const QString backup = QStringLiteral("kavul/backup.json");

// Fills the fields the backup needs and leaves the others unset, which the JSON then shows as
// null. The key is computed last because it is built from the server itself; a test that changes a
// field afterwards has to compute it again, as nonAsciiRoundTrip does.
Server makeServer(const QString &name, const std::optional<kv::DateTime> &date, const QString &host = QStringLiteral("10.0.0.1"))
{
    Server s;
    s.id = QStringLiteral("id-") + name;
    s.name = name;
    s.remark = name;
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = 8096;
    s.username = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.token = QStringLiteral("tok");
    s.date = date;
    s.serverKey = encodeServerRemark(s);
    return s;
}

// Dates in the backup carry no zone, so both sides of a comparison are kept in local time.
kv::DateTime local(const QDateTime &t)
{
    return kv::DateTime(t.toLocalTime());
}

// Midnight in local time, not the UTC instant, so it is written as 1970-01-01T00:00:00.000 in
// whatever zone the test runs. A server without a date gets this one in a sync.
kv::DateTime epoch()
{
    return kv::DateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
}

// Dismissing one snackbar can bring up the next in the queue, hence the loop. The bound of 100
// keeps a snackbar that will not go from hanging the run.
void drainSnackbars()
{
    auto &overlays = kv::Overlays::instance();
    for (int i = 0; i < 100 && overlays.snackbarVisible(); ++i)
        overlays.dismissSnackbar();
}

} // namespace

class TestSyncServers : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept running; between tests just its folder and its log are
    // reset.
    WebDavTestServer m_server;
    // Whole seconds: the listing reports the modification time to the second.
    QDateTime m_fileTime;

    // The 2 second time-out makes a stuck request fail its test soon. The password can be replaced
    // to provoke a 401.
    std::unique_ptr<WebDavClient> client(const QString &pass = password)
    {
        auto c = std::make_unique<WebDavClient>(m_server.url(), user, pass);
        c->setTimeout(2s);
        return c;
    }

    // Folder and log are reset together: tests compare the complete list of requests, and whether
    // MKCOL is in it depends on which folders exist.
    void resetFolder()
    {
        QDir(m_server.davDir()).removeRecursively();
        QDir().mkpath(m_server.davDir());
        m_server.clearLog();
    }

    struct Run
    {
        SyncReport report;
        // Unset means that the callback was not called, which differs from a call with an empty
        // list.
        std::optional<std::vector<Server>> downloaded;
    };

    // Without a client of its own a test gets the default one. runTask returns after the sync has
    // ended, so the callback can safely store into the local result by reference, and an exception
    // from the sync would be rethrown here and fail the test.
    Run run(std::vector<Server> servers, int threshold = 10, std::unique_ptr<WebDavClient> c = {})
    {
        Run result;
        result.report = runTask(syncServers(c ? std::move(c) : client(), std::move(servers),
                                            [&](std::vector<Server> list) -> QCoro::Task<> {
                                                result.downloaded = std::move(list);
                                                co_return;
                                            },
                                            threshold));
        return result;
    }

private slots:
    void initTestCase()
    {
        // The titles and messages in the reports and snackbars go through these tables; without a
        // fixed locale they would depend on the machine.
        kv::Translations::instance().setTables(AppTranslation::translations());
        kv::Translations::instance().setFallbackLocale(QStringLiteral("en_US"));
        kv::Translations::instance().setLocale(QStringLiteral("en_US"));
        QVERIFY2(m_server.start(user, password), qPrintable(m_server.error()));
        // Two hours back, so a file written during a test can be told from one that was left
        // alone. The milliseconds are dropped to match what the listing can report.
        m_fileTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 7200);
    }

    // Snackbars left by the previous test would otherwise still be showing, and the title checks
    // would read the wrong one.
    void init()
    {
        resetFolder();
        drainSnackbars();
    }

    void noFolderMakesItAndUploads()
    {
        // The 123 milliseconds must come through unchanged in the JSON.
        const kv::DateTime d(QDateTime(QDate(2024, 5, 1), QTime(18, 30, 5, 123), Qt::LocalTime));
        std::vector<Server> list{makeServer(QStringLiteral("one"), d), makeServer(QStringLiteral("two"), std::nullopt, QStringLiteral("h2"))};
        const Run r = run(list);

        QCOMPARE(r.report.outcome, SyncOutcome::FirstUpload);
        QCOMPARE(r.report.title, QStringLiteral("Sync success"));
        QCOMPARE(r.report.message, QStringLiteral("Sync 2 items"));
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync success"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Sync 2 items"));
        QVERIFY(!r.downloaded);
        // The first request goes out without credentials and gets a 401; the client repeats it
        // with them and sends them from then on. MKCOL appears because the folder is missing, and
        // the new folder is then listed before the PUT. The log is polled because it may be
        // complete slightly after the client has returned.
        QTRY_COMPARE(m_server.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 sync-user", "MKCOL /dav/kavul/ 201 sync-user",
                                                   "PROPFIND /dav/kavul/ 207 sync-user",
                                                   "PUT /dav/kavul/backup.json 201 sync-user"}));
        QTRY_VERIFY(m_server.contentTypes().contains(QStringLiteral("PUT /dav/kavul/backup.json application/json")));

        // Compared byte for byte: the order of the keys, the missing spaces and the nulls for
        // unset values are all part of the format. The server key is not written, and the second
        // entry carries the filled-in epoch date.
        const QByteArray expected =
            R"([{"id":"id-one","name":"one","version":null,"remark":"one","host":"10.0.0.1","port":8096,)"
            R"("scheme":"http","username":"admin","password":"pw","userId":null,"token":"tok","logo":null,)"
            R"("imageTag":null,"date":"2024-05-01T18:30:05.123","showLibraryIds":null,"sortLibraryIds":null,"mirrors":null},)"
            R"({"id":"id-two","name":"two","version":null,"remark":"two","host":"h2","port":8096,)"
            R"("scheme":"http","username":"admin","password":"pw","userId":null,"token":"tok","logo":null,)"
            R"("imageTag":null,"date":"1970-01-01T00:00:00.000","showLibraryIds":null,"sortLibraryIds":null,"mirrors":null}])";
        QCOMPARE(m_server.readFile(backup), expected);
        // The dateless server keeps its filled-in date.
        QCOMPARE(r.report.servers.size(), std::size_t(2));
        QCOMPARE(r.report.servers[1].date, std::optional(epoch()));
    }

    void emptyListUploadsEmptyArray()
    {
        // Another file makes the folder exist without a backup in it, which still counts as a
        // first upload.
        QVERIFY(m_server.putFile(QStringLiteral("kavul/other.txt"), "x"));
        const Run r = run({});
        QCOMPARE(r.report.outcome, SyncOutcome::FirstUpload);
        QCOMPARE(r.report.message, QStringLiteral("Sync 0 items"));
        QCOMPARE(m_server.readFile(backup), QByteArrayLiteral("[]"));
        // The folder existed: no MKCOL.
        QTRY_COMPARE(m_server.requests(), (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 sync-user", "PROPFIND /dav/kavul/ 207 sync-user",
                                                   "PUT /dav/kavul/backup.json 201 sync-user"}));
    }

    // The difference is cut to whole seconds toward zero and then falls into one of three ranges:
    // at least the threshold downloads, below zero uploads, and anything between needs nothing. So
    // 9900 ms becomes 9 and stays under 10, while -900 ms becomes 0 and does not upload. With a
    // threshold of 0 an equal time already downloads.
    void threshold_data()
    {
        QTest::addColumn<qint64>("offsetMs"); // file time minus the newest local date
        QTest::addColumn<int>("threshold");
        QTest::addColumn<SyncOutcome>("outcome");

        QTest::newRow("5 s newer, threshold 10") << qint64(5000) << 10 << SyncOutcome::NoNeed;
        QTest::newRow("9.9 s newer truncates to 9") << qint64(9900) << 10 << SyncOutcome::NoNeed;
        QTest::newRow("exactly 10 s newer") << qint64(10000) << 10 << SyncOutcome::Download;
        QTest::newRow("an hour newer") << qint64(3600000) << 10 << SyncOutcome::Download;
        QTest::newRow("same second") << qint64(0) << 10 << SyncOutcome::NoNeed;
        QTest::newRow("0.5 s older counts as 0") << qint64(-500) << 10 << SyncOutcome::NoNeed;
        QTest::newRow("0.9 s older counts as 0") << qint64(-900) << 10 << SyncOutcome::NoNeed;
        QTest::newRow("1 s older") << qint64(-1000) << 10 << SyncOutcome::Upload;
        QTest::newRow("a day older") << qint64(-86400000) << 10 << SyncOutcome::Upload;
        QTest::newRow("threshold 0, same second") << qint64(0) << 0 << SyncOutcome::Download;
        QTest::newRow("threshold 60, 59 s newer") << qint64(59000) << 60 << SyncOutcome::NoNeed;
    }

    void threshold()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(int, threshold);
        QFETCH(SyncOutcome, outcome);

        // The entry inside the backup is dated 1970 in every row, yet the outcomes differ: what
        // counts is the file's modification time, not the dates it contains.
        const std::vector<Server> remoteList{makeServer(QStringLiteral("remote"), epoch(), QStringLiteral("r1"))};
        const QByteArray remoteBytes = encodeServerBackup(remoteList);
        QVERIFY(m_server.putFile(backup, remoteBytes, m_fileTime));

        // Turns the offset round: with 5000 the newest local date lies 5 seconds before the file
        // time, with -1000 one second after it.
        const kv::DateTime newest = local(m_fileTime.addMSecs(-offsetMs));
        // The newest server stands between an older one and one without a date, so the result
        // depends on the maximum being found and not on the position in the list.
        std::vector<Server> list{makeServer(QStringLiteral("older"), local(m_fileTime.addDays(-30))),
                                 makeServer(QStringLiteral("newest"), newest, QStringLiteral("h2")),
                                 makeServer(QStringLiteral("dateless"), std::nullopt, QStringLiteral("h3"))};
        const Run r = run(list, threshold);

        QCOMPARE(r.report.outcome, outcome);
        // These three requests are common to all outcomes; a download adds a GET, an upload adds a
        // PUT, and NoNeed adds nothing.
        QStringList expected{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 sync-user", "PROPFIND /dav/kavul/ 207 sync-user"};
        switch (outcome) {
        case SyncOutcome::Download: {
            expected << "GET /dav/kavul/backup.json 200 sync-user";
            QCOMPARE(r.report.title, QStringLiteral(" Download success"));
            QCOMPARE(r.report.message, QStringLiteral("Download 1 items"));
            QVERIFY(r.downloaded);
            QCOMPARE(r.downloaded->size(), std::size_t(1));
            const Server &got = r.downloaded->front();
            QCOMPARE(got.name, std::optional(QStringLiteral("remote")));
            // The key is not part of the backup, so it has to be computed again for each server
            // that is read.
            QCOMPARE(got.serverKey, std::optional(encodeServerRemark(got)));
            // The date becomes the file's time and not the 1970 date stored in the entry. This is
            // what keeps the next run from downloading again.
            QCOMPARE(got.date, std::optional(local(m_fileTime)));
            QCOMPARE(m_server.readFile(backup), remoteBytes);
            QTRY_VERIFY(m_server.contentTypes().contains(QStringLiteral("GET /dav/kavul/backup.json application/json")));
            break;
        }
        case SyncOutcome::NoNeed:
            QCOMPARE(r.report.title, QStringLiteral("Sync no need"));
            QCOMPARE(r.report.message, QStringLiteral("Date is uptodate"));
            QVERIFY(!r.downloaded);
            QCOMPARE(m_server.readFile(backup), remoteBytes);
            break;
        case SyncOutcome::Upload: {
            // 204 and not 201, because an existing file is replaced.
            expected << "PUT /dav/kavul/backup.json 204 sync-user";
            QCOMPARE(r.report.title, QStringLiteral("Upload success"));
            QCOMPARE(r.report.message, QStringLiteral("Upload 3 items"));
            QVERIFY(!r.downloaded);
            // What is sent equals the local list except for the dateless server, which is written
            // with the epoch date.
            std::vector<Server> sent = list;
            sent[2].date = epoch();
            QCOMPARE(m_server.readFile(backup), encodeServerBackup(sent));
            break;
        }
        default:
            QFAIL("unexpected row");
        }
        // Compares the whole log, so an extra request fails the test as much as a missing one.
        QTRY_COMPARE(m_server.requests(), expected);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), r.report.title);
    }

    // With no local server there is no date to weigh, and the backup is taken over.
    void emptyLocalListDownloads()
    {
        const std::vector<Server> remoteList{makeServer(QStringLiteral("a"), epoch()), makeServer(QStringLiteral("b"), epoch(), QStringLiteral("h2"))};
        QVERIFY(m_server.putFile(backup, encodeServerBackup(remoteList), m_fileTime));
        const Run r = run({});
        QCOMPARE(r.report.outcome, SyncOutcome::Download);
        QVERIFY(r.downloaded);
        QCOMPARE(r.downloaded->size(), std::size_t(2));
    }

    void downloadThenNoNeed()
    {
        const std::vector<Server> remoteList{makeServer(QStringLiteral("a"), epoch())};
        QVERIFY(m_server.putFile(backup, encodeServerBackup(remoteList), m_fileTime));
        // The local server is a day older than the file, far beyond the threshold of 10 seconds.
        const Run first = run({makeServer(QStringLiteral("mine"), local(m_fileTime.addDays(-1)))});
        QCOMPARE(first.report.outcome, SyncOutcome::Download);
        // The downloaded servers carry the file's time, so the difference is now 0 and nothing
        // needs to be done.
        const Run second = run(*first.downloaded);
        QCOMPARE(second.report.outcome, SyncOutcome::NoNeed);
    }

    // The rows fail at different depths: the type of the whole document, its syntax, its encoding,
    // the type of an entry, the type of a field and the text of a date.
    void badBackup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("an object") << QByteArray(R"({"servers":[]})");
        QTest::newRow("bad JSON") << QByteArray(R"([{"id":)");
        QTest::newRow("not UTF-8") << QByteArray("[{\"name\":\"\xff\xfe\"}]");
        QTest::newRow("a number entry") << QByteArray("[1]");
        QTest::newRow("wrong type in an entry") << QByteArray(R"([{"id":"x","port":"8096"}])");
        QTest::newRow("bad date") << QByteArray(R"([{"id":"x","date":"yesterday"}])");
    }

    void badBackup()
    {
        QFETCH(QByteArray, content);
        QVERIFY(m_server.putFile(backup, content, m_fileTime));
        // The local date is a day older than the file, so the sync does try to download and has to
        // read the bad content.
        const Run r = run({makeServer(QStringLiteral("mine"), local(m_fileTime.addDays(-1)))});
        QCOMPARE(r.report.outcome, SyncOutcome::Failed);
        QCOMPARE(r.report.title, QStringLiteral("Sync failed"));
        QVERIFY2(r.report.message.contains(u"backup.json"), qPrintable(r.report.message));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), r.report.message);
        QVERIFY(!r.downloaded);
        QCOMPARE(m_server.readFile(backup), content);
        // Content and time both unchanged: a backup that cannot be read must not be replaced by
        // the local list.
        QCOMPARE(m_server.modified(backup), m_fileTime);
        QVERIFY(!m_server.requests().join(u'\n').contains(u"PUT"));
    }

    // The expected text is a part of the message that names the reason; it is searched without
    // regard to case.
    void unreachable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "password" << "401";
        QTest::newRow("closed port") << "closed" << "refused";
        QTest::newRow("never answers") << "silent" << "no answer";
    }

    void unreachable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTcpServer silent;
        // Accepted connections are kept open and never answered, so the client runs into its
        // time-out and is not cut off earlier.
        QList<QTcpSocket *> held;
        std::unique_ptr<WebDavClient> c;
        if (kind == u"password") {
            c = client(QStringLiteral("not-the-password"));
        } else {
            quint16 port = closedLocalPort();
            if (kind == u"silent") {
                QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
                connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });
                port = silent.serverPort();
            }
            QUrl url(QStringLiteral("http://127.0.0.1:%1/dav/").arg(port));
            // Here the credentials travel in the URL and the constructor gets none. If an error
            // message quoted the URL as it is, the password check below would catch it.
            url.setUserName(user);
            url.setPassword(password);
            c = std::make_unique<WebDavClient>(url, QString(), QString());
            c->setTimeout(500ms);
        }
        QElapsedTimer clock;
        clock.start();
        const Run r = run({makeServer(QStringLiteral("mine"), std::nullopt)}, 10, std::move(c));
        QCOMPARE(r.report.outcome, SyncOutcome::Failed);
        QVERIFY2(r.report.message.contains(expected, Qt::CaseInsensitive), qPrintable(r.report.message));
        QVERIFY(!r.report.message.contains(password));
        QVERIFY(!r.report.message.contains(u"not-the-password"));
        // A generous limit against the client's time-outs of 2 seconds and 500 ms; it shows that
        // the run ends by itself.
        QVERIFY(clock.elapsed() < 10000);
        // Failing before the folder was listed leaves the dates alone.
        QCOMPARE(r.report.servers.front().date, std::nullopt);
    }

    // A backup far larger than any list of servers is refused with a clear message, and the
    // local list stays as it is.
    void oversizedBackupIsRefused()
    {
        const std::vector<Server> mine{makeServer(QStringLiteral("mine"), epoch())};
        // Encoding a list of one gives the entry in square brackets; cutting one character from
        // each end leaves the bare entry, ready to be repeated.
        const QByteArray entry = encodeServerBackup({makeServer(QStringLiteral("theirs"), epoch())}).mid(1).chopped(1);
        QDir().mkpath(m_server.filePath(QStringLiteral("kavul")));
        QFile file(m_server.filePath(backup));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        // Builds a block of at least 1 MiB out of whole entries, each followed by a comma, so the
        // large file takes about 200 writes.
        while (chunk.size() < (1 << 20))
            chunk += entry + ',';
        file.write("[");
        for (qint64 written = 0; written < 200LL << 20; written += chunk.size())
            file.write(chunk);
        // The last entry has no comma, so the file is a valid JSON array of at least 200 MiB. Its
        // size is then the one reason to refuse it.
        file.write(entry + ']');
        // Far newer than the local date of 1970, so the sync chooses to download.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
        file.close();

        const Run r = run(mine);
        QCOMPARE(r.report.outcome, SyncOutcome::Failed);
        QVERIFY2(r.report.message.contains(u"kavul/backup.json: the answer is larger than 2 MiB"),
                 qPrintable(r.report.message));
        QVERIFY(!r.downloaded);
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync failed"));
        QVERIFY(!m_server.requests().join(u'\n').contains(u"PUT"));
        // Frees the space at once and does not leave it to the next init().
        QFile::remove(m_server.filePath(backup));
    }

    // A server that sends its listing a byte at a time ends the run at the whole-answer
    // time-out, with the reason.
    void drippingServerEndsTheRun()
    {
        kvtest::FakeEmbyServer peer;
        QVERIFY(peer.start());
        kvtest::FakeResponse listing = kvtest::FakeResponse::text(QByteArray(400, ' '), 207);
        // One byte every 200 ms for a body of 400 bytes would take 80 seconds, while data keeps
        // arriving all the time. A limit on silence alone might not end this, so the whole answer
        // has a limit of its own.
        listing.dripBytes = 1;
        listing.dripIntervalMs = 200;
        peer.setFallback(listing);
        auto c = std::make_unique<WebDavClient>(QUrl(peer.url(QStringLiteral("/dav/"))), user, password);
        c->setWholeTimeout(1500ms);
        QElapsedTimer clock;
        clock.start();
        const Run r = run({makeServer(QStringLiteral("mine"), std::nullopt)}, 10, std::move(c));
        // The limit lies above the 1.5 second time-out and far below the 80 seconds the full
        // answer would need.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.report.outcome, SyncOutcome::Failed);
        QVERIFY2(r.report.message.contains(u"the answer did not arrive within 1.5 s"), qPrintable(r.report.message));
    }

    void noClient()
    {
        // Without a client the sync reports invalid settings and still shows the snackbar. It gets
        // an empty list and an empty callback, so neither may be needed on this path.
        SyncReport report = runTask(syncServers(nullptr, {}, {}, 10));
        QCOMPARE(report.outcome, SyncOutcome::NoClient);
        QCOMPARE(report.title, QStringLiteral("Sync failed"));
        QCOMPARE(report.message, QStringLiteral("Sync setting is invalid"));
        QCOMPARE(kv::Overlays::instance().snackbarMessage(), QStringLiteral("Sync setting is invalid"));
    }

    void nonAsciiRoundTrip()
    {
        Server a = makeServer(QStringLiteral("家庭影院 🎬"), std::nullopt, QStringLiteral("媒体.example"));
        a.remark = QStringLiteral("Wohnzimmer – Ölçü \"quoted\"");
        a.password = QStringLiteral("密码\\/\n");
        // Remark and password were changed after makeServer computed the key.
        a.serverKey = encodeServerRemark(a);
        QCOMPARE(run({a}).report.outcome, SyncOutcome::FirstUpload);
        QVERIFY(m_server.readFile(backup).contains("家庭影院 🎬"));

        // Make the file newer than the local list, then read it back.
        QFile file(m_server.filePath(backup));
        // Setting the time needs an open file, and opening it for writing alone would truncate the
        // content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(m_fileTime, QFileDevice::FileModificationTime));
        file.close();
        const Run back = run({});
        QCOMPARE(back.report.outcome, SyncOutcome::Download);
        QVERIFY(back.downloaded);
        // The server that comes back differs from the one sent in two ways: its date is the file's
        // time, and the three lists that were unset return as set but empty ones.
        Server expected = a;
        expected.date = local(m_fileTime);
        expected.showLibraryIds.emplace();
        expected.sortLibraryIds.emplace();
        expected.mirrors.emplace();
        QCOMPARE(back.downloaded->front(), expected);
    }

    void runsStartedTogetherRunInTurn()
    {
        // Both lists are newer than anything remote: the first run makes the file, the
        // second finds it older and uploads over it.
        const kv::DateTime future = local(QDateTime::currentDateTime().addSecs(3600));
        // The date lies an hour ahead, so the file that the first run writes now is still older
        // than the list when the second run looks.
        std::vector<Server> list{makeServer(QStringLiteral("mine"), future)};
        std::vector<SyncReport> reports;
        // The lambdas are named variables because their coroutines use the captures after
        // suspending; they live until both reports are in. The download callback is empty, as
        // neither run should download.
        auto first = [&]() -> QCoro::Task<> { reports.push_back(co_await syncServers(client(), list, {}, 10)); };
        auto second = [&]() -> QCoro::Task<> { reports.push_back(co_await syncServers(client(), list, {}, 10)); };
        // Both are started before the event loop gets to run, so the second call arrives while the
        // first is still under way.
        auto a = first();
        auto b = second();
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), std::size_t(2), 20000);
        QCOMPARE(reports[0].outcome, SyncOutcome::FirstUpload);
        QCOMPARE(reports[1].outcome, SyncOutcome::Upload);
        // The requests of the two runs do not mix: the second starts after the first PUT. It has a
        // client of its own and so meets the 401 again, finds the folder already there, and
        // replaces the file with a 204.
        QTRY_COMPARE(m_server.requests(),
                 (QStringList{"PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 sync-user", "MKCOL /dav/kavul/ 201 sync-user",
                              "PROPFIND /dav/kavul/ 207 sync-user", "PUT /dav/kavul/backup.json 201 sync-user",
                              "PROPFIND /dav/ 401 -", "PROPFIND /dav/ 207 sync-user", "PROPFIND /dav/kavul/ 207 sync-user",
                              "PUT /dav/kavul/backup.json 204 sync-user"}));
        // Each run showed its own snackbar; the second waits in the queue.
        QCOMPARE(kv::Overlays::instance().snackbarTitle(), QStringLiteral("Sync success"));
        QCOMPARE(kv::Overlays::instance().queuedSnackbars(), 1);
    }
};

QTEST_MAIN(TestSyncServers)
#include "tst_sync_servers.moc"
