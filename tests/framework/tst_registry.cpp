/*
 * Checks how long registered objects live when the registry and the router work together. Opening
 * a route runs its binding, which registers objects by type and tag; closing the route closes and
 * deletes what was registered while it was on top. Small probe classes log their init and close
 * calls into one shared list, and guarded pointers show when an object is really destroyed.
 * Registry and router are process-wide, so each test begins with fresh routes and ends by
 * resetting both. Closing is immediate but deletion is deferred, so tests flush pending deletes
 * before checking that an object is gone.
 */
#include "registry/registry.h"
#include "registry/service.h"
#include "router/router.h"

#include <QPointer>
#include <QStringList>
#include <QTest>

namespace {

// Shared by all probes and emptied before each test. Tests clear it again just before the step
// whose calls they want to compare.
QStringList events;

// metaObject() is virtual, so the log names the concrete class, as in "init ClientApi". A subclass
// without Q_OBJECT would be logged under the name of its base.
class Probe : public kv::Service
{
    Q_OBJECT

public:
    void onInit() override { events.append(QStringLiteral("init ") + metaObject()->className()); }
    void onClose() override { events.append(QStringLiteral("close ") + metaObject()->className()); }
};

class ClientApi : public Probe
{
    Q_OBJECT
};

class DetailController : public Probe
{
    Q_OBJECT
};

class ListController : public Probe
{
    Q_OBJECT
};

class FavoriteController : public Probe
{
    Q_OBJECT
};

// Not a service, so it has no init or close hook; the registry has to accept ordinary objects too.
class Plain : public QObject
{
    Q_OBJECT
};

// Registers what the detail screen needs: a client lazily, its controller at once.
class DetailBinding : public kv::Binding
{
public:
    // The client is registered before the controller, and the order of closing checked below
    // depends on this.
    void dependencies(const kv::Route &) override
    {
        auto &registry = kv::Registry::instance();
        registry.lazyPut<ClientApi>([] { return new ClientApi; });
        registry.put(new DetailController);
    }
};

// Shared by two routes, as one module's screens share one controller.
class ListBinding : public kv::Binding
{
public:
    // Shows that the binding ran for a second route even though its registration was ignored.
    int runs{0};
    void dependencies(const kv::Route &) override
    {
        ++runs;
        kv::Registry::instance().lazyPut<ListController>([] { return new ListController; });
    }
};

class FavoriteBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override
    {
        // The final true makes the registration outlive its route: the object is closed, but the
        // factory stays and can build another one.
        kv::Registry::instance().lazyPut<FavoriteController>([] { return new FavoriteController; }, {}, true);
    }
};

// No event loop runs between the steps of these tests, so deletes posted with deleteLater would
// stay pending. The null receiver delivers them for all objects.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    kv::Registry &registry = kv::Registry::instance();
    kv::Router &router = kv::Router::instance();
    std::shared_ptr<ListBinding> listBinding;

