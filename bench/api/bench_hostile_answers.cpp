// What hostile answers cost the UI thread: a sign-in answered with deep nesting, with 50 MB
// and with a body that stalls; a library list nested deep, of 50 MB and of 15 MB (within
// the limit); a home page's 13 lists of 5 MB at once. For each:
// WebDAV answers of 300 MB, of 200,000 entries, a 200 MB backup and a dripping listing. For
// each: the outcome, the longest time the UI thread did not get to its timer (target: 100 ms),
// and the resident memory before, at its peak and after (target: back near the start). The fake server
// runs on a thread of its own, so only the client's work lands on the UI thread.
//
//   bench/bench_hostile_answers
#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "api/emby_api.h"
#include "api/server_api.h"
#include "util/webdav_client.h"
#include "util/webdav_helper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <malloc.h>

#include <cstdio>
#include <functional>

namespace {

// Repeats one 75-byte film until the body reaches `bytes`, then closes the array. For 50,000,000
// that makes 666,667 items after the 10-byte opening, while TotalRecordCount stays 1 whatever the
// size.
QByteArray largeList(qint64 bytes)
{
    QByteArray body = R"({"Items":[)";
    const QByteArray item = R"({"Name":"padding padding padding padding padding","Id":"1","Type":"Movie"},)";
    // The loop stops at the first size not below `bytes`, so it overshoots by less than one item;
    // this room spares the body any reallocation while it grows.
    body.reserve(bytes + item.size());
    while (body.size() < bytes)
        body += item;
    // Drops the comma after the last item, without which the array would not be valid JSON. The
    // last byte goes unconditionally, so `bytes` must be large enough for at least one item.
    body.chop(1);
    return body + R"(],"TotalRecordCount":1})";
}

// A PROPFIND answer listing `entries` files under /dav/kavul/, the first "backup.json" with
// a modification time in the future.
QByteArray listing(const QByteArray &folder, int entries)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:">)";
    xml += "<d:response><d:href>" + folder + "</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
           "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    // Names are appended straight to `folder`, which therefore has to end in a slash. With 0
    // entries the answer holds the folder alone, and with 1 it also holds backup.json. Every file
    // is given the same date and a length of 10.
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = i == 0 ? QByteArray("backup.json") : "file-" + QByteArray::number(i) + ".json";
        xml += "<d:response><d:href>" + folder + name + "</d:href><d:propstat><d:prop><d:resourcetype/>"
               "<d:getlastmodified>Fri, 01 Jan 2100 00:00:00 GMT</d:getlastmodified><d:getcontentlength>10"
               "</d:getcontentlength></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    return xml + "</d:multistatus>";
}

// Well-formed JSON of about 400 KB: the brackets balance, so what makes it hostile is its 200,000
// levels of arrays, not its size or a syntax error.
QByteArray deep()
{
    return R"({"Items":)" + QByteArray(200000, '[') + QByteArray(200000, ']') + R"(,"TotalRecordCount":1})";
}

