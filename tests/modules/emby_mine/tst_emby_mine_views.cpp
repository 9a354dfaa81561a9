// The user page's four pages loaded headless on a registered EmbyMineController.
#include "../home/home_test_support.h"

#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "components/models/server_libraries.h"
#include "controllers/emby_mine_controller.h"
#include "i18n/translations.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QQuickItem>

using namespace hometest;

namespace {

// The home page's libraries as the library page meets them: two libraries, the first shown.
class TwoLibraries : public ServerLibraries
{
    Q_OBJECT

public:
    // Fills the model once. Together with showLibraryIds(), which names only lib1, it gives the
    // library page one shown and one hidden library, so both the Hide and the Show eye can be
    // tested.
    TwoLibraries()
    {
        std::vector<EmbyItem> items(2);
        items[0].Id = QStringLiteral("lib1");
        items[0].Name = QStringLiteral("Films");
        items[1].Id = QStringLiteral("lib2");
        items[1].Name = QStringLiteral("Shows");
        m_libraries.setItems(std::move(items));
    }
    ItemListModel *librariesModel() override { return &m_libraries; }
    QStringList showLibraryIds() const override { return {QStringLiteral("lib1")}; }
    QCoro::QmlTask moveLibrary(int, int) override { return done(); }
    QCoro::QmlTask setShowLibraryIds(const QStringList &) override { return done(); }

private:
    // Finishes without suspending, because co_return alone makes it a coroutine. Both setters
    // return it and drop their arguments, so what a page does never alters these libraries.
    static QCoro::Task<> done() { co_return; }
    ItemListModel m_libraries;
};

} // namespace

// The controller, its API object and the stored server are made once in initTestCase() and shared
// by the tests, while screens are opened by each test and closed in cleanup(). Qt Test runs the
// slots in declaration order, and state such as the current theme or measured latencies carries
// over from one test to the next, so moving a slot can change its result.
class TestEmbyMineViews : public kvtest::ScreenTest
{
    Q_OBJECT

private:
    // The controller receives the bare pointer from here, so this object has to outlive the
    // controller's use of it.
    std::unique_ptr<ServerAPI> m_api;
    // Handed to the registry when it is created; this class keeps the pointer for direct calls and
    // does not delete it.
    EmbyMineController *m_controller{nullptr};

    // The page `file` on the router in the product's root view, given the test's controller
    // as its route's binding would (and, to the library page, no home page's libraries);
    // `route` is the name it is opened under.
    bool open(const QString &file, QSize size = QSize(480, 720), const QString &route = QStringLiteral("/emby-mine"),
              ServerLibraries *home = nullptr)
    {
        // The lambda reads m_controller when it is called, so the route gets whatever the member
        // holds at that moment.
        kv::RouteDef page = kvtest::givenController(route, kvtest::modulePage(QStringLiteral("emby_mine"), file),
                                                    [this] { return m_controller; });
        // Setting pageProperties replaces the whole property function, so the controller's entry
        // is built again before `home` is added. With a null `home` the property is still passed,
        // as a null object.
        if (file == u"emby_library_setting_view.qml") {
            page.pageProperties = [this, home](const kv::Route &) {
                QVariantMap properties = kv::controllerProperty(m_controller);
                properties.insert(QStringLiteral("home"), QVariant::fromValue<QObject *>(home));
                return properties;
            };
        }
        // The stub /home route lies beneath the page and gives the Back arrow a place to return
        // to.
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home")), page});
        if (!openScreens(size))
            return false;
        router.toNamed(route);
        // The route name alone is not enough, since callers go on to use ui.page(); both must hold
        // before the wait ends. A timeout comes back as false, which callers check with QVERIFY.
        return QTest::qWaitFor([&] { return router.currentRouteName() == route && ui.page(); });
    }

