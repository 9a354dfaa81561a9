// Store write costs with a large store: 500 servers (credentials protected) and 200
// home-data entries. Measures the UI thread's share of one key write and the time of one
// whole write, each against writing the same bytes with a plain file write, in one run.
// Exits 1 when a ratio reaches the limit.

#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using kv::Json;

namespace {

// Upper bound on a row's median divided by the plain-write median. The comparison is strict, so a
// ratio of exactly 2.0 already fails.
constexpr double kLimit = 2.0;
// Each round adds one sample to each of the five series.
constexpr int kRounds = 60;

// The content depends only on the index, so two calls give equal lists. The list the rounds copy
// therefore starts out the same as the one stored during set-up.
Json makeServers()
{
    Json list = Json::array();
    for (int i = 0; i < 500; ++i) {
        list.push_back(Json{{"id", "id" + std::to_string(i)},
                            {"name", "Server " + std::to_string(i)},
                            {"version", "4.8.0.0"},
                            {"remark", "remark " + std::to_string(i)},
                            {"host", "host" + std::to_string(i) + ".example.com"},
                            {"port", 8096},
                            {"scheme", "https"},
                            {"username", "user" + std::to_string(i)},
                            {"password", "password-" + std::to_string(i)},
                            {"userId", "0123456789abcdef0123456789abcdef"},
                            {"token", "fedcba9876543210fedcba9876543210"},
                            {"logo", "https://logo.example.com/" + std::to_string(i) + ".png"},
                            {"imageTag", "tag"},
                            {"date", "2024-05-01T18:30:05.123456"},
                            {"showLibraryIds", Json::array({"1", "2", "3"})},
                            {"sortLibraryIds", Json::array({"3", "2", "1"})},
                            {"mirrors", Json::array({Json{{"id", "bWlycm9y"},
                                                          {"remark", "lan"},
                                                          {"scheme", "http"},
                                                          {"host", "10.0.0." + std::to_string(i % 250)},
                                                          {"port", 8096},
                                                          {"isVisible", nullptr},
                                                          {"isDefault", true}}})}});
    }
    return list;
}

// Only Name and Id depend on n: 3 gives "Item 3" and Id "100003". The rest is constant, so items
// stay nearly equal in size.
Json makeItem(int n)
{
    return Json{{"Name", "Item " + std::to_string(n)},
                {"Id", std::to_string(100000 + n)},
                {"Type", "Movie"},
                {"ProductionYear", 2020},
                {"RunTimeTicks", 72000000000LL},
                {"CommunityRating", 7.5},
                {"ImageTags", Json{{"Primary", "abcdef0123456789"}}},
                {"UserData", Json{{"Played", false}, {"IsFavorite", true}, {"PlaybackPositionTicks", 0}}},
                {"Overview", "A fairly long overview text of an item that the home page shows under its card."}};
}

// Makes up the bulk of the store: 200 keys with 5 libraries of 8 children each, so 200 * 5 * (1 +
// 8) = 9000 items.
Json makeHomeData()
{
    Json home = Json::object();
    for (int s = 0; s < 200; ++s) {
        Json libraries = Json::array();
        for (int l = 0; l < 5; ++l) {
            Json library = makeItem(l);
            library["Children"] = Json::array();
            // Children are numbered from l * 100, so library 2 holds items 200 to 207.
            for (int c = 0; c < 8; ++c)
                library["Children"].push_back(makeItem(l * 100 + c));
            libraries.push_back(std::move(library));
        }
        home["key" + std::to_string(s)] = std::move(libraries);
    }
    return home;
}

// Takes a copy, so sorting leaves the caller's samples in round order. The vector must not be
// empty. With an even count it gives the upper of the two middle values: index 30 of 60.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The count is a running total, not a number of further writes, so callers add to a total read
// before they wrote. Sleeps between events instead of spinning, so it needs an event to arrive
// after the total has moved.
void waitForWrite(kv::Store &store, quint64 count)
{
    while (store.writesDone() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Writes the bytes with a plain file write: open, write, flush to disk, close.
double plainWrite(const QString &path, const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    // Hands QFile's own buffer to the system first; the sync that follows covers only what the
    // descriptor has received.
    file.flush();
    ::fdatasync(file.handle());
    file.close();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first so that it is destroyed last, after the store and the application object that
    // may still use the folder.
    QTemporaryDir home;
    // Set before the application object and the store exist, so that standard paths looked up
    // later resolve inside the temporary folder and not in the user's own.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);

    kv::Store store(QStringLiteral("pelto"));
    store.setSecretFields({{"servers", "password"}, {"servers", "token"}, {"webdavPassword", ""}});
    QCoro::waitFor(store.open());
    store.write("servers", makeServers());
    store.write("homeData", makeHomeData());
    store.write("webdavPassword", "dav-password");
    // Waits for the set-up writes, so that the file read next holds them and the first round does
    // not pay for them.
    QCoro::waitFor(store.flush());
    // Read once after set-up: every plain write uses this same content, credentials in their
    // stored form included.
    const QByteArray bytes = [&] {
        QFile file(store.filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QString plainPath = home.filePath(QStringLiteral("plain.json"));

    std::vector<double> uiSmall, uiServers, wholeSmall, wholeServers, plain;
    // Built once, outside the timed parts.
    const Json servers = makeServers();
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;

        // A small key: the UI thread sets it and hands the write over at the end of the turn.
        const quint64 done = store.writesDone();
        timer.start();
        // The value differs in each round, so no write repeats what is already stored.
        store.write("selected", "key" + std::to_string(i));
        // Delivers the store's queued calls now, inside the timed span. Otherwise the handover
        // would run in the wait below and be missing from the UI thread's sample.
        QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
        uiSmall.push_back(timer.nsecsElapsed() / 1e6);
        // The timer keeps running, so the whole-write time includes the UI thread's share.
        waitForWrite(store, done + 1);
        wholeSmall.push_back(timer.nsecsElapsed() / 1e6);
        QCoro::waitFor(store.flush()); // the backup is not part of a write's time

        // The server list, whose credentials are protected anew.
        Json list = servers;
        // Changes one entry of a fresh copy, before the timer restarts, so that copying the list
        // is not measured. Round 7 changes entry 7, while entry 6 goes back to its first remark.
        list[std::size_t(i % 500)]["remark"] = "changed " + std::to_string(i);
        timer.restart();
        store.write("servers", std::move(list));
        QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
        uiServers.push_back(timer.nsecsElapsed() / 1e6);
        // Two writes since the total was read: the small key and this one. It relies on the flush
        // in between not adding to the total.
        waitForWrite(store, done + 2);
        wholeServers.push_back(timer.nsecsElapsed() / 1e6);
        QCoro::waitFor(store.flush()); // the backup is not part of a write's time

        // Taken in every round, so that a change in disk load during the run affects both sides of
        // the ratio.
        plain.push_back(plainWrite(plainPath, bytes));
    }

    const double plainMs = median(plain);
    struct Row
    {
        const char *name;
        double ms;
    };
    const Row rows[] = {{"UI thread per key write (small key)", median(uiSmall)},
                        {"UI thread per key write (servers)", median(uiServers)},
                        {"whole write (small key changed)", median(wholeSmall)},
                        {"whole write (servers changed)", median(wholeServers)}};
    std::printf("store: %.2f MiB, plain write of the same bytes (with flush to disk): %.3f ms\n",
                bytes.size() / 1048576.0, plainMs);
    bool ok = true;
    for (const auto &row : rows) {
        // With a plain write of 10 ms, a row of 15 ms gives 1.50 and passes, while 20 ms gives
        // 2.00 and fails.
        const double ratio = row.ms / plainMs;
        std::printf("%-40s %8.3f ms  ratio %.2f\n", row.name, row.ms, ratio);
        // Does not stop at the first failure, so every row is still printed.
        ok = ok && ratio < kLimit;
    }
    std::printf("%s (limit %.1f)\n", ok ? "PASS" : "FAIL", kLimit);
    return ok ? 0 : 1;
}
