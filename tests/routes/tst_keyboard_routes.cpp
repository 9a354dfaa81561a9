// Every screen by keys alone, on the real route table against the fake Emby server: a page
// opens with the focus on a control that is drawn with its ring, the arrows walk its
// controls and keep the focused one in view, Return and Space do what a click does, and
// Escape leaves. The focus is never set by the test between keys.
//
// And the same screens as a screen reader meets them: every operable item has a name and
// a role, a button's press action does what its click does, a switch's toggle action
// changes the setting, and a password field exposes no text.
#include "app/routes/app_pages.h"
#include "app/routes/route_names.h"

#include "../fixtures/accessible.h"
#include "emby_home_test_support.h"
#include "screen_test.h"

#include "models/emby_item.h"
#include "overlay/overlays.h"
#include "router/route.h"
#include "router/router.h"
#include "i18n/translations.h"
#include "service/prefs_service.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using kvtest::FakeResponse;
using embyhometest::kUserPath;

namespace {

// The route to open and the key presses to make there, each with what must hold after it.
struct Press
{
    int key;
    // The accessible name (or objectName) of the control the focus must then be on; empty:
    // any other control than before.
    QString focus{};
    // The route that must then be on top; empty: unchanged.
    QString route{};
};

// One page to open: a route name with the parameters and arguments toNamed() takes. A test holds a
// list of these, and open() pushes them in order, so the last one is the page under test. An empty
// list stays on the screen that openScreens() shows.
struct Road
{
    QString route;
    QVariantMap parameters{};
    QVariantMap arguments{};
};

} // namespace

// Both lists are columns of the data tables below, and Qt Test hands columns on by their
// meta-type. The macro specialises a Qt template, so it stands at global scope, after the unnamed
// namespace has closed.
Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(QList<Road>)

class TestKeyboardRoutes : public kvtest::ScreenTest
{
    Q_OBJECT

    Server server() const { return embyhometest::serverAt(m_emby.host(), m_emby.port()); }

    // Gives the fake server its answers; init() calls it before each test row. A request that none
    // of the paths below covers gets the fallback, a well-formed empty list, so a page that asks
    // for more than a test needs still has JSON to parse.
    void serve()
    {
        const FakeResponse none = FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
        m_emby.setFallback(none);
        m_emby.on("GET", kUserPath + "/Views", FakeResponse::fixture(QStringLiteral("views.json")));
        m_emby.on("GET", kUserPath + "/Items/Resume", FakeResponse::fixture(QStringLiteral("resume.json")));
        m_emby.on("GET", kUserPath + "/Items/Latest", FakeResponse::fixture(QStringLiteral("latest.json")));
        m_emby.on("GET", kUserPath + "/Items", FakeResponse::fixture(QStringLiteral("items.json")));
        m_emby.on("GET", kUserPath + "/Items/m1", FakeResponse::fixture(QStringLiteral("media.json")));
        m_emby.on("GET", kUserPath + "/Items/p1", FakeResponse::fixture(QStringLiteral("person.json")));
        m_emby.on("GET", "/emby/Shows/NextUp", FakeResponse::fixture(QStringLiteral("next_up.json")));
        m_emby.on("GET", "/emby/Shows/*", FakeResponse::fixture(QStringLiteral("episodes.json")));
        m_emby.on("GET", "/emby/Genres", FakeResponse::fixture(QStringLiteral("genres.json")));
        // The handler runs long after serve() has returned, so it holds its own copy of `none`; a
        // reference would dangle. /emby/Items/m1/Similar gets similar.json, while any other GET
        // under /emby/Items/ gets the empty list.
        m_emby.on("GET", "/emby/Items/*", [none](const kvtest::RecordedRequest &request) {
            if (request.path().endsWith("/Similar"))
                return FakeResponse::fixture(QStringLiteral("similar.json"));
            return none;
        });
        // Writes under the user's path are accepted with a bare 204, so a key that changes
        // something on a page does not run into an error reply.
        m_emby.on("POST", kUserPath + "/*", FakeResponse::empty(204));
        m_emby.on("DELETE", kUserPath + "/*", FakeResponse::empty(204));
    }