    // Searches by objectName through QObject children, not the visual tree, so it can reach dialog
    // content that is drawn outside the page's own items. It gives null when nothing matches, and
    // needs a page that open() has already loaded.
    QQuickItem *item(const QString &name) const
    {
        return ui.page()->findChild<QQuickItem *>(name);
    }

    // The mirror page in a 1280 x 720 window.
    bool openMirrorPage(bool dark)
    {
        // Sets the theme directly, before the page loads, and leaves the stored dark mode setting
        // as it was. The theme is not put back afterwards, so later tests inherit it.
        kv::Theme::instance().setCurrent(dark ? m_prefs->darkTheme() : m_prefs->originTheme());
        // open() accepts whichever page item exists once the route name matches; the objectName
        // check waits until that item is the mirror view itself.
        return open(QStringLiteral("emby_mirror_view.qml"), QSize(1280, 720), QStringLiteral("/emby-mirror"))
               && QTest::qWaitFor([&] { return ui.page()->objectName() == u"embyMirrorView"; });
    }

    // Whether every character of the text item's text has a glyph in the font it is drawn with.
    static bool drawable(QQuickItem *text)
    {
        const QFontMetricsF metrics(text->property("font").value<QFont>());
        const QString chars = text->property("text").toString();
        // An icon without text would otherwise pass, because the loop below would have nothing to
        // check.
        if (chars.isEmpty())
            return false;
        // Going through UCS-4 treats a character outside the basic plane as one code point, where
        // a walk over QChar would test its two surrogates separately.
        for (const uint c : chars.toUcs4()) {
            if (!metrics.inFontUcs4(c))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // Switched on before the screens start, because the tests look controls up by their
        // accessible names and roles.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        Server s = server(QStringLiteral("Main"), QStringLiteral("127.0.0.1"));
        ServerMirror m;
        m.remark = QStringLiteral("backup");
        m.scheme = QStringLiteral("http");
        m.host = QStringLiteral("m.example");
        m.port = 80;
        // The id is derived from scheme, host and port, so these three have to be set first.
        m.id = mirrorId(m.scheme, m.host, m.port);
        s.mirrors = std::vector<ServerMirror>{m};
        // The server list is stored before its key is selected, and both before the controller is
        // built on these preferences.
        m_prefs->setServers(toJsonList({s}));
        m_prefs->setSelected(*s.serverKey);
        m_prefs->setIsDarkMode(true);
        // As start-up does with a stored dark mode.
        m_prefs->applyTheme();
        runTask(m_prefs->save());
        // The ping option is replaced by a coroutine that answers 350 ms for each host, so no ping
        // program runs and the latency labels have a known value.
        m_controller = kv::Registry::instance().put(new EmbyMineController(
            m_prefs, m_api.get(),
            EmbyMineController::Options{[](QString) -> QCoro::Task<PingResult> { co_return PingResult{PingResult::Reply, 350}; }}));
    }

    // Runs after each data row, also when a check ended the test early, so the next row starts
    // without the previous screens.
    void cleanup() { closeScreens(); }

    // Each page shows its title in its app bar, and its back arrow leads to the page beneath.
    void pagesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("mine") << "emby_mine_view.qml" << "Mine";
        QTest::newRow("password") << "emby_change_password_view.qml" << "Change password";
        QTest::newRow("library") << "emby_library_setting_view.qml" << "Library setting";
        QTest::newRow("mirror") << "emby_mirror_view.qml" << "Mirror setting";
    }
    void pagesLoad()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        // The four files are opened under the default route name and size here, and the library
        // page gets a null `home`.
        QVERIFY(open(file));
        QQuickItem *shown = ui.one(QStringLiteral("pageTitle"), ui.page());
        QVERIFY(ui.onScreen(shown));
        QCOMPARE(shown->property("text").toString(), title);
        // The button is looked up by its translated name, whereas the titles in the table are
        // literal English, so the test depends on English being the active language.
        QVERIFY(ui.click(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Back")), QAccessible::Button)));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
    }

    // Every control of the four pages and of the mirror page's menu and form has a name a
    // screen reader reads out; the user page's rows are found by what they say.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("route");
        // The objectName of an item that must be visible before names are checked: for the library
        // page the eye of the second library, for the mirror page the first mirror's row.
        QTest::addColumn<QString>("shown");
        QTest::newRow("mine") << "emby_mine_view.qml" << "/emby-mine" << "mirrorRow";
        QTest::newRow("password") << "emby_change_password_view.qml" << "/emby-change-password" << "submitButton";
        QTest::newRow("library") << "emby_library_setting_view.qml" << "/emby-library-setting" << "eye_lib2";
        QTest::newRow("mirror") << "emby_mirror_view.qml" << "/emby-mirror" << "mirror_0";
    }

