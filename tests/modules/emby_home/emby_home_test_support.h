#pragma once

// What the home page tests share: the settings service on a store in a temporary home, a
// saved server that points at a fake Emby server, the route "/emby-home" opened with it,
// and the store file read back.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "bindings/emby_home_binding.h"
#include "controllers/emby_home_controller.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace embyhometest {

inline const QString kUserId = QStringLiteral("user-1");
inline const QByteArray kUserPath = "/emby/Users/user-1";

using kvtest::registerPrefs;
using kvtest::useEnglish;
using kvtest::drainSnackbars;

inline Server serverAt(const QString &host, quint16 port, const QString &remark = QStringLiteral("Living room"))
{
    Server s;
    s.id = QStringLiteral("srv1");
    s.name = QStringLiteral("Emby at home");
    s.remark = remark;
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = QStringLiteral("alice");
    s.password = QStringLiteral("pw-SECRET");
    s.userId = kUserId;
    s.token = QStringLiteral("tok-SECRET");
    s.serverKey = encodeServerRemark(s);
    return s;
}

// Saves the servers, selects the first and writes the store.
inline void storeServers(PrefsService *prefs, const std::vector<Server> &servers)
{
    kv::Json list = kv::Json::array();
    for (const auto &s : servers)
        list.push_back(s.toJson());
    prefs->setServers(std::move(list));
    prefs->setSelected(servers.empty() ? QString() : servers.front().serverKey.value_or(QString()));
    kvtest::runTask(prefs->save());
}

// The store file as JSON, once every requested write is on disk.
inline kv::Json storeFile(PrefsService *prefs)
{
    kvtest::runTask(prefs->storage()->flush());
    QFile file(prefs->storage()->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return kv::Json();
    return kv::parse(file.readAll());
}

inline kv::Json storedServer(PrefsService *prefs, int index = 0)
{
    const kv::Json json = storeFile(prefs);
    if (!json.contains("servers") || !json["servers"].is_array() || int(json["servers"].size()) <= index)
        return kv::Json();
    return json["servers"][size_t(index)];
}

inline QStringList texts(const kv::Json &list)
{
    QStringList out;
    if (!list.is_array())
        return {QStringLiteral("<not a list>")};
    for (const auto &v : list)
        out << (v.is_string() ? kv::toQString(v.get<std::string>()) : QStringLiteral("<?>"));
    return out;
}

// Names of the cached libraries of `key` in the store file, each with its children's ids.
inline QStringList cachedLibraries(PrefsService *prefs, const QString &key)
{
    const kv::Json json = storeFile(prefs);
    const std::string k = key.toStdString();
    if (!json.contains("homeData") || !json["homeData"].contains(k))
        return {QStringLiteral("<no entry>")};
    QStringList out;
    for (const auto &library : json["homeData"][k]) {
        QStringList children;
        if (library.contains("Children"))
            for (const auto &child : library["Children"])
                children << kv::toQString(child["Id"].get<std::string>());
        out << kv::toQString(library["Id"].get<std::string>()) + QLatin1Char(':') + children.join(QLatin1Char(','));
    }
    return out;
}

inline QStringList idsOf(const std::vector<EmbyItem> &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.Id.value_or(QStringLiteral("<none>"));
    return ids;
}

inline QString stateOf(const EmbyHomeController *controller)
{
    return APIStates::toString(controller->apiState());
}

inline QStringList childIds(const EmbyItem &library)
{
    return idsOf(library.Children);
}

// Views: Films (movies), Music (dropped), Shows (tvshows), Playlists (dropped), Mixed (no
// type). Each library's latest items are "<id>-1" and "<id>-2".
inline void serveHome(kvtest::FakeEmbyServer &fake, int latestDelayMs = 0)
{
    fake.on("GET", kUserPath + "/Views", kvtest::FakeResponse::fixture(QStringLiteral("views.json")));
    fake.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::fixture(QStringLiteral("resume.json")));
    fake.on("GET", kUserPath + "/Items/Latest", [latestDelayMs](const kvtest::RecordedRequest &request) {
        const QString parent = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("ParentId"));
        const QByteArray p = parent.toUtf8();
        auto response = kvtest::FakeResponse::json(
            "[{\"Name\":\"first of " + p + "\",\"Id\":\"" + p + "-1\",\"Type\":\"Movie\","
            "\"ProductionYear\":2021,\"CommunityRating\":7.46,\"ImageTags\":{\"Primary\":\"t1\"}},"
            "{\"Name\":\"second of " + p + "\",\"Id\":\"" + p + "-2\",\"Type\":\"Movie\","
            "\"UserData\":{\"PlayedPercentage\":40.0},\"ImageTags\":{\"Primary\":\"t2\"}}]");
        response.delayMs = latestDelayMs;
        return response;
    });
    fake.on("POST", kUserPath + "/Items/*", kvtest::FakeResponse::empty(204));
}

inline kv::RouteDef homeRoute()
{
    return {QStringLiteral("/emby-home"), std::make_shared<EmbyHomeBinding>(),
            QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_home/views/emby_home_view.qml")), kv::Transition::None, {}};
}

// Waits until the controller's load has ended: its state leaves loading. Call it once the
// load has started.
template<class Controller>
bool waitLoadEnded(const Controller *controller, int timeoutMs = 10000)
{
    return QTest::qWaitFor([controller] { return controller->apiState() != APIState::loading; }, timeoutMs);
}

// Opens "/emby-home" with the server (or no argument) and makes its controller, as the
// page's first lookup does. Waits for the first load when there is a server.
inline EmbyHomeController *openHome(const std::optional<Server> &server, bool waitForLoad = true)
{
    QVariantMap arguments;
    if (server)
        arguments.insert(QStringLiteral("server"), QVariant::fromValue(*server));
    if (!kv::Router::instance().toNamed(QStringLiteral("emby-home"), {}, arguments))
        return nullptr;
    auto *controller = kv::Registry::instance().find<EmbyHomeController>();
    // A load from the cache has already ended here.
    if (waitForLoad && server && !waitLoadEnded(controller))
        return nullptr;
    return controller;
}

template<class T>
bool finish(QCoro::Task<T> task)
{
    return kvtest::runTask(std::move(task)).finished();
}

} // namespace embyhometest