// The peak resident memory since the last resetPeak().
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel writes the line as a label, blanks, a number and "kB". Cutting the six
        // characters of the label and trimming leaves the number as the first field. Zero stands
        // for a figure that could not be read.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void resetPeak()
{
    // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size. If the
    // file cannot be opened nothing is reported, and the next peak still includes everything since
    // the last reset.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

long residentKiB()
{
    // Hands freed heap pages back to the system first, so the figure shows what is still held and
    // not what the allocator keeps for reuse.
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, taken here as 4 KiB each: 1,200 pages give 4,800
    // KiB.
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// A fake server answering every request with `answer`, or set up by a function, on its own
// thread.
class ServerThread : public QThread
{
public:
    using Setup = std::function<void(kvtest::FakeEmbyServer &)>;
    explicit ServerThread(kvtest::FakeResponse answer)
        : m_setup([answer = std::move(answer)](kvtest::FakeEmbyServer &server) { server.setFallback(answer); })
    {
    }
    explicit ServerThread(Setup setup) : m_setup(std::move(setup)) {}
    quint16 port() const { return m_port; }
    // Blocks until run() has set the server up and stored its port. port() is 0 before that, so
    // callers build their addresses after begin().
    void begin()
    {
        start();
        m_ready.acquire();
    }

protected:
    void run() override
    {
        // Created inside run() so that the server belongs to this thread and is served by the
        // event loop below, not by the UI thread.
        kvtest::FakeEmbyServer server;
        server.start();
        // Runs on the server's thread before begin() returns, so a large answer built here is
        // already in memory when the caller takes its "before" figure.
        m_setup(server);
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    Setup m_setup;
    QSemaphore m_ready;
    quint16 m_port{0};
};

struct Figures
{
    QString outcome;
    qint64 longestGapMs{0};
    qint64 elapsedMs{0};
};

// Runs the task while a 5 ms timer ticks on the same thread. Work that holds the thread delays the
// next tick, and the longest interval between ticks is the gap: ticks at 5 and 10 ms and then at
// 130 ms give 120. An idle thread shows about 5, not 0.
template<class T>
Figures measure(QCoro::Task<T> task)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.restart());
    });
    tick.start();
    auto outcome = kvtest::runTask(std::move(task), 120000);
    tick.stop();
    // Counts the stretch after the last tick too, or a task that blocks the thread right up to its
    // end would hide that gap.
    longest = std::max(longest, since.elapsed());
    Figures figures;
    figures.outcome = !outcome.finished() ? outcome.error : QStringLiteral("read");
    // Only int and QString results are printed with their value; other types, and tasks without a
    // result, show just "read". A task that did not finish shows its error.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, QString>) {
        if (outcome.finished())
            figures.outcome = QStringLiteral("read: ") + QVariant::fromValue(*outcome.value).toString();
    }
    figures.longestGapMs = longest;
    figures.elapsedMs = clock.elapsed();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    kvtest::registerPrefs(home.path());

    struct Case
    {
        const char *name;
        kvtest::FakeResponse answer;
        bool signIn;
    };
    kvtest::FakeResponse stalled = kvtest::FakeResponse::json(R"({"AccessToken":"t","User":{"Id":"u"}})");
    stalled.stallAt = 5;
    const Case cases[] = {
        {"sign-in, deep nesting", kvtest::FakeResponse::json(deep()), true},
        {"sign-in, 50 MB", kvtest::FakeResponse::json(largeList(50'000'000)), true},
        {"sign-in, stalled body (2 s stall limit)", stalled, true},
        {"library, deep nesting", kvtest::FakeResponse::json(deep()), false},
        {"library, 50 MB list", kvtest::FakeResponse::json(largeList(50'000'000)), false},
        {"library, 15 MB list", kvtest::FakeResponse::json(largeList(15'000'000)), false},
    };
    // Eight digits and " KiB" fill the 12 columns of the memory headings, so keep these widths in
    // step with the heading line. The flush shows each row as soon as its case is done, even
    // through a pipe.
    auto row = [](const char *name, const Figures &figures, long before, long peak, long after) {
        std::printf("%-42s %8lld %9lld %8ld KiB %8ld KiB %8ld KiB  %s\n", name,
                    static_cast<long long>(figures.longestGapMs), static_cast<long long>(figures.elapsedMs), before, peak,
                    after, qPrintable(figures.outcome));
        std::fflush(stdout);
    };

    std::printf("%-42s %8s %9s %12s %12s %12s  %s\n", "case", "gap ms", "total ms", "RSS before", "RSS peak",
                "RSS after", "outcome");
    for (const Case &c : cases) {
        ServerThread server(c.answer);
        server.begin();
        Server site;
        site.scheme = QStringLiteral("http");
        site.host = QStringLiteral("127.0.0.1");
        site.port = server.port();
        site.username = QStringLiteral("alice");
        site.userId = QStringLiteral("u1");
        site.token = QStringLiteral("t");
        // Keep this order: residentKiB() trims the heap before the peak is reset, so memory freed
        // by the previous case does not count towards this one's peak.
        const long before = residentKiB();
        resetPeak();
        Figures figures;
        {
            if (c.signIn) {
                ServerAPI api;
                api.onInit();
                // Applies to all three sign-in cases; the label of the stalled one quotes this
                // limit.
                api.setStallTimeout(2000);
                figures = measure(api.authorize(site));
            } else {
                EmbyAPI api;
                api.onInit();
                api.setBaseURL(site);
                figures = measure(api.getViews(true));
            }
            // Let the pool threads finish releasing what they read.
            QThread::msleep(300);
            QCoreApplication::processEvents();
        }
        const long peak = peakKiB();
        const long after = residentKiB();
        std::printf("%-42s %8lld %9lld %8ld KiB %8ld KiB %8ld KiB  %s\n", c.name,
                    static_cast<long long>(figures.longestGapMs), static_cast<long long>(figures.elapsedMs), before, peak,
                    after, qPrintable(figures.outcome));
        std::fflush(stdout);
        // The server is stopped only after the "after" figure, so what it holds counts on both
        // sides. It must have ended before the loop destroys it, as Qt aborts when a running
        // QThread is destroyed.
        server.quit();
        server.wait();
    }

    // WebDAV: a 300 MB file, listings of 200,000 and of 10,000 entries, a sync whose backup is
    // 200 MB, and a listing that drips in a byte every 200 ms (5 s whole-answer time-out).
    {
        kvtest::FakeResponse big = kvtest::FakeResponse::text({});
        big.generatedBytes = 300LL << 20;
        // At one byte every 200 ms the 400 bytes would take 80 s. Data keeps arriving, so it is
        // the limit on the whole answer, not one on silence, that has to end it.
        kvtest::FakeResponse drip = kvtest::FakeResponse::text(QByteArray(400, ' '), 207);
        drip.dripBytes = 1;
        drip.dripIntervalMs = 200;
        const struct
        {
            const char *name;
            ServerThread::Setup setup;
            int call; // 0: read, 1: list, 2: sync
        } dav[] = {
            {"WebDAV GET, 300 MB", [big](kvtest::FakeEmbyServer &s) { s.setFallback(big); }, 0},
            {"WebDAV listing, 200,000 entries",
             [](kvtest::FakeEmbyServer &s) { s.setFallback(kvtest::FakeResponse::text(listing("/dav/", 200'000), 207)); }, 1},
            {"WebDAV listing, 10,000 entries",
             [](kvtest::FakeEmbyServer &s) { s.setFallback(kvtest::FakeResponse::text(listing("/dav/", 10'000), 207)); }, 1},
            {"WebDAV sync, 200 MB backup",
             [big](kvtest::FakeEmbyServer &s) {
                 // The root listing has no files; its closing tag is replaced by an entry for
                 // /dav/kavul/ and the tag again, so the sync finds its folder already there.
                 s.on("PROPFIND", "/dav/", kvtest::FakeResponse::text(
                     listing("/dav/", 0).replace("</d:multistatus>",
                                                 "<d:response><d:href>/dav/kavul/</d:href><d:propstat><d:prop>"
                                                 "<d:resourcetype><d:collection/></d:resourcetype></d:prop>"
                                                 "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                                                 "</d:multistatus>"), 207));
                 s.on("PROPFIND", "/dav/kavul/", kvtest::FakeResponse::text(listing("/dav/kavul/", 1), 207));
                 // The listing above declares 10 bytes for this file, so the client cannot learn
                 // the real size from it.
                 s.on("GET", "/dav/kavul/backup.json", big);
             }, 2},
            {"WebDAV listing dripping", [drip](kvtest::FakeEmbyServer &s) { s.setFallback(drip); }, 1},
        };
        for (const auto &c : dav) {
            ServerThread server(c.setup);
            server.begin();
            const long before = residentKiB();
            resetPeak();
            Figures figures;
            {
                // Held by pointer because the sync case gives the client away; `client` is empty
                // after that. The other cases keep it until the block ends, before the "after"
                // figure.
                auto client = std::make_unique<WebDavClient>(
                    QUrl(QStringLiteral("http://127.0.0.1:%1/dav/").arg(server.port())), QStringLiteral("u"),
                    QStringLiteral("bench-password"));
                // Holds for every WebDAV case, not just the dripping one, so a large answer is
                // also cut off if it takes longer than this.
                client->setWholeTimeout(std::chrono::seconds(5));
                if (c.call == 0) {
                    figures = measure(client->read(QStringLiteral("big.bin")));
                } else if (c.call == 1) {
                    // Turns the listing into its entry count, a type measure() can print. The
                    // client is a parameter and not a capture, because a coroutine's captures live
                    // in the lambda object, not in its frame.
                    auto count = [](WebDavClient &dav) -> QCoro::Task<int> {
                        co_return int((co_await dav.readDir(QString())).size());
                    };
                    figures = measure(count(*client));
                } else {
                    auto sync = [](std::unique_ptr<WebDavClient> dav) -> QCoro::Task<QString> {
                        const SyncReport report = co_await syncServers(std::move(dav), {}, {});
                        co_return report.message;
                    };
                    figures = measure(sync(std::move(client)));
                }
                QThread::msleep(300);
                QCoreApplication::processEvents();
            }
            row(c.name, figures, before, peakKiB(), residentKiB());
            server.quit();
            server.wait();
        }
    }

    // The home page of a server with 13 libraries, each answering its latest items with a
    // 5 MB list at once.
    {
        constexpr int kLibraries = 13;
        QByteArray list = "[";
        const QByteArray item = R"({"Name":"padding padding padding padding padding","Id":"1","Type":"Movie"},)";
        while (list.size() < 5'000'000)
            list += item;
        list.chop(1);
        list += ']';
        auto server = std::make_unique<ServerThread>(kvtest::FakeResponse::json(list));
        // Gives up main's share of the bytes, so that the "before" figure does not depend on a
        // copy kept here.
        list.clear();
        server->begin();
        Server site;
        site.scheme = QStringLiteral("http");
        site.host = QStringLiteral("127.0.0.1");
        site.port = server->port();
        site.userId = QStringLiteral("u1");
        site.token = QStringLiteral("t");
        const long before = residentKiB();
        resetPeak();
        Figures figures;
        {
            EmbyAPI api;
            api.onInit();
            api.setBaseURL(site);
            // The rows stay, as the page keeps them; they go after the measured time.
            std::vector<std::vector<EmbyItem>> rows;
            auto all = [](EmbyAPI &client, std::vector<std::vector<EmbyItem>> &into) -> QCoro::Task<> {
                std::vector<QCoro::Task<ItemList>> pending;
                // A QCoro task starts running when it is called, so all 13 requests are under way
                // before the first is awaited. Awaiting them in the order they were made keeps
                // rows[i] the list of library i.
                for (int i = 0; i < kLibraries; ++i)
                    pending.push_back(client.getLastMedia(QString::number(i), true));
                for (auto &task : pending)
                    into.push_back(co_await std::move(task));
            };
            figures = measure(all(api, rows));
        }
        // Unlike in the cases above, the server goes before the "after" figure is read, so what it
        // held counts in "before" only.
        server->quit();
        server->wait();
        server.reset();
        QThread::msleep(300);
        QCoreApplication::processEvents();
        const long peak = peakKiB();
        const long after = residentKiB();
        std::printf("%-42s %8lld %9lld %8ld KiB %8ld KiB %8ld KiB  %s\n", "home, 13 lists of 5 MB at once",
                    static_cast<long long>(figures.longestGapMs), static_cast<long long>(figures.elapsedMs), before, peak,
                    after, qPrintable(figures.outcome));
    }
    return 0;
}
