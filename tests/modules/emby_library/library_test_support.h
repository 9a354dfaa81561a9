#pragma once

// What the library and item-list tests share: a generated library on the fake Emby server
// (items "item-0", "item-1", ... paged by StartIndex and Limit), the query of each item
// request, and a process-wide library client as the home page would have registered.

#include "emby_home_test_support.h"

#include "api/emby_api.h"
#include "components/models/paged_list_model.h"
#include "router/router.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace librarytest {

using namespace embyhometest;

inline const QByteArray kItemsPath = kUserPath + "/Items";

inline QByteArray itemsPage(int start, int count, qint64 total, const QByteArray &prefix = "item-")
{
    QByteArray items;
    for (int i = start; i < start + count; ++i) {
        if (!items.isEmpty())
            items += ',';
        const QByteArray n = QByteArray::number(i);
        items += "{\"Name\":\"Item " + n + "\",\"Id\":\"" + prefix + n + "\",\"Type\":\"Movie\","
                 "\"ProductionYear\":2000,\"ImageTags\":{\"Primary\":\"t" + n + "\"}}";
    }
    return "{\"Items\":[" + items + "],\"TotalRecordCount\":" + QByteArray::number(total) + "}";
}

inline QUrlQuery queryOf(const kvtest::RecordedRequest &request)
{
    return QUrlQuery(QString::fromUtf8(request.query()));
}

inline QString value(const kvtest::RecordedRequest &request, const char *key)
{
    return queryOf(request).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// A library of `size` items; `total` is what each answer reports (the size when negative).
// Collections ("BoxSet") and the favourites of one type are answered from the fixtures.
inline void serveLibrary(kvtest::FakeEmbyServer &fake, int size, qint64 total = -1, int delayMs = 0)
{
    fake.on("GET", kItemsPath, [=](const kvtest::RecordedRequest &request) {
        if (value(request, "IncludeItemTypes") == QLatin1String("BoxSet"))
            return kvtest::FakeResponse::fixture(QStringLiteral("library_collections.json"));
        const QString types = value(request, "IncludeItemTypes");
        if (value(request, "Filters") == QLatin1String("IsFavorite") && types != QLatin1String("Series,Movie,Video")
            && types != QLatin1String("Series,Movie"))
            return kvtest::FakeResponse::fixture(QStringLiteral("library_favorites.json"));
        const int start = value(request, "StartIndex").toInt();
        const int limit = value(request, "Limit").toInt();
        const int count = qBound(0, size - start, limit);
        auto response = kvtest::FakeResponse::json(itemsPage(start, count, total < 0 ? size : total));
        response.delayMs = delayMs;
        return response;
    });
    fake.on("GET", "/emby/Genres", kvtest::FakeResponse::fixture(QStringLiteral("library_genres.json")));
}

// Two item sets told apart by one query key: requests whose `key` equals `value` get
// `matching` items named `matchingPrefix`N, the others `others` items named `otherPrefix`N.
inline void serveTwoSets(kvtest::FakeEmbyServer &fake, const char *key, const QString &value, int matching,
                         const QByteArray &matchingPrefix, int others, const QByteArray &otherPrefix)
{
    fake.on("GET", kItemsPath, [=](const kvtest::RecordedRequest &request) {
        const bool match = librarytest::value(request, key) == value;
        const int size = match ? matching : others;
        const int start = librarytest::value(request, "StartIndex").toInt();
        const int count = qBound(0, size - start, librarytest::value(request, "Limit").toInt());
        return kvtest::FakeResponse::json(itemsPage(start, count, size, match ? matchingPrefix : otherPrefix));
    });
}

inline QList<kvtest::RecordedRequest> itemRequests(const kvtest::FakeEmbyServer &fake)
{
    return fake.requestsTo(kItemsPath);
}

// The StartIndex of each item request, in order.
inline QStringList startIndexes(const kvtest::FakeEmbyServer &fake)
{
    QStringList out;
    for (const auto &r : itemRequests(fake))
        out << value(r, "StartIndex");
    return out;
}

// The library client of the process, bound later by the controllers.
inline EmbyAPI *registerLibraryClient()
{
    auto &registry = kv::Registry::instance();
    if (auto *api = registry.tryFind<EmbyAPI>())
        return api;
    return registry.put(new EmbyAPI);
}

// Requests pages until the paging stops (complete, empty or failed) or `limit` requests.
inline void pageToEnd(PagedListModel *paging, int limit = 20)
{
    for (int i = 0; i < limit; ++i) {
        if (paging->status() != PagedListModel::LoadingFirstPage && paging->status() != PagedListModel::Ongoing)
            return;
        paging->requestNextPage();
        QTRY_VERIFY_WITH_TIMEOUT(!paging->isLoading(), 10000);
    }
}

inline kv::RouteDef stubRoute(const char *name)
{
    return {QString::fromLatin1(name), nullptr, QUrl(QStringLiteral("qrc:/none.qml")), kv::Transition::Standard, {}};
}

// The set-up the library page's and the item list's controller tests share: a store in a
// temporary home, the fake server as the current server with a library of 75 items, and
// the router on "/home" before each test; the store flushed before the home goes.
class LibraryControllerFixture : public QObject
{
    Q_OBJECT

protected:
    // `registerClient`: a library client is registered up front, as the home page would.
    LibraryControllerFixture(QList<kv::RouteDef> routes, bool registerClient)
        : m_routes(std::move(routes))
        , m_registerClient(registerClient)
    {
    }

    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        if (m_registerClient)
            registerLibraryClient();
        QVERIFY(m_emby.start());
        router.setRoutes(m_routes);
    }

    void init()
    {
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        serveLibrary(m_emby, 75);
        storeServers(m_prefs, {server()});
        drainSnackbars();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    void cleanup()
    {
        router.reset();
        QCoreApplication::processEvents();
    }

    // The store's worker stops with its service, before the temporary home goes.
    void cleanupTestCase()
    {
        kvtest::runTask(m_prefs->storage()->flush());
        kv::Registry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QList<kv::RouteDef> m_routes;
    bool m_registerClient;
};

} // namespace librarytest
