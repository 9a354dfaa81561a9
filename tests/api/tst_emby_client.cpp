// The frame the Emby clients share: addresses, headers, failures, 401, time-outs,
// redirects, TLS and answers that cannot be read.
#include "api_test_support.h"

#include "api/api_state.h"
#include "api/emby_api.h"
#include "api/play_api.h"
#include "api/search_across_servers.h"
#include "api/server_api.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/router.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

using kvtest::FakeEmbyServer;
using kvtest::FakeResponse;
using kvtest::runTask;
using namespace apitest;

namespace {

using HeaderMap = QMap<QByteArray, QByteArray>;

// Picks the call that headerSets makes. Both login kinds use ServerAPI, but they are separate rows
// because only the password change is expected to send the token.
enum class ClientKind { Library, Playback, LoginSignIn, LoginPasswordChange, SearchAcrossServers };

// The user id in the path must stay equal to kUserId, which serverAt puts into the server, or the
// fake server's answer would not be found.
const QByteArray kViewsPath = "/emby/Users/user-1/Views";

// Whether a list entry got its image addresses (persons have none).
bool imageOf(const EmbyItem &item)
{
    return item.ImagesCustom.has_value();
}
// The overload for persons lets the generic reader in listsKeepTheEntriesThatCanBeRead_data call
// imageOf on the entries of any page; the entry's type selects the right one.
bool imageOf(const Person &)
{
    return false;
}

} // namespace

// Test columns keep their values in a QVariant, so these types are declared as metatypes. The
// macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ClientKind)
Q_DECLARE_METATYPE(HeaderMap)
Q_DECLARE_METATYPE(FakeResponse)
using ReadList = std::function<QCoro::Task<std::pair<QStringList, LostEntries>>(EmbyAPI *)>;
// The alias is needed here: written out, the type has a comma between its template arguments,
// which the macro would take as a second argument.
Q_DECLARE_METATYPE(ReadList)