    void everyControlHasAName()
    {
        QFETCH(QString, file);
        QFETCH(QString, route);
        QFETCH(QString, shown);
        TwoLibraries libraries;
        // Only the library page's route uses the libraries; the other pages ignore the argument.
        QVERIFY(open(file, QSize(1280, 720), route, &libraries));
        // The search starts at the window's content item instead of the page, so that dialogs and
        // menus shown over the page are covered too.
        QQuickItem *window = ui.window()->contentItem();
        // Waits for the late-arriving item first. Scanning a page that is still being filled could
        // find no unnamed control simply because the rows are not there yet.
        QTRY_VERIFY(kvtest::findNamed(window, shown) && kvtest::shown(kvtest::findNamed(window, shown)));
        // The failure message lists the unnamed controls, one on each line.
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Back")), QAccessible::Button));
        if (file == u"emby_mine_view.qml") {
            // The server row opens the information dialog on the current server.
            QQuickItem *row = kvtest::findAccessible(window, kv::tr(QStringLiteral("Server")), QAccessible::ListItem);
            QVERIFY(row);
            QVERIFY(ui.click(row));
            QTRY_VERIFY(item(QStringLiteral("info_host")) && kvtest::shown(item(QStringLiteral("info_host"))));
            QCOMPARE(item(QStringLiteral("info_host"))->property("text").toString(), QStringLiteral("127.0.0.1"));
            QCOMPARE(item(QStringLiteral("info_port"))->property("text").toString(),
                     QString::number(*m_controller->server()->port));
            // Scans again with the dialog open, since its controls were not shown during the first
            // scan.
            QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        } else if (file == u"emby_library_setting_view.qml") {
            // The eyes say what a tap does to which library.
            QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Hide")) + QStringLiteral(" Films"), QAccessible::Button));
            // The accessible name is the translated verb, a space and the library's name. lib1 is
            // in showLibraryIds(), so its eye offers Hide; lib2 is not, so its eye offers Show.
            QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Show")) + QStringLiteral(" Shows"), QAccessible::Button));
        } else if (file == u"emby_mirror_view.qml") {
            QQuickItem *add = kvtest::findAccessible(window, kv::tr(QStringLiteral("Add_mirror")), QAccessible::Button);
            QVERIFY(add);
            QVERIFY(ui.click(add));
            QTRY_VERIFY(item(QStringLiteral("urlField")) && kvtest::shown(item(QStringLiteral("urlField"))));
            QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        }
    }

    void userPageDividersFollowDarkMode()
    {
        QVERIFY(open(QStringLiteral("emby_mine_view.qml")));
        const auto dividers = ui.page()->findChildren<QQuickItem *>(QStringLiteral("settingDivider"));
        // Pins the number of dividers, as the loop below would pass on an empty list. The expected
        // colour relies on the dark theme that initTestCase() applied still being current.
        QCOMPARE(dividers.size(), 3);
        for (auto *divider : dividers)
            QCOMPARE(divider->property("color").value<QColor>(), QColor(0xFF424242));
    }

