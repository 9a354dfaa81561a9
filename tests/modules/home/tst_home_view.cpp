// The server list screen and the icon picker headless (1280 x 720): both layouts, keyboard
// focus flow of the large-screen layout, keyboard focus and activation of the small grid,
// grid columns at the small breakpoint, drag-and-drop reorder (also of servers sharing a
// key), the Edit/Delete dialog after a search, the row menu, the leading icon's sources, the
// icon picker's search, tabs and swipe; screenshots of three servers as grid and list in
// light and dark under <build>/artifacts.
#include "home_test_support.h"

#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/global_search_binding.h"
#include "router/page_controller.h"

#include "i18n/translations.h"
#include "theme/theme.h"
#include "router/router.h"
#include "util/image_url.h"
#include "widgets/leading_icon_source.h"

#include <QPointer>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>

#include <algorithm>

using namespace hometest;

namespace {

// Depth-first search that tests an item before its children, so the first match in child order
// wins. Names that occur once per row or card, such as menuButton or rowTitle, must therefore be
// looked up from that row's item and not from the window.
QQuickItem *findIn(QQuickItem *from, const QString &name)
{
    // Accepting null lets lookups nest: findIn(findIn(list, row), "dragHandle") gives null when
    // the row is absent instead of dereferencing a null item.
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *hit = findIn(child, name))
            return hit;
    }
    return nullptr;
}

// These three addresses serve twice: initTestCase() registers them as the pages of their routes,
// and open() compares its argument with them to choose the route and the root item to wait for.
const QUrl kHomeView{QStringLiteral("qrc:/qt/qml/kavul/home/views/home_view.qml")};
const QUrl kSelectIconView{QStringLiteral("qrc:/qt/qml/kavul/home/views/select_icon_view.qml")};
const QUrl kSaveServerView{QStringLiteral("qrc:/qt/qml/kavul/home/views/save_server_view.qml")};

} // namespace

class TestHomeView : public kvtest::ScreenTest
{
    Q_OBJECT

    std::unique_ptr<ServerAPI> m_api;
    // Shared with the controller through its options, so a test can ask pending() whether an
    // action left work scheduled.
    std::shared_ptr<FakeScheduler> m_scheduler;
    // The controller receives a runner taken from this object in start(), so init() replaces the
    // object before start() is called and not after.
    FakeSync m_sync;
    // Set by start() and registered in kv::Registry, from which cleanup() removes it. Null between
    // tests; the route bindings read it through a lambda at the time they are called.
    HomeController *m_controller{nullptr};

    // Popups live in the window's overlay, beside the root item.
    QQuickItem *item(const QString &name) const { return findIn(ui.window()->contentItem(), name); }

    // The default argument is evaluated where the function is called, so a failure is reported at
    // the test's own line. Each wrapper passes its location on; leaving that out would make
    // failures point into the helper.
    bool key(QEvent::Type type, int k, bool autoRepeat = false,
             const std::source_location at = std::source_location::current())
    {
        return kvtest::keyEvent(ui.window(), type, k, autoRepeat, at);
    }
    bool press(int k, bool autoRepeat = false, const std::source_location at = std::source_location::current())
    {
        return key(QEvent::KeyPress, k, autoRepeat, at);
    }
    bool release(int k, const std::source_location at = std::source_location::current())
    {
        return key(QEvent::KeyRelease, k, false, at);
    }

    bool typeText(const QString &text, const std::source_location at = std::source_location::current())
    {
        return kvtest::typeText(ui.window(), text, at);
    }

    // The centre in scene coordinates, rounded to whole pixels. An item 101 wide has its centre at
    // 50.5 in its own coordinates before it is mapped and rounded.
    QPoint centreOf(QQuickItem *it) const { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }

    // Stores the servers and display settings, then makes the controller as start-up does.
    void start(const std::vector<Server> &servers, const QString &serverSetting, bool largeScreen = false)
    {
        // The preferences are filled and saved before the controller exists, because putting it
        // into the registry starts its load at once and that load must find this test's servers
        // and settings.
        m_prefs->setServers(toJsonList(servers));
        m_prefs->setServerSetting(serverSetting);
        m_prefs->setIsLargeScreen(largeScreen);
        runTask(m_prefs->save());
        HomeController::Options options;
        options.scheduler = m_scheduler;
        options.sync = m_sync.runner();
        options.assetsFolder = sourceDir();
        m_controller = kv::Registry::instance().put(new HomeController(m_prefs, m_api.get(), options));
        // put() starts the load (onInit); a second load would race it and could put the
        // whole first icon set back after a test's own search.
        QTRY_VERIFY(m_controller->isLoaded());
    }

    // The route of `page` on top, in the product's root view in the active window; its
    // page is built anew.
    void open(const QUrl &page, QSize size = {1280, 720})
    {
        // For the home page nothing is navigated, since init() has already made /home the bottom
        // route. The other two pages are pushed just when they are not on top yet, so a test that
        // got there by a click can call open() without stacking the route twice.
        QVERIFY(showScreens(size));
        QVERIFY(ui.activate());
        if (page == kSelectIconView && router.currentRouteName() != u"/select-icon")
            QVERIFY(router.toNamed(QStringLiteral("/select-icon")));
        if (page == kSaveServerView && router.currentRouteName() != u"/save-server")
            QVERIFY(router.toNamed(QStringLiteral("/save-server")));
        // The page is ready once its root item can be found by name. Waiting here lets the tests
        // look up the page's static items straight afterwards; delegates such as cards and rows
        // still get a wait of their own.
        QTRY_VERIFY(item(page == kHomeView         ? QStringLiteral("homeView")
                         : page == kSaveServerView ? QStringLiteral("saveServerView")
                                                   : QStringLiteral("selectIconView")));
    }

    static std::vector<Server> three()
    {
        // The remarks are chosen for the search "-a": it keeps den-a and barn-a and drops loft.
        // Shown entry 1 is then barn-a while stored entry 1 is loft, so a mix-up of the two
        // indexes shows up in the tests.
        return {server(QStringLiteral("den-a"), QStringLiteral("10.0.0.1"), QStringLiteral("alice")),
                server(QStringLiteral("loft"), QStringLiteral("10.0.0.2"), QStringLiteral("bob")),
                server(QStringLiteral("barn-a"), QStringLiteral("10.0.0.3"), QStringLiteral("carol"))};
    }

    QString focusedName() const
    {
        // Focus often sits on an inner item, so the walk goes up the parents to the first name the
        // tests know. A focused delegate within the grid thus reports serverKeyboardGrid. A new
        // focus stop that tests compare by name has to be added to this condition.
        for (QQuickItem *it = ui.window()->activeFocusItem(); it; it = it->parentItem()) {
            const QString name = it->objectName();
            if (name == u"settingsButton" || name == u"serverKeyboardGrid" || name == u"serverKeyboardList"
                || name.startsWith(u"sheet") || name.startsWith(u"dialog") || name == u"backButton"
                || name == u"searchField")
                return name;
        }
        // A readable word instead of an empty string, so a failed comparison or a joined list of
        // Tab stops shows that the focus was somewhere unnamed.
        return QStringLiteral("<none>");
    }

    // The texts a button draws, in the letters its font draws them with.
    static QStringList drawnTexts(QQuickItem *button)
    {
        // Takes from the front of the list and appends children at the back, which walks the tree
        // level by level. The texts come out by depth first and by child order within a level.
        QStringList out;
        // Starts at the control's contentItem, so texts that belong to its background are not
        // collected. A property that holds no item yields null, which the loop skips, giving an
        // empty list.
        QList<QQuickItem *> pending{button->property("contentItem").value<QQuickItem *>()};
        while (!pending.isEmpty()) {
            QQuickItem *it = pending.takeFirst();
            // Skipping a hidden item also skips its children, because they are never queued.
            if (!it || !it->isVisible())
                continue;
            // The check goes by class name, which needs no private Qt Quick header and also
            // accepts types derived from Text.
            if (it->inherits("QQuickText") && !it->property("text").toString().isEmpty()) {
                const QString text = it->property("text").toString();
                // Capitalization is applied by the font when drawing and leaves the text property
                // unchanged. "Edit" in an AllUppercase font is seen as "EDIT", so that is what is
                // reported; comparing the property alone would miss it.
                switch (it->property("font").value<QFont>().capitalization()) {
                case QFont::AllUppercase:
                // Small caps have capital letter shapes too, so they count as capitals here.
                case QFont::SmallCaps:
                    out << text.toUpper();
                    break;
                case QFont::AllLowercase:
                    out << text.toLower();
                    break;
                default:
                    out << text;
                }
            }
            pending << it->childItems();
        }
        return out;
    }

