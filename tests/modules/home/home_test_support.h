#pragma once

// What the server-list tests share: the settings service on a store in a temporary home,
// a scheduler and a sync runner the tests drive by hand, and the store file read back.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "task_runner.h"

#include "api/server_api.h"
#include "controllers/home_controller.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace hometest {

using kvtest::drainSnackbars;
using kvtest::registerPrefs;
using kvtest::useEnglish;

// The "servers" list as the store file holds it, once every requested write is on disk.
inline kv::Json storedServers(PrefsService *prefs)
{
    runTask(prefs->storage()->flush());
    QFile file(prefs->storage()->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return kv::Json();
    const kv::Json json = kv::parse(file.readAll());
    const auto it = json.find("servers");
    return it == json.end() ? kv::Json() : *it;
}

inline QStringList storedRemarks(PrefsService *prefs)
{
    QStringList remarks;
    const kv::Json list = storedServers(prefs);
    if (!list.is_array())
        return {QStringLiteral("<no list>")};
    for (const auto &entry : list)
        remarks << (entry["remark"].is_string() ? kv::toQString(entry["remark"].get<std::string>()) : QStringLiteral("<null>"));
    return remarks;
}

// The remarks of the list the next start reads: a store of its own opened on the files.
inline QStringList remarksAtNextStart(PrefsService *prefs)
{
    runTask(prefs->storage()->flush());
    kv::Store next(QStringLiteral("pelto"));
    next.setFolder(QFileInfo(prefs->storage()->filePath()).absolutePath());
    runTask(next.open());
    QStringList remarks;
    for (const auto &entry : next.read("servers"))
        remarks << (entry["remark"].is_string() ? kv::toQString(entry["remark"].get<std::string>()) : QStringLiteral("<null>"));
    return remarks;
}

inline QStringList remarksOf(const std::vector<Server> &servers)
{
    QStringList remarks;
    for (const auto &s : servers)
        remarks << s.remark.value_or(QStringLiteral("<null>"));
    return remarks;
}

inline Server server(const QString &remark, const QString &host, const QString &user = QStringLiteral("alice"),
                     int port = 8096)
{
    Server s;
    s.id = QStringLiteral("srv-") + remark;
    s.name = QStringLiteral("name of ") + remark;
    s.remark = remark;
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = user;
    s.password = QStringLiteral("pw");
    s.token = QStringLiteral("tok");
    s.serverKey = encodeServerRemark(s);
    return s;
}

inline kv::Json toJsonList(const std::vector<Server> &servers)
{
    kv::Json list = kv::Json::array();
    for (const auto &s : servers)
        list.push_back(s.toJson());
    return list;
}

// Keeps the delayed tasks until the test runs them.
class FakeScheduler : public SyncScheduler
{
public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        delays.push_back(delay);
        tasks.push_back(std::move(task));
    }
    int pending() const { return int(tasks.size()); }
    void runAll()
    {
        auto due = std::move(tasks);
        tasks.clear();
        for (auto &task : due)
            task();
    }

    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> tasks;
};

// Records each sync the controller starts; optionally hands it a downloaded list.
class FakeSync
{
public:
    struct Call
    {
        bool hasClient{false};
        QString baseUrl;
        std::vector<Server> servers;
        int threshold{0};
        SyncDownloadHandler onChange;
    };

    HomeController::SyncRunner runner()
    {
        return [this](std::unique_ptr<WebDavClient> client, std::vector<Server> servers, SyncDownloadHandler onChange,
                      int threshold) { return run(this, std::move(client), std::move(servers), std::move(onChange), threshold); };
    }

    std::vector<Call> calls;
    std::optional<std::vector<Server>> download; // given to onChange at once when set
    SyncOutcome outcome{SyncOutcome::NoNeed};

private:
    static QCoro::Task<SyncReport> run(FakeSync *self, std::unique_ptr<WebDavClient> client,
                                       std::vector<Server> servers, SyncDownloadHandler onChange, int threshold)
    {
        Call call;
        call.hasClient = client != nullptr;
        call.baseUrl = client ? client->baseUrl().toString() : QString();
        call.servers = servers;
        call.threshold = threshold;
        call.onChange = onChange;
        self->calls.push_back(call);
        if (self->download && onChange)
            co_await onChange(*self->download);
        SyncReport report;
        report.outcome = self->outcome;
        report.servers = std::move(servers);
        co_return report;
    }
};

// Answers of a signed-in Emby server: the fixtures auth.json and system_info.json.
inline void serveSignIn(kvtest::FakeEmbyServer &fake)
{
    fake.on("POST", "/emby/Users/AuthenticateByName", kvtest::FakeResponse::fixture(QStringLiteral("auth.json")));
    fake.on("GET", "/emby/System/Info/Public", kvtest::FakeResponse::fixture(QStringLiteral("system_info.json")));
}

inline QString sourceDir()
{
    return qEnvironmentVariable("KAVUL_SOURCE_DIR");
}

// The world of a server-list controller test: the settings store in a temporary home, a
// server client, the fake Emby server, and a scheduler and sync runner driven by hand. A
// test class derives from it, calls startServerList() from initTestCase and
// resetServerList() from init.
class ServerListTest : public QObject
{
protected:
    bool startServerList()
    {
        if (!m_home.isValid())
            return false;
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        return m_emby.start();
    }

    // An empty store, a new scheduler and sync runner, no requests, no snackbars.
    void resetServerList()
    {
        runTask(m_prefs->erase());
        m_scheduler = std::make_shared<FakeScheduler>();
        m_sync = FakeSync();
        m_emby.clearRequests();
        drainSnackbars();
    }

    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    std::unique_ptr<ServerAPI> m_api;
    kvtest::FakeEmbyServer m_emby;
    std::shared_ptr<FakeScheduler> m_scheduler;
    FakeSync m_sync;
};

} // namespace hometest