class TestEmbyClient : public QObject
{
    Q_OBJECT

private:
    // Deletes its directory when destroyed, so it is a member and outlives all the tests that use
    // the settings store inside it.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs once, before the first test. It fills the process-wide services that the tests share:
    // settings in the temporary home, the two texts the 401 notification shows, and the route
    // names the router tests push.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        registerPrefs(m_home.path());
        // unauthorized() compares the notification with these texts, so a change here has to be
        // made there as well.
        kv::Translations::instance().setTables(
            {{QStringLiteral("en_US"),
              {{QStringLiteral("Access_token_expired"), QStringLiteral("Access token expired")},
               {QStringLiteral("Plz_update_server"), QStringLiteral("Please update the server")}}}});
        kv::Translations::instance().setLocale(QStringLiteral("en_US"));
        QList<kv::RouteDef> routes;
        // Only names are given, because the tests look at the order of the stack and not at the
        // pages.
        for (const char *name : {"/home", "/emby-home", "/emby-library"}) {
            kv::RouteDef route;
            route.name = QString::fromLatin1(name);
            routes.append(route);
        }
        kv::Router::instance().setRoutes(routes);
    }

    // Runs after each row of each test, even a failed one. Overlays and router are singletons, so
    // a notification or page left behind would show up in the next row's checks.
    void cleanup()
    {
        kv::Overlays::instance().dismissSnackbar();
        kv::Router::instance().reset();
    }

    // Rows for baseAddress, which Qt Test finds by the "_data" suffix. Ports are spelled as
    // std::optional<int> because a streamed value has to have exactly its column's type.
    void baseAddress_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<std::optional<int>>("port");
        QTest::addColumn<QString>("expected");
        // Covers two rules at once: the host is lower-cased, and port 80 is dropped because it is
        // the default of http.
        QTest::newRow("http default port, host lower-cased")
            << "http" << "NAS" << std::optional<int>(80) << "http://nas";
        QTest::newRow("https own port") << "https" << "nas" << std::optional<int>(8920) << "https://nas:8920";
        QTest::newRow("https default port") << "https" << "nas" << std::optional<int>(443) << "https://nas";
        // 443 is the default of https only, so under http it has to stay in the address.
        QTest::newRow("http on 443 keeps it") << "http" << "nas" << std::optional<int>(443) << "http://nas:443";
        QTest::newRow("no port") << "http" << "Media.Example" << std::optional<int>() << "http://media.example";
        QTest::newRow("ip and port") << "http" << "192.168.1.10" << std::optional<int>(8096)
                                     << "http://192.168.1.10:8096";
        // The brackets keep the colons of the address apart from the one before the port.
        QTest::newRow("IPv6 literal") << "http" << "::1" << std::optional<int>(8096) << "http://[::1]:8096";
        QTest::newRow("IPv6 literal, default port") << "https" << "FD00::2" << std::optional<int>(443) << "https://[fd00::2]";
        // A host that cannot be parsed is not repaired: scheme, text and port are expected joined
        // as they are, with the port after the "/x".
        QTest::newRow("not a host: kept as written") << "http" << "nas/x" << std::optional<int>(8096) << "http://nas/x:8096";
    }

    // Checks the same expectation three ways: through the free function, through EmbyAPI and
    // through ServerAPI, so that the clients cannot drift away from baseUrlOf.
    void baseAddress()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(std::optional<int>, port);
        QFETCH(QString, expected);
        Server server;
        server.scheme = scheme;
        server.host = host;
        server.port = port;
        QCOMPARE(baseUrlOf(server), expected);

        auto api = makeClient<EmbyAPI>();
        // Before setBaseURL there is no address, which shows as an empty string and not as a
        // default host.
        QCOMPARE(api->baseUrl(), QString());
        api->setBaseURL(server);
        QCOMPARE(api->baseUrl(), expected);
        QVERIFY(api->site().has_value());
        // Built without onInit on purpose: the address must come from setBaseURL alone.
        ServerAPI login;
        login.setBaseURL(server);
        QCOMPARE(login.baseUrl(), expected);
    }

    // The expected sets use lower-case names and leave out the transport headers, as ownHeaders
    // does. The maps are compared whole, so an extra header fails a row just as a missing one
    // does.
    void headerSets_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::addColumn<HeaderMap>("expected");
        const QByteArray json = "application/json; charset=utf-8";
        const QByteArray auth = kAuthorization.toUtf8();
        const QByteArray token = kToken.toUtf8();
        QTest::newRow("library") << ClientKind::Library
                                 << HeaderMap{{"content-type", json},
                                              {"x-emby-authorization", auth},
                                              {"x-emby-token", token},
                                              {"accept", "*/*"},
                                              {"user-agent", "kavul"},
                                              {"x-emby-client", "kavul"}};
        QTest::newRow("playback") << ClientKind::Playback
                                  << HeaderMap{{"content-type", json},
                                               {"x-emby-authorization", auth},
                                               {"x-emby-token", token},
                                               {"accept", "*/*"},
                                               {"user-agent", "kavul"},
                                               {"x-emby-client", "kavul"}};
        // A sign-in has no token to send yet, even though the server passed to it holds one.
        // Neither login row expects an "accept" header, unlike the library and playback rows.
        QTest::newRow("login sign-in") << ClientKind::LoginSignIn
                                       << HeaderMap{{"content-type", json},
                                                    {"user-agent", "kavul"},
                                                    {"x-emby-authorization", auth},
                                                    {"x-emby-client", "kavul"}};
        QTest::newRow("login password change") << ClientKind::LoginPasswordChange
                                               << HeaderMap{{"content-type", json},
                                                            {"x-emby-token", token},
                                                            {"user-agent", "kavul"},
                                                            {"x-emby-authorization", auth},
                                                            {"x-emby-client", "kavul"}};
        // The library's own user agent is not ours, so it is left out of the comparison.
        QTest::newRow("search across servers") << ClientKind::SearchAcrossServers
                                               << HeaderMap{{"content-type", json},
                                                            {"x-emby-authorization", auth},
                                                            {"x-emby-token", token}};
    }

    // Makes one call of the given kind against a fake server that can answer them all, then
    // compares the headers that arrived. finished() is checked first, so a failed call is not
    // mistaken for a header difference.
    void headerSets()
    {
        QFETCH(ClientKind, kind);
        QFETCH(HeaderMap, expected);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        // All the routes are set up whatever the kind; the count of requests below makes sure that
        // only one was used.
        fake.on("GET", kViewsPath, FakeResponse::fixture("views.json"));
        fake.on("POST", "/emby/Users/AuthenticateByName", FakeResponse::fixture("auth.json"));
        fake.on("GET", "/emby/Users/user-1/Items", FakeResponse::fixture("search.json"));
        fake.on("POST", "/emby/Items/m1/PlaybackInfo", FakeResponse::fixture("playback_info.json"));
        fake.on("POST", "/emby/Users/user-1/Password", FakeResponse::empty(204));
        const Server server = serverAt(fake);

        switch (kind) {
        case ClientKind::Library: {
            auto api = makeClient<EmbyAPI>();
            api->setBaseURL(server);
            QVERIFY(runTask(api->getViews()).finished());
            break;
        }
        case ClientKind::Playback: {
            auto api = makeClient<PlayAPI>();
            api->setBaseURL(server);
            QVERIFY(runTask(api->getPlaybackInfo(QStringLiteral("m1"))).finished());
            break;
        }
        case ClientKind::LoginSignIn: {
            auto api = makeClient<ServerAPI>();
            QVERIFY(runTask(api->authorize(server)).finished());
            break;
        }
        case ClientKind::LoginPasswordChange: {
            auto api = makeClient<ServerAPI>();
            QVERIFY(runTask(api->changePassword(server, QStringLiteral("new"))).finished());
            break;
        }
        case ClientKind::SearchAcrossServers: {
            // The search hands out its results as a stream, so this coroutine reads it to the end
            // and returns the number of events. The servers come in as a by-value parameter, not
            // as a capture, so they live in the coroutine's own frame.
            auto drain = [](std::vector<Server> servers) -> QCoro::Task<int> {
                int events = 0;
                auto results = searchItemByServer(std::move(servers), QStringLiteral("x"));
                QCORO_FOREACH(const ServerSearchEvent &event, results) {
                    Q_UNUSED(event);
                    ++events;
                }
                co_return events;
            };
            // One server is expected to give two events, although it receives a single request.
            QCOMPARE(runTask(drain({server})).value, 2);
            break;
        }
        }

        // Exactly one request, so that lastRequest() is the one under test and no side request
        // goes unnoticed.
        QCOMPARE(fake.requests().size(), 1);
        const auto request = fake.lastRequest();
        HeaderMap headers = ownHeaders(request);
        // The other kinds set their own user agent. Here the value belongs to the library and may
        // change with it, so it is checked only for not being ours and then removed before the
        // comparison.
        if (kind == ClientKind::SearchAcrossServers) {
            QVERIFY(headers.value("user-agent") != "kavul");
            headers.remove("user-agent");
        }
        QCOMPARE(headers, expected);
    }

    // A stored authorization value replaces the default, read as each request is built.
    void storedAuthorizationIsSent()
    {
        // One client sends both requests, and the stored value changes only after setBaseURL. A
        // client that read the value once, at set-up or when bound, would send the same header
        // twice and fail.
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", kViewsPath, FakeResponse::fixture("views.json"));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        auto *store = kv::Registry::instance().find<PrefsService>()->storage();
        const QByteArray stored = "Emby UserId=null,Client=kavul,Device=Linux,DeviceId=box-7,Version=v1.0.0";
        store->write("embyToken", stored.toStdString());
        QVERIFY(runTask(api->getViews()).finished());
        // Brings the default back for the second request, and also for later tests, which share
        // this store and expect kAuthorization.
        store->remove("embyToken");
        QVERIFY(runTask(api->getViews()).finished());
        QCOMPARE(fake.requests().size(), 2);
        QCOMPARE(fake.requests()[0].header("x-emby-authorization"), stored);
        QCOMPARE(fake.requests()[1].header("x-emby-authorization"), kAuthorization.toUtf8());
    }

    // The same refused request with and without throwErrors, the option by which a caller chooses
    // between an exception and an empty page.
    void errorStatus_data()
    {
        QTest::addColumn<bool>("throwErrors");
        QTest::newRow("empty result") << false;
        QTest::newRow("throwErrors") << true;
    }

    // Shows what a 500 turns into for each kind of result: an empty page, an empty list, an empty
    // optional, or an exception where there is no value to give.
    void errorStatus()
    {
        QFETCH(bool, throwErrors);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/emby/Users/user-1/Items", FakeResponse::json(R"({"error":"boom"})", 500));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        const auto outcome = runTask(api->getItems({}, {.throwErrors = throwErrors}));
        // With throwErrors the text is a fixed one; the "boom" in the answer's body is not passed
        // on.
        if (throwErrors) {
            QVERIFY(outcome.threw);
            QCOMPARE(outcome.error, QStringLiteral("fetch data failed"));
        } else {
            QVERIFY(outcome.finished());
            QCOMPARE(outcome.value->total, 0);
            QVERIFY(outcome.value->items.empty());
        }
        // Every other kind of result gives its own empty value.
        fake.setFallback(FakeResponse::json("{}", 500));
        // The value of an outcome is itself an optional around the result. For the next two calls
        // the result is an optional too, so value->has_value() asks the inner one: the task
        // finished, but with nothing in it.
        QVERIFY(runTask(api->getResumeMedia()).value->empty());
        QVERIFY(!runTask(api->getMedia(QStringLiteral("m1"))).value->has_value());
        QVERIFY(!runTask(api->toggleFavorite(QStringLiteral("m1"), true)).value->has_value());
        // Hiding from the resume row has no value to give: a refusal fails it, with the reason.
        const auto hidden = runTask(api->hideFromResume(QStringLiteral("m1")));
        QVERIFY(hidden.threw);
        QCOMPARE(hidden.error, QStringLiteral("Internal Server Error"));
    }

    // Stacks are written bottom first. The old top page is replaced by "/home" and the pages below
    // it stay, so the first row ends with "/home" twice. With "/home" already on top nothing
    // changes.
    void unauthorized_data()
    {
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("home page on top") << QStringList{"/home", "/emby-home"} << QStringList{"/home", "/home"};
        QTest::newRow("deeper page on top") << QStringList{"/home", "/emby-home", "/emby-library"}
                                            << QStringList{"/home", "/emby-home", "/home"};
        QTest::newRow("server list on top") << QStringList{"/home"} << QStringList{"/home"};
    }

    // Follows an expired token from the answer to the navigation: the call gives an empty page, a
    // notification appears, and only its closing replaces the top page.
    void unauthorized()
    {
        QFETCH(QStringList, stack);
        QFETCH(QStringList, after);
        auto &router = kv::Router::instance();
        for (const auto &name : stack)
            QVERIFY(router.toNamed(name));
        auto &overlays = kv::Overlays::instance();
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(FakeResponse::empty(401));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));

        // A 401 is no exception for the caller; it looks like an empty result, and the
        // notification carries the reason.
        const auto outcome = runTask(api->getViews());
        QVERIFY(outcome.finished());
        QCOMPARE(outcome.value->total, 0);
        QVERIFY(overlays.snackbarVisible());
        QCOMPARE(overlays.snackbarTitle(), QStringLiteral("Access token expired"));
        QCOMPARE(overlays.snackbarMessage(), QStringLiteral("Please update the server"));
        QCOMPARE(overlays.snackbarPosition(), kv::Overlays::Top);
        QCOMPARE(router.currentRouteName(), stack.last()); // nothing moves while it is shown

        api.reset(); // the navigation must not need the client
        // Nobody dismisses the notification here, so this waits for it to close by itself, for at
        // most five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!overlays.snackbarVisible(), 5000);
        // Polled, because the page may change a little after the notification has gone.
        QTRY_COMPARE(router.currentRouteName(), after.last());
        // The whole stack is compared, since its top alone could not tell a replacement from a
        // push: in the first row a push would leave "/home", "/emby-home", "/home".
        QStringList names;
        for (const auto *route : router.stack())
            names.append(route->routeName());
        QCOMPARE(names, after);
    }

    // Each 401 has its notification; only the first closing one finds a page to replace.
    void twoExpiredAnswersNavigateOnce()
    {
        auto &router = kv::Router::instance();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/emby-home")));
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(FakeResponse::empty(401));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        // QCoro tasks start when they are created, so both requests are under way before the first
        // co_await. That makes the two 401 answers overlap; awaiting each call directly would send
        // them one after the other.
        auto both = [](EmbyAPI *client) -> QCoro::Task<> {
            auto views = client->getViews();
            auto resume = client->getResumeMedia();
            co_await views;
            co_await resume;
        };
        QVERIFY(runTask(both(api.get())).finished());
        auto &overlays = kv::Overlays::instance();
        QVERIFY(overlays.snackbarVisible());
        // One notification is on screen and the other waits behind it, so the second is neither
        // merged nor dropped.
        QCOMPARE(overlays.queuedSnackbars(), 1);
        overlays.dismissSnackbar();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
        // Kept because the name cannot show a second replacement: "/home" replaced by "/home"
        // reads the same, while a new page would have another id.
        const int replacedBy = router.current()->id();
        // The queued notification appears only after the first has closed, so it has to be waited
        // for before it can be dismissed.
        QTRY_VERIFY(overlays.snackbarVisible());
        overlays.dismissSnackbar();
        QTRY_VERIFY(!overlays.snackbarVisible());
        // That nothing happens cannot be polled for, so a late navigation is given a fixed 50 ms
        // to show itself before the checks.
        QTest::qWait(50);
        // Two pages are left: the "/home" at the bottom and the one that replaced "/emby-home".
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.current()->id(), replacedBy);
    }

    // The notification belongs to EmbyAPI. The other clients report a 401 through their result
    // only: playback with an empty optional, the sign-in with an exception that names the reason.
    void unauthorizedElsewhereShowsNothing()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(FakeResponse::empty(401));
        // Puts a page on top for which an EmbyAPI 401 does notify, so the silence below comes from
        // the client and not from the route.
        QVERIFY(kv::Router::instance().toNamed(QStringLiteral("/emby-home")));
        auto play = makeClient<PlayAPI>();
        play->setBaseURL(serverAt(fake));
        QVERIFY(!runTask(play->getPlaybackInfo(QStringLiteral("m1"))).value->has_value());
        auto login = makeClient<ServerAPI>();
        const auto signIn = runTask(login->authorize(serverAt(fake)));
        QVERIFY(signIn.threw);
        QCOMPARE(signIn.error, QStringLiteral("Unauthorized"));
        // The queue is checked as well, since a notification could be waiting without being
        // visible.
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
        QCOMPARE(kv::Overlays::instance().queuedSnackbars(), 0);
    }

    // The one timed case: a server that accepts but never answers.
    void silentServerTimesOut()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setSilent(true);
        auto api = makeClient<EmbyAPI>();
        // The real limit is checked first and then shortened to 300 ms, so that the test need not
        // wait 20 seconds.
        QCOMPARE(api->timeout(), 20000);
        api->setTimeout(300);
        api->setBaseURL(serverAt(fake));
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(api->getViews());
        // A time-out does not throw either; the caller gets the same empty page as for a refused
        // request.
        QVERIFY(outcome.finished());
        QVERIFY(outcome.value->items.empty());
        // The lower bound shows that the empty page came from the time-out. A connection that
        // failed at once would give the same page, only sooner.
        QVERIFY(clock.elapsed() >= 250); // coarse timers may fire a little early
        // The request did reach the server, and the time-out did not cause another try.
        QCOMPARE(fake.requests().size(), 1);
    }

    // Pins the limits, in milliseconds. onInit raises them for the library and playback clients,
    // while ServerAPI stays at 5000.
    void timeouts()
    {
        QCOMPARE(makeClient<EmbyAPI>()->timeout(), 20000);
        QCOMPARE(makeClient<PlayAPI>()->timeout(), 20000);
        QCOMPARE(makeClient<ServerAPI>()->timeout(), 5000);
        QCOMPARE(EmbyAPI().timeout(), 5000); // without set-up: the base client's
    }

    // The two sides of the limit: five redirects in a row are followed, a sixth is not.
    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }

    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        // Builds a chain of the given length from the views path to the moved one, which holds the
        // real answer.
        fake.setRedirectChain(kViewsPath, hops, "/emby/moved/Views");
        fake.on("GET", "/emby/moved/Views", FakeResponse::fixture("views.json"));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        const auto outcome = runTask(api->getViews());
        QVERIFY(outcome.finished());
        // This 5 is the total read from views.json and has nothing to do with the number of hops.
        // Too long a chain gives the empty page, whose total is 0, and no exception.
        QCOMPARE(outcome.value->total, followed ? 5 : 0);
    }

    // Certificates are verified: a self-signed server fails like an unreachable one.
    void selfSignedCertificateFails()
    {
        // The fake server would answer any request with readable views, so an empty result can
        // only come from the refused connection. Each client then reports the failure in its own
        // way.
        FakeEmbyServer fake;
        QVERIFY(fake.start(FakeEmbyServer::Transport::Tls));
        fake.setFallback(FakeResponse::fixture("views.json"));
        // serverAt takes the scheme from the fake server, so the clients are pointed at its TLS
        // side without further set-up.
        const Server server = serverAt(fake);

        auto library = makeClient<EmbyAPI>();
        library->setBaseURL(server);
        const auto views = runTask(library->getViews());
        QVERIFY(views.finished());
        QCOMPARE(views.value->total, 0);

        auto play = makeClient<PlayAPI>();
        play->setBaseURL(server);
        QVERIFY(!runTask(play->getPlaybackInfo(QStringLiteral("m1"))).value->has_value());

        auto login = makeClient<ServerAPI>();
        const auto signIn = runTask(login->authorize(server));
        QVERIFY(signIn.threw);
        // Only some text is asked for, because the wording of a TLS failure is not ours.
        QVERIFY(!signIn.error.isEmpty());
        QVERIFY(fake.requests().isEmpty()); // nothing got past the handshake
    }

    // Separates two kinds of failure: an answer that arrived whole but cannot be read throws,
    // while one that broke off on the way counts as a failed request and gives the empty page.
    void unreadableAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("throws"); // true: fails with a parse error; false: the empty result
        // The body is good JSON and only its declared type is wrong, so this row fails if the
        // content type is ignored.
        FakeResponse html = FakeResponse::fixture("views.json");
        html.contentType = "text/html";
        // Cut in the middle of the body, at half its size, so that the headers and some data do
        // arrive before the end.
        FakeResponse truncated = FakeResponse::fixture("views.json");
        truncated.truncateAt = truncated.body.size() / 2;
        // Twelve mebibytes of the letter x: large enough to test the handling of a big body, and
        // not JSON from its first byte on.
        FakeResponse hugeJunk = FakeResponse::json(QByteArray(12 * 1024 * 1024, 'x'));

        QTest::newRow("malformed JSON") << FakeResponse::json(R"({"Items": [{"Name": "a"},)") << true;
        QTest::newRow("wrong content type") << html << true;
        QTest::newRow("empty body") << FakeResponse::json({}) << true;
        QTest::newRow("truncated body") << truncated << false;
        QTest::newRow("items not a list") << FakeResponse::json(R"({"Items": {}, "TotalRecordCount": 1})") << true;
        QTest::newRow("total not an integer") << FakeResponse::json(R"({"Items": [], "TotalRecordCount": "1"})")
                                              << true;
        QTest::newRow("items not objects") << FakeResponse::json(R"({"Items": "a", "TotalRecordCount": 1})") << true;
        QTest::newRow("huge answer, not JSON") << hugeJunk << true;
    }

    // Each row must end by itself, in the expected way, and leave a line in the API's log category
    // that does not hold the token.
    void unreadableAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, throws);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", kViewsPath, answer);
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));

        // Created after the set-up, so that it collects the lines of the call alone. It also turns
        // debug output on, without which some lines might never be written.
        LogCapture log;
        const auto outcome = runTask(api->getViews());
        QVERIFY(!outcome.timedOut);
        if (throws) {
            QVERIFY(outcome.threw);
            QVERIFY(!outcome.error.isEmpty());
        } else {
            QVERIFY(outcome.finished());
            QCOMPARE(outcome.value->total, 0);
        }
        // On failure the captured lines are printed, because the capture keeps them off the
        // console.
        QVERIFY2(log.hasLineIn(QStringLiteral("kavul.api")), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains(kToken));
    }

    // One entry of a list answer that cannot be read (a wrong type inside it, or no object at
    // all) is left out and logged; the list keeps the others in their order, with their
    // images, and tells what it lost: the entry's index and the parse error.
    void listsKeepTheEntriesThatCanBeRead_data()
    {
        
        // The fake server answers "answer" at "path"; "read" makes the call and returns the ids it
        // kept together with what was lost; "kept" and "error" are the expected values of the two.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<ReadList>("read");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("error");
        // Wraps a call that returns a page, with its entries in "items", so that one column type
        // fits them all. The inner lambda is a coroutine that uses its capture, so the ReadList
        // holding it must stay alive until the task has finished.
        const auto page = [](auto call) {
            return ReadList([call](EmbyAPI *api) -> QCoro::Task<std::pair<QStringList, LostEntries>> {
                auto result = co_await call(api);
                QStringList ids;
                // An entry that got its images is marked, so "a+image" checks both that the entry
                // was kept and that it was completed like any other.
                for (const auto &entry : result.items)
                    ids << entry.Id.value_or(QString()) + (imageOf(entry) ? QStringLiteral("+image") : QString());
                co_return std::pair{ids, result.lost};
            });
        };
        // The same for calls whose result is itself the list and carries "lost" beside its
        // entries.
        const auto list = [](auto call) {
            return ReadList([call](EmbyAPI *api) -> QCoro::Task<std::pair<QStringList, LostEntries>> {
                ItemList items = co_await call(api);
                QStringList ids;
                for (const auto &item : items)
                    ids << item.Id.value_or(QString()) + (item.ImagesCustom ? QStringLiteral("+image") : QString());
                co_return std::pair{ids, items.lost};
            });
        };
        // The middle entry has its run time as a string. With the bad entry in the middle, the
        // rows also show that reading goes on after it and that the order stays.
        const QByteArray items =
            R"({"TotalRecordCount": 40, "Items": [{"Id": "a", "Name": "A"},
                 {"Id": "b", "Name": "B", "RunTimeTicks": "65430000000"}, {"Id": "c", "Name": "C"}]})";
        // The latest items come as a bare array without the surrounding object, so that row needs
        // an answer and an error text of its own.
        const QByteArray latest =
            R"([{"Id": "a", "Name": "A"}, {"Id": "b", "ProductionYear": "2019"}, {"Id": "c", "Name": "C"}])";
        // The leading 1 is the zero-based place of the entry in the answer, followed by the field
        // within it.
        const QString ticks = QStringLiteral("1.RunTimeTicks: expected integer, got string");
        const QString year = QStringLiteral("1.ProductionYear: expected integer, got string");
        const QStringList withImages{"a+image", "c+image"};
        const QByteArray user = "/emby/Users/user-1";

        // Views and the calls after it share one answer. Items, search and suggestions even share
        // the path, so these rows differ only in the method that reads it.
        QTest::newRow("views") << user + "/Views" << items
                               << page([](EmbyAPI *api) { return api->getViews(); }) << withImages << ticks;
        QTest::newRow("items") << user + "/Items" << items
                               << page([](EmbyAPI *api) { return api->getItems({}); }) << withImages << ticks;
        QTest::newRow("search") << user + "/Items" << items
                                << page([](EmbyAPI *api) { return api->search(QStringLiteral("a")); }) << withImages
                                << ticks;
        QTest::newRow("suggestions") << user + "/Items" << items
                                     << page([](EmbyAPI *api) { return api->getSearchRecommend(); }) << withImages
                                     << ticks;
        QTest::newRow("similar") << QByteArray("/emby/Items/m1/Similar") << items
                                 << page([](EmbyAPI *api) { return api->getSimilar(QStringLiteral("m1")); })
                                 << withImages << ticks;
        QTest::newRow("genres") << QByteArray("/emby/Genres") << items
                                << page([](EmbyAPI *api) { return api->getGenres(QStringLiteral("lib")); })
                                << withImages << ticks;
        // The entry is a plain string, so the error names its index without a field. Persons have
        // no image addresses, hence the ids without the mark.
        QTest::newRow("persons, one not an object")
            << QByteArray("/emby/Persons")
            << QByteArray(R"({"TotalRecordCount": 3, "Items": [{"Id": "p1"}, "p2", {"Id": "p3"}]})")
            << page([](EmbyAPI *api) { return api->getPersons(); }) << QStringList{"p1", "p3"}
            << QStringLiteral("1: expected object, got string");
        QTest::newRow("continue playing") << user + "/Items/Resume" << items
                                          << list([](EmbyAPI *api) { return api->getResumeMedia(); }) << withImages
                                          << ticks;
        QTest::newRow("latest") << user + "/Items/Latest" << latest
                                << list([](EmbyAPI *api) { return api->getLastMedia(QStringLiteral("lib"), true); })
                                << withImages << year;
        QTest::newRow("next up") << QByteArray("/emby/Shows/NextUp") << items
                                 << list([](EmbyAPI *api) { return api->getNextUp(QStringLiteral("s1")); })
                                 << withImages << ticks;
        QTest::newRow("seasons") << QByteArray("/emby/Shows/s1/Seasons") << items
                                 << list([](EmbyAPI *api) { return api->getSeasons(QStringLiteral("s1")); })
                                 << withImages << ticks;
        // A wrong type one level down costs the whole entry, and the error gives the full way to
        // it. This answer has no TotalRecordCount, so the row also shows that episodes are read
        // without one.
        QTest::newRow("episodes, a wrong type deep inside")
            << QByteArray("/emby/Shows/s1/Episodes")
            << QByteArray(R"({"Items": [{"Id": "a"}, {"Id": "b", "UserData": {"Played": "yes"}}, {"Id": "c"}]})")
            << list([](EmbyAPI *api) { return api->getEpisodes(QStringLiteral("se1"), QStringLiteral("s1")); })
            << withImages << QStringLiteral("1.UserData.Played: expected boolean, got string");
    }

    // Runs one row: a single bad entry must neither fail the call nor vanish silently, so the kept
    // ids, the count of lost entries, the error text and the log are all checked.
    void listsKeepTheEntriesThatCanBeRead()
    {
        
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, answer);
        QFETCH(ReadList, read);
        QFETCH(QStringList, kept);
        QFETCH(QString, error);
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", path, FakeResponse::json(answer));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));

        LogCapture log;
        // "read" is a local of this function and so outlives the coroutine made from it, which
        // still uses what it captured.
        auto outcome = runTask(read(api.get()));
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        const auto [ids, lost] = outcome.take();
        QCOMPARE(ids, kept);
        QCOMPARE(lost.count, 1);
        QCOMPARE(lost.error, error);
        QVERIFY2(log.contains(error), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains(kToken));
    }

    // A long answer whose last entry cannot be read keeps all the others.
    void longListLosesOnlyItsBadEntry()
    {
        // Each good entry ends with a comma, so the bad one has to come last to close the array
        // properly. The total counts it too: 50000 good entries and one bad make 50001.
        QByteArray body = "{\"TotalRecordCount\":50001,\"Items\":[";
        for (int i = 0; i < 50000; ++i)
            body += "{\"Name\":\"n\",\"Id\":\"" + QByteArray::number(i) + "\"},";
        body += "{\"Name\":7}]}";
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", kViewsPath, FakeResponse::json(body));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        auto outcome = runTask(api->getViews());
        QVERIFY2(outcome.finished(), qPrintable(outcome.error));
        const ItemsPage page = outcome.take();
        QCOMPARE(page.items.size(), std::size_t(50000));
        // Ids run from 0 to 49999, so this shows that the last good entry, right before the bad
        // one, was kept.
        QCOMPARE(page.items.back().Id, std::optional<QString>(QStringLiteral("49999")));
        QCOMPARE(page.lost.count, 1);
        // The index is 50000 because counting starts at 0: the bad entry is the 50001st.
        QCOMPARE(page.lost.error, QStringLiteral("50000.Name: expected text, got number"));
    }

    // An answer of the wrong overall form is no matter of single entries: the call fails as a
    // whole and does not return an empty list with something noted as lost.
    void latestWantsABareList()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/emby/Users/user-1/Items/Latest", FakeResponse::fixture("items.json"));
        auto api = makeClient<EmbyAPI>();
        api->setBaseURL(serverAt(fake));
        LogCapture log;
        const auto outcome = runTask(api->getLastMedia(QStringLiteral("lib-films")));
        QVERIFY(outcome.threw);
        QVERIFY(!log.contains(kToken));
    }

    // A client that lacks its server or token has to refuse before it sends. The fake server would
    // answer any request, so its empty record at the end proves that nothing went out.
    void noServerOrTokenSendsNothing()
    {
        FakeEmbyServer fake;
        QVERIFY(fake.start());
        fake.setFallback(FakeResponse::fixture("views.json"));

        auto unbound = makeClient<EmbyAPI>();
        QVERIFY(runTask(unbound->getViews()).threw);
        auto tokenless = makeClient<EmbyAPI>();
        // The missing token is passed explicitly, because serverAt fills in kToken by default.
        tokenless->setBaseURL(serverAt(fake, std::nullopt));
        QVERIFY(runTask(tokenless->getViews()).threw);
        auto play = makeClient<PlayAPI>();
        QVERIFY(runTask(play->positionStart(QStringLiteral("m1"), 0, QStringLiteral("s"), QStringLiteral("ms1"))).threw);
        // ServerAPI gets the server with each call, so here the missing token is tested through
        // the argument and not through setBaseURL.
        auto login = makeClient<ServerAPI>();
        QVERIFY(runTask(login->changePassword(serverAt(fake, std::nullopt), QStringLiteral("n"))).threw);
        QVERIFY(fake.requests().isEmpty());
    }

    // A host name with spaces cannot become part of a URL. No fake server is started, since the
    // failure must come before any connection.
    void unbuildableAddress()
    {
        Server server;
        server.scheme = QStringLiteral("http");
        server.host = QStringLiteral("bad host name");
        server.port = 80;
        server.token = kToken;
        auto login = makeClient<ServerAPI>();
        const auto outcome = runTask(login->getSystemInfo(server));
        QVERIFY(outcome.threw);
        // Only the beginning is compared, because the reason after it is not fixed by this test.
        // The full text is printed when the check fails.
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Can not connect to server. Reason: ")),
                 qPrintable(outcome.error));
    }

    // Views compare their load state with APIState.Loading and friends.
    void loadStateInQml()
    {
        QQmlEngine engine;
        // kavul.core brings its layers' modules through its qmldir, found under this root.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport kavul.core\nQtObject { property var states: "
                          "[APIState.Idle, APIState.Loading, APIState.Success, APIState.Failure] }",
                          QUrl());
        // create() returns null when the QML has an error, and errorString() then says which. The
        // caller owns the object, and being declared last it is destroyed before the component and
        // the engine.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // QML hands the values over as plain numbers, so the enumerators are cast to int. The
        // order is that of the list in the QML text above.
        QCOMPARE(object->property("states").toList(),
                 (QVariantList{int(APIState::idle), int(APIState::loading), int(APIState::success),
                               int(APIState::failure)}));
    }

    // Only the secret's value is replaced, up to the next "&" or the end, so "api_key=abc123&x=1"
    // becomes "api_key=***&x=1" and the rest stays readable. An address without a secret comes
    // back unchanged.
    void streamUrlsAreRedactedForLogs()
    {
        QCOMPARE(redactUrl(QStringLiteral("http://nas/emby/videos/1/stream.mkv?Static=true&api_key=abc123&x=1")),
                 QStringLiteral("http://nas/emby/videos/1/stream.mkv?Static=true&api_key=***&x=1"));
        QCOMPARE(redactUrl(QStringLiteral("http://nas/v?X-Emby-Token=abc")), QStringLiteral("http://nas/v?X-Emby-Token=***"));
        QCOMPARE(redactUrl(QStringLiteral("http://nas/v?MediaSourceId=1")), QStringLiteral("http://nas/v?MediaSourceId=1"));
    }
};

// Supplies main() with an application object and an event loop, which the coroutines and timers
// need. The class is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestEmbyClient)
#include "tst_emby_client.moc"
