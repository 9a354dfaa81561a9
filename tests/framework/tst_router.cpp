/*
 * Drives the shared router and registry through their public calls and checks name matching,
 * duplicate prevention, stack changes, callbacks, awaited results and the pages shown in a real
 * QQuickView. init() installs a table of routes without pages, so tests of names and the stack
 * need no window. Tests of pages swap in setPageRoutes(), or a table of their own, and load the
 * fixture window with showView(). The bindings register controllers in the registry when a page
 * opens, which lets the tests follow a controller's life beside that of its page. cleanup()
 * empties the shared state between tests.
 */
#include "registry/registry.h"
#include "registry/service.h"
#include "router/callback.h"
#include "router/page_controller.h"
#include "router/router.h"

#include "fake_emby_server.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

// A gadget known to this test alone. It goes into a QVariant argument and is read back by type,
// which shows that route arguments can carry plain C++ values.
struct Record
{
    Q_GADGET
public:
    QString name;
    int year{0};
};

// The controller a page binds to.
class PageController : public kv::Service
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    // detail_page.qml is expected to show this same string as controllerText, which proves that
    // the page reached the registered controller.
    QString text() const { return QStringLiteral("ready"); }
};

// Registers its controller by type alone, so isRegistered<PageController>() tells the tests
// whether a route's binding has run and whether its registration has been removed again.
class PageBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override
    {
        kv::Registry::instance().lazyPut<PageController>([] { return new PageController; });
    }
};

// A controller of its own for each opening, made from the route it is given.
class OwnedController : public kv::Service
{
    Q_OBJECT

public:
    explicit OwnedController(QString title) : m_title(std::move(title)) {}
    QString title() const { return m_title; }

private:
    QString m_title;
};

// Both methods go through the route they are given, so two open pages of "/owned" register and
// find two separate controllers.
class OwnedBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &route) override
    {
        // The title is read now and captured by value, so the factory keeps no reference to the
        // route. An opening with title "Drama" yields a controller whose title() is "Drama".
        kv::lazyPutPageController<OwnedController>(
            route, [title = route.parameter(QStringLiteral("title"))] { return new OwnedController(title); });
    }
    // Looks up the controller with the same route that dependencies() registered it under. The
    // page receives it as the property the tests read as "controller".
    QVariantMap pageProperties(const kv::Route &route) override
    {
        return kv::controllerProperty(kv::findPageController<OwnedController>(route));
    }
};

// Fills the fields in order: name, binding, page, transition, page properties. Without a page URL
// the route can be opened and stacked with no view at all.
kv::RouteDef route(const QString &name, kv::Transition transition = kv::Transition::Standard, const QUrl &page = {})
{
    return {name, nullptr, page, transition, {}};
}

// Needs KAVUL_SOURCE_DIR in the environment. If it is unset, the path starts at
// "/tests/framework/qml_router/" and the fixtures are not found in the source tree.
QUrl fixture(const QString &file)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/framework/qml_router/")
                               + file);
}

// Serves one QML file, /remote_page.qml, answering every request after `delayMs`.
void serveSlowQml(kvtest::FakeEmbyServer &server, const QByteArray &body, int delayMs)
{
    kvtest::FakeResponse page = kvtest::FakeResponse::text(body);
    page.delayMs = delayMs;
    server.on("GET", "/remote_page.qml", page);
    // Requests for other paths, such as a qmldir the engine looks for beside the page, get a 404
    // after the same delay.
    kvtest::FakeResponse missing = kvtest::FakeResponse::empty(404);
    missing.delayMs = delayMs;
    server.setFallback(missing);
}

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT

