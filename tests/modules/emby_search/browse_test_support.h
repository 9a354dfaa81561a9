#pragma once

// What the tests of the search, person and favourites pages share: the settings service on
// a store in a temporary home, saved servers pointing at fake Emby servers, and the
// headless view of the router (view_test_support.h).

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"
#include "view_test_support.h"

#include "generated/translations.h"
#include "i18n/translations.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <vector>

namespace browsetest {

inline const QString kUserId = QStringLiteral("user-1");
inline const QByteArray kUserPath = "/emby/Users/user-1";

using kvtest::registerPrefs;
using kvtest::useEnglish;
using kvtest::drainSnackbars;
using kvtest::modulePage;
using kvtest::stubRoute;
using kvtest::ViewHarness;

inline Server serverAt(const QString &host, quint16 port, const QString &remark = QStringLiteral("Living room"),
                       const QString &user = QStringLiteral("alice"))
{
    Server s;
    s.id = QStringLiteral("srv-") + remark;
    s.name = QStringLiteral("Emby ") + remark;
    s.remark = remark;
    s.scheme = QStringLiteral("http");
    s.host = host;
    s.port = port;
    s.username = user;
    s.password = QStringLiteral("pw-SECRET");
    s.userId = kUserId;
    s.token = QStringLiteral("tok-") + remark;
    s.serverKey = encodeServerRemark(s);
    return s;
}

inline Server serverOf(const kvtest::FakeEmbyServer &fake, const QString &remark = QStringLiteral("Living room"))
{
    return serverAt(fake.host(), fake.port(), remark);
}

// Saves the servers, selects the one at `selected` (none when out of range) and writes the store.
inline void storeServers(PrefsService *prefs, const std::vector<Server> &servers, int selected = 0)
{
    kv::Json list = kv::Json::array();
    for (const auto &s : servers)
        list.push_back(s.toJson());
    prefs->setServers(std::move(list));
    const bool inRange = selected >= 0 && selected < int(servers.size());
    prefs->setSelected(inRange ? servers[size_t(selected)].serverKey.value_or(QString()) : QString());
    kvtest::runTask(prefs->save());
}

inline QStringList idsOf(const std::vector<EmbyItem> &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.Id.value_or(QStringLiteral("<none>"));
    return ids;
}

// A query value as the client form-encoded it ("+" for a blank).
inline QString queryValue(const kvtest::RecordedRequest &request, const QString &key)
{
    QByteArray query = request.query();
    query.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace browsetest
