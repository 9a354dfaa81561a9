// The application's route table on the real router: order, bindings and transitions of every
// row, name resolution, the settings routes' shared controller, and pages built in a view.
#include "app/routes/app_pages.h"
#include "app/routes/route_names.h"
#include "controllers/setting_controller.h"

#include "app_test_support.h"
#include "view_test_support.h"

#include "registry/registry.h"
#include "router/router.h"
#include "service/prefs_service.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <typeindex>

using kv::Transition;

namespace {

// One expected entry of the route table. The table test matches these by index, and other tests
// loop over them to open every route, so a route added to the application needs an entry here at
// the same position.
struct Row
{
    const char *name;
    // The label only groups rows. It is never compared with a real class name, so any text works
    // as long as it is unique to one binding class.
    const char *binding; // rows with the same binding class share it
    Transition transition;
};

// The table as the screens rely on it, in order.
const Row kRows[] = {
    {"/home", "Home", Transition::Standard},
    {"/save-server", "Home", Transition::Standard},
    {"/select-icon", "Home", Transition::Standard},
    {"/setting", "Setting", Transition::Standard},
    {"/server-setting", "Setting", Transition::Standard},
    {"/library-setting", "Setting", Transition::Standard},
    {"/player-setting", "Setting", Transition::Standard},
    {"/mpv-setting", "Setting", Transition::Standard},
    {"/subtitle-setting", "Setting", Transition::Standard},
    {"/sync-setting", "Setting", Transition::Standard},
    {"/reset-setting", "Setting", Transition::Standard},
    {"/about", "Setting", Transition::Standard},
    {"/emby-home", "EmbyHome", Transition::None},
    {"/emby-media-detail/:id", "EmbyMediaDetail", Transition::Standard},
    {"/emby-search", "EmbySearch", Transition::None},
    {"/emby-favorite", "EmbyFavorite", Transition::None},
    {"/emby-season", "EmbySeason", Transition::Standard},
    {"/emby-episode-detail", "EmbyEpisodeDetail", Transition::Standard},
    {"/player", "Player", Transition::Standard},
    {"/emby-library", "EmbyLibrary", Transition::Standard},
    {"/emby-library-item", "EmbyLibraryItem", Transition::Standard},
    {"/global-search", "GlobalSearch", Transition::Standard},
    {"/emby-mine", "EmbyMine", Transition::Standard},
    {"/emby-library-setting", "EmbyMine", Transition::Standard},
    {"/emby-change-password", "EmbyMine", Transition::Standard},
    {"/emby-mirror", "EmbyMine", Transition::Standard},
    {"/emby-people-detail", "EmbyPeopleDetail", Transition::Standard},
    {"/screencast", "Screencast", Transition::Standard},
    {"/fvp-player", "FvpPlayer", Transition::Standard},
};

// The name a screen opens a row by: path parameters filled in.
QString openable(const QString &name)
{
    // Works on a copy because replace() edits in place: "/emby-media-detail/:id" becomes
    // "/emby-media-detail/abc", and a name without ":id" comes back unchanged. The data function
    // below detects the filled-in parameter by searching for "abc", so no plain route name may
    // contain that text.
    return QString(name).replace(QLatin1String(":id"), QLatin1String("abc"));
}

// "/setting" has to stay first: the shared-controller test opens it by itself and then loops over
// the rest with mid(1).
const QStringList kSettingRoutes{"/setting",          "/server-setting", "/library-setting",
                                 "/player-setting",   "/mpv-setting",    "/subtitle-setting",
                                 "/sync-setting",     "/reset-setting",  "/about"};

} // namespace

// The tests run against the process-wide router and registry, so they depend on init() and
// cleanup(), which Qt Test calls around each test function and, for data-driven tests, around each
// data row.
class TstAppPages : public QObject
{
    Q_OBJECT

    kv::Router &router = kv::Router::instance();
    kv::Registry &registry = kv::Registry::instance();
    kvtest::ViewHarness ui;
    // One directory serves the whole run and is removed with the test object; cleanup() does not
    // empty it between tests.
    QTemporaryDir m_home;

    // The settings service on a store in a temporary home, as start-up registers it; made
    // anew after a test's reset of the registry.
    void registerPrefs() { kvtest::registerPrefs(m_home.path()); }

    // The product's root view: theme, router view and overlay layer.
    void showView() { QVERIFY(ui.show(QSize(640, 480))); }

private slots:
    void init() { router.setRoutes(AppPages::routes()); }