private slots:
    void init()
    {
        // A new binding for each test starts the run counter at 0. The same pointer goes into two
        // routes, so both really share one binding.
        listBinding = std::make_shared<ListBinding>();
        router.setRoutes({
            {QStringLiteral("/home"), nullptr, {}, kv::Transition::Standard, {}},
            {QStringLiteral("/detail"), std::make_shared<DetailBinding>(), {}, kv::Transition::Standard, {}},
            {QStringLiteral("/list"), listBinding, {}, kv::Transition::Standard, {}},
            {QStringLiteral("/list-edit"), listBinding, {}, kv::Transition::Standard, {}},
            {QStringLiteral("/favorite"), std::make_shared<FavoriteBinding>(), {}, kv::Transition::None, {}},
            {QStringLiteral("/other"), nullptr, {}, kv::Transition::Standard, {}},
        });
        events.clear();
    }

    void cleanup()
    {
        // The flush comes last so that deletes left by either reset happen before the next test
        // starts.
        router.reset();
        registry.reset();
        flushDeletes();
    }

    void putFindAndRemove()
    {
        auto *first = registry.put(new ClientApi);
        QCOMPARE(events, QStringList{QStringLiteral("init ClientApi")});
        QCOMPARE(registry.find<ClientApi>(), first);
        QCOMPARE(registry.find(QStringLiteral("ClientApi"), QString()), first);

        // A second put under the same type and tag returns the first object and destroys the new
        // one at once, as the guarded pointer is null without a flush.
        QPointer<ClientApi> second = new ClientApi;
        QCOMPARE(registry.put(second.data()), first);
        QVERIFY(!second);

        // The tag is part of the key, so this object lives beside the untagged one of the same
        // type.
        auto *tagged = registry.put(new ClientApi, QStringLiteral("42"));
        QVERIFY(tagged != first);
        QCOMPARE(registry.find<ClientApi>(QStringLiteral("42")), tagged);

        auto *plain = registry.put(new Plain);
        QCOMPARE(registry.find<Plain>(), plain);

        // For an unknown key tryFind returns null while find throws. QFAIL is reached only if find
        // returns.
        QVERIFY(!registry.isRegistered<ClientApi>(QStringLiteral("7")));
        QVERIFY(!registry.tryFind<ClientApi>(QStringLiteral("7")));
        try {
            registry.find<DetailController>(QStringLiteral("7"));
            QFAIL("no exception");
        } catch (const kv::NotRegistered &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("DetailController (tag \"7\") is not registered"));
        }

        QPointer<ClientApi> removed = first;
        events.clear();
        // The close hook runs inside remove, while the object itself lasts until the flush. Only
        // the untagged entry goes, and removing it again returns false.
        QVERIFY(registry.remove<ClientApi>());
        QCOMPARE(events, QStringList{QStringLiteral("close ClientApi")});
        QVERIFY(!registry.isRegistered<ClientApi>());
        QVERIFY(registry.isRegistered<ClientApi>(QStringLiteral("42")));
        flushDeletes();
        QVERIFY(!removed);
        QVERIFY(!registry.remove<ClientApi>());
    }

    void lazyPutCreatesOnceAndIgnoresLaterRegistrations()
    {
        int built = 0;
        registry.lazyPut<ClientApi>([&] {
            ++built;
            return new ClientApi;
        });
        // A lazy registration counts as registered before its factory has run.
        QVERIFY(registry.isRegistered<ClientApi>());
        QCOMPARE(built, 0);
        QVERIFY(events.isEmpty());

        int ignored = 0;
        // The first registration wins even though nothing has been built yet, so this factory must
        // never be called.
        registry.lazyPut<ClientApi>([&] {
            ++ignored;
            return new ClientApi;
        });
        auto *client = registry.find<ClientApi>();
        QCOMPARE(registry.find<ClientApi>(), client);
        QCOMPARE(built, 1);
        QCOMPARE(ignored, 0);
        QCOMPARE(events, QStringList{QStringLiteral("init ClientApi")});

        // put of an already (lazily) registered type keeps the registered one.
        QCOMPARE(registry.put(new ClientApi), client);
    }

    // The factory asks for the very type it is building. The inner lookup throws instead of
    // recursing without end, and the exception passes through the outer lookup. The registration
    // survives the failure.
    void factoryLookingUpItselfFails()
    {
        registry.lazyPut<ClientApi>([this] {
            registry.find<ClientApi>();
            return new ClientApi;
        });
        QVERIFY_THROWS_EXCEPTION(kv::NotRegistered, registry.find<ClientApi>());
        QVERIFY(registry.isRegistered<ClientApi>());
    }

    // Deleting an object directly must not leave a dangling entry: lookups report it as absent,
    // and the same key can be used again.
    void objectDeletedElsewhereIsNoLongerRegistered()
    {
        auto *plain = registry.put(new Plain);
        delete plain;
        QVERIFY(!registry.isRegistered<Plain>());
        QVERIFY(!registry.tryFind<Plain>());
        QVERIFY(registry.put(new Plain));
    }

    void bindingRegistrationsLeaveWithTheirRoute_data()
    {
        // Each row runs the test below once, with its own init and cleanup.
        QTest::addColumn<QString>("how");
        QTest::newRow("back") << "back";
        QTest::newRow("replace") << "replace";
        QTest::newRow("replace all") << "replace all";
    }

    void bindingRegistrationsLeaveWithTheirRoute()
    {
        QFETCH(QString, how);
        auto *prefs = registry.put(new Plain); // before any route: the process's
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/detail")));
        // The lookup of the client is what builds it; the binding only registered a factory.
        // Without it there would be no client to close later.
        QPointer<DetailController> controller = registry.find<DetailController>();
        QPointer<ClientApi> client = registry.find<ClientApi>();
        // Registered from the open route's page or controller, outside its binding.
        QPointer<DetailController> tagged = registry.put(new DetailController, QStringLiteral("42"));

        // Never before: a route on top leaves them alone.
        QVERIFY(router.toNamed(QStringLiteral("/other")));
        router.back();
        flushDeletes();
        QVERIFY(controller && client && tagged);
        QVERIFY(registry.isRegistered<DetailController>());

        events.clear();
        // Starting from /home with /detail on top, the three ways pop the top route, replace it,
        // or replace the whole stack. Each one closes /detail.
        if (how == QLatin1String("back"))
            router.back();
        else if (how == QLatin1String("replace"))
            QVERIFY(router.offNamed(QStringLiteral("/other")));
        else
            QVERIFY(router.offAllNamed(QStringLiteral("/other")));

        // The registrations are gone as soon as the navigation returns, while the objects go only
        // with the flush below.
        QVERIFY(!registry.isRegistered<DetailController>());
        QVERIFY(!registry.isRegistered<DetailController>(QStringLiteral("42")));
        QVERIFY(!registry.isRegistered<ClientApi>());
        // Registered as client, controller, tagged controller and closed in reverse, so the client
        // is still open while the controllers close.
        QCOMPARE(events, (QStringList{QStringLiteral("close DetailController"), QStringLiteral("close DetailController"),
                                      QStringLiteral("close ClientApi")}));
        flushDeletes();
        QVERIFY(!controller && !client && !tagged);
        // Registered before any route was open, so it belongs to none and outlives them all, even
        // when the whole stack is replaced.
        QCOMPARE(registry.find<Plain>(), prefs);
    }

    void lazyRegistrationNeverLookedUpIsDropped()
    {
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/detail")));
        QVERIFY(registry.isRegistered<ClientApi>());
        router.back();
        QVERIFY(!registry.isRegistered<ClientApi>());
        // Dropping the registration must not run the factory just to have something to close.
        QVERIFY(!events.contains(QStringLiteral("init ClientApi")));
    }

    void sharedBindingKeepsTheFirstRoutesController()
    {
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/list")));
        QPointer<ListController> controller = registry.find<ListController>();
        // The name works without its leading slash; the run count of 2 shows that the shared
        // binding ran again.
        QVERIFY(router.toNamed(QStringLiteral("list-edit")));
        QCOMPARE(listBinding->runs, 2);
        QCOMPARE(registry.find<ListController>(), controller);

        // The second registration was ignored, so the controller still belongs to /list. Closing
        // /list-edit leaves it alone, and only the next back removes it.
        router.back();
        flushDeletes();
        QVERIFY(controller);
        QCOMPARE(registry.find<ListController>(), controller);

        router.back();
        QVERIFY(!registry.isRegistered<ListController>());
        flushDeletes();
        QVERIFY(!controller);
    }

    void replacingGivesTheNewRouteFreshRegistrations()
    {
        QVERIFY(router.toNamed(QStringLiteral("/list")));
        QPointer<ListController> first = registry.find<ListController>();
        // The old route's registration has to be gone before the new one is made. Otherwise the
        // new one would be ignored as a duplicate and the lookup would return the old controller.
        QVERIFY(router.offNamed(QStringLiteral("/list-edit")));
        QPointer<ListController> second = registry.find<ListController>();
        QVERIFY(second != first);
        flushDeletes();
        QVERIFY(!first);

        // The replacing route owns the new one.
        QVERIFY(router.offAllNamed(QStringLiteral("/home")));
        QVERIFY(!registry.isRegistered<ListController>());
    }

    void fenixRegistrationIsCreatedAnewAfterItsRouteClosed()
    {
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/favorite")));
        QPointer<FavoriteController> first = registry.find<FavoriteController>();

        events.clear();
        router.back();
        QCOMPARE(events, QStringList{QStringLiteral("close FavoriteController")});
        // The registration remains although its object has just been closed; the next lookup
        // builds a new one.
        QVERIFY(registry.isRegistered<FavoriteController>());
        flushDeletes();
        QVERIFY(!first);

        // Recreated on lookup, now owned by the route on top ("/home").
        QPointer<FavoriteController> second = registry.find<FavoriteController>();
        QVERIFY(second);
        QVERIFY(router.toNamed(QStringLiteral("/other")));
        router.back();
        flushDeletes();
        QVERIFY(second);
        QCOMPARE(registry.find<FavoriteController>(), second);

        // This closes /home, which owned the second controller, so that object goes too while the
        // registration survives once more.
        QVERIFY(router.offAllNamed(QStringLiteral("/other")));
        flushDeletes();
        QVERIFY(!second);
        QVERIFY(registry.isRegistered<FavoriteController>());

        // Reopening the route ignores the registration that survived, and still works.
        QVERIFY(router.toNamed(QStringLiteral("/favorite")));
        QVERIFY(registry.find<FavoriteController>());
    }

    // The binding registers its controller first and throws afterwards, so a failure leaves a
    // half-finished route to undo. Navigation then returns false, the depth stays 1 and the
    // controller is unregistered. With id "7" the same binding succeeds and leaves a controller
    // tagged "7".
    void bindingThatThrowsLeavesNothingBehind()
    {
        class Failing : public kv::Binding
        {
        public:
            void dependencies(const kv::Route &route) override
            {
                kv::Registry::instance().put(new DetailController, route.parameter(QStringLiteral("id")));
                if (route.parameter(QStringLiteral("id")).isEmpty())
                    throw std::runtime_error("the parameter id is required");
            }
        };
        router.setRoutes({{QStringLiteral("/home"), nullptr, {}, kv::Transition::Standard, {}},
                          {QStringLiteral("/people"), std::make_shared<Failing>(), {}, kv::Transition::Standard, {}}});
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        // Set before the navigation that logs it. The pattern requires both the route name and the
        // exception's text in the warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("binding of .*people.* required")));
        QVERIFY(!router.toNamed(QStringLiteral("/people")));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));
        QVERIFY(!registry.isRegistered<DetailController>());

        QVERIFY(router.toNamed(QStringLiteral("/people"), {{QStringLiteral("id"), QStringLiteral("7")}}));
        QVERIFY(registry.isRegistered<DetailController>(QStringLiteral("7")));
    }
};

// Creates a core application without a GUI, which is enough here because nothing is drawn and
// posted deletes only need an application object.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