    void mirrorRowsShowLatency()
    {
        QVERIFY(open(QStringLiteral("emby_mirror_view.qml")));
        QQuickItem *main = item(QStringLiteral("mainSiteRow"));
        QVERIFY(main);
        // Reads the label's current text at each call, so the same row can be compared before and
        // after the pings. The row must contain a latencyLabel, as the result of findChild is used
        // directly.
        auto latencyOf = [](QQuickItem *row) {
            return row->findChild<QQuickItem *>(QStringLiteral("latencyLabel"))->property("text").toString();
        };
        // Holds only while nothing has pinged through the shared controller, so a test that pings
        // must not be placed before this one.
        QCOMPARE(latencyOf(main), QStringLiteral("None"));
        // Both tasks are run to their end, so the main row's label can be compared without a
        // retry.
        runTask(m_controller->pingServer());
        runTask(m_controller->pingServerMirror());
        QCOMPARE(latencyOf(main), QStringLiteral("350ms"));
        QQuickItem *list = item(QStringLiteral("mirrorList"));
        QVERIFY(list);
        QQuickItem *row = nullptr;
        // A list view creates its delegates when it lays itself out, so itemAtIndex can give null
        // at first. The call is repeated until it both succeeds and returns a row.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)) && row);
        QCOMPARE(latencyOf(row), QStringLiteral("350ms"));
        QCOMPARE(row->findChild<QQuickItem *>(QStringLiteral("latencyLabel"))->property("color").value<QColor>(),
                 QColor(0xFFF9A825));
    }

    // The app bar's speed button draws its icon; a row's menu opens at the row's end, under
    // its button; the form's Submit is drawn in the theme's primary colour. Light and dark.
    void mirrorPageInAWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void mirrorPageInAWindow()
    {
        QFETCH(bool, dark);
        QVERIFY(openMirrorPage(dark));

        QQuickItem *speed = ui.one(QStringLiteral("speedButton"));
        QVERIFY(kvtest::reachable(ui.window(), speed));
        // The button's icon is text drawn with a font, so a missing glyph would leave the button
        // clickable but without its picture.
        auto *icon = speed->property("contentItem").value<QQuickItem *>();
        QVERIFY(icon);
        QVERIFY2(drawable(icon), qPrintable(icon->property("text").toString()));

        QQuickItem *row = ui.one(QStringLiteral("mainSiteRow"));
        QQuickItem *menuButton = kvtest::findAll(row, QStringLiteral("menuButton")).value(0);
        QVERIFY(ui.click(menuButton));
        QQuickItem *popup = nullptr;
        // Walks the visual tree breadth first and returns the first visible popup that has a
        // height. The type is matched by class name because QQuickPopupItem is private to Qt
        // Quick. With two popups open it would return the one nearer the root.
        const auto openPopup = [&]() -> QQuickItem * {
            QList<QQuickItem *> pending{ui.window()->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *it = pending.takeFirst();
                if (it->inherits("QQuickPopupItem") && it->isVisible() && it->height() > 0)
                    return it;
                pending << it->childItems();
            }
            return nullptr;
        };
        // The assignment inside the condition is intended: the search is repeated until it finds
        // the menu, and `popup` keeps the result.
        QTRY_VERIFY((popup = openPopup()));
        QTest::qWait(300); // the menu's enter transition
        // The three boxes are mapped to scene coordinates because the items have different
        // parents, so their local positions can't be compared.
        const QRectF menuBox = popup->mapRectToScene(kvtest::rectOf(popup));
        const QRectF rowBox = row->mapRectToScene(kvtest::rectOf(row));
        const QRectF buttonBox = menuButton->mapRectToScene(kvtest::rectOf(menuButton));
        // For example, with the button ending at 1200, a menu ending at 1201.5 is within the 2
        // pixels allowed, provided that the row ends at 1200.5 or further right.
        QVERIFY2(qAbs(menuBox.right() - buttonBox.right()) <= 2 && menuBox.right() <= rowBox.right() + 1,
                 qPrintable(QStringLiteral("menu %1..%2, button ends at %3").arg(menuBox.left()).arg(menuBox.right()).arg(buttonBox.right())));
        QVERIFY(menuBox.top() >= buttonBox.bottom() - 1);
        kvtest::key(ui.window(), Qt::Key_Escape);
        // The menu has to be gone before the next step, as an open menu could take the click meant
        // for the add button.
        QTRY_VERIFY(!popup->isVisible());

        QVERIFY(ui.click(ui.one(QStringLiteral("addButton"))));
        QQuickItem *submit = nullptr;
        QTRY_VERIFY((submit = ui.one(QStringLiteral("submitButton"))) && kvtest::reachable(ui.window(), submit));
        auto *background = submit->property("background").value<QQuickItem *>();
        QVERIFY(background);
        // rgb() leaves the alpha out of the comparison, and the retry allows the colour time to
        // settle.
        QTRY_COMPARE(background->property("color").value<QColor>().rgb(), kv::Theme::instance().current().primary.rgb());
        kvtest::key(ui.window(), Qt::Key_Escape);
    }