    // Runs after a failed test too, so a route stack left half open does not reach the next test.
    // Routes go first, then the view, then the registered services.
    void cleanup()
    {
        router.reset();
        ui.reset();
        registry.reset();
        // Carries out pending deleteLater() calls now, so objects from this test do not linger
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tableOrderBindingsAndTransitions()
    {
        const QList<kv::RouteDef> table = AppPages::routes();
        // Must come before the loop: QCOMPARE leaves the function on a mismatch, which keeps
        // kRows[i] within bounds.
        QCOMPARE(table.size(), int(std::size(kRows)));
        // Maps each label to the class first seen with it. The two branches below together prove a
        // one-to-one match between labels and binding classes.
        QHash<QString, std::type_index> classes;
        QSet<const kv::Binding *> objects;
        for (int i = 0; i < table.size(); ++i) {
            const kv::RouteDef &def = table.at(i);
            const Row &row = kRows[i];
            QCOMPARE(def.name, QString::fromLatin1(row.name));
            QCOMPARE(def.transition, row.transition);
            QVERIFY2(def.binding, row.name);
            QVERIFY2(def.page.isValid(), row.name);
            // Comparing addresses is reliable here because the table keeps its bindings alive for
            // the whole loop, so no address can be reused.
            QVERIFY2(!objects.contains(def.binding.get()), "each entry has its own binding object");
            objects.insert(def.binding.get());
            // The pointer is dereferenced so that typeid reports the concrete class of the
            // binding, not the type of the pointer.
            const std::type_index type(typeid(*def.binding));
            const auto known = classes.constFind(QString::fromLatin1(row.binding));
            if (known == classes.constEnd()) {
                // A new label must bring a new class. At "/setting", for example, the label
                // "Setting" is unknown, so its class is checked against the one stored for "Home";
                // "/server-setting" then takes the else branch and must match the stored class.
                for (auto it = classes.cbegin(); it != classes.cend(); ++it)
                    QVERIFY2(it.value() != type, qPrintable(def.name + " shares a binding class with " + it.key()));
                classes.insert(QString::fromLatin1(row.binding), type);
            } else {
                QVERIFY2(known.value() == type, row.name);
            }
        }
    }

    void resolvesEveryRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<Transition>("transition");
        for (const Row &row : kRows) {
            const QString name = openable(QString::fromLatin1(row.name));
            const QVariantMap parameters =
                name.contains(QLatin1String("abc")) ? QVariantMap{{"id", "abc"}} : QVariantMap();
            // Each table row yields two data rows, with and without the leading slash. The
            // expected route name is the pattern itself, so opening "/emby-media-detail/abc" must
            // still report "/emby-media-detail/:id". Qt Test stores the const char * as a QString,
            // which fits the column type.
            QTest::addRow("%s", qPrintable(name)) << name << row.name << parameters << row.transition;
            QTest::addRow("%s without slash", qPrintable(name))
                << name.mid(1) << row.name << parameters << row.transition;
        }
    }