    // A press and release, as a finger gives them.
    bool tap(int k, const std::source_location at = std::source_location::current())
    {
        // As a hand waits for a popup's fade to end before it types on.
        (void)QTest::qWaitFor([this] { return kvtest::whyKeyUnseen(ui.window()).isEmpty(); }, 1000);
        // If the press fails, the release is not sent and the caller gets false. The result of the
        // wait above is dropped on purpose; the press and the release give the verdict.
        return press(k, false, at) && release(k, at);
    }

    // The server list's keyboard state after a popup or page closed: the arrows move the
    // focus from the settings button into the display and along it, and Return opens the
    // server that has it (the second one).
    void arrowsAndReturnWork(const QString &display, bool fromSettings)
    {
        // With fromSettings the focus is expected on the settings button and Down carries it into
        // the display. Otherwise the display must have regained the focus by itself, as after a
        // dialog that was opened from it.
        if (fromSettings) {
            QTRY_COMPARE(focusedName(), QStringLiteral("settingsButton"));
            QVERIFY(tap(Qt::Key_Down));
        }
        QTRY_COMPARE(focusedName(), display);
        // Grid and list keep separate focus indexes in the controller, so the one that belongs to
        // the display under test is read.
        const int before = display == u"serverKeyboardGrid" ? m_controller->gridFocusIndex() : m_controller->listFocusIndex();
        // Callers have to bring the highlight back to the first entry beforehand. Since this
        // function ends with the second entry highlighted, a later call without fromSettings needs
        // a Left or Up first.
        QCOMPARE(before, 0);
        // The three cards stand side by side in one grid row, so the next entry is to the right
        // there and below in the list.
        QVERIFY(tap(display == u"serverKeyboardGrid" ? Qt::Key_Right : Qt::Key_Down));
        QTRY_COMPARE(display == u"serverKeyboardGrid" ? m_controller->gridFocusIndex() : m_controller->listFocusIndex(), 1);
        QVERIFY(tap(Qt::Key_Return));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-home"));
        // The opened route carries the whole Server as an argument, so the check covers which
        // server was opened and not just that some page was. The remark is an optional, hence the
        // expected value is wrapped in one too.
        const QVariant server = router.current()->arguments().value(QStringLiteral("server"));
        QCOMPARE(server.value<Server>().remark, std::optional(QStringLiteral("loft")));
    }

    // The rows of the drag-and-drop list from top to bottom.
    static QList<QQuickItem *> dragRows(QQuickItem *list)
    {
        // Looked up afresh at each call, because a reorder may replace or move the row items;
        // pointers kept from before a drag should not be relied on afterwards.
        QList<QQuickItem *> rows;
        // A lambda cannot call itself by name, so it receives itself as the first argument. It
        // goes down through unnamed layers until it meets a row and does not look inside that row.
        const auto collect = [&rows](auto &&self, QQuickItem *from) -> void {
            for (QQuickItem *child : from->childItems()) {
                if (child->objectName().startsWith(u"row_"))
                    rows << child;
                else
                    self(self, child);
            }
        };
        collect(collect, list);
        // Child order says nothing about the place on screen, so the rows are sorted by their y,
        // measured in their parent.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows;
    }

    // Reads the titles the rows really show, in visual order. Comparing them with the controller's
    // list proves that the view followed the model after a drag.
    static QStringList dragTitles(QQuickItem *list)
    {
        QStringList titles;
        for (QQuickItem *row : dragRows(list))
            titles << findIn(row, QStringLiteral("rowTitle"))->property("text").toString();
        return titles;
    }

    // Moves straight up or down from the handle's centre. Positive dy goes down and negative dy
    // goes up, as y grows downwards in Qt Quick.
    bool drag(QQuickItem *handle, int dy, const std::source_location at = std::source_location::current())
    {
        return kvtest::drag(ui.window(), handle, kvtest::centreOf(handle), QPoint(0, dy), 10, 30, at);
    }