    // Read afresh on each call and null while nothing in the window has the focus, so callers have
    // to allow for null.
    QQuickItem *focused() const { return ui.window()->activeFocusItem(); }

    // Names an item for comparisons and failure messages. Null is allowed, because messages are
    // built even when nothing has the focus. An item without an accessible name answers with its
    // objectName, which is why the expected names in the data tables may be either.
    static QString nameOf(QQuickItem *item)
    {
        if (!item)
            return QStringLiteral("<nothing>");
        const QString name = kvtest::accessibleName(item);
        return name.isEmpty() ? item->objectName() : name;
    }

    // Whether the focus is on a control of the current page or of its open popup.
    bool focusOnControl() const
    {
        QQuickItem *item = focused();
        // List rows count although they may not be tab stops, since the arrows can put the focus
        // on them. inherits() compares class names at run time, so Qt's private item classes can
        // be tested without their headers.
        if (!item || !item->isVisible() || !(item->activeFocusOnTab() || item->inherits("QQuickItemDelegate")))
            return false;
        // Climbs from the focused item to the first ancestor that settles the matter. An open
        // popup hangs on the window's overlay and not below the page, so looking for the page
        // alone would turn down a focused menu row.
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (at == ui.page())
                return true;
            if (at->inherits("QQuickPopupItem"))
                return true;
        }
        return false;
    }

    // The ring round the focused control, as drawn: the mark stands round it and its edge
    // is in the theme's primary colour in a grab.
    QString ringProblem() const
    {
        // Grabbing renders a frame, which also lays out what is pending, so the rectangles read
        // after it are those the picture shows.
        const QImage shot = ui.window()->grabWindow();
        QQuickItem *item = focused();
        QQuickItem *mark = kvtest::findNamed(ui.window()->contentItem(), QStringLiteral("focusMark"));
        if (!mark || !mark->isVisible())
            return QStringLiteral("no ring round ") + nameOf(item);
        const QRectF ring = mark->mapRectToScene(QRectF(0, 0, mark->width(), mark->height()));
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The control's box is shrunk by one pixel on each side, so rounding does not count as a
        // miss. A control at x 100 is tested from x 101: a ring starting at 100.5 passes, one
        // starting at 102 does not.
        if (!ring.contains(box.adjusted(1, 1, -1, -1)))
            return QStringLiteral("the ring is not round ") + nameOf(item);
        // A rectangle's border is a grouped property, an object of its own with a colour, so it is
        // reached in two steps through the meta-object system.
        const QColor primary = mark->property("border").value<QObject *>()
            ? mark->property("border").value<QObject *>()->property("color").value<QColor>()
            : QColor();
        // The middle of each side the window shows.
        const qreal k = shot.devicePixelRatio();
        QString seen;
        // Each point lies one pixel inward from the ring's outer edge, so that the sample falls on
        // the stroke and not on the background beside it.
        for (const QPointF side : {QPointF(ring.center().x(), ring.top() + 1), QPointF(ring.center().x(), ring.bottom() - 1),
                                   QPointF(ring.left() + 1, ring.center().y()), QPointF(ring.right() - 1, ring.center().y())}) {
            // Scene coordinates are logical pixels and the grab is in device pixels. With a ratio
            // of 2, the scene point (50, 21) is read at pixel (100, 42).
            const QPoint at = (side * k).toPoint();
            // A control that is partly scrolled away has sides beyond the picture, and
            // pixelColor() must not be asked for those. If all four are outside, `seen` stays
            // empty and the ring is reported as not drawn.
            if (!shot.rect().contains(at))
                continue;
            const QColor drawn = shot.pixelColor(at);
            const int off = std::abs(drawn.red() - primary.red()) + std::abs(drawn.green() - primary.green())
                          + std::abs(drawn.blue() - primary.blue());
            // The sum of the three channel differences leaves room for blending at the edge. For a
            // primary of (33, 150, 243), a pixel of (50, 160, 230) is 17 + 10 + 13 = 40 off and
            // matches; white is 222 + 105 + 12 = 339 off and does not. One matching side is
            // enough, since the others may be covered or cut off.
            if (off < 90)
                return {};
            seen += drawn.name() + QLatin1Char(' ');
        }
        return QStringLiteral("the ring is not drawn: %1where %2 was due").arg(seen, primary.name());
    }

    // Only the centre of the item has to be inside, so a row cut by the edge may still pass. In a
    // window 720 high, a row 80 high at y 670 has its centre at 710 and counts as in view; at y
    // 690 the centre is 730 and it does not.
    bool onScreen(QQuickItem *item) const
    {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(QPointF(0, 0), ui.window()->size()).contains(box.center());
    }

    // Waits for the page of each step before pushing the next, because a page is not there at once
    // when toNamed() returns. A failure names the route that did not open.
    void open(const QList<Road> &road)
    {
        for (const Road &step : road) {
            QVERIFY2(router.toNamed(step.route, step.parameters, step.arguments), qPrintable(step.route));
            QTRY_VERIFY2(router.current() && router.current()->page(), qPrintable(step.route));
        }
    }