    void resolvesEveryRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, routeName);
        QFETCH(QVariantMap, parameters);
        QFETCH(Transition, transition);
        QVERIFY(router.toNamed(routes::home));
        // For the "/home" rows this names the route that is already current, and a route must be
        // returned even then.
        kv::Route *opened = router.toNamed(name, {}, {}, false);
        QVERIFY(opened);
        QCOMPARE(router.current(), opened);
        QCOMPARE(opened->routeName(), routeName);
        QCOMPARE(opened->parameters(), parameters);
        QVERIFY(opened->arguments().isEmpty());
        QCOMPARE(opened->definition().transition, transition);
    }

    // QML opens routes by the Routes constants: each one names its row of the table, and
    // every row has one (the detail page through Routes.embyMediaDetail(id)).
    void qmlRouteNamesAreTheTable()
    {
        QQmlEngine engine;
        // Lets the engine find the kavul.core module among the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport kavul.core\n"
                          "QtObject { property QtObject names: Routes;"
                          " property string detail: Routes.embyMediaDetail('abc') }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        const auto *names = object->property("names").value<QObject *>();
        QVERIFY(names);
        QStringList constants;
        const QMetaObject *meta = names->metaObject();
        // Starting at propertyOffset() skips the inherited objectName, which would otherwise stay
        // in the list as an empty string and fail the final check.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            constants.append(meta->property(i).read(names).toString());
        for (const Row &row : kRows) {
            const QString name = QString::fromLatin1(row.name);
            if (name.contains(QLatin1Char(':')))
                QCOMPARE(object->property("detail").toString(), openable(name));
            else
                QVERIFY2(constants.removeOne(name), row.name);
        }
        QVERIFY2(constants.isEmpty(), qPrintable(constants.join(QLatin1Char(' ')) + " name no route"));
    }

    void detailPageGetsItsIdAndNoMedia()
    {
        QVERIFY(router.toNamed(routes::home));
        // The id travels in the path alone, so the page must be able to start without a media
        // argument.
        kv::Route *detail = router.toNamed(routes::embyMediaDetailPrefix + QStringLiteral("abc"));
        QVERIFY(detail);
        QCOMPARE(detail->routeName(), QString(routes::embyMediaDetail));
        QCOMPARE(detail->parameter(routes::param::id), QStringLiteral("abc"));
        QVERIFY(!detail->arguments().contains(routes::arg::media));
    }

    void libraryItemParametersArriveUnchanged()
    {
        QVERIFY(router.toNamed(routes::home));
        const QVariantMap parameters{{routes::param::title, QStringLiteral(u"我的收藏")},
                                     {routes::param::filter, QStringLiteral("IsFavorite")}};
        kv::Route *items = router.toNamed(QStringLiteral("emby-library-item"), parameters);
        QVERIFY(items);
        QCOMPARE(items->routeName(), QString(routes::embyLibraryItem));
        // Comparing the whole map also catches added keys, not just lost or altered values such as
        // the non-ASCII title.
        QCOMPARE(items->parameters(), parameters);
    }

    void settingRoutesShareOneController()
    {
        // The settings controller needs the settings service and the server list's controller.
        registerPrefs();
        QVERIFY(router.toNamed(routes::home));
        QVERIFY(!registry.isRegistered<SettingController>());
        QVERIFY(router.toNamed(QStringLiteral("setting")));
        // A QPointer turns null when its object is destroyed, which lets the test observe the
        // controller's deletion later on.
        QPointer<SettingController> shared = registry.find<SettingController>();
        QVERIFY(shared);
        for (const QString &name : kSettingRoutes.mid(1)) {
            QVERIFY2(router.toNamed(name), qPrintable(name));
            QCOMPARE(registry.find<SettingController>(), shared.data());
        }
        // Pages above "/setting" close; the controller stays with the route that made it.
        while (router.currentRouteName() != QLatin1String(routes::setting)) {
            router.back();
            QCOMPARE(registry.tryFind<SettingController>(), shared.data());
        }
        // Closes "/setting", the route that made the controller. The registration must be gone at
        // once, while the object itself may be deleted later from the event loop, hence the
        // QTRY_VERIFY.
        router.back();
        QCOMPARE(router.currentRouteName(), QString(routes::home));
        QVERIFY(!registry.isRegistered<SettingController>());
        QTRY_VERIFY(!shared);

        // Opened again, a fresh one.
        QVERIFY(router.toNamed(routes::serverSetting));
        // This time "/server-setting" is opened directly above home, so the controller does not
        // depend on "/setting" being opened first.
        QVERIFY(registry.find<SettingController>());
    }

    void everyRowShowsItsPage()
    {
        // Every page opens above the server list, with the services start-up registers.
        registerPrefs();
        showView();
        for (const Row &row : kRows) {
            // Resets the stack to home for every row, so pages do not pile up. For the home row
            // itself, the route returned here is the one checked.
            kv::Route *opened = router.offAllNamed(routes::home);
            QVERIFY(opened);
            if (QLatin1String(row.name) != QLatin1String(routes::home))
                opened = router.toNamed(openable(QString::fromLatin1(row.name)));
            QVERIFY2(opened && opened->page(), row.name);
        }
    }

    void sideNavigationReplacesWithoutAnimation()
    {
        registerPrefs();
        showView();
        QVERIFY(router.toNamed(routes::home));
        QPointer<QQuickItem> home = router.current()->page();
        QPointer<QQuickItem> embyHome = router.toNamed(routes::embyHome)->page();
        // Waits for the first page change to settle before the replacement is examined. Home is
        // hidden but still alive, since it stays on the stack.
        QTRY_VERIFY(!home->isVisible());

        kv::Route *search = router.offNamed(routes::embySearch);
        QVERIFY(search);
        QCOMPARE(search->definition().transition, Transition::None);
        // Home plus search: offNamed() took the place of the top route, where toNamed() would have
        // made the depth 3.
        QCOMPARE(router.depth(), 2);
        // Shown at once: the page it replaced is not drawn beside it, not even for a frame.
        QVERIFY(search->page()->isVisible());
        QCOMPARE(search->page()->opacity(), 1.0);
        // Right after the call the old page may be either destroyed or just hidden; the next line
        // waits for its actual destruction.
        QVERIFY(!embyHome || !embyHome->isVisible());
        QTRY_VERIFY(!embyHome);

        // A standard route animates: the page below still shows while it enters.
        QPointer<QQuickItem> searchPage = search->page();
        QVERIFY(router.toNamed(routes::embySeason));
        // Checked before any events are processed, so the transition cannot have finished yet. The
        // search page is later hidden but not destroyed, as it remains below on the stack.
        QVERIFY(searchPage->isVisible());
        QTRY_VERIFY(!searchPage->isVisible());
    }

    // The players and the cast screen spell the playback info differently; both are kept.
    void argumentNamesAreTheContract()
    {
        // The literals are spelled out on purpose: changing the value of a constant fails here,
        // even if all code using the constant still agrees with itself.
        QCOMPARE(QString(routes::arg::playBackinfo), QStringLiteral("playBackinfo"));
        QCOMPARE(QString(routes::arg::playbackInfo), QStringLiteral("playbackInfo"));
        const QStringList players{routes::arg::playerSetting, routes::arg::site,    routes::arg::media,
                                  routes::arg::playBackinfo,  routes::arg::episodes, routes::arg::onBack,
                                  routes::arg::enableLibass};
        QCOMPARE(players, (QStringList{"playerSetting", "site", "media", "playBackinfo", "episodes", "onBack",
                                       "enableLibass"}));
        const QStringList cast{routes::arg::url, routes::arg::title, routes::arg::media, routes::arg::playbackInfo,
                               routes::arg::onBack};
        QCOMPARE(cast, (QStringList{"url", "title", "media", "playbackInfo", "onBack"}));
    }
};

// Supplies main() with the application object the tests need. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstAppPages)
#include "tst_app_pages.moc"