private:
    // Both objects are single instances that outlive each test, so whatever a test leaves in them
    // would be seen by the next one unless cleanup() resets it.
    kv::Router &router = kv::Router::instance();
    kv::Registry &registry = kv::Registry::instance();
    // Null until showView() runs. Tests that never show a page leave it null.
    std::unique_ptr<QQuickView> view;

    // The names cover the cases the matcher has to tell apart: plain ones, one with a path
    // parameter, and several that share the beginning "/emby".
    QList<kv::RouteDef> table()
    {
        return {route(QStringLiteral("/home")),
                route(QStringLiteral("/setting")),
                route(QStringLiteral("/emby-home"), kv::Transition::None),
                route(QStringLiteral("/emby-media-detail/:id")),
                route(QStringLiteral("/emby-library-item")),
                route(QStringLiteral("/player"))};
    }

    // Call after showView(), since it goes through the view's root object. The lookup is by
    // objectName and gives null if root.qml has no such item.
    QQuickItem *routerView() const { return view->rootObject()->findChild<QQuickItem *>(QStringLiteral("routerView")); }

    void showView()
    {
        view = std::make_unique<QQuickView>();
        // Must come before setSource(), because the imports in root.qml are resolved while it
        // loads.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(fixture(QStringLiteral("root.qml")));
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().value(0).toString()));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Items get active focus in an active window, and the focus checks in the page tests
        // depend on that.
        view->requestActivate();
    }

    // Replaces the table from init() with routes that have real pages. It works before or after
    // showView(), and the tests use both orders.
    void setPageRoutes()
    {
        // A fixed value for the page's depthSeen property. transitionNoneShowsAtOnce() reads the 5
        // back from the page of "/props".
        auto properties = [](const kv::Route &) { return QVariantMap{{QStringLiteral("depthSeen"), 5}}; };
        // The page reads its parameters and arguments from its route, handed in as a typed property.
        auto routeProperty = [](const kv::Route &route) {
            // A QML object property takes a non-const pointer, hence the cast. The variant carries
            // just the pointer and does not own the route.
            return QVariantMap{{QStringLiteral("route"), QVariant::fromValue(const_cast<kv::Route *>(&route))}};
        };
        // "/plain", "/props" and "/instant" share one QML file and differ in transition or
        // properties. "/broken" and "/missing" use the same binding as "/detail/:id", so a
        // registration left behind by a failed load would show up as a registered PageController.
        router.setRoutes({
            {QStringLiteral("/plain"), nullptr, fixture(QStringLiteral("plain_page.qml")), kv::Transition::Standard, {}},
            {QStringLiteral("/props"), nullptr, fixture(QStringLiteral("plain_page.qml")), kv::Transition::Standard,
             properties},
            {QStringLiteral("/instant"), nullptr, fixture(QStringLiteral("plain_page.qml")), kv::Transition::None, {}},
            {QStringLiteral("/detail/:id"), std::make_shared<PageBinding>(), fixture(QStringLiteral("detail_page.qml")),
             kv::Transition::Standard, routeProperty},
            {QStringLiteral("/owned"), std::make_shared<OwnedBinding>(), fixture(QStringLiteral("owned_page.qml")),
             kv::Transition::None, {}},
            {QStringLiteral("/broken"), std::make_shared<PageBinding>(), fixture(QStringLiteral("broken_page.qml")),
             kv::Transition::Standard, {}},
            {QStringLiteral("/missing"), std::make_shared<PageBinding>(), fixture(QStringLiteral("missing_page.qml")),
             kv::Transition::Standard, {}},
        });
    }