    // The saved servers in large-screen mode, shown as a grid (0) or a list (1).
    void openLargeScreen(int showType)
    {
        // The %1 is replaced by the number, so 1 gives "showType":1. The dragAndDropSort entry
        // must be written out as false, because leaving it out selects the drag-and-drop list
        // whatever showType says.
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":%1})").arg(showType), true);
        open(kHomeView);
    }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        // One API object serves the whole run. Controllers get a plain pointer to it, so it has to
        // outlive them; cleanup() removes each controller after its test while this object stays.
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        // The pages get the test's controller as their route's binding would; the routes
        // they open show a stand-in page.
        const auto controller = [this] { return m_controller; };
        // The lambda captures this and not the pointer, which is still null here. Each time a
        // page's binding asks, it gets the controller of the test then running.
        QList<kv::RouteDef> routes{kvtest::givenController(QStringLiteral("/home"), kHomeView, controller),
                                   kvtest::givenController(QStringLiteral("/select-icon"), kSelectIconView, controller),
                                   kvtest::givenController(QStringLiteral("/save-server"), kSaveServerView, controller)};
        // Tests check merely that these routes were reached and with which arguments, so a stub
        // page is enough. The search page below is the real one, because its back button and its
        // Escape key are tested.
        for (const char *name : {"/emby-home", "/setting"})
            routes.append(kvtest::stubRoute(QString::fromLatin1(name), kv::Transition::None));
        routes.append({QStringLiteral("/global-search"), std::make_shared<GlobalSearchBinding>(),
                       QUrl(QStringLiteral("qrc:/qt/qml/kavul/global_search/views/global_search_view.qml")),
                       kv::Transition::None, {}});
        router.setRoutes(routes);
    }

    void init()
    {
        resetScreens();
        // A new scheduler for each test makes pending() count from zero; left-over work of an
        // earlier controller would otherwise spoil the check that a short drag schedules nothing.
        m_scheduler = std::make_shared<FakeScheduler>();
        m_sync = FakeSync();
        // Replaces the whole route stack, so every test begins with /home at the bottom and going
        // back from a pushed page ends there.
        router.offAllNamed(QStringLiteral("/home"));
        // The theme is a process-wide singleton and screenshots() sets a dark one, so it is put
        // back to light before each test.
        kv::Theme::instance().setCurrent(kv::ThemeData::fromSeed(QColor(0x3f, 0xb6, 0xa8), kv::ThemeData::Brightness::Light));
    }

    void cleanup()
    {
        // The pages go first, because they are bound to the controller and must not outlive it.
        // The pointer is cleared last so that a later use between tests meets null and not a
        // dangling address.
        closeScreens();
        kv::Registry::instance().remove<HomeController>();
        m_controller = nullptr;
    }

    // Each display of the list, the form and the icon picker: every control a hand can reach
    // has a name a screen reader reads out, and the server entries are named after their
    // servers.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("shown"); // what stands on the page once it is built
        const QString grid = QStringLiteral(R"({"dragAndDropSort":false,"showType":0,"iconType":1})");
        const QString list = QStringLiteral(R"({"dragAndDropSort":false,"showType":1,"iconType":0})");
        const QString drag = QStringLiteral(R"({"dragAndDropSort":true})");
        // The last column names an item of the third server, index 2, so waiting for it means the
        // display has got as far as its last entry before the names are checked.
        QTest::newRow("grid") << "home" << grid << false << "serverCard2";
        QTest::newRow("grid, large screen") << "home" << grid << true << "serverCard2";
        QTest::newRow("list") << "home" << list << false << "serverRow2";
        QTest::newRow("list, large screen") << "home" << list << true << "serverRow2";
        QTest::newRow("drag and drop") << "home" << drag << false << "serverDragList";
        QTest::newRow("add form") << "add" << grid << false << "submitButton";
        QTest::newRow("edit form") << "edit" << grid << false << "logoField";
        QTest::newRow("icon picker") << "icons" << grid << false << "iconCell0";
    }

    void everyControlHasAName()
    {
        QFETCH(QString, page);
        QFETCH(QString, setting);
        QFETCH(bool, large);
        QFETCH(QString, shown);
        std::vector<Server> servers = three();
        // The three servers get different icon situations: den-a has neither a logo nor an avatar,
        // loft has a logo address, and barn-a has an avatar tag with its user id.
        servers[1].logo = QStringLiteral("https://pics.example/loft.png");
        servers[2].imageTag = QStringLiteral("tag3");
        servers[2].userId = QStringLiteral("u3");
        start(servers, setting, large);
        // The form is filled before its page is built. Index 1 puts loft into the form in edit
        // mode, while -1 stands for no server and gives the empty add form.
        if (page == u"edit")
            m_controller->jumpServer(1);
        else if (page == u"add")
            m_controller->jumpServer(-1);
        open(page == u"home" ? kHomeView : page == u"icons" ? kSelectIconView : kSaveServerView);
        // The item must exist and also be shown. The first half guards the second, as the lookup
        // gives null until the delegate has been created.
        QTRY_VERIFY(item(shown) && kvtest::shown(item(shown)));
        QQuickItem *window = ui.window()->contentItem();
        // Retried, since names may settle shortly after the items appear. On failure the message
        // lists the unnamed controls one to a line, which tells what to fix without a debugger.
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        if (page == u"home") {
            // The entries are found by the names of their servers.
            for (const char *name : {"den-a", "loft", "barn-a"})
                QVERIFY2(kvtest::findAccessible(window, QString::fromLatin1(name)), name);
        } else if (page == u"icons") {
            const QString first = m_controller->shownIcons().front().name.value_or(QString());
            QVERIFY(kvtest::findAccessible(window, first, QAccessible::Button));
        }
        // Of the data rows only the large-screen home ones go on from here, and of those only
        // "list, large screen" enters the next block, as its setting contains "showType":1.
        if (page != u"home" || !large)
            return;
        // The row menu and the Edit/Delete dialog a long press opens have names too.
        if (setting.contains(QStringLiteral("\"showType\":1"))) {
            QQuickItem *more = kvtest::findAccessible(item(shown), kv::tr(QStringLiteral("More")), QAccessible::Button);
            QVERIFY(more);
            QVERIFY(kvtest::click(ui.window(), more));
            QTRY_VERIFY(item(QStringLiteral("menuDelete")) && kvtest::shown(item(QStringLiteral("menuDelete"))));
            QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        }
    }

    void noServersShowsNothing()
    {
        start({}, QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(0)"));
        QVERIFY(item(QStringLiteral("filterBar"))->isVisible());
        // A lookup also finds hidden items, so these two checks say that the displays were not
        // created at all, which is stronger than not being visible. The filter bar, in contrast,
        // stays visible with no servers.
        QVERIFY(!item(QStringLiteral("serverGrid")));
        QVERIFY(!item(QStringLiteral("serverDragList")));
    }

    void displayFollowsSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("filterBar");
        QTest::newRow("defaults: grid") << R"({"dragAndDropSort":false,"showType":0})" << "serverGrid" << true;
        QTest::newRow("list") << R"({"dragAndDropSort":false,"showType":1})" << "serverList" << true;
        // Drag-and-drop wins over showType and hides the filter bar. The next row shows that an
        // absent dragAndDropSort counts as switched on: showType 1 alone still gives the drag
        // list, not the plain one.
        QTest::newRow("drag and drop") << R"({"dragAndDropSort":true,"showType":0})" << "serverDragList" << false;
        QTest::newRow("drag and drop absent") << R"({"showType":1})" << "serverDragList" << false;
    }

    void displayFollowsSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QString, display);
        QFETCH(bool, filterBar);
        start(three(), setting);
        open(kHomeView);
        // The display is built asynchronously, so it is awaited first; the filter bar and the
        // title can then be read without waiting.
        QTRY_VERIFY(item(display));
        QCOMPARE(item(QStringLiteral("filterBar"))->isVisible(), filterBar);
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(3)"));
    }

    void searchAndToggle()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(kvtest::click(ui.window(), field));
        typeText(QStringLiteral("-a"));
        // Typing alone does not filter.
        QCOMPARE(m_controller->filterServers().size(), std::size_t(3));
        // Return is what commits the search. The field also gives up the focus, so later keys do
        // not land in it.
        kvtest::key(ui.window(), Qt::Key_Return);
        QVERIFY(!field->hasActiveFocus());
        // "-a" occurs in den-a and barn-a but not in loft, so two of three remain, in their stored
        // order, and the title counts the filtered servers. They are cards 0 and 1; card 2 has to
        // be gone.
        QCOMPARE(remarksOf(m_controller->filterServers()), (QStringList{"den-a", "barn-a"}));
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(2)"));
        QTRY_VERIFY(item(QStringLiteral("serverCard1")));
        QVERIFY(!item(QStringLiteral("serverCard2")));

        QQuickItem *toggle = item(QStringLiteral("toggleShowTypeButton"));
        // The button shows the layout it switches to, not the current one: the list glyph while
        // the grid is up, and the grid glyph after the click.
        QCOMPARE(toggle->property("glyph").toString(), QStringLiteral("view_list"));
        kvtest::click(ui.window(), toggle);
        QCOMPARE(m_controller->showType(), 1);
        QTRY_VERIFY(item(QStringLiteral("serverList")));
        QCOMPARE(toggle->property("glyph").toString(), QStringLiteral("grid_view"));
        kvtest::click(ui.window(), toggle);
        QTRY_VERIFY(item(QStringLiteral("serverGrid")));
    }

    void gridColumnsAtTheSmallBreakpoint()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView, {640, 720});
        // The boundary belongs to the narrow side: 640 still gives four columns and 641 gives
        // eight. Going back to 640 checks that the layout follows the width both ways and is not
        // fixed at creation. The checks are retried because a resize takes effect through the
        // event loop.
        QTRY_COMPARE(item(QStringLiteral("serverGrid"))->property("crossAxisCount").toInt(), 4);
        ui.window()->resize(641, 720);
        QTRY_COMPARE(item(QStringLiteral("serverGrid"))->property("crossAxisCount").toInt(), 8);
        ui.window()->resize(640, 720);
        QTRY_COMPARE(item(QStringLiteral("serverGrid"))->property("crossAxisCount").toInt(), 4);
    }

    void editAfterSearchEditsTheShownEntry()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        // The filter is set through the controller, as typing a search is tested elsewhere. Card 1
        // is now barn-a, whereas index 1 of the stored list is loft, so an Edit that used the
        // shown index on the stored list would open the wrong server.
        m_controller->doSearch(QStringLiteral("-a"));
        QTRY_VERIFY(item(QStringLiteral("serverCard1")));
        QQuickItem *card = item(QStringLiteral("serverCard1"));
        QVERIFY(kvtest::press(ui.window(), card));
        // Holding for a full second makes this a long press, which opens the dialog; a short press
        // would count as a click on the card.
        QTest::qWait(1000);
        QVERIFY(kvtest::release(ui.window(), centreOf(card)));
        QTRY_VERIFY(kv::Overlays::instance().dialogOpen());
        QTRY_VERIFY(item(QStringLiteral("dialogEdit")));
        QCOMPARE(item(QStringLiteral("dialogTitle"))->property("text").toString(), QStringLiteral("barn-a"));
        kvtest::click(ui.window(), item(QStringLiteral("dialogEdit")));
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
        QVERIFY(m_controller->isEdit());
        QCOMPARE(m_controller->remark(), QStringLiteral("barn-a"));
        // The remark alone could match another server, so the key being edited is compared too,
        // with the entry at the same index of the filtered list.
        QCOMPARE(m_controller->editKey(), m_controller->filterServers()[1].serverKey.value());
        QCOMPARE(router.currentRouteName(), QStringLiteral("/save-server"));
    }

    void deleteFromTheDialogAndTheMenu()
    {
        // The list layout is used because its rows carry the menu button. Each row has one of that
        // name, hence the search starts at row 0.
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":1})"));
        open(kHomeView);
        QTRY_VERIFY(item(QStringLiteral("serverRow0")));
        // The row's menu: Delete removes that server at once.
        QQuickItem *menu = findIn(item(QStringLiteral("serverRow0")), QStringLiteral("menuButton"));
        kvtest::click(ui.window(), menu);
        // The menu entry must exist and be visible before it is used; the first half keeps the
        // second from running on null.
        QTRY_VERIFY(item(QStringLiteral("menuDelete")) && item(QStringLiteral("menuDelete"))->isVisible());
        for (const auto &[entry, glyph] : {std::pair{"menuEdit", "edit"}, std::pair{"menuDelete", "delete"}}) {
            QQuickItem *icon = findIn(item(QString::fromLatin1(entry)), QStringLiteral("menuIcon"));
            QVERIFY2(icon && icon->isVisible(), entry);
            QCOMPARE(icon->property("name").toString(), QString::fromLatin1(glyph));
            // A non-empty text shows that the icon name was turned into something to draw. With an
            // unknown name the name property would still compare equal, so that check alone does
            // not prove a visible icon.
            QVERIFY(!icon->property("text").toString().isEmpty());
        }
        kvtest::click(ui.window(), item(QStringLiteral("menuDelete")));
        QTRY_COMPARE(remarksOf(m_controller->servers()), (QStringList{"loft", "barn-a"}));
        // Read without a retry: once the controller's list shows the removal, the stored list must
        // already agree with it.
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"loft", "barn-a"}));
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(2)"));
    }

    void dragAndDropCallsOnlyWhenThePlaceChanged()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":true,"displayUsername":false})"));
        // A search made earlier does not narrow the drag-and-drop list.
        m_controller->doSearch(QStringLiteral("-a"));
        open(kHomeView);
        QQuickItem *list = item(QStringLiteral("serverDragList"));
        QVERIFY(list);
        // The list holds all three servers while the title says 2, because the title counts the
        // filtered servers and the drag list ignores the filter.
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QCOMPARE(item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Server(2)"));
        // With displayUsername set to false the row shows three asterisks in place of "alice".
        QCOMPARE(findIn(list, QStringLiteral("rowSubtitle"))->property("text").toString(), QStringLiteral("***"));
        // Counts from this point on, so the signals sent while loading and searching do not enter
        // the comparison with zero.
        QSignalSpy changes(m_controller, &HomeController::serversChanged);
        // Finds a row by the server's key, which works here because the three servers have
        // different keys. With shared keys this would give the first match for both rows, so the
        // next test goes by position instead.
        auto handleOf = [&](const Server &s) {
            return findIn(findIn(list, QStringLiteral("row_") + s.serverKey.value()), QStringLiteral("dragHandle"));
        };
        const auto servers = three();

        // Ten pixels are too little to change places. The pause then gives a late signal or a
        // scheduled task time to appear before both are required to be absent.
        drag(handleOf(servers[1]), 10);
        QTest::qWait(100);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_scheduler->pending(), 0);

        // Two row steps of 49 pixels plus 10 make 108, enough to carry den-a past loft and barn-a
        // to the last place.
        drag(handleOf(servers[0]), 2 * 49 + 10);
        QTRY_COMPARE(remarksOf(m_controller->servers()), (QStringList{"loft", "barn-a", "den-a"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"loft", "barn-a", "den-a"}));
        // The reorder drops the search.
        QCOMPARE(m_controller->filterServers().size(), std::size_t(3));
    }

    // Two saved servers may share a serverKey; each keeps its own row, and a drag moves the
    // row that was dragged.
    void dragAndDropRowPerServerWithSharedKeys()
    {
        const std::vector<Server> servers{server(QStringLiteral("den-a"), QStringLiteral("10.0.0.1")),
                                          server(QStringLiteral("loft"), QStringLiteral("10.0.0.2"), QStringLiteral("bob")),
                                          server(QStringLiteral("den-b"), QStringLiteral("10.0.0.1"))};
        // Guards the premise: same address and no user name for both must give the same key. If
        // the making of keys changes so that these differ, the test fails here instead of passing
        // without testing shared keys.
        QCOMPARE(servers[0].serverKey, servers[2].serverKey);
        start(servers, QStringLiteral(R"({"dragAndDropSort":true})"));
        open(kHomeView);
        QQuickItem *list = item(QStringLiteral("serverDragList"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QTRY_COMPARE(dragTitles(list), (QStringList{"den-a", "loft", "den-b"}));
        const QList<QQuickItem *> rows = dragRows(list);
        // The distance from one row to the next is measured, so the drags below do not depend on a
        // fixed row height.
        const int rowStep = int(rows[1]->y() - rows[0]->y());
        QVERIFY(rowStep > 0);
        // Takes a position and not a key, and collects the rows anew each time, so after a drag
        // index 1 means whichever row is now second.
        const auto handleAt = [&](int i) { return findIn(dragRows(list)[i], QStringLiteral("dragHandle")); };

        // The second of the two: to the top.
        drag(handleAt(2), -(2 * rowStep + 10));
        // den-b was last and moved up by two steps. If the row were looked up by its key, den-a,
        // which has the same key, could be moved instead, and the order would stay den-a, loft,
        // den-b.
        QTRY_COMPARE(remarksOf(m_controller->servers()), (QStringList{"den-b", "den-a", "loft"}));
        QCOMPARE(storedRemarks(m_prefs), (QStringList{"den-b", "den-a", "loft"}));
        QTRY_COMPARE(dragTitles(list), (QStringList{"den-b", "den-a", "loft"}));
        QCOMPARE(list->property("count").toInt(), 3);

        // The first of the two, now second: one place down.
        drag(handleAt(1), rowStep + 10);
        QTRY_COMPARE(remarksOf(m_controller->servers()), (QStringList{"den-b", "loft", "den-a"}));
        QTRY_COMPARE(dragTitles(list), (QStringList{"den-b", "loft", "den-a"}));
        QCOMPARE(list->property("count").toInt(), 3);
    }

    void smallGridCardsTakeTheFocusAndOpenByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Select") << int(Qt::Key_Select);
    }

    void smallGridCardsTakeTheFocusAndOpenByKey()
    {
        // This local name hides the member function key() within the test, which is why the single
        // key events below go through press() and release().
        QFETCH(int, key);
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        // The first card gets the focus by itself, without a click or a Tab. The ring is checked
        // on two cards, so a ring drawn on every card would fail.
        QTRY_VERIFY(item(QStringLiteral("serverCard0")) && item(QStringLiteral("serverCard0"))->hasActiveFocus());
        QVERIFY(findIn(item(QStringLiteral("serverCard0")), QStringLiteral("cardFocusRing"))->isVisible());
        QVERIFY(!findIn(item(QStringLiteral("serverCard1")), QStringLiteral("cardFocusRing"))->isVisible());

        kvtest::key(ui.window(), Qt::Key_Tab);
        QTRY_VERIFY(item(QStringLiteral("serverCard1"))->hasActiveFocus());
        // A held key opens nothing.
        press(key, true);
        release(key);
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));
        // A fresh press of the same key opens the server, which shows that the repeat above was
        // ignored for being a repeat and not because the key does nothing. Tab had moved the focus
        // to card 1, so loft opens.
        press(key);
        release(key);
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-home"));
        const QVariant server = router.current()->arguments().value(QStringLiteral("server"));
        QCOMPARE(server.value<Server>().remark, std::optional(QStringLiteral("loft")));
        // Opening also stores the server's key as the selected one, besides passing the server to
        // the route.
        QCOMPARE(m_prefs->selected(), m_controller->servers()[1].serverKey.value());
    }

    // A keyboard user's card keeps the focus when the window's width changes the number of
    // columns (every row is rebuilt): the new card at its index takes it, and Tab goes on from
    // there; a rebuild while the search field has the focus leaves it there.
    void smallGridKeepsTheFocusWhenItsColumnsChange()
    {
        // Ten servers fill more than one row in both layouts: 8 + 2 at eight columns, 4 + 4 + 2 at
        // four. Card 5 is in the first row when wide and in the second when narrow, so its y tells
        // the layouts apart.
        std::vector<Server> servers;
        for (int i = 0; i < 10; ++i)
            servers.push_back(server(QStringLiteral("room-%1").arg(i), QStringLiteral("10.0.1.%1").arg(i + 1)));
        start(servers, QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        QTRY_VERIFY(item(QStringLiteral("serverCard0")) && item(QStringLiteral("serverCard0"))->hasActiveFocus());
        for (int i = 0; i < 5; ++i)
            kvtest::key(ui.window(), Qt::Key_Tab);
        QTRY_VERIFY(item(QStringLiteral("serverCard5"))->hasActiveFocus());
        // QPointer becomes null when the item is destroyed. Waiting for that proves the rows were
        // rebuilt; without it the lookup by name could find the old card, which still has the
        // focus, and the test would pass too early.
        const QPointer<QQuickItem> wide = item(QStringLiteral("serverCard5"));
        const qreal wideY = wide->mapToScene(QPointF()).y();

        ui.window()->resize(600, 720);
        QTRY_VERIFY(!wide);
        QTRY_VERIFY(item(QStringLiteral("serverCard5")) && item(QStringLiteral("serverCard5"))->hasActiveFocus());
        QQuickItem *narrow = item(QStringLiteral("serverCard5"));
        QVERIFY(narrow->mapToScene(QPointF()).y() > wideY); // second row of four, not of eight
        QVERIFY(findIn(narrow, QStringLiteral("cardFocusRing"))->isVisible());
        kvtest::key(ui.window(), Qt::Key_Tab);
        QTRY_VERIFY(item(QStringLiteral("serverCard6"))->hasActiveFocus());

        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(kvtest::click(ui.window(), field));
        QTRY_VERIFY(field->hasActiveFocus());
        ui.window()->resize(1280, 720);
        // Card 6 is in the second row at four columns and in the first at eight. Its y being back
        // at the first row's, with one pixel of tolerance, tells that the wide layout has been
        // rebuilt.
        QTRY_VERIFY(item(QStringLiteral("serverCard6")) && item(QStringLiteral("serverCard6"))->mapToScene(QPointF()).y() < wideY + 1);
        // A card that took the focus late would do so within this pause, so the check after it
        // would notice the search field losing it.
        QTest::qWait(50);
        QVERIFY(field->hasActiveFocus());
    }

    void largeScreenKeyboardFlow_data()
    {
        QTest::addColumn<int>("showType");
        QTest::addColumn<QString>("display");
        QTest::newRow("grid") << 0 << "serverKeyboardGrid";
        QTest::newRow("list") << 1 << "serverKeyboardList";
    }

    void largeScreenKeyboardFlow()
    {
        QFETCH(int, showType);
        QFETCH(QString, display);
        openLargeScreen(showType);
        // The large-screen layout has no app bar; its settings button takes that role for the
        // keyboard.
        QVERIFY(!item(QStringLiteral("appBar")));
        QTRY_COMPARE(focusedName(), display);

        // Escape inside the grid or list does not reach the screen's handler.
        press(Qt::Key_Escape);
        release(Qt::Key_Escape);
        QVERIFY(!kv::Overlays::instance().bottomSheetOpen());

        // Arrow up on the first entry: the settings button.
        press(Qt::Key_Up);
        release(Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("settingsButton"));

        // Arrow down, held: into the display once, at its first entry.
        if (showType == 0)
            m_controller->changeGridFocusIndex(2);
        else
            m_controller->changeListFocusIndex(2);
        // A repeat event does not leave the settings button, a real press does. The highlight was
        // set to 2 just before, so finding 0 after the press proves that entering the display
        // resets it to the first entry.
        press(Qt::Key_Down, true);
        QCOMPARE(focusedName(), QStringLiteral("settingsButton"));
        press(Qt::Key_Down);
        QCOMPARE(focusedName(), display);
        QCOMPARE(showType == 0 ? m_controller->gridFocusIndex() : m_controller->listFocusIndex(), 0);
        // The key is still down after entering, and its repeats must not walk on through the
        // entries. The index stays 0 until the key has been released and pressed again.
        press(Qt::Key_Down, true);
        release(Qt::Key_Down);
        QCOMPARE(showType == 0 ? m_controller->gridFocusIndex() : m_controller->listFocusIndex(), 0);

        // Down once more moves inside the display (list: row 1; grid: no row below).
        press(Qt::Key_Right);
        release(Qt::Key_Right);
        // In the grid run Right moves the highlight from 0 to 1. In the list run the grid's index
        // was never changed, so it must still be 0.
        QCOMPARE(m_controller->gridFocusIndex(), showType == 0 ? 1 : 0);

        // Back up to the settings button; Escape opens the sheet once per press.
        if (showType == 0) {
            // Undoes the step to the right, so both runs go on from the first entry.
            press(Qt::Key_Left);
            release(Qt::Key_Left);
        }
        press(Qt::Key_Up);
        release(Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("settingsButton"));
        press(Qt::Key_Escape, true);
        release(Qt::Key_Escape);
        QVERIFY(!kv::Overlays::instance().bottomSheetOpen());
        // The sheet has to open on the press, while the key is still down. The release is sent
        // after the sheet is up, where it must not close it again; the buttons are checked next.
        press(Qt::Key_Escape);
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        QTRY_VERIFY(item(QStringLiteral("sheetAddServer")));
        release(Qt::Key_Escape);
        // The whole sheet stands in the window: its three buttons can be clicked.
        QTest::qWait(300); // the sheet's enter transition
        for (const char *button : {"sheetAddServer", "sheetSearch", "sheetSetting"}) {
            // The helper returns the reason why an item cannot be clicked and an empty string when
            // it can, so the failure message says what is in the way.
            const QString why = kvtest::whyUnreachable(ui.window(), item(QString::fromLatin1(button)));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }

        // "Add_server" leaves the form empty and in add mode.
        m_controller->setFilterServers(m_controller->servers());
        // Leaves an edit of loft in the form on purpose. Only then does the check after "Add
        // server" prove that the button empties the form and ends edit mode.
        m_controller->jumpServer(1);
        QVERIFY(m_controller->isEdit());
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("sheetAddServer"))));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
        QVERIFY(!m_controller->isEdit());
        QCOMPARE(m_controller->remark(), QString());
        QCOMPARE(router.currentRouteName(), QStringLiteral("/save-server"));
        // Besides the sheet being closed, its entry must be gone from the overlay's list of
        // surfaces, so nothing of it stays above the next page.
        QCOMPARE(kv::Overlays::instance().surfaces()->rowCount(), 0);
    }

    // Keys alone, in large-screen mode: the menu sheet, the Edit/Delete dialog and the
    // search page each open and close by keys, and the keyboard still works after each.
    void largeScreenKeysOnly_data() { largeScreenKeyboardFlow_data(); }

    void largeScreenKeysOnly()
    {
        QFETCH(int, showType);
        QFETCH(QString, display);
        // The parts below build on each other: each leaves the highlight on the entry it opened,
        // the second one, and the next part starts from there. Reordering them means adjusting the
        // Left and Up steps in between.
        openLargeScreen(showType);
        QTRY_COMPARE(focusedName(), display);

        // The menu sheet: Escape on the settings button opens it with its first button
        // focused; the arrows walk its buttons; Escape closes it.
        QVERIFY(tap(Qt::Key_Up));
        QTRY_COMPARE(focusedName(), QStringLiteral("settingsButton"));
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(kv::Overlays::instance().bottomSheetOpen());
        QTRY_COMPARE(focusedName(), QStringLiteral("sheetAddServer"));
        QVERIFY(tap(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("sheetSearch"));
        QVERIFY(tap(Qt::Key_Up));
        QCOMPARE(focusedName(), QStringLiteral("sheetAddServer"));
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
        arrowsAndReturnWork(display, true);
        // Coming back from the opened server, the display must have the focus again with the
        // highlight still on the second entry. The next step relies on both.
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));

        // The Edit/Delete dialog: the menu key on the highlighted server opens it with Edit
        // focused; Escape closes it.
        QTRY_COMPARE(focusedName(), display);
        // One step back to the first entry: to the left in the grid, upwards in the list. The
        // dialog should then name den-a.
        if (showType == 0)
            QVERIFY(tap(Qt::Key_Left));
        else
            QVERIFY(tap(Qt::Key_Up));
        QTRY_COMPARE(showType == 0 ? m_controller->gridFocusIndex() : m_controller->listFocusIndex(), 0);
        QVERIFY(tap(Qt::Key_Menu));
        QTRY_VERIFY(kv::Overlays::instance().dialogOpen());
        QTRY_COMPARE(focusedName(), QStringLiteral("dialogEdit"));
        QCOMPARE(item(QStringLiteral("dialogTitle"))->property("text").toString(), QStringLiteral("den-a"));
        QVERIFY(tap(Qt::Key_Right));
        QCOMPARE(focusedName(), QStringLiteral("dialogDelete"));
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
        // Escape was pressed while Delete had the focus; three servers left show that closing the
        // dialog does not run the focused button.
        QCOMPARE(m_controller->servers().size(), size_t(3));
        arrowsAndReturnWork(display, false);
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));

        // The dialog's Edit by Return opens the form of that server.
        QTRY_COMPARE(focusedName(), display);
        QVERIFY(tap(Qt::Key_Menu));
        QTRY_COMPARE(focusedName(), QStringLiteral("dialogEdit"));
        QVERIFY(tap(Qt::Key_Return));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/save-server"));
        QVERIFY(m_controller->isEdit());
        // The highlight was on the second entry after the round before, and the menu key acts on
        // the highlighted server, so the form holds loft.
        QCOMPARE(m_controller->remark(), QStringLiteral("loft"));
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));

        // The search page from the sheet: Tab reaches its back button, Escape leaves it.
        QTRY_COMPARE(focusedName(), display);
        // Two steps lead up to the settings button from the second entry. The grid goes Left to
        // the first card and then Up out of its row; the list goes Up to the first row and then Up
        // out of the list.
        if (showType == 0)
            QVERIFY(tap(Qt::Key_Left));
        else
            QVERIFY(tap(Qt::Key_Up));
        QVERIFY(tap(Qt::Key_Up));
        QTRY_COMPARE(focusedName(), QStringLiteral("settingsButton"));
        // Return activates the settings button and opens the same sheet that Escape opens there.
        QVERIFY(tap(Qt::Key_Return));
        QTRY_COMPARE(focusedName(), QStringLiteral("sheetAddServer"));
        QVERIFY(tap(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("sheetSearch"));
        QVERIFY(tap(Qt::Key_Return));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/global-search"));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
        QTest::qWait(100);
        QStringList reached;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(kvtest::key(ui.window(), Qt::Key_Tab));
            reached << focusedName();
        }
        QVERIFY2(reached.contains(QStringLiteral("backButton")), qPrintable(reached.join(u' ')));
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
        arrowsAndReturnWork(display, true);
    }

    // Buttons and tabs draw their labels as the translation writes them, not in capitals:
    // the menu sheet, the Edit/Delete dialog and the icon picker's tabs.
    void labelsAsWritten()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"), true);
        open(kHomeView);
        QTRY_COMPARE(focusedName(), QStringLiteral("serverKeyboardGrid"));
        QVERIFY(tap(Qt::Key_Up));
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(item(QStringLiteral("sheetSetting")));
        QCOMPARE(drawnTexts(item(QStringLiteral("sheetAddServer"))), QStringList{"Add server"});
        QCOMPARE(drawnTexts(item(QStringLiteral("sheetSearch"))), QStringList{"Search"});
        QCOMPARE(drawnTexts(item(QStringLiteral("sheetSetting"))), QStringList{"Setting"});
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().bottomSheetOpen());
        QVERIFY(tap(Qt::Key_Down));
        QVERIFY(tap(Qt::Key_Menu));
        QTRY_VERIFY(item(QStringLiteral("dialogDelete")));
        // The button may draw more than its label, such as an icon, so the list is narrowed to
        // texts containing "Edit". The filter minds case: a label drawn as "EDIT" would drop out
        // and leave an empty list, which fails.
        QCOMPARE(drawnTexts(item(QStringLiteral("dialogEdit"))).filter(QStringLiteral("Edit")), QStringList{"Edit"});
        QCOMPARE(drawnTexts(item(QStringLiteral("dialogDelete"))).filter(QStringLiteral("Delete")), QStringList{"Delete"});
        QVERIFY(tap(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());

        // Pushes the route itself; open() then finds it on top and does not push it again.
        router.toNamed(QStringLiteral("/select-icon"));
        open(kSelectIconView);
        QTRY_VERIFY(item(QStringLiteral("iconTab1")));
        const QStringList tabs = drawnTexts(item(QStringLiteral("iconTab0"))) + drawnTexts(item(QStringLiteral("iconTab1")));
        // One text for each of the two tabs. In the loop a text that equals its own upper case
        // fails, unless it also equals its lower case: a label in a script without capitals
        // passes, "ICONS" would not.
        QCOMPARE(tabs.size(), 2);
        for (const QString &tab : tabs)
            QVERIFY2(tab != tab.toUpper() || tab.toUpper() == tab.toLower(), qPrintable(tab));
    }

    void enterOpensTheHighlightedServer()
    {
        start(three(), QStringLiteral(R"({"dragAndDropSort":false,"showType":1})"), true);
        open(kHomeView);
        QTRY_COMPARE(focusedName(), QStringLiteral("serverKeyboardList"));
        press(Qt::Key_Down);
        release(Qt::Key_Down);
        // The index is checked before Return, so a failure tells whether the arrow or the opening
        // went wrong.
        QCOMPARE(m_controller->listFocusIndex(), 1);
        press(Qt::Key_Return);
        release(Qt::Key_Return);
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-home"));
        const QVariant server = router.current()->arguments().value(QStringLiteral("server"));
        QCOMPARE(server.value<Server>().remark, std::optional(QStringLiteral("loft")));
        QCOMPARE(m_prefs->selected(), m_controller->servers()[1].serverKey.value());
    }

    void leadingIconSources_data()
    {
        QTest::addColumn<int>("iconType");
        QTest::addColumn<QString>("imageTag");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("expected"); // "avatar", "logo" or "" for the default logo
        const QString http = QStringLiteral("https://pics.example/den.png");
        // The same address without a scheme. It is not taken as a logo, so the avatar is used if
        // there is one and the default logo if not, under both orders of preference.
        const QString bare = QStringLiteral("pics.example/den.png");
        // An icon from the picker is stored as a data address, which has a scheme and therefore
        // counts as a logo just like a web address.
        const QString data = QStringLiteral("data:image/svg+xml;base64,PHN2Zy8+");
        QTest::newRow("avatar first: both") << 0 << "tag1" << http << "avatar";
        QTest::newRow("avatar first: logo only") << 0 << "" << http << "logo";
        QTest::newRow("avatar first: bare host logo") << 0 << "" << bare << "";
        QTest::newRow("avatar first: bare host, avatar") << 0 << "tag1" << bare << "avatar";
        QTest::newRow("logo first: both") << 1 << "tag1" << http << "logo";
        QTest::newRow("logo first: avatar only") << 1 << "tag1" << "" << "avatar";
        QTest::newRow("logo first: bare host, avatar") << 1 << "tag1" << bare << "avatar";
        QTest::newRow("logo first: bundled icon") << 1 << "" << data << "logo";
        QTest::newRow("logo first: nothing") << 1 << "" << "" << "";
        // This type uses neither picture, even though both are present.
        QTest::newRow("defaults") << 2 << "tag1" << http << "";
        // An absent setting reads as the default (HomeController::leadingIconType).
        QTest::newRow("absent") << ServerSetting{}.iconType.value_or(int(IconType::defaults)) << "tag1" << http << "";
    }

    void leadingIconSources()
    {
        QFETCH(int, iconType);
        QFETCH(QString, imageTag);
        QFETCH(QString, logo);
        QFETCH(QString, expected);
        Server s = server(QStringLiteral("den"), QStringLiteral("10.0.0.1"));
        s.userId = QStringLiteral("u1");
        // An empty column leaves the optional unset, so the row tests a server without the value
        // and not one whose value is an empty string. The logo is treated the same way.
        if (!imageTag.isEmpty())
            s.imageTag = imageTag;
        if (!logo.isEmpty())
            s.logo = logo;
        // The data rows say which source should win, not its address. The avatar's address depends
        // on the server, so it is worked out here from the same object.
        const QString want = expected == u"avatar" ? getAvatarUrl(s) : expected == u"logo" ? logo : QString();
        QCOMPARE(LeadingIconSource::renderLeading(s, iconType), want);
    }

    void leadingIconSizes()
    {
        std::vector<Server> servers = three();
        // Having no scheme, this logo is not used although iconType 1 prefers logos. The image's
        // source stays empty and the default logo remains visible, 60 wide on a card and 36 in a
        // row.
        servers[0].logo = QStringLiteral("den.example"); // never loaded
        start(servers, QStringLiteral(R"({"dragAndDropSort":false,"showType":0,"iconType":1})"));
        open(kHomeView);
        QTRY_VERIFY(item(QStringLiteral("serverCard0")));
        QQuickItem *logo = findIn(item(QStringLiteral("serverCard0")), QStringLiteral("defaultLogo"));
        QCOMPARE(logo->width(), 60.0);
        QVERIFY(logo->isVisible());
        QCOMPARE(findIn(item(QStringLiteral("serverCard0")), QStringLiteral("leadingImage"))->property("source").toUrl(), QUrl());
        m_controller->toggleShowType(1);
        QTRY_VERIFY(item(QStringLiteral("serverRow0")));
        QCOMPARE(findIn(item(QStringLiteral("serverRow0")), QStringLiteral("defaultLogo"))->width(), 36.0);
        // The setting has no displayUsername entry, and the row then shows the user name openly;
        // with the entry set to false the drag list shows asterisks.
        QCOMPARE(findIn(item(QStringLiteral("serverRow0")), QStringLiteral("rowSubtitle"))->property("text").toString(),
                 QStringLiteral("alice"));
    }

    void selectIconView()
    {
        // The size of 50 given here must come back as the width of the icon image in the picker.
        start(three(), QStringLiteral(R"({"iconSize":50.0})"));
        QVERIFY(!m_controller->yuanIcons().empty());
        router.toNamed(QStringLiteral("/select-icon"));
        open(kSelectIconView);
        QTRY_VERIFY(item(QStringLiteral("iconCell0")));
        QCOMPARE(item(QStringLiteral("iconGrid0"))->property("crossAxisCount").toInt(), 8);
        QCOMPARE(item(QStringLiteral("iconGrid0"))->property("itemCount").toInt(), int(m_controller->yuanIcons().size()));
        QCOMPARE(findIn(item(QStringLiteral("iconCell0")), QStringLiteral("iconImage"))->width(), 50.0);
        QTRY_COMPARE(findIn(item(QStringLiteral("iconCell0")), QStringLiteral("iconImage"))->property("status").toInt(), 2);

        // Enter searches, ignoring case.
        QQuickItem *field = item(QStringLiteral("iconSearchField"));
        QVERIFY(kvtest::click(ui.window(), field));
        typeText(QStringLiteral("MOVIE"));
        // As in the server search, typing changes nothing until Return commits it.
        QCOMPARE(m_controller->iconSearchText(), QString());
        kvtest::key(ui.window(), Qt::Key_Return);
        QCOMPARE(m_controller->iconSearchText(), QStringLiteral("MOVIE"));
        QTRY_COMPARE(item(QStringLiteral("iconGrid0"))->property("itemCount").toInt(), 1);
        QCOMPARE(findIn(item(QStringLiteral("iconCell0")), QStringLiteral("iconName"))->property("text").toString(),
                 QStringLiteral("Movie"));

        // A tap picks the icon and goes back.
        const QString url = m_controller->shownIcons().front().url.value();
        kvtest::click(ui.window(), item(QStringLiteral("iconCell0")));
        QCOMPARE(m_controller->logo(), url);
        QCOMPARE(router.currentRouteName(), QStringLiteral("/home"));

        // Reopened: the filtered list, an empty field; the second tab refilters by case.
        open(kSelectIconView);
        // The filter lives in the controller and survives the page, while the field is built anew
        // and empty. Hence one icon is shown beside an empty field.
        QCOMPARE(item(QStringLiteral("iconSearchField"))->property("text").toString(), QString());
        QTRY_COMPARE(item(QStringLiteral("iconGrid0"))->property("itemCount").toInt(), 1);
        kvtest::click(ui.window(), item(QStringLiteral("iconTab1")));
        QCOMPARE(m_controller->tabIndex(), 1);
        QTRY_COMPARE(item(QStringLiteral("iconGrid1"))->property("itemCount").toInt(), 0);
    }

    // A first run: start-up finds no saved servers and reads no icon sets. A server added
    // through the form and then edited, the flag opens the picker with both tabs filled.
    void iconPickerOfAFirstRun()
    {
        // Submitting the form signs in over the network, so a local server answers in place of a
        // real one; its base address is what gets typed into the form.
        kvtest::FakeEmbyServer emby;
        QVERIFY(emby.start());
        serveSignIn(emby);
        start({}, QStringLiteral(R"({"dragAndDropSort":false,"showType":0})"));
        open(kHomeView);
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("addButton"))));
        // The click has already changed the route, so this call pushes nothing and just shows the
        // page in the test's window.
        open(kSaveServerView);
        QVERIFY(kvtest::typeInto(ui.window(), findIn(item(QStringLiteral("urlField")), QStringLiteral("input")),
                                 emby.baseUrl()));
        QVERIFY(kvtest::typeInto(ui.window(), findIn(item(QStringLiteral("usernameField")), QStringLiteral("input")),
                                 QStringLiteral("alice")));
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("submitButton"))));
        // Longer than the usual wait, since the sign-in is a real exchange with the local server
        // before the form returns to the list.
        QTRY_COMPARE_WITH_TIMEOUT(router.currentRouteName(), QStringLiteral("/home"), 10000);

        open(kHomeView);
        QTRY_VERIFY(item(QStringLiteral("serverCard0")));
        QQuickItem *card = item(QStringLiteral("serverCard0"));
        QVERIFY(kvtest::press(ui.window(), card));
        QTest::qWait(1000); // a hand holding the card down
        QVERIFY(kvtest::release(ui.window(), centreOf(card)));
        QTRY_VERIFY(item(QStringLiteral("dialogEdit")));
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("dialogEdit"))));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/save-server"));
        open(kSaveServerView);
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("selectIconButton"))));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/select-icon"));
        open(kSelectIconView);

        QTRY_VERIFY(item(QStringLiteral("iconCell0")));
        // The count itself is not fixed in the test: it has to be above zero here, and the second
        // tab's grid must match the size of its icon set below.
        const int yuan = item(QStringLiteral("iconGrid0"))->property("itemCount").toInt();
        QVERIFY2(yuan > 0, QByteArray::number(yuan));
        QTRY_VERIFY(!findIn(item(QStringLiteral("iconCell0")), QStringLiteral("iconName"))->property("text").toString().isEmpty());
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("iconTab1"))));
        QTRY_VERIFY(item(QStringLiteral("iconGrid1"))->property("itemCount").toInt() > 0);
        QCOMPARE(item(QStringLiteral("iconGrid1"))->property("itemCount").toInt(), int(m_controller->fangIcons().size()));
    }

    // An icon picked for a server shows in the edit form's Logo field as its picture and
    // its name, not as the hundreds of characters of its data address; Submit stores the
    // address itself. Cleared, the field takes a typed address again.
    void pickedIconShowsByItsName()
    {
        kvtest::FakeEmbyServer emby;
        QVERIFY(emby.start());
        serveSignIn(emby);
        // The saved address and port are those of the local server, so Submit later in the test
        // can sign in there.
        start({server(QStringLiteral("Den"), QStringLiteral("127.0.0.1"), QStringLiteral("alice"), emby.port())},
              QStringLiteral("{}"));
        m_controller->jumpServer(0);
        router.toNamed(QStringLiteral("/save-server"));
        open(kSaveServerView);
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("selectIconButton"))));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/select-icon"));
        open(kSelectIconView);
        // The second icon and not the first, so that an implementation always taking the first one
        // would fail the comparison with yuanIcons()[1] below.
        QTRY_VERIFY(item(QStringLiteral("iconCell1")));
        const QString name = findIn(item(QStringLiteral("iconCell1")), QStringLiteral("iconName"))->property("text").toString();
        QVERIFY(!name.isEmpty());
        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("iconCell1"))));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/save-server"));

        open(kSaveServerView);
        QQuickItem *field = item(QStringLiteral("logoField"));
        QQuickItem *input = findIn(field, QStringLiteral("input"));
        QCOMPARE(input->property("text").toString(), name);
        // While the field shows an icon's name it cannot be typed in, as the text is not the
        // address that will be stored. Clearing it lifts this.
        QVERIFY(input->property("readOnly").toBool());
        QQuickItem *preview = findIn(field, QStringLiteral("preview"));
        QTRY_COMPARE(preview->property("status").toInt(), 2); // Ready: the icon's picture
        QVERIFY2(kvtest::reachable(ui.window(), preview), qPrintable(kvtest::whyUnreachable(ui.window(), preview)));

        QVERIFY(kvtest::click(ui.window(), item(QStringLiteral("submitButton"))));
        // Submit runs asynchronously. The end of loading comes with success and with failure
        // alike, so the empty error message after it is what proves the success.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isLoading(), 10000);
        QCOMPARE(m_controller->errorMessage(), QString());
        const kv::Json stored = storedServers(m_prefs);
        QVERIFY(stored.is_array() && stored.size() == 1);
        // The stored JSON is read instead of the controller, to show that the full data address
        // was saved and not the name the field displays.
        const QString logo = kv::toQString(stored[0]["logo"].get<std::string>());
        QVERIFY(logo.startsWith(QLatin1String("data:image/")));
        QCOMPARE(logo, m_controller->yuanIcons()[1].url.value());

        // Cleared: an empty field that takes what is typed, shown as typed.
        m_controller->jumpServer(0);
        router.toNamed(QStringLiteral("/save-server"));
        open(kSaveServerView);
        field = item(QStringLiteral("logoField"));
        // The page was built anew, so the field and its input are looked up again; the earlier
        // pointers belong to the former page.
        input = findIn(field, QStringLiteral("input"));
        QCOMPARE(input->property("text").toString(), name);
        QVERIFY(kvtest::click(ui.window(), findIn(field, QStringLiteral("clearButton"))));
        QCOMPARE(input->property("text").toString(), QString());
        QVERIFY(!input->property("readOnly").toBool());
        QVERIFY(!findIn(field, QStringLiteral("clearButton"))->isVisible());
        QVERIFY(!findIn(field, QStringLiteral("preview"))->isVisible());
        QVERIFY(kvtest::typeInto(ui.window(), input, QStringLiteral("http://logo.example/x.png")));
        QCOMPARE(input->property("text").toString(), QStringLiteral("http://logo.example/x.png"));
        // Typing reaches the controller at once, without Submit. The text shown and the value to
        // be stored are the same again.
        QCOMPARE(m_controller->logo(), QStringLiteral("http://logo.example/x.png"));
    }

    // A swipe between the pages selects the other tab; the shown icons stay until the next
    // tap on a tab or search.
    void swipeSelectsTheTabWithoutRefiltering()
    {
        start(three(), QStringLiteral("{}"));
        // Narrowing to one icon beforehand makes a refilter visible: as long as the count is 1 and
        // the icon is Movie, a swipe has left the shown icons alone.
        m_controller->searchIcons(QStringLiteral("movie"));
        QCOMPARE(m_controller->shownIcons().size(), std::size_t(1));
        router.toNamed(QStringLiteral("/select-icon"));
        open(kSelectIconView);
        QQuickItem *pages = item(QStringLiteral("iconPages"));
        QQuickItem *tabs = item(QStringLiteral("iconTabs"));
        QVERIFY(pages && tabs);
        QTRY_COMPARE(item(QStringLiteral("iconGrid0"))->property("itemCount").toInt(), 1);
        QQuickItem *flick = pages->property("contentItem").value<QQuickItem *>();
        QVERIFY(flick);
        // Across 60 % of the pages' width, from the side it leaves.
        const auto swipe = [&](bool toNext) {
            // At a width of 1000, a swipe to the next page starts at x = 800 and moves by -600 to
            // end at 200; the way back starts at 200 and ends at 800. Both stay inside the pages,
            // so the pointer never leaves the item.
            const qreal w = pages->width();
            const int dx = int(w * (toNext ? -0.6 : 0.6));
            const QPoint from = pages->mapToScene(QPointF(toNext ? w * 0.8 : w * 0.2, pages->height() * 0.75)).toPoint();
            QVERIFY(kvtest::drag(ui.window(), pages, pages->mapFromScene(from), QPoint(dx, 0), 10, 20));
        };

        swipe(true);
        QTRY_COMPARE(m_controller->tabIndex(), 1);
        QCOMPARE(pages->property("currentIndex").toInt(), 1);
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
        // The second tab is selected but still shows the icon found before the swipe, in its own
        // grid. The controller's tab index, the pages and the tab bar have to agree on tab 1.
        QCOMPARE(m_controller->shownIcons().size(), std::size_t(1));
        QCOMPARE(m_controller->shownIcons().front().name, std::optional(QStringLiteral("Movie")));
        QCOMPARE(item(QStringLiteral("iconGrid1"))->property("itemCount").toInt(), 1);
        // Picking went nowhere: the swipe is no tap.
        QCOMPARE(router.currentRouteName(), QStringLiteral("/select-icon"));

        // Reopened on the tab of the last visit.
        open(kSelectIconView);
        // The route is already on top, so open() only rebuilds the page. The tab index is kept by
        // the controller, and the new pages must start on it and not on the first tab.
        QCOMPARE(m_controller->tabIndex(), 1);
        QTRY_COMPARE(item(QStringLiteral("iconPages"))->property("currentIndex").toInt(), 1);
        QCOMPARE(m_controller->shownIcons().size(), std::size_t(1));

        // Back by a swipe; a tap on a tab, even while the pages still snap, refilters and
        // moves the pages.
        pages = item(QStringLiteral("iconPages"));
        // The swipe lambda holds pages by reference, so assigning the rebuilt item above is enough
        // for it to act on the new page. The flickable has to be fetched again as well.
        flick = pages->property("contentItem").value<QQuickItem *>();
        swipe(false);
        QTRY_COMPARE(m_controller->tabIndex(), 0);
        QCOMPARE(m_controller->shownIcons().size(), std::size_t(1));
        // Clicked right after the swipe without waiting for the pages to come to rest, so the tap
        // can meet them in motion.
        kvtest::click(ui.window(), item(QStringLiteral("iconTab1")));
        QCOMPARE(m_controller->tabIndex(), 1);
        QTRY_VERIFY(!flick->property("moving").toBool());
        // Checked a second time after the motion has ended: the end of the swipe to tab 0 must not
        // overwrite the tab that was tapped meanwhile.
        QCOMPARE(m_controller->tabIndex(), 1);
        QCOMPARE(pages->property("currentIndex").toInt(), 1);
        QCOMPARE(item(QStringLiteral("iconTabs"))->property("currentIndex").toInt(), 1);
        // The number of icons after the refilter depends on the second icon set, so the grid is
        // compared with the controller and not with a fixed count.
        QCOMPARE(item(QStringLiteral("iconGrid1"))->property("itemCount").toInt(),
                 int(m_controller->shownIcons().size()));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("showType");
        QTest::addColumn<bool>("dark");
        // These row names become part of the file names, for example home_view_grid-light.png, so
        // they must be unique and valid in a path.
        QTest::newRow("grid-light") << 0 << false;
        QTest::newRow("grid-dark") << 0 << true;
        QTest::newRow("list-light") << 1 << false;
        QTest::newRow("list-dark") << 1 << true;
    }

    void screenshots()
    {
        QFETCH(int, showType);
        QFETCH(bool, dark);
        // Set before the page is built, so it is drawn in the wanted colours from the start.
        kv::Theme::instance().setCurrent(kv::ThemeData::fromSeed(
            QColor(0x3f, 0xb6, 0xa8), dark ? kv::ThemeData::Brightness::Dark : kv::ThemeData::Brightness::Light));
        std::vector<Server> servers = three();
        start(servers, QStringLiteral(R"({"dragAndDropSort":false,"showType":%1,"iconType":1})").arg(showType));
        // The icon's address is known only after start() has loaded the icon sets. The servers are
        // therefore saved a second time with the logo added, and the shown list is replaced to
        // match.
        servers[0].logo = m_controller->yuanIcons().front().url;
        runTask(m_controller->saveServer(servers));
        m_controller->setFilterServers(servers);
        open(kHomeView);
        QTRY_VERIFY(item(showType == 0 ? QStringLiteral("serverCard2") : QStringLiteral("serverRow2")));
        QTRY_COMPARE(findIn(item(showType == 0 ? QStringLiteral("serverCard0") : QStringLiteral("serverRow0")),
                            QStringLiteral("leadingImage"))->property("status").toInt(), 2);
        // Gives remaining animations and the last frame time to finish, so the picture does not
        // catch a half-drawn state.
        QTest::qWait(200);
        const QImage shot = ui.window()->grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("KAVUL_BINARY_DIR") + QStringLiteral("/artifacts");
        // Creates missing parent folders too and does nothing if the folder exists. Its result is
        // not looked at, because a folder that could not be made lets the checked save below fail.
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/home_view_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shot.save(path));
        qInfo() << "screenshot:" << path;
    }
};

// Supplies main() for this test class. As the class with Q_OBJECT is declared in a source file,
// its generated moc code has to be included below it, where the class is already known.
QTEST_MAIN(TestHomeView)
#include "tst_home_view.moc"