private slots:
    void initTestCase()
    {
        // Qt leaves accessibility inactive until something asks for it, as a screen reader would.
        // The tests ask before the screens start, since later checks query the interfaces.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        router.setRoutes(AppPages::routes());
    }

    // Qt Test runs this before every data row, not just once per test function, so each row begins
    // with the answers set again and a single stored server. A test that wants other servers
    // stores its own list over this one before it opens the screens.
    void init()
    {
        resetScreens();
        serve();
        embyhometest::storeServers(m_prefs, {server()});
    }

    // Runs after a failed row too, so a row that stops halfway does not leave its window to the
    // next one.
    void cleanup() { closeScreens(); }

    void keysOnly_data()
    {
        // An empty `start` accepts any control as the first focus. A press with neither name nor
        // route only asks that the focus move to a different control; one with a route asks that
        // the key lead there.
        QTest::addColumn<QList<Road>>("road");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<Press>>("presses");

        // The pages of a server are opened above its home, and only the home gets the server as an
        // argument. A road to such a page therefore has to begin with `home`.
        const QVariantMap serverArg{{QStringLiteral("server"), QVariant::fromValue(server())}};
        const Road home{QStringLiteral("/emby-home"), {}, serverArg};
        QTest::newRow("server form") << QList<Road>{{QStringLiteral("/save-server")}} << QStringLiteral("Remark")
                                     << QList<Press>{{Qt::Key_Escape, {}, QStringLiteral("/home")}};
        QTest::newRow("settings")
            << QList<Road>{{QStringLiteral("/setting")}} << QString()
            << QList<Press>{{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Up}, {Qt::Key_Escape, {}, QStringLiteral("/home")}};
        QTest::newRow("search across servers")
            << QList<Road>{{QStringLiteral("/global-search")}} << kv::tr(QStringLiteral("Search_movie_or_tv"))
            << QList<Press>{{Qt::Key_Tab, kv::tr(QStringLiteral("Select_server"))}, {Qt::Key_Escape, {}, QStringLiteral("/home")}};
        QTest::newRow("search in a server")
            << QList<Road>{home, {QStringLiteral("/emby-search")}} << QString()
            << QList<Press>{{Qt::Key_Escape, {}, QStringLiteral("/emby-home")}};
        QTest::newRow("mine") << QList<Road>{home, {QStringLiteral("/emby-mine")}} << QString()
                              << QList<Press>{{Qt::Key_Down}, {Qt::Key_Up}, {Qt::Key_Escape, {}, QStringLiteral("/emby-home")}};
        QTest::newRow("library")
            << QList<Road>{home, {QStringLiteral("/emby-library"), {{QStringLiteral("parentId"), QStringLiteral("lib-films")},
                                                                    {QStringLiteral("title"), QStringLiteral("Films")},
                                                                    {QStringLiteral("type"), QStringLiteral("Movie")}}}}
            << QString() << QList<Press>{{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Escape, {}, QStringLiteral("/emby-home")}};
        QTest::newRow("server home") << QList<Road>{home} << QString()
                                     << QList<Press>{{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Down},
                                                     {Qt::Key_Escape, {}, QStringLiteral("/home")}};
    }

    void keysOnly()
    {
        QFETCH(QList<Road>, road);
        QFETCH(QString, start);
        QFETCH(QList<Press>, presses);
        QVERIFY(openScreens());
        QVERIFY(ui.activate());
        // The first key a user presses puts the program on the keyboard.
        open(road);
        // The focus may arrive a little after the page does, so this is retried; a key sent
        // earlier could go nowhere.
        QTRY_VERIFY2(focusOnControl(), qPrintable(QStringLiteral("the focus starts on ") + nameOf(focused())));
        if (!start.isEmpty())
            QCOMPARE(nameOf(focused()), start);
        for (const Press &press : presses) {
            QQuickItem *before = focused();
            // The name is taken before the key is sent, because the key may destroy the item.
            // Afterwards `before` is only compared as a pointer and never read.
            const QString name = nameOf(before);
            QVERIFY(kvtest::key(ui.window(), press.key));
            if (!press.route.isEmpty()) {
                // A press that changes the route ends here, without the focus, view and ring
                // checks below. In the tables that is the closing Escape of each row.
                QTRY_COMPARE(router.currentRouteName(), press.route);
                continue;
            }
            // Both halves are needed: the focus must have left the old item and must have landed
            // on a real control, not on some container in between.
            QTRY_VERIFY2(focused() != before && focusOnControl(),
                         qPrintable(QStringLiteral("key %1 on %2 left the focus on %3").arg(press.key).arg(name, nameOf(focused()))));
            if (!press.focus.isEmpty())
                QCOMPARE(nameOf(focused()), press.focus);
            // Scrolling may be animated, so the control gets time to come into view. The ring is
            // looked at only after that, since sides outside the window cannot be sampled.
            QTRY_VERIFY2(onScreen(focused()), qPrintable(nameOf(focused()) + QStringLiteral(" is out of view")));
            const QString ring = ringProblem();
            QVERIFY2(ring.isEmpty(), qPrintable(ring));
        }
    }

    // Every interface under `face` that a user operates and sees, with what it lacks.
    static void walkTree(QAccessibleInterface *face, QStringList *problems, int depth = 0)
    {
        // Children may be null, and the depth limit ends the recursion should the tree ever lead
        // back into itself.
        if (!face || depth > 60)
            return;
        const QAccessible::State state = face->state();
        // Leaves out the whole branch: what lies below a hidden or offscreen object is not visited
        // either.
        if (state.invisible || state.offscreen)
            return;
        const QAccessible::Role role = face->role();
        if (kvtest::operable(role) && face->text(QAccessible::Name).trimmed().isEmpty()) {
            auto *item = qobject_cast<QQuickItem *>(face->object());
            // The interface's own state is not enough, so the item must also be shown. A nameless
            // part inside a larger control is not reported, as the control round it is the thing a
            // user operates.
            if (item && kvtest::shown(item) && !kvtest::accessible_detail::insideControl(item))
                *problems << QStringLiteral("no name: role %1 %2").arg(int(role)).arg(kvtest::hand_detail::describe(item));
        }
        for (int i = 0; i < face->childCount(); ++i)
            walkTree(face->child(i), problems, depth + 1);
    }

    void accessibleTree_data()
    {
        QTest::addColumn<QList<Road>>("road");
        const QVariantMap serverArg{{QStringLiteral("server"), QVariant::fromValue(server())}};
        const Road home{QStringLiteral("/emby-home"), {}, serverArg};
        QTest::newRow("server list") << QList<Road>{};
        QTest::newRow("server form") << QList<Road>{{QStringLiteral("/save-server")}};
        QTest::newRow("settings") << QList<Road>{{QStringLiteral("/setting")}};
        QTest::newRow("sync settings") << QList<Road>{{QStringLiteral("/setting")}, {QStringLiteral("/sync-setting")}};
        QTest::newRow("server home") << QList<Road>{home};
        QTest::newRow("detail")
            << QList<Road>{home, {QStringLiteral("/emby-media-detail/m1"), {{QStringLiteral("id"), QStringLiteral("m1")}}}};
        QTest::newRow("mine") << QList<Road>{home, {QStringLiteral("/emby-mine")}};
        QTest::newRow("password") << QList<Road>{home, {QStringLiteral("/emby-mine")}, {QStringLiteral("/emby-change-password")}};
    }

    // Every operable object of the tree has a name and a role.
    void accessibleTree()
    {
        QFETCH(QList<Road>, road);
        QVERIFY(openScreens());
        open(road);
        // Serves as the sign that the page is ready. The walk below is done once and not retried,
        // so it must not start on a half-built page.
        QTRY_VERIFY(focusOnControl());
        QStringList problems;
        // Starts at the window and not at the page, so what lies outside the page, such as an open
        // popup, is walked as well.
        walkTree(QAccessible::queryAccessibleInterface(ui.window()), &problems);
        QCOMPARE(problems, QStringList{});
    }

    // Large-screen mode, 50 servers: the highlight the arrows move stays in the window, and
    // Return opens the server it marks.
    void serverGridFollowsTheHighlight()
    {
        // All fifty point at the same fake server and differ in the remark alone, which is enough
        // to fill more rows than the window shows.
        std::vector<Server> servers;
        for (int i = 0; i < 50; ++i)
            servers.push_back(embyhometest::serverAt(m_emby.host(), m_emby.port(), QStringLiteral("Server %1").arg(i)));
        embyhometest::storeServers(m_prefs, servers);
        // Has to be set and saved before openScreens(), so that the start-up already finds the
        // mode in the settings.
        m_prefs->setIsLargeScreen(true);
        kvtest::runTask(m_prefs->save());
        QVERIFY(openScreens());
        QVERIFY(ui.activate());
        QQuickItem *highlight = nullptr;
        // The assignment sits inside the retried condition, so the lookup is repeated until the
        // item exists. The loop below then follows that same item.
        QTRY_VERIFY((highlight = ui.one(QStringLiteral("cellHighlight"))) && highlight->isVisible());
        // Keys go to the item with the focus; a Down sent before the grid has it would not move
        // the highlight.
        QTRY_VERIFY(focused() && focused()->objectName() == QStringLiteral("keyboardGridInner"));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(kvtest::key(ui.window(), Qt::Key_Down));
            QTRY_VERIFY2(onScreen(highlight), qPrintable(QStringLiteral("after %1 presses").arg(i + 1)));
        }
    }

    // A button's press action does what its click does: the page it leads to opens.
    void pressOpensPages_data()
    {
        // `name` holds a translation key. The test translates it when it looks for the control, so
        // the rows do not depend on the language in force.
        QTest::addColumn<QList<Road>>("road");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("route");
        QTest::newRow("add server") << QList<Road>{} << QStringLiteral("Add_server") << QStringLiteral("/save-server");
        QTest::newRow("settings") << QList<Road>{} << QStringLiteral("Settings") << QStringLiteral("/setting");
        QTest::newRow("setting row") << QList<Road>{{QStringLiteral("/setting")}} << QStringLiteral("Sync_setting")
                                     << QStringLiteral("/sync-setting");
        QTest::newRow("back") << QList<Road>{{QStringLiteral("/setting")}} << QStringLiteral("Back") << QStringLiteral("/home");
    }

    void pressOpensPages()
    {
        QFETCH(QList<Road>, road);
        QFETCH(QString, name);
        QFETCH(QString, route);
        QVERIFY(openScreens());
        open(road);
        QQuickItem *control = nullptr;
        QTRY_VERIFY((control = kvtest::findAccessible(ui.page(), kv::tr(name))) != nullptr);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        QVERIFY(face && face->actionInterface());
        // The action must be advertised as well as work, because a screen reader offers only the
        // names listed here.
        QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(router.currentRouteName(), route);
    }

    // The switches' toggle and press actions store the setting they show.
    void toggleStoresTheSetting_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    }

    void toggleStoresTheSetting()
    {
        QFETCH(QString, action);
        QVERIFY(openScreens());
        open({{QStringLiteral("/setting")}});
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Dark_mode")))) != nullptr);
        // The setting must start off, or finding it on after the action would prove nothing. A
        // press handled by both the row and its switch would flip it twice and leave it off, which
        // the wait below would catch.
        QVERIFY(!m_prefs->isDarkMode());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(action);
        QTRY_VERIFY(m_prefs->isDarkMode());
        // Looks at the stored file as well as the object in memory. The file is written later than
        // the value changes, hence the retry.
        QTRY_VERIFY(embyhometest::storeFile(m_prefs).value("isDarkMode", false));
        // And the switch inside the row, as a reader that walks to it toggles it.
        QQuickItem *toggle = kvtest::findNamed(row, QStringLiteral("switch"));
        QVERIFY(toggle);
        QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(inner && inner->actionInterface());
        // The second action goes to the switch itself and turns the setting off again, so both
        // directions are covered in one run.
        inner->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(!m_prefs->isDarkMode());
    }

    // What is typed into a password field never reaches the accessibility interface.
    void passwordFieldsHideTheirText_data()
    {
        QTest::addColumn<QList<Road>>("road");
        QTest::addColumn<QString>("field");
        const QVariantMap serverArg{{QStringLiteral("server"), QVariant::fromValue(server())}};
        QTest::newRow("server form") << QList<Road>{{QStringLiteral("/save-server")}} << QStringLiteral("Password");
        QTest::newRow("webdav") << QList<Road>{{QStringLiteral("/setting")}, {QStringLiteral("/sync-setting")}}
                                << QStringLiteral("Webdav_password");
        QTest::newRow("user page")
            << QList<Road>{{QStringLiteral("/emby-home"), {}, serverArg}, {QStringLiteral("/emby-mine")},
                           {QStringLiteral("/emby-change-password")}}
            << QStringLiteral("New_password");
    }

    void passwordFieldsHideTheirText()
    {
        QFETCH(QList<Road>, road);
        QFETCH(QString, field);
        QVERIFY(openScreens());
        QVERIFY(ui.activate());
        open(road);
        QQuickItem *input = nullptr;
        // The role is part of the search because the field's caption can carry the same name as
        // the field.
        QTRY_VERIFY((input = kvtest::findAccessible(ui.page(), kv::tr(field), QAccessible::EditableText)) != nullptr);
        QVERIFY(kvtest::click(ui.window(), input));
        QTRY_VERIFY(input->hasActiveFocus());
        QVERIFY(kvtest::typeText(ui.window(), QStringLiteral("hunter2")));
        // Shows that the typing arrived. Without this, the checks below would also pass on a field
        // that is simply empty.
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("hunter2"));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(input);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), kv::tr(field));
        QVERIFY(face->state().passwordEdit);
        QCOMPARE(face->text(QAccessible::Value), QString());
        // A field without a text interface exposes nothing and passes. One that has it may give
        // out mask characters, but not the typed word.
        if (QAccessibleTextInterface *text = face->textInterface())
            QVERIFY(!text->text(0, text->characterCount()).contains(QStringLiteral("hunter2")));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included by hand, after the
// class.
QTEST_MAIN(TestKeyboardRoutes)
#include "tst_keyboard_routes.moc"