private slots:
    // Qt Test runs this before each data row as well as before each plain test, so every row
    // starts with this table.
    void init() { router.setRoutes(table()); }

    // The order matters: routes are closed while their view still exists, then the view goes with
    // its items, and the registry comes last so that controllers are not taken from pages still
    // alive.
    void cleanup()
    {
        router.reset();
        view.reset();
        registry.reset();
        // No event loop runs between tests, so objects waiting on deleteLater() are deleted here
        // and not in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void resolvesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("openedAs");

        // A null string, not merely an empty one. resolvesNames() tests isNull() and then expects
        // name() to be exactly what was passed in.
        const QString unchanged;
        QTest::newRow("leading slash") << "/emby-home" << QVariantMap() << "/emby-home" << QVariantMap() << unchanged;
        QTest::newRow("no leading slash") << "emby-home" << QVariantMap() << "/emby-home" << QVariantMap() << unchanged;
        // Empty segments are skipped for matching, yet the opened route keeps the name
        // "//emby-home//" as it was given.
        QTest::newRow("empty segments") << "//emby-home//" << QVariantMap() << "/emby-home" << QVariantMap()
                                        << unchanged;
        QTest::newRow("path parameter")
            << "/emby-media-detail/abc" << QVariantMap() << "/emby-media-detail/:id"
            << QVariantMap{{"id", "abc"}} << unchanged;
        QTest::newRow("path parameter without slash")
            << "emby-media-detail/123" << QVariantMap() << "/emby-media-detail/:id" << QVariantMap{{"id", "123"}}
            << unchanged;
        // The path has to be split before it is decoded. "a%2Fb%20c" is one segment and becomes
        // "a/b c"; decoding first would cut it in two at the slash.
        QTest::newRow("encoded path parameter")
            << "/emby-media-detail/a%2Fb%20c" << QVariantMap() << "/emby-media-detail/:id"
            << QVariantMap{{"id", "a/b c"}} << unchanged;
        // The extra segment has no route of its own, and the name still resolves to the detail
        // route with id "1".
        QTest::newRow("last matching candidate wins")
            << "/emby-media-detail/1/extra" << QVariantMap() << "/emby-media-detail/:id"
            << QVariantMap{{"id", "1"}} << unchanged;
        // A key without "=" is kept with an empty value, so "empty" is present in the parameters
        // and not dropped.
        QTest::newRow("query in the name")
            << "/emby-library-item?title=%E6%88%91%E7%9A%84%E6%94%B6%E8%97%8F&filter=IsFavorite&empty"
            << QVariantMap() << "/emby-library-item"
            << QVariantMap{{"title", "我的收藏"}, {"filter", "IsFavorite"}, {"empty", ""}} << unchanged;
        // On a clash the path wins over the query: id is "1" from the path, not "2", while type
        // still comes from the query.
        QTest::newRow("path parameter after query")
            << "/emby-media-detail/1?id=2&type=Movie" << QVariantMap() << "/emby-media-detail/:id"
            << QVariantMap{{"id", "1"}, {"type", "Movie"}} << unchanged;
        // Parameters given by the opener are written into the route's name as a query. QVariantMap
        // is sorted by key, so filter comes before title whatever order they were listed in.
        QTest::newRow("opener parameters round trip")
            << "emby-library-item" << QVariantMap{{"title", "我的收藏"}, {"filter", "IsFavorite"}}
            << "/emby-library-item" << QVariantMap{{"title", "我的收藏"}, {"filter", "IsFavorite"}}
            << "emby-library-item?filter=IsFavorite&title=%E6%88%91%E7%9A%84%E6%94%B6%E8%97%8F";
        // The name already has a query, so the given parameters follow with "&". The number 42
        // comes back as the string "42", and "+", "&", "=", "/", "?", "#" and "%" must be escaped
        // to survive parsing.
        QTest::newRow("reserved characters round trip")
            << "/emby-library-item?type=Series"
            << QVariantMap{{"title", "a+b & c=d/e?f#g%h"}, {"genreIds", 42}} << "/emby-library-item"
            << QVariantMap{{"title", "a+b & c=d/e?f#g%h"}, {"genreIds", "42"}, {"type", "Series"}}
            << "/emby-library-item?type=Series&genreIds=42&title=a%2Bb%20%26%20c%3Dd%2Fe%3Ff%23g%25h";
    }

    void resolvesNames()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, given);
        QFETCH(QString, routeName);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, openedAs);

        // Something is already on the stack, so the depth of 2 checked at the end shows that the
        // route was pushed and did not replace anything.
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        kv::Route *opened = router.toNamed(name, given);
        QVERIFY(opened);
        QCOMPARE(router.current(), opened);
        QCOMPARE(opened->routeName(), routeName);
        QCOMPARE(router.currentRouteName(), routeName);
        QCOMPARE(opened->parameters(), parameters);
        QCOMPARE(opened->name(), openedAs.isNull() ? name : openedAs);
        // Parameters given by the opener stay out of arguments(), which has its own parameter in
        // toNamed().
        QVERIFY(opened->arguments().isEmpty());
        QCOMPARE(router.depth(), 2);
    }

    void badInputLeavesTheStackAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "/nope";
        QTest::newRow("empty") << "";
        // A path parameter is required: the route's fixed part alone does not match
        // "/emby-media-detail/:id".
        QTest::newRow("missing path parameter") << "/emby-media-detail";
        // Segments are compared whole, so "/emby" does not match "/emby-home" although the text
        // begins the same.
        QTest::newRow("prefix of a route") << "/emby";
    }

    void badInputLeavesTheStackAlone()
    {
        QFETCH(QString, name);
        kv::Route *home = router.toNamed(QStringLiteral("/home"));
        const QRegularExpression warning(QStringLiteral("no route matches"));
        // One ignoreMessage() covers one message, and the three calls below each warn once. An
        // expected message that never comes fails the test.
        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtWarningMsg, warning);
        QVERIFY(!router.toNamed(name));
        QVERIFY(!router.offNamed(name));
        // offAllNamed() would clear the stack on success, so the name has to be resolved before
        // any route is removed. Otherwise home would be lost here.
        QVERIFY(!router.offAllNamed(name));
        QCOMPARE(router.stack(), QList<kv::Route *>{home});

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("back\\(\\) on the last route")));
        // The last route cannot be popped: back() warns and leaves home in place, and the router
        // still opens routes afterwards.
        router.back();
        QCOMPARE(router.stack(), QList<kv::Route *>{home});
        QVERIFY(router.toNamed(QStringLiteral("setting")));
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QVariantMap>("firstParameters");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("prevent");
        QTest::addColumn<bool>("opened");

        QTest::newRow("same name") << "setting" << QVariantMap() << "setting" << true << false;
        QTest::newRow("same name, duplicates allowed") << "setting" << QVariantMap() << "setting" << false << true;
        // Duplicates are judged by the name as written, not by the route it resolves to, so
        // "setting" and "/setting" count as different.
        QTest::newRow("other spelling") << "setting" << QVariantMap() << "/setting" << true << true;
        QTest::newRow("same detail") << "/emby-media-detail/1" << QVariantMap() << "/emby-media-detail/1" << true
                                     << false;
        QTest::newRow("detail from detail allowed")
            << "/emby-media-detail/1" << QVariantMap() << "/emby-media-detail/1" << false << true;
        // The first opening is stored as "/emby-library-item?title=x". The second call passes the
        // bare name, which differs from that, so it opens even with prevention on and the same
        // parameters.
        QTest::newRow("current opened with parameters")
            << "/emby-library-item" << QVariantMap{{"title", "x"}} << "/emby-library-item" << true << true;
    }

    void duplicates()
    {
        QFETCH(QString, first);
        QFETCH(QVariantMap, firstParameters);
        QFETCH(QString, second);
        QFETCH(bool, prevent);
        QFETCH(bool, opened);

        QVERIFY(router.toNamed(QStringLiteral("/home")));
        kv::Route *top = router.toNamed(first, firstParameters);
        QVERIFY(top);
        // A prevented duplicate returns null, not the route already open. The depth then stays at
        // 2 with top still current; otherwise it grows to 3.
        kv::Route *again = router.toNamed(second, firstParameters, {}, prevent);
        QCOMPARE(again != nullptr, opened);
        QCOMPARE(router.depth(), opened ? 3 : 2);
        QCOMPARE(router.current(), opened ? again : top);
    }

    void replaceAndReplaceAll()
    {
        kv::Route *home = router.toNamed(QStringLiteral("/home"));
        QVERIFY(router.toNamed(QStringLiteral("emby-home")));
        kv::Route *player = router.offNamed(QStringLiteral("player"));
        QCOMPARE(router.stack(), (QList<kv::Route *>{home, player}));
        // Created after the earlier navigation, so it counts offAllNamed() alone. Two routes leave
        // and one arrives, but routeChanged must be sent once.
        QSignalSpy changed(&router, &kv::Router::routeChanged);
        kv::Route *setting = router.offAllNamed(QStringLiteral("setting"));
        QCOMPARE(router.stack(), QList<kv::Route *>{setting});
        QCOMPARE(changed.count(), 1);
    }

    void argumentsCarryNullRecordsAndCallbacks()
    {
        QVariantList received;
        const kv::Callback onBack([&](const QVariantList &args) {
            received = args;
            return QStringLiteral("reloaded");
        });
        // Returns nothing, so calling it must give an invalid QVariant, in contrast to onBack,
        // whose string comes back to the caller.
        const kv::Callback plain([&](const QVariantList &) {});
        const QVariantMap arguments{{QStringLiteral("onBack"), QVariant::fromValue(onBack)},
                                    {QStringLiteral("plain"), QVariant::fromValue(plain)},
                                    {QStringLiteral("site"), QVariant::fromValue(nullptr)},
                                    {QStringLiteral("media"), QVariant::fromValue(Record{QStringLiteral("Film"), 1999})}};
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        kv::Route *player = router.toNamed(QStringLiteral("player"), {}, arguments);
        QVERIFY(player);

        // A null argument is still present under its key. Checking argument() alone would not tell
        // "site" from "episodes", which was never passed.
        QVERIFY(player->arguments().contains(QStringLiteral("site")));
        QVERIFY(player->argument(QStringLiteral("site")).isNull());
        QCOMPARE(player->argument(QStringLiteral("media")).value<Record>().year, 1999);
        QCOMPARE(kv::invokeCallback(player->argument(QStringLiteral("onBack")), {42}), QVariant(QStringLiteral("reloaded")));
        QCOMPARE(received, QVariantList{42});
        QVERIFY(!kv::invokeCallback(player->argument(QStringLiteral("plain"))).isValid());

        // Absent or null: nothing happens.
        QVERIFY(!kv::invokeCallback(player->argument(QStringLiteral("episodes"))).isValid());
        QVERIFY(!kv::invokeCallback(player->argument(QStringLiteral("site")), {1}).isValid());

        // Declared before the values evaluated in it, so it is destroyed after them.
        QJSEngine engine;
        // The strict comparison tells null from undefined: a C++ nullptr must arrive as null,
        // giving 21 * 2 = 42, or else the function returns -1.
        const QJSValue doubled = engine.evaluate(QStringLiteral("(function (x, y) { return y === null ? x * 2 : -1 })"));
        QCOMPARE(kv::invokeCallback(QVariant::fromValue(doubled), {21, QVariant::fromValue(nullptr)}), QVariant(42));
        // A script error must not escape to the C++ caller. It turns into a warning and an invalid
        // result.
        const QJSValue throwing = engine.evaluate(QStringLiteral("(function () { throw new Error('boom') })"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QML callback failed.*boom")));
        QVERIFY(!kv::invokeCallback(QVariant::fromValue(throwing)).isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a callback")));
        QVERIFY(!kv::invokeCallback(QVariant(3)).isValid());
    }

    void toNamedForResultGetsTheResultOfBack()
    {
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        // The route opens during the call, before anyone waits on the task, so it is current on
        // the next line.
        auto task = router.toNamedForResult(QStringLiteral("player"));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/player"));
        router.back(QVariant(1234));
        QCOMPARE(QCoro::waitFor(task), QVariant(1234));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));

        // The page is replaced instead of going back with a value. The task must still finish,
        // with an invalid result, or the wait would never end.
        auto replaced = router.toNamedForResult(QStringLiteral("player"));
        QVERIFY(router.offNamed(QStringLiteral("setting")));
        QVERIFY(!QCoro::waitFor(replaced).isValid());

        // With nothing opened there is no later close to end the task, so an unknown name and a
        // duplicate must both finish with an invalid result. "setting" is the duplicate because
        // offNamed() just made it current.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no route matches")));
        QVERIFY(!QCoro::waitFor(router.toNamedForResult(QStringLiteral("/nope"))).isValid());
        QVERIFY(!QCoro::waitFor(router.toNamedForResult(QStringLiteral("setting"))).isValid()); // duplicate
    }

    void viewShowsTheTopPageAndDeletesRemovedOnes()
    {
        setPageRoutes();
        // Opened before any view exists, as at start-up.
        QVERIFY(router.toNamed(QStringLiteral("/plain")));
        showView();
        QQuickItem *stackView = routerView();
        QVERIFY(stackView);
        // QPointer turns null when the item is deleted, which lets the test wait for pages to go
        // without touching freed memory.
        QPointer<QQuickItem> plain = router.current()->page();
        QVERIFY(plain);
        QCOMPARE(plain->parentItem(), stackView);
        QVERIFY(plain->isVisible());

        // The page gets title from the given parameters and itemId from the path, both through the
        // route handed over by routeProperty.
        kv::Route *detail = router.toNamed(QStringLiteral("/detail/42"), {{QStringLiteral("title"), QStringLiteral("我的收藏")}});
        QVERIFY(detail);
        QPointer<QQuickItem> page = detail->page();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("detailPage"));
        QCOMPARE(page->size(), stackView->size());
        QCOMPARE(page->property("title").toString(), QStringLiteral("我的收藏"));
        QCOMPARE(page->property("itemId").toString(), QStringLiteral("42"));
        QCOMPARE(page->property("controllerText").toString(), QStringLiteral("ready"));
        QTRY_VERIFY(page->hasActiveFocus());
        QVERIFY(plain->isVisible()); // during the transition
        // Once the transition ends the covered page is hidden but not deleted, since back() has to
        // show it again.
        QTRY_VERIFY(!plain->isVisible());
        QVERIFY(page->isVisible());
        QCOMPARE(page->opacity(), 1.0);

        // The page goes after its exit; its controller only after the page.
        QStringList gone;
        QPointer<PageController> controller = registry.find<PageController>();
        // These connections record the order of deletion. A controller destroyed first would leave
        // the page's bindings reading a dead object while it animates out.
        connect(page, &QObject::destroyed, this, [&] { gone.append(QStringLiteral("page")); });
        connect(controller, &QObject::destroyed, this, [&] { gone.append(QStringLiteral("controller")); });
        router.back();
        // The registration is already gone when back() returns, whereas the deletion of the page
        // and the controller is waited for below.
        QVERIFY(!registry.isRegistered<PageController>());
        QVERIFY(plain->isVisible());
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!controller);
        QCOMPARE(gone, (QStringList{QStringLiteral("page"), QStringLiteral("controller")}));
        QVERIFY(plain->isVisible());
        QTRY_VERIFY(plain->hasActiveFocus());
    }

    // Two pages of one route each get a controller of their own, made from their own route;
    // the upper one's goes with its route, the lower one's stays with its page.
    void pagesOfOneRouteOwnTheirControllers()
    {
        showView();
        setPageRoutes();
        // The titles differ, so the second opening of the same route is not taken for a duplicate
        // of the first.
        kv::Route *first = router.toNamed(QStringLiteral("/owned"), {{QStringLiteral("title"), QStringLiteral("Drama")}});
        QVERIFY(first);
        kv::Route *second = router.toNamed(QStringLiteral("/owned"), {{QStringLiteral("title"), QStringLiteral("Comedy")}});
        QVERIFY(second);
        QPointer<QQuickItem> lower = first->page();
        QPointer<QQuickItem> upper = second->page();
        auto *lowerController = qvariant_cast<OwnedController *>(lower->property("controller"));
        // Tracked with a QPointer because this controller is expected to die. The lower one is
        // held by a raw pointer because it must outlive the whole test.
        QPointer<OwnedController> upperController = qvariant_cast<OwnedController *>(upper->property("controller"));
        QVERIFY(lowerController && upperController && lowerController != upperController);
        QCOMPARE(lowerController->title(), QStringLiteral("Drama"));
        QCOMPARE(upperController->title(), QStringLiteral("Comedy"));
        // Under the route's own tag, not the type alone.
        QVERIFY(!registry.isRegistered<OwnedController>());
        QCOMPARE(kv::findPageController<OwnedController>(*first), lowerController);

        // Closing the upper page must remove the registration made for its own route and leave the
        // one for the first route alone.
        router.back();
        QTRY_VERIFY(!upper);
        QTRY_VERIFY(!upperController);
        QCOMPARE(router.current(), first);
        QCOMPARE(qvariant_cast<OwnedController *>(lower->property("controller")), lowerController);
        QCOMPARE(kv::findPageController<OwnedController>(*first), lowerController);
    }

    void transitionNoneShowsAtOnce()
    {
        setPageRoutes();
        showView();
        QPointer<QQuickItem> plain = router.toNamed(QStringLiteral("/plain"))->page();
        QPointer<QQuickItem> instant = router.toNamed(QStringLiteral("/instant"))->page();
        // Checked without waiting: with Transition::None the new page is shown and the old one
        // hidden before toNamed() returns.
        QVERIFY(instant->isVisible());
        QVERIFY(!plain->isVisible());
        QVERIFY(router.offNamed(QStringLiteral("/props")));
        QCOMPARE(router.current()->page()->property("depthSeen").toInt(), 5);
        QTRY_VERIFY(!instant);
        // "/props" took the place of "/instant" above "/plain", so the depth is still 2.
        QCOMPARE(router.depth(), 2);
    }

    void pageThatFailsToLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("syntax error") << "/broken";
        QTest::newRow("missing file") << "/missing";
    }

    void pageThatFailsToLoadChangesNothing()
    {
        QFETCH(QString, name);
        setPageRoutes();
        showView();
        kv::Route *plain = router.toNamed(QStringLiteral("/plain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("page of .* failed to load")));
        QVERIFY(!router.toNamed(name));
        // offAllNamed() may not drop the old routes until the new page has loaded, or a failed
        // load would leave an empty stack.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("page of .* failed to load")));
        QVERIFY(!router.offAllNamed(name));
        QCOMPARE(router.stack(), QList<kv::Route *>{plain});
        QVERIFY(plain->page()->isVisible());
        // The failing routes have a binding too, and none of its registrations may remain.
        // "/detail/1" then opens normally with the same binding.
        QVERIFY(!registry.isRegistered<PageController>());
        QVERIFY(router.toNamed(QStringLiteral("/detail/1")));
    }

    void qmlOpensWithCallbacksAndGoesBack()
    {
        setPageRoutes();
        showView();
        QVERIFY(router.toNamed(QStringLiteral("/plain")));
        auto result = router.toNamedForResult(QStringLiteral("/detail/7"));
        QPointer<QQuickItem> detail = router.current()->page();

        QVariant opened;
        // Functions written in QML take and return QVariant when invoked from C++, so the return
        // value and arguments are declared that way and converted afterwards.
        QVERIFY(QMetaObject::invokeMethod(detail, "openWithCallback", Q_RETURN_ARG(QVariant, opened)));
        auto *plainRoute = opened.value<kv::Route *>();
        QVERIFY(plainRoute);
        QCOMPARE(router.current(), plainRoute);
        QVERIFY(plainRoute->arguments().contains(QStringLiteral("empty")));
        QVERIFY(plainRoute->argument(QStringLiteral("empty")).isNull());
        // Calls a JavaScript function the page passed as an argument. With 21 it returns 42 and
        // also sets "given" on the detail page, so it still runs in that page's context.
        QCOMPARE(kv::invokeCallback(plainRoute->argument(QStringLiteral("onBack")), {21}).toInt(), 42);
        QCOMPARE(detail->property("given").toString(), QStringLiteral("back 21"));
        // Closes the page opened from QML, so the detail route is on top again when its goBack()
        // runs and the value "done" reaches the task waiting on that route.
        router.back();

        QVERIFY(QMetaObject::invokeMethod(detail, "goBack", Q_ARG(QVariant, QStringLiteral("done"))));
        QCOMPARE(QCoro::waitFor(result), QVariant(QStringLiteral("done")));
    }

    void qmlCallsCppCallbacks()
    {
        setPageRoutes();
        showView();
        QVERIFY(router.toNamed(QStringLiteral("/plain")));
        int given = 0;
        // The opposite direction: QML finds this under the argument "cb" and calls it with 9, so
        // given becomes 9 and the page gets back 10. The capture by reference is fine because the
        // calls happen within this test.
        const kv::Callback callback([&](const QVariantList &args) {
            given = args.value(0).toInt();
            return given + 1;
        });
        kv::Route *detail =
            router.toNamed(QStringLiteral("/detail/7"), {}, {{QStringLiteral("cb"), QVariant::fromValue(callback)}});
        QVariant answer;
        QVERIFY(QMetaObject::invokeMethod(detail->page(), "callArgument", Q_RETURN_ARG(QVariant, answer),
                                          Q_ARG(QVariant, QStringLiteral("cb")), Q_ARG(QVariant, 9)));
        QCOMPARE(given, 9);
        QCOMPARE(answer.toInt(), 10);
    }

    void pageLoadingOverTheNetworkOpensWhenReady()
    {
        kvtest::FakeEmbyServer server;
        QVERIFY(server.start());
        serveSlowQml(server, "import QtQuick\nItem { objectName: \"remotePage\" }\n", 100);
        router.setRoutes({
            {QStringLiteral("/plain"), nullptr, fixture(QStringLiteral("plain_page.qml")), kv::Transition::Standard, {}},
            {QStringLiteral("/remote"), std::make_shared<PageBinding>(),
             QUrl(server.url(QStringLiteral("/remote_page.qml"))),
             kv::Transition::Standard, {}},
        });
        showView();
        QVERIFY(router.toNamed(QStringLiteral("/plain")));
        // A page from the network cannot be ready at once, so the route is returned while its page
        // still loads. Until then it is not on the stack and the depth stays 1.
        QPointer<kv::Route> remote = router.toNamed(QStringLiteral("/remote"));
        QVERIFY(remote);
        QSignalSpy closed(remote.data(), &kv::Route::closed);
        router.back(); // queued behind the opening, in order
        QCOMPARE(router.depth(), 1);
        QVERIFY(!registry.isRegistered<PageController>()); // the binding waits for the page
        // The signal shows that the waiting back() closed "/remote" after it opened. Had back()
        // acted at once, it would have hit "/plain", the last route.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRouteName(), QStringLiteral("/plain"));

        // The same opening without a back(): the route becomes current once its page has loaded,
        // and by then its binding has registered the controller.
        QPointer<kv::Route> again = router.toNamed(QStringLiteral("/remote"));
        QTRY_COMPARE(router.current(), again.data());
        QCOMPARE(again->page()->objectName(), QStringLiteral("remotePage"));
        QVERIFY(registry.isRegistered<PageController>());
    }
};

// The test class and the controllers declare Q_OBJECT in this source file, so the moc output has
// to be included below.
QTEST_MAIN(TestRouter)
#include "tst_router.moc"