    // An address that cannot be parsed stores nothing and shows no message; the form keeps
    // its fields and Submit inside the dialog, which stays open.
    void mirrorFormRefusesABadAddressQuietly()
    {
        QVERIFY(openMirrorPage(false));
        // Reads the preferences afresh at each call. A missing server or a missing mirror list
        // counts as zero mirrors.
        const auto storedMirrors = [&] { return m_prefs->server().value_or(Server()).mirrors.value_or(std::vector<ServerMirror>()).size(); };
        const size_t before = storedMirrors();
        QVERIFY(ui.click(ui.one(QStringLiteral("addButton"))));
        QQuickItem *url = nullptr;
        QTRY_VERIFY((url = ui.one(QStringLiteral("urlField"))) && kvtest::reachable(ui.window(), url));
        QVERIFY(ui.click(url));
        // Key events go to the item with focus, so typing waits for the field to have it.
        QTRY_VERIFY(url->hasActiveFocus());
        // The opening bracket starts an IPv6 literal that is never closed, so no host can be read
        // from this address.
        QVERIFY(kvtest::typeText(ui.window(), QStringLiteral("http://[bad")));
        QCOMPARE(url->property("text").toString(), QStringLiteral("http://[bad"));
        QQuickItem *submit = ui.one(QStringLiteral("submitButton"));
        QVERIFY(ui.click(submit));
        // The checks below expect that nothing happens, which leaves no event to wait for; the
        // fixed pause gives a late message or store time to show up.
        QTest::qWait(200);
        // Climbs from the button to the popup item around it. Without one the loop ends at null,
        // and the next check fails before the pointer is used.
        QQuickItem *dialog = submit;
        while (dialog && !dialog->inherits("QQuickPopupItem"))
            dialog = dialog->parentItem();
        QVERIFY(dialog && dialog->isVisible());
        QQuickItem *error = ui.one(QStringLiteral("urlError"));
        QVERIFY2(!error->isVisible(), qPrintable(error->property("text").toString()));
        QCOMPARE(storedMirrors(), before);
        const QRectF box = dialog->mapRectToScene(kvtest::rectOf(dialog));
        for (const char *name : {"remarkField", "urlField", "submitButton"}) {
            QQuickItem *it = ui.one(QString::fromLatin1(name));
            const QRectF itBox = it->mapRectToScene(kvtest::rectOf(it));
            // The dialog's box is widened by one pixel on each side to absorb rounding: a dialog
            // from 400 to 880 accepts a field from 399 to 881.
            QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(itBox), name);
            QVERIFY2(kvtest::reachable(ui.window(), it), qPrintable(kvtest::whyUnreachable(ui.window(), it)));
        }
        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }
};

// Provides the GUI application object that the Qt Quick window needs.
QTEST_MAIN(TestEmbyMineViews)
#include "tst_emby_mine_views.moc"
