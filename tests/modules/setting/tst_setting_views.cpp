// The nine settings pages on the real router, headless, over a store in a temporary home:
// what each row shows (stored values and the fallbacks of absent fields), and that a
// control changes the stored record at once.
#include "setting_test_support.h"
#include "../../components/view_fixture.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/setting_binding.h"
#include "service/saved_servers.h"
#include "router/router.h"
#include "theme/theme.h"
#include "util/cache_util.h"
#include "util/library_type.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>

#include <cmath>
#include <QQuickItem>

using namespace settingtest;

// Clicks, drags and types its way through the settings pages and compares three views of the
// result: the text or state on the page, the controller, and the record in the preferences store.
// The window, router and preferences are shared by all tests; initTestCase() builds them once and
// init() puts them back before each test or data row. A test normally writes its starting record,
// calls open(), finds a row and a part in it, acts, and waits for the store to follow. JSON values
// are compared as dumped text, so a failure prints both sides.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(kv::toQString(kv::dump(actual)), kv::toQString(kv::dump(expected)))

namespace {

// Fixes the template to QQuickItem once, so the searches below need no type argument.
constexpr auto findIn = &comptest::ViewFixture::findIn<QQuickItem>;

// Pairs of route and QML file. initTestCase() registers a route for each pair and
// everyControlHasAName_data() makes two rows of it, so a page added here is both reachable and
// checked for names.
const char *const kPages[][2] = {
    {"/setting", "setting_view.qml"},           {"/server-setting", "server_setting_view.qml"},
    {"/library-setting", "library_setting_view.qml"}, {"/player-setting", "player_setting_view.qml"},
    {"/mpv-setting", "mpv_setting_view.qml"},   {"/subtitle-setting", "subtitle_setting_view.qml"},
    {"/sync-setting", "sync_setting_view.qml"}, {"/reset-setting", "reset_setting_view.qml"},
    {"/about", "about_view.qml"},
};

} // namespace

class TestSettingViews : public kvtest::ScreenTest
{
    Q_OBJECT

    std::unique_ptr<ServerAPI> m_api;
    // Handed to the home controller in its options, in place of a scheduler that runs on real
    // time.
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>();
    // Kept so that the server settings test can ask the server list's controller directly what
    // layout it has taken over.
    HomeController *m_homeController{nullptr};

    // Looked up afresh on each call and not cached, because the controller comes and goes with the
    // settings route: leaving for "/home" takes it out of the registry, and the next open() makes
    // another. Null while no settings page has made one.
    SettingController *controller() const { return kv::Registry::instance().tryFind<SettingController>(); }
    // The page on top of the router's stack, or null before the first navigation.
    QQuickItem *page() const { return router.current() ? router.current()->page() : nullptr; }
    // By the name a screen reader reads out first, else by objectName.
    QQuickItem *item(const QString &name) const { return kvtest::findNamed(ui.window()->contentItem(), name); }
    // Names such as "switch", "dropdown" and "plusButton" repeat in many rows, so the row is found
    // first and the part is searched for inside it.
    QQuickItem *part(const char *row, const char *name) const
    {
        return findIn(item(QString::fromLatin1(row)), QString::fromLatin1(name));
    }
    bool switchOn(const char *row) const { return part(row, "switch")->property("checked").toBool(); }
    // Reads the text the closed dropdown displays, so a check covers the translated entry the user
    // sees and not just the index behind it.
    QString shown(const char *row) const { return part(row, "dropdown")->property("displayText").toString(); }
    QString valueText(const char *row) const { return part(row, "valueText")->property("text").toString(); }
    // Each scrolls the page with the wheel when the target lies out of view first.
    bool click(QQuickItem *target, const std::source_location at = std::source_location::current()) const
    {
        // The default argument of `at` is evaluated where click() is called, so a failure is
        // reported at the test's own line and not at this one. It has to be passed on explicitly,
        // or the inner helper would record this line instead.
        return ui.scrollClick(target, at);
    }
    // A click on a control drawn disabled.
    bool clickDisabled(QQuickItem *target, const std::source_location at = std::source_location::current()) const
    {
        // The control is scrolled into view first; if that fails, && skips the click and the
        // result is false.
        return ui.reveal(target, at) && kvtest::clickDisabled(ui.window(), target, at);
    }
    // Opens the row's dropdown and clicks the entry at `index` in its list.
    bool pick(const char *row, int index, const std::source_location at = std::source_location::current()) const
    {
        QQuickItem *box = part(row, "dropdown");
        return ui.reveal(box, at) && kvtest::pick(ui.window(), box, index, at);
    }

    // Opens "/setting" (making the controller), then `route` on top of it.
    void open(const QString &route)
    {
        // Clearing the router first drops the pages of the test or the round before, so the
        // controller is built again and reads the store as it is now. Preferences a page should
        // start from must therefore be set before open() is called.
        router.reset();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        QVERIFY(router.toNamed(QStringLiteral("/setting")));
        if (route != u"/setting")
            QVERIFY(router.toNamed(route));
        // The page may be created before its controller property is filled in, so the helper waits
        // for both. Tests can use controller() and the rows right after it.
        QTRY_VERIFY(page() && page()->property("controller").value<QObject *>());
    }

private slots:
    // The order matters. Accessibility is switched on before any item exists, and the temporary
    // folder is put in place before startScreens() brings up the preferences, so that nothing is
    // read from or written to the user's own files. Routes have to be known before the window is
    // shown and a test navigates.
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(m_home.isValid());
        useTemporaryFolderIn(m_home.path());
        QVERIFY(startScreens());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        // Registered by hand because "/home" is only a stub page here, with no binding that would
        // create the controller the server settings hand their layout to.
        m_homeController = kv::Registry::instance().put(
            new HomeController(m_prefs, m_api.get(), HomeController::Options{m_scheduler, {}, sourceDir()}));

        // The stub stands in for the server list at the bottom of the stack. Each settings page
        // gets its own binding object, yet all of them have to end up with one controller, which
        // pagesLoadOnOneController() checks.
        QList<kv::RouteDef> routes{kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None)};
        for (const auto &p : kPages)
            routes.append({QString::fromLatin1(p[0]), std::make_shared<SettingBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/setting/views/") + QString::fromLatin1(p[1])),
                           kv::Transition::None, {}});
        router.setRoutes(routes);

        QVERIFY(showScreens());
    }

    // Undoes what the previous test left in shared objects. The pending save is run to its end so
    // that it cannot write into the next test; the theme is applied again because some tests set
    // it directly on the Theme singleton; leftover snackbars are drained. The warning filter is
    // set here and not once for the class, since Qt Test drops it after each test function.
    void init()
    {
        resetScreens();
        runTask(m_prefs->save());
        m_prefs->applyTheme();
        m_prefs->savedServers()->setServerSetting(ServerSetting::defaults());
        drainSnackbars();
        // A page that names a field its record lacks, or assigns one it cannot, says so.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("kavul/setting/")));
    }

    void cleanupTestCase() { closeScreens(); }

    void pagesLoadOnOneController_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("setting") << "/setting" << "Setting";
        QTest::newRow("server") << "/server-setting" << "Server setting";
        QTest::newRow("library") << "/library-setting" << "Library setting";
        QTest::newRow("player") << "/player-setting" << "Player setting";
        QTest::newRow("mpv") << "/mpv-setting" << "MPV setting";
        QTest::newRow("subtitle") << "/subtitle-setting" << "Subtitle setting";
        QTest::newRow("sync") << "/sync-setting" << "Sync setting";
        QTest::newRow("reset") << "/reset-setting" << "Reset setting";
        QTest::newRow("about") << "/about" << "About";
    }
    void pagesLoadOnOneController()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        open(route);
        QCOMPARE(findIn(page(), QStringLiteral("pageTitle"))->property("text").toString(),
                 kv::tr(title.isEmpty() ? title : title));
        // Compares object identity: the page must hold the very controller in the registry, not an
        // equal second one.
        QCOMPARE(page()->property("controller").value<QObject *>(), controller());
    }

    // Every settings page has its app bar: the title whole inside the bar and the window, the
    // back button where a click reaches it and goes back.
    void appBarTitleAndBack_data()
    {
        QTest::addColumn<QString>("route");
        // The route expected after going back: "/home" lies under "/setting", and "/setting" lies
        // under each of the other pages, because open() stacks them in that order.
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("title");
        QTest::newRow("setting") << "/setting" << "/home" << "Setting";
        QTest::newRow("server") << "/server-setting" << "/setting" << "Server setting";
        QTest::newRow("library") << "/library-setting" << "/setting" << "Library setting";
        QTest::newRow("player") << "/player-setting" << "/setting" << "Player setting";
        QTest::newRow("mpv") << "/mpv-setting" << "/setting" << "MPV setting";
        QTest::newRow("subtitle") << "/subtitle-setting" << "/setting" << "Subtitle setting";
        QTest::newRow("sync") << "/sync-setting" << "/setting" << "Sync setting";
        QTest::newRow("reset") << "/reset-setting" << "/setting" << "Reset setting";
        QTest::newRow("about") << "/about" << "/setting" << "About";
    }
    void appBarTitleAndBack()
    {
        QFETCH(QString, route);
        QFETCH(QString, below);
        QFETCH(QString, title);
        open(route);
        QQuickItem *bar = findIn(page(), QStringLiteral("appBar"));
        QQuickItem *label = findIn(page(), QStringLiteral("pageTitle"));
        QVERIFY(bar && label);
        QCOMPARE(label->property("text").toString(), title);
        // All three rectangles are brought to scene coordinates before they are compared, as the
        // bar and the title have different parents. A title that is cut off by the bar, or that
        // runs out of the window, fails the containment check.
        const QRectF window(QPointF(0, 0), QSizeF(ui.window()->size()));
        const QRectF barBox = bar->mapRectToScene(kvtest::rectOf(bar));
        const QRectF titleBox = label->mapRectToScene(kvtest::rectOf(label));
        QVERIFY2(barBox.height() >= 40, qPrintable(QString::number(barBox.height())));
        QVERIFY2(barBox.contains(titleBox) && window.contains(titleBox),
                 qPrintable(QStringLiteral("title at %1,%2 %3 x %4 in a bar %5 high")
                                .arg(titleBox.x()).arg(titleBox.y()).arg(titleBox.width()).arg(titleBox.height())
                                .arg(barBox.height())));
        // A real click at the button's place, so an item lying over the button would make this
        // fail where calling its handler would not.
        QVERIFY(click(findIn(page(), QStringLiteral("backButton"))));
        QTRY_COMPARE(router.currentRouteName(), below);
    }

    // Texts are drawn in the system's Chinese font, in both themes, on a page and in a popup.
    void chineseFontInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void chineseFontInBothThemes()
    {
        QFETCH(bool, dark);
        // Empty when the system has no such font; there is then nothing to compare with and the
        // row is skipped.
        const QString family = kv::chineseFontFamily();
        if (family.isEmpty())
            QSKIP("no Chinese font installed");
        // Sets the theme on the singleton without going through the stored preference. The next
        // init() puts the preferred one back with applyTheme().
        kv::Theme::instance().setCurrent(dark ? m_prefs->darkTheme() : m_prefs->originTheme());
        open(QStringLiteral("/setting"));
        const auto drawnIn = [](QQuickItem *text) {
            // QFontInfo tells which family the system really uses after substitution. The font
            // property alone would just repeat the family that was asked for.
            return QFontInfo(text->property("font").value<QFont>()).family();
        };
        QQuickItem *title = findIn(page(), QStringLiteral("pageTitle"));
        QVERIFY(title);
        QCOMPARE(drawnIn(title), family);
        QQuickItem *row = findIn(item(QStringLiteral("darkModeRow")), QStringLiteral("title"));
        if (row)
            QCOMPARE(drawnIn(row), family);

        QVERIFY(click(item(QStringLiteral("themeColorRow"))));
        // A popup is a QObject but not an item, so it is looked up through the object tree; a
        // search of visual items would only meet its contents.
        QObject *dialog = page()->findChild<QObject *>(QStringLiteral("themeDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *header = dialog->property("header").value<QQuickItem *>();
        QVERIFY(header);
        QCOMPARE(header->property("text").toString(), QStringLiteral("Theme color"));
        QCOMPARE(drawnIn(header), family);
        QVERIFY(kvtest::key(ui.window(), Qt::Key_Escape));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void aboutShowsTheVersion()
    {
        open(QStringLiteral("/about"));
        // The literal has to change together with the version the page prints.
        QCOMPARE(findIn(page(), QStringLiteral("versionText"))->property("text").toString(), QStringLiteral("v1.0.69"));
    }

    // ---- the settings home page ----

    void darkModeSwitchStoresAndRecoloursTheDividers()
    {
        open(QStringLiteral("/setting"));
        // The divider is fetched before the click and read again after it, so the test shows that
        // the existing item changes colour in place, without the page being opened again.
        QQuickItem *divider = findIn(page(), QStringLiteral("settingDivider"));
        QCOMPARE(divider->property("color").value<QColor>(), QColor(0xFFE0E0E0));
        click(part("darkModeRow", "switch"));
        QTRY_VERIFY(m_prefs->isDarkMode());
        QCOMPARE_JSON(storeFile(m_prefs)["isDarkMode"], kv::Json(true));
        QVERIFY(switchOn("darkModeRow"));
        QCOMPARE(divider->property("color").value<QColor>(), QColor(0xFF424242));
        QVERIFY(kv::Theme::instance().isDark());
    }

    void mpvRowFollowsEnableMpv()
    {
        // Starts from the defaults with one field changed, so the row is known to be off whatever
        // the defaults say about it.
        m_prefs->setPlaySetting(PlaySetting::defaults().copyWith({.enableMPV = false}).serialize());
        open(QStringLiteral("/setting"));
        QVERIFY(!switchOn("enableMpvRow"));
        // While the switch is off, a click on the row must not navigate; after it is turned on,
        // the same click opens the page.
        click(item(QStringLiteral("mpvPlayerRow")));
        QCOMPARE(router.currentRouteName(), QStringLiteral("/setting"));
        click(part("enableMpvRow", "switch"));
        // Written out instead of using QCOMPARE_JSON because QTRY_COMPARE evaluates its expression
        // again and again until it matches. The record is therefore read anew on each attempt,
        // which gives the write time to reach the store.
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["enableMPV"])), kv::toQString(kv::dump(kv::Json(true))));
        click(item(QStringLiteral("mpvPlayerRow")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/mpv-setting"));
    }

    void languagePickStoresTheText()
    {
        // The starting language is set explicitly so that picking entry 1 is a real change.
        m_prefs->setLang(QStringLiteral("English"));
        open(QStringLiteral("/setting"));
        QCOMPARE(shown("languageRow"), QStringLiteral("English"));
        pick("languageRow", 1);
        QTRY_COMPARE(kv::toQString(kv::dump(storeFile(m_prefs)["lang"])), kv::toQString(kv::dump(kv::Json("Chinese"))));
        // The store keeps the entry's word, "Chinese", while the translations work with the locale
        // "zh_CN"; both are checked because one is derived from the other.
        QCOMPARE(kv::Translations::instance().locale(), QStringLiteral("zh_CN"));
        QCOMPARE(shown("languageRow"), QStringLiteral("Chinese"));
        // Going back to entry 0 leaves the process-wide translations in English. Other tests here
        // compare with English literals, such as the page titles, and would fail otherwise.
        pick("languageRow", 0);
        QTRY_COMPARE(kv::Translations::instance().locale(), QStringLiteral("en_US"));
    }

    void themeColourDialogPicksAColour()
    {
        open(QStringLiteral("/setting"));
        click(item(QStringLiteral("themeColorRow")));
        QTRY_VERIFY(item(QStringLiteral("themeColor_2")) && item(QStringLiteral("themeColor_2"))->isVisible());
        // The frame marks the current colour by its opacity: alpha 128 on entry 0, which is in
        // use, and 0 on entry 2, which is not.
        QCOMPARE(findIn(item(QStringLiteral("themeColor_0")), QStringLiteral("frame"))->property("color").value<QColor>().alpha(),
                 128);
        QCOMPARE(findIn(item(QStringLiteral("themeColor_2")), QStringLiteral("frame"))->property("color").value<QColor>().alpha(),
                 0);
        QTest::qWait(400); // the dialog's opening transition
        click(item(QStringLiteral("themeColor_2")));
        // What is stored is the entry's index, 2; the colour itself is only seen in the theme's
        // seed.
        QTRY_COMPARE(kv::toQString(kv::dump(storeFile(m_prefs)["themeColor"])), kv::toQString(kv::dump(kv::Json(2))));
        QCOMPARE(kv::Theme::instance().current().seed, QColor::fromRgba(0xFF5CB67B));
    }

    // A sub-page opened from a row low on the settings page and closed again leaves the list
    // where it was: the row is back under the pointer, and the next click lands on it.
    void listKeepsItsPlaceAfterASubPage_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("route");
        QTest::newRow("reset") << "resetSettingRow" << "/reset-setting";
        QTest::newRow("about") << "aboutRow" << "/about";
        QTest::newRow("sync") << "syncSettingRow" << "/sync-setting";
    }
    void listKeepsItsPlaceAfterASubPage()
    {
        QFETCH(QString, row);
        QFETCH(QString, route);
        open(QStringLiteral("/setting"));
        // The same item pointers are used again after the sub-page is closed, so the test also
        // relies on the settings page staying alive underneath it.
        QQuickItem *target = item(row);
        QQuickItem *scroll = findIn(page(), QStringLiteral("scroll"));
        // The list scrolled to its end by the wheel, then the row in view.
        QVERIFY(ui.reveal(item(QStringLiteral("aboutRow"))));
        QVERIFY(ui.reveal(target));
        // Positions are read after the pending layout pass; before it, contentY and the row's
        // place could still shift and the later comparison would fail by chance.
        QQuickTest::qWaitForPolish(ui.window());
        const qreal offset = scroll->property("contentY").toReal();
        QVERIFY2(offset > 0, "the row lies in the first screen; the test needs one further down");
        const QPointF where = target->mapToScene(kvtest::centreOf(target));
        QVERIFY(click(target));
        QTRY_COMPARE(router.currentRouteName(), route);
        QVERIFY(click(findIn(page(), QStringLiteral("backButton"))));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/setting"));
        QQuickTest::qWaitForPolish(ui.window());
        QCOMPARE(scroll->property("contentY").toReal(), offset);
        QCOMPARE(target->mapToScene(kvtest::centreOf(target)), where);
        // Auto sync, the row a user once toggled by mistake, keeps its stored value.
        const bool autoSync = controller()->autoSync();
        // Clicks at the remembered point of the window without scrolling first. The usual click()
        // would bring the row into view and so hide a list that had moved; here a moved list puts
        // another row under the pointer.
        QVERIFY(kvtest::clickAtScene(ui.window(), target, where));
        QTRY_COMPARE(router.currentRouteName(), route);
        QCOMPARE(controller()->autoSync(), autoSync);
    }

    // Every slider of a page has a track of the same length, and a drag that changes the
    // value's text leaves the track's length as it was.
    void sliderTracksAreEquallyLongAndSteady_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("dragged");
        QTest::newRow("libmpv volume") << "/mpv-setting" << "audioVolumeRow";
        QTest::newRow("libmpv buffer") << "/mpv-setting" << "bufferSizeRow";
        QTest::newRow("player") << "/player-setting" << "skipEndThresholdRow";
    }
    void sliderTracksAreEquallyLongAndSteady()
    {
        QFETCH(QString, route);
        QFETCH(QString, dragged);
        open(route);
        QQuickTest::qWaitForPolish(ui.window());
        // Other controls may have a part named "track" too, so the loop below keeps those whose
        // parent is a Qt Quick slider.
        const QList<QQuickItem *> tracks = kvtest::findAll(page(), QStringLiteral("track"));
        QList<QQuickItem *> sliderTracks;
        for (QQuickItem *t : tracks) {
            if (t->parentItem() && t->parentItem()->inherits("QQuickSlider"))
                sliderTracks.append(t);
        }
        // With fewer than two sliders the equal-length check would pass without comparing
        // anything.
        QVERIFY2(sliderTracks.size() >= 2, qPrintable(QString::number(sliderTracks.size())));
        const qreal length = sliderTracks.first()->width();
        for (QQuickItem *t : sliderTracks)
            QCOMPARE(t->width(), length);

        QQuickItem *slider = part(qPrintable(dragged), "slider");
        QVERIFY(slider);
        QQuickItem *track = findIn(slider, QStringLiteral("track"));
        // Scrolling comes before the track is measured, since it changes the track's place in the
        // scene and every later measurement is compared with this one.
        QVERIFY(kvtest::scrollTo(ui.window(), slider));
        const QRectF before = track->mapRectToScene(kvtest::rectOf(track));
        // Two pixels inside the left end of the track, so the press starts near the lowest value
        // and the drag can run through the range.
        const QPointF start(slider->property("leftPadding").toReal() + 2, slider->height() / 2);
        QVERIFY(kvtest::press(ui.window(), slider, start));
        const QPoint from = slider->mapToScene(start).toPoint();
        QStringList texts;
        for (int step = 1; step <= 12; ++step) {
            QVERIFY(kvtest::move(ui.window(), from + QPoint(int(before.width() * step / 12), 0)));
            QQuickTest::qWaitForPolish(ui.window());
            texts.append(valueText(qPrintable(dragged)));
            // Compares the whole rectangle, so a track that keeps its length but slides sideways
            // when the text grows fails as well.
            QCOMPARE(track->mapRectToScene(kvtest::rectOf(track)), before);
        }
        QVERIFY(kvtest::release(ui.window(), from + QPoint(int(before.width()), 0)));
        texts.removeDuplicates();
        // Shows that the drag really changed the text. If the slider had not moved, a steady track
        // would prove nothing.
        QVERIFY2(texts.size() > 2, qPrintable(texts.join(u' ')));
    }

    // The theme colour dialog is one surface with four round corners, its title on the same
    // colour as its list, over the page's dark scrim in both themes.
    void themeColourDialogLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void themeColourDialogLook()
    {
        QFETCH(bool, dark);
        const kv::ThemeData scheme = dark ? m_prefs->darkTheme() : m_prefs->originTheme();
        kv::Theme::instance().setCurrent(scheme);
        open(QStringLiteral("/setting"));
        QQuickTest::qWaitForPolish(ui.window());
        // A point four pixels from the right edge at half height, beside the dialog, where only
        // the page and the scrim are visible.
        const QPoint beside(ui.window()->width() - 4, ui.window()->height() / 2);
        // Grabbed before the dialog opens: the colours expected under the scrim are worked out
        // from this picture.
        const QImage bare = ui.window()->grabWindow();
        QVERIFY(click(item(QStringLiteral("themeColorRow"))));
        QQuickItem *list = item(QStringLiteral("themeColorList"));
        QTRY_VERIFY(list && list->isVisible());
        // The list's name leads to an item in the dialog's content, so the loop climbs the object
        // parents until it meets the dialog, or ends at null.
        QObject *dialog = list->parent();
        while (dialog && !dialog->inherits("QQuickDialog"))
            dialog = dialog->parent();
        QVERIFY(dialog);
        // "opened" turns true when the opening transition has finished, so the picture taken next
        // shows final colours.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem *background = item(QStringLiteral("themeDialogBackground"));
        QVERIFY(background);
        const QImage shot = ui.window()->grabWindow();
        // The picture is in device pixels while the item positions are in logical ones; at a ratio
        // of 2, scene point (10, 20) is pixel (20, 40).
        const qreal k = shot.devicePixelRatio();
        const auto at = [&](QPointF scene) { return shot.pixelColor((scene * k).toPoint()); };
        const auto near = [](QColor a, QColor b, int tolerance) {
            return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
                   && std::abs(a.blue() - b.blue()) <= tolerance;
        };
        // The page as the scrim shows it: under 60 % black in the dark theme, under 60 % of
        // #303030 in the light one.
        const int scrim = dark ? 0 : 0x30;
        // Mixes 40 % of the bare page with 60 % of the scrim, channel by channel. A white page
        // under the light theme gives 255 * 0.4 + 48 * 0.6 = 130.8, rounded to 131; under the dark
        // theme's black scrim it would give 102.
        const auto veiled = [&](QPointF scene) {
            const QColor page = bare.pixelColor((scene * k).toPoint());
            return QColor(qRound(page.red() * 0.4 + scrim * 0.6), qRound(page.green() * 0.4 + scrim * 0.6),
                          qRound(page.blue() * 0.4 + scrim * 0.6));
        };
        QVERIFY2(near(at(beside), veiled(beside), 6),
                 qPrintable(QStringLiteral("the page shows %1 under the dialog, %2 expected").arg(at(beside).name(), veiled(beside).name())));
        // right() and bottom() lie one past the last pixel, so the offsets of 2 from the left and
        // top and 3 from the right and bottom all pick the third pixel from the edge. A square
        // corner would show the dialog's surface there.
        const QRectF box = background->mapRectToScene(kvtest::rectOf(background));
        // Each corner shows the veiled page, not the dialog; the title band is the list's colour.
        for (const QPointF corner : {box.topLeft() + QPointF(2, 2), box.topRight() + QPointF(-3, 2),
                                     box.bottomLeft() + QPointF(2, -3), box.bottomRight() + QPointF(-3, -3)})
            QVERIFY2(near(at(corner), veiled(corner), 6),
                     qPrintable(QStringLiteral("corner at %1,%2 is %3, the veiled page %4")
                                    .arg(corner.x()).arg(corner.y()).arg(at(corner).name(), veiled(corner).name())));
        QQuickItem *title = item(QStringLiteral("themeDialogTitle"));
        QVERIFY(title);
        const QRectF band = title->mapRectToScene(kvtest::rectOf(title));
        // Two points in the title band and one near the dialog's lower edge are held against the
        // same surface colour, so a header or footer with its own tint is noticed.
        for (const QPointF p : {QPointF(band.left() + 12, band.top() + 6), QPointF(band.right() - 24, band.top() + 6),
                                QPointF(box.center().x(), box.bottom() - 6)})
            QVERIFY2(near(at(p), scheme.surface, 3), qPrintable(QStringLiteral("%1 at %2,%3, the surface is %4")
                                                                    .arg(at(p).name()).arg(p.x()).arg(p.y()).arg(scheme.surface.name())));
        kvtest::key(ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void eraseCacheConfirmedLeavesForTheServerList()
    {
        // Something has to be in the home data and the cache folder has to exist, or their absence
        // afterwards would say nothing about the erasing.
        m_prefs->setHomeData(kv::Json{{"k", 1}});
        QDir().mkpath(imageCacheDir());
        open(QStringLiteral("/setting"));
        // The size is filled in after the page opens, so the test waits for it before comparing
        // the row's text with it.
        QTRY_VERIFY(!controller()->cacheSize().isEmpty());
        QCOMPARE(part("eraseCacheRow", "trailingText")->property("text").toString(), controller()->cacheSize());
        click(item(QStringLiteral("eraseCacheRow")));
        QTRY_VERIFY(item(QStringLiteral("eraseNoButton")) && item(QStringLiteral("eraseNoButton"))->isVisible());
        // Gives the dialog time to finish opening, so the click meets the button at its final
        // place.
        QTest::qWait(400);
        click(item(QStringLiteral("eraseYesButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
        QCOMPARE_JSON(storeFile(m_prefs)["homeData"], kv::Json::object());
        QVERIFY(!QFileInfo::exists(imageCacheDir()));
        // Leaving for "/home" also closes the settings route, and its controller has to go with
        // it; the next visit then reads the store again.
        QTRY_VERIFY(!kv::Registry::instance().isRegistered<SettingController>());
    }

    // ---- the player settings ----

    // A switch of each record's page, flipped by a click: the stored record (what the players
    // and the server list read) changes in that one field, the page shows it, and so does the
    // page opened again, on the same controller and on a new one that reads the store.
    void switchClickIsStoredAndShownAgain_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        // The switch's state under the default records, which the test checks first. A changed
        // default has to be changed in this table too.
        QTest::addColumn<bool>("before");

        QTest::newRow("second player, gesture") << "/player-setting" << "seekGestureRow" << "playSetting"
                                                << "enableSeekGesture" << true;
        QTest::newRow("second player, skip end") << "/player-setting" << "skipEndRow" << "playSetting"
                                                 << "enableJumpToNext" << true;
        QTest::newRow("libmpv, gesture") << "/mpv-setting" << "speedupGestureRow" << "mpvSetting"
                                         << "enableLongpressSpeedup" << true;
        QTest::newRow("libmpv, hardware decoding") << "/mpv-setting" << "hardwareAccelerationRow" << "mpvSetting"
                                                   << "enableHardwareAcceleration" << true;
        QTest::newRow("libmpv, libass") << "/mpv-setting" << "libassRow" << "mpvSetting" << "enableLibass" << false;
        QTest::newRow("subtitles, bold") << "/subtitle-setting" << "subtitleFontBoldRow" << "mpvSetting"
                                         << "subtitleFontBold" << false;
        QTest::newRow("server list, shimmer") << "/server-setting" << "homeShimmerRow" << "serverSetting"
                                              << "enableHomeShimmer" << true;
        QTest::newRow("home page, player choice") << "/setting" << "enableMpvRow" << "playSetting" << "enableMPV"
                                                  << true;
    }

    void switchClickIsStoredAndShownAgain()
    {
        QFETCH(QString, route);
        QFETCH(QString, row);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(bool, before);
        const QByteArray rowName = row.toLatin1();
        const std::string name = field.toStdString();

        open(route);
        // If the switch did not start as the table says, the flip below would be checked against
        // the wrong value.
        QCOMPARE(switchOn(rowName.constData()), before);
        // What the players read: the key's text (the defaults while it was never written).
        const auto read = [&] { return kv::parse(kv::toStdString(m_prefs->property(qPrintable(key)).toString())); };
        kv::Json expected = read();
        QVERIFY(click(part(rowName.constData(), "switch")));
        QTRY_COMPARE(switchOn(rowName.constData()), !before);
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, qPrintable(key))[name])),
                     kv::toQString(kv::dump(kv::Json(!before))));
        // The record read before the click, with just this field flipped, is compared as a whole.
        // A click that also altered, added or lost another field fails here, even though the
        // flipped field is right.
        expected[name] = !before;
        QCOMPARE_JSON(storedRecord(m_prefs, qPrintable(key)), expected);
        QCOMPARE_JSON(read(), expected);

        // Going back to "/setting" keeps the controller, so this visit shows its state in memory.
        // It is left out for the settings page itself, which is the one the others return to.
        if (route != u"/setting") {
            QVERIFY(click(findIn(page(), QStringLiteral("backButton"))));
            QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/setting"));
            QVERIFY(router.toNamed(route));
            QTRY_VERIFY(item(row) && item(row)->isVisible());
            QCOMPARE(switchOn(rowName.constData()), !before);
        }
        // This time the router is reset, so the state shown comes from the store.
        open(route);
        QTRY_VERIFY(item(row));
        QCOMPARE(switchOn(rowName.constData()), !before);
    }

    // Every page the settings lead to, as a screen reader meets it: each button, switch,
    // field, list and list entry it shows has a name, in both layouts.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("large");
        for (const auto &p : kPages) {
            QTest::addRow("%s", p[0]) << QString::fromLatin1(p[0]) << false;
            QTest::addRow("%s, large screen", p[0]) << QString::fromLatin1(p[0]) << true;
        }
    }

    void everyControlHasAName()
    {
        QFETCH(QString, route);
        QFETCH(bool, large);
        // Set before open(), so the page is built in the layout under test.
        m_prefs->setIsLargeScreen(large);
        open(route);
        QTRY_VERIFY(page()->isVisible());
        // The message lists the controls without a name, one per line, so a failure says which
        // ones to fix.
        QTRY_VERIFY2(kvtest::unnamedControls(page()).isEmpty(), qPrintable(kvtest::unnamedControls(page()).join(u'\n')));
        // The page's back button is found by what it says.
        QVERIFY(kvtest::findAccessible(page(), kv::tr(QStringLiteral("Back")), QAccessible::Button));
    }

    // The dialogs of the settings pages, opened by the row a hand taps (found by the name a
    // screen reader reads out): their buttons and list entries have names too.
    void dialogControlsHaveNames_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("row");
        // The column holds the objectName to wait for, which tells that the right dialog is open.
        QTest::addColumn<QString>("shown"); // a part of the open dialog
        QTest::newRow("theme colour") << "/setting" << "Theme_color" << "themeColorList";
        QTest::newRow("erase cache") << "/setting" << "Erase_cache" << "eraseYesButton";
        QTest::newRow("reset") << "/reset-setting" << "Reset_library_setting" << "resetYesButton";
    }

    void dialogControlsHaveNames()
    {
        QFETCH(QString, route);
        QFETCH(QString, row);
        QFETCH(QString, shown);
        open(route);
        QQuickItem *opener = nullptr;
        // The assignment sits inside the retried condition, so the search is repeated until the
        // row is there and `opener` keeps the item found last.
        QTRY_VERIFY((opener = kvtest::findAccessible(page(), kv::tr(row))));
        QVERIFY(click(opener));
        QTRY_VERIFY(item(shown) && kvtest::shown(item(shown)));
        // An open dialog is drawn in the window's overlay, outside the page, so the check for
        // names starts at the window's content item.
        QQuickItem *window = ui.window()->contentItem();
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        QVERIFY(ui.key(Qt::Key_Escape));
        QTRY_VERIFY(!kvtest::shown(item(shown)));
    }

    void playerPageShowsTheStoredDefaults()
    {
        // No record is written first, so the page shows the full defaults. These differ from the
        // fallbacks for missing fields, which the next test covers: the subtitle size is 32 here
        // but 16 when the field is absent.
        open(QStringLiteral("/player-setting"));
        QVERIFY(switchOn("seekGestureRow"));
        QVERIFY(!switchOn("speedupGestureRow"));
        QVERIFY(switchOn("alwaysLandscapeRow"));
        QVERIFY(!switchOn("speedVisibleRow"));
        QCOMPARE(shown("videoFitRow"), kv::tr(QStringLiteral("contain")));
        QCOMPARE(valueText("skipEndThresholdRow"), QStringLiteral("180"));
        QCOMPARE(valueText("skipOpeningThresholdRow"), QStringLiteral("180"));
        QCOMPARE(valueText("subtitleFontsizeRow"), QStringLiteral("32"));
    }

    void playerPageAbsentFieldsAndChanges()
    {
        // A record with two fields and nothing else. The page must fall back for the rest, and the
        // fallbacks are not the defaults: always landscape and the seek gesture are off here and
        // on there, and the speed row is the other way round.
        m_prefs->setPlaySetting(QStringLiteral(R"({"volume":0.5,"playRate":0.1})"));
        open(QStringLiteral("/player-setting"));
        QVERIFY(!switchOn("alwaysLandscapeRow"));
        QVERIFY(!switchOn("seekGestureRow"));
        QVERIFY(switchOn("speedVisibleRow"));
        QCOMPARE(valueText("subtitleFontsizeRow"), QStringLiteral("16"));
        click(part("alwaysLandscapeRow", "switch"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["alwaysLandscape"])), kv::toQString(kv::dump(kv::Json(true))));
        QVERIFY(switchOn("alwaysLandscapeRow"));

        // The disabled switch changes nothing.
        const QString before = m_prefs->playSetting();
        // Both the row and the switch itself are clicked, since either could carry the handler.
        // The raw text is compared, so not even a rewrite of the record with other formatting
        // passes.
        click(item(QStringLiteral("speedVisibleRow")));
        clickDisabled(part("speedVisibleRow", "switch"));
        QCOMPARE(m_prefs->playSetting(), before);

        // One step is a tenth: the volume goes from 0.5 to 0.6 and back to 0.5, and the rate from
        // 0.1 down to 0.0.
        click(part("audioVolumeRow", "plusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["volume"])), kv::toQString(kv::dump(kv::Json(0.6))));
        click(part("audioVolumeRow", "minusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["volume"])), kv::toQString(kv::dump(kv::Json(0.5))));
        click(part("videoRateRow", "minusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["playRate"])), kv::toQString(kv::dump(kv::Json(0.0))));

        // Entry 3 is "fitWidth", and its index is what the record keeps.
        pick("videoFitRow", 3);
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["videoFit"])), kv::toQString(kv::dump(kv::Json(3))));
        QCOMPARE(shown("videoFitRow"), kv::tr(QStringLiteral("fitWidth")));
    }

    void playerSliderDragStoresEveryStep()
    {
        open(QStringLiteral("/player-setting"));
        QQuickItem *slider = part("skipOpeningThresholdRow", "slider");
        QVERIFY(slider);
        int writes = 0;
        // The handler counts into a local variable by reference, so the connection must not
        // outlive this function; the disconnect at the end takes care of that on the shared
        // preferences object.
        connect(m_prefs, &PrefsService::playSettingChanged, this, [&writes] { ++writes; });
        QVERIFY(kvtest::scrollTo(ui.window(), slider));
        const QPointF left = slider->mapToScene(QPointF(slider->property("leftPadding").toReal(), slider->height() / 2));
        const qreal width = slider->property("availableWidth").toReal();
        QVERIFY(kvtest::drag(ui.window(), slider, slider->mapFromScene(left), QPointF(width, 0).toPoint(), 5));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["skipOpeningThreshold"])), kv::toQString(kv::dump(kv::Json(300.0))));
        // Storing only on release would give one write. The drag ends at the right end of the
        // track, whose value is 300.
        QVERIFY2(writes >= 4, qPrintable(QString::number(writes)));
        disconnect(m_prefs, &PrefsService::playSettingChanged, this, nullptr);
    }

    void largeScreenSwapsSlidersForSteppers()
    {
        m_prefs->setIsLargeScreen(true);
        // Values that are not the defaults, so the steppers are shown to read the record.
        m_prefs->setPlaySetting(PlaySetting::defaults().copyWith({.subtitleFontsize = 20.0, .jumpToNextThreshold = 120.0}).serialize());
        open(QStringLiteral("/player-setting"));
        // The slider row stays in the page and is merely hidden, so tests must ask for visibility
        // and not for existence. The stepper also formats differently: "120.0" where the slider
        // row shows no decimal.
        QVERIFY(!item(QStringLiteral("skipEndThresholdRow"))->isVisible());
        QCOMPARE(valueText("skipEndThresholdStepperRow"), QStringLiteral("120.0"));
        QCOMPARE(valueText("subtitleFontsizeStepperRow"), QStringLiteral("20.0"));
        click(part("skipEndThresholdStepperRow", "plusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting")["jumpToNextThreshold"])), kv::toQString(kv::dump(kv::Json(130.0))));
    }

    // Steppers of a tenth pressed to both bounds: each press stores a value of one decimal,
    // the last one the bound itself, and the button on that side is then disabled.
    void tenthSteppersStopAtTheirBounds_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        // The number of presses from the default to the bound: volume 0.5 needs 5 tenths to either
        // side, rate 1.0 needs 10 down to 0 or up to 2, and 40 up to 5.
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");

        QTest::newRow("second player volume, up to 1") << "/player-setting" << false << "playSetting" << "audioVolumeRow"
                                                       << "volume" << "plusButton" << 5 << "1.0" << 1.0;
        QTest::newRow("second player volume, down to 0") << "/player-setting" << false << "playSetting" << "audioVolumeRow"
                                                         << "volume" << "minusButton" << 5 << "0.0" << 0.0;
        QTest::newRow("second player rate, down to 0") << "/player-setting" << false << "playSetting" << "videoRateRow"
                                                       << "playRate" << "minusButton" << 10 << "0.0" << 0.0;
        QTest::newRow("second player rate, up to 2") << "/player-setting" << false << "playSetting" << "videoRateRow"
                                                     << "playRate" << "plusButton" << 10 << "2.0" << 2.0;
        QTest::newRow("large-screen libmpv rate, up to 5") << "/mpv-setting" << true << "mpvSetting" << "videoRateStepperRow"
                                                           << "playRate" << "plusButton" << 40 << "5.0" << 5.0;
    }
    void tenthSteppersStopAtTheirBounds()
    {
        QFETCH(QString, route);
        QFETCH(bool, large);
        QFETCH(QString, key);
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(int, presses);
        QFETCH(QString, shown);
        QFETCH(double, stored);

        m_prefs->setIsLargeScreen(large);
        open(route);
        const QByteArray rowName = row.toLatin1();
        const QByteArray buttonName = button.toLatin1();
        const std::string name = field.toStdString();
        QList<double> values;
        for (int i = 0; i < presses; ++i) {
            QQuickItem *b = part(rowName.constData(), buttonName.constData());
            // The button has to be enabled before each press and disabled after the last one, so
            // the number of presses in the table is exact: a bound reached a step early fails
            // here, one reached late fails below.
            QVERIFY2(b->isEnabled(), qPrintable(QString::number(i)));
            click(b);
            QTRY_VERIFY(storedRecord(m_prefs, qPrintable(key)).contains(name));
            // The field may already be in the record from an earlier press, so the check above can
            // pass at once; the pause gives the new value time to be stored before it is read.
            QTest::qWait(20);
            values << storedRecord(m_prefs, qPrintable(key))[name].get<double>();
        }
        QCOMPARE(valueText(rowName.constData()), shown);
        QVERIFY(!part(rowName.constData(), buttonName.constData())->isEnabled());
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, qPrintable(key))[name])),
                     kv::toQString(kv::dump(kv::Json(stored))));
        // Adding 0.1 three times gives 0.30000000000000004, while rounding to tenths gives 0.3.
        // The exact comparison catches such drift at each press, where the shown text would hide
        // it.
        for (double v : values)
            QVERIFY2(std::round(v * 10) / 10 == v, qPrintable(QString::number(v, 'g', 17)));
    }

    // Large-screen steppers from the keyboard: Tab reaches each one; Left/Minus and
    // Right/Plus step it like its buttons, bounds included, and the change is stored.
    void steppersFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        // The JSON the record starts from. "{}" leaves the field out, so the first key steps from
        // the page's fallback: the icon size goes from 60 to 62.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("disabled");

        QTest::newRow("icon size, right from the fallback")
            << "/server-setting" << "serverSetting" << "{}" << "iconSizeStepperRow" << "iconSize"
            << QList<int>{Qt::Key_Right} << "62.0" << 62.0 << "";
        // A step is 2, so the first two presses go from 54 over 52 to 50, and the third has to
        // leave the value at the bound.
        QTest::newRow("icon size, minus down to the bound")
            << "/server-setting" << "serverSetting" << R"({"iconSize":54.0})" << "iconSizeStepperRow" << "iconSize"
            << QList<int>{Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Minus} << "50.0" << 50.0 << "minusButton";
        QTest::newRow("player rate, plus by a tenth")
            << "/player-setting" << "playSetting" << "{}" << "videoRateRow" << "playRate"
            << QList<int>{Qt::Key_Plus} << "1.1" << 1.1 << "";
        QTest::newRow("skip end threshold, left")
            << "/player-setting" << "playSetting" << "{}" << "skipEndThresholdStepperRow" << "jumpToNextThreshold"
            << QList<int>{Qt::Key_Left} << "170.0" << 170.0 << "";
        QTest::newRow("mpv volume, right past the bound")
            << "/mpv-setting" << "mpvSetting" << R"({"volume":95.0})" << "audioVolumeStepperRow" << "volume"
            << QList<int>{Qt::Key_Right, Qt::Key_Right} << "105.0" << 105.0 << "plusButton";
        QTest::newRow("subtitle size, left")
            << "/subtitle-setting" << "mpvSetting" << "{}" << "subtitleFontsizeStepperRow" << "subtitleFontsize"
            << QList<int>{Qt::Key_Left} << "31.0" << 31.0 << "";
    }

    void steppersFromTheKeyboard()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QList<int>, keys);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        QFETCH(QString, disabled);

        m_prefs->setIsLargeScreen(true);
        // The preference is written by its property name, so one test body serves all three
        // records.
        m_prefs->setProperty(qPrintable(key), record);
        open(route);
        // rowName points into this byte array, so the array has to live as long as the function
        // uses the pointer.
        const QByteArray rowBytes = row.toLatin1();
        const char *rowName = rowBytes.constData();
        QQuickItem *stepper = part(rowName, "stepper");
        QVERIFY(stepper && stepper->isVisible());
        // The frame must be hidden before the stepper has focus, so that its appearance after Tab
        // means something.
        QVERIFY(!part(rowName, "focusFrame")->isVisible());

        // Tab from the control before it lands on the stepper.
        QQuickItem *before = stepper->nextItemInFocusChain(false);
        QVERIFY(before && before != stepper);
        Q_UNUSED(before);
        QVERIFY(kvtest::tabTo(ui.window(), stepper));
        QVERIFY(part(rowName, "focusFrame")->isVisible());

        for (int k : keys)
            kvtest::key(ui.window(), Qt::Key(k));
        QCOMPARE(valueText(rowName), shown);
        const std::string name = field.toStdString();
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, qPrintable(key))[name])),
                     kv::toQString(kv::dump(kv::Json(stored))));
        if (!disabled.isEmpty())
            QVERIFY(!part(rowName, qPrintable(disabled))->isEnabled());
        // Keys that change the value, or that are refused at a bound, must not move the focus
        // away; the user would otherwise lose the stepper in the middle of a change.
        QVERIFY(stepper->hasActiveFocus());
    }

    // The switch thumb takes its colours from the scheme in use: on-primary while on,
    // on-surface-variant while off, on-surface when the scheme has no on-surface-variant.
    void switchThumbColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("variant");
        QTest::newRow("light") << false << true;
        QTest::newRow("dark") << true << true;
        QTest::newRow("no on-surface-variant") << false << false;
    }

    void switchThumbColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, variant);
        // A copy, so blanking a colour for one row of data does not touch the preferences' own
        // scheme. A default-constructed QColor is invalid, which is how a scheme says it has no
        // such colour.
        kv::ThemeData scheme = dark ? m_prefs->darkTheme() : m_prefs->originTheme();
        if (!variant)
            scheme.onSurfaceVariant = QColor();
        kv::Theme::instance().setCurrent(scheme);
        const QColor off = variant ? scheme.onSurfaceVariant : scheme.onSurface;
        // If the two colours were equal, the checks below could not tell on from off.
        QVERIFY(scheme.onPrimary != off);

        open(QStringLiteral("/subtitle-setting"));
        QQuickItem *thumb = findIn(part("subtitleBackgroundRow", "switch"), QStringLiteral("thumb"));
        QVERIFY(thumb);
        QVERIFY(!switchOn("subtitleBackgroundRow"));
        // Compared as rgba() because QColor's own equality also depends on how the colour is
        // stored, so two equal-looking colours in different specs would differ.
        QCOMPARE(thumb->property("color").value<QColor>().rgba(), off.rgba());
        click(part("subtitleBackgroundRow", "switch"));
        QTRY_VERIFY(switchOn("subtitleBackgroundRow"));
        QCOMPARE(thumb->property("color").value<QColor>().rgba(), scheme.onPrimary.rgba());
        // Switched back so that the thumb is also seen to return to its off colour, not just to
        // leave it.
        click(part("subtitleBackgroundRow", "switch"));
        QTRY_VERIFY(!switchOn("subtitleBackgroundRow"));
        QCOMPARE(thumb->property("color").value<QColor>().rgba(), off.rgba());
    }

    // ---- libmpv and subtitles ----

    void mpvPageShowsTheStoredDefaults()
    {
        open(QStringLiteral("/mpv-setting"));
        QVERIFY(switchOn("hardwareAccelerationRow"));
        QVERIFY(switchOn("speedupGestureRow"));
        QVERIFY(!switchOn("gpuNextRow"));
        QVERIFY(!switchOn("libassRow"));
        QVERIFY(!switchOn("speedVisibleRow"));
        QCOMPARE(valueText("bufferSizeRow"), QStringLiteral("32"));
        QCOMPARE(valueText("videoRateRow"), QStringLiteral("1.0"));
        QCOMPARE(valueText("audioVolumeRow"), QStringLiteral("50.0"));
        QCOMPARE(shown("libassFontRow"), QStringLiteral("pingfang-normal"));
        // The font can be chosen only with libass on, and it is off by default. The click on the
        // disabled dropdown then has to leave the record's text untouched.
        QVERIFY(!part("libassFontRow", "dropdown")->isEnabled());
        const QString before = m_prefs->mpvSetting();
        clickDisabled(part("libassFontRow", "dropdown"));
        QCOMPARE(m_prefs->mpvSetting(), before);
    }

    void mpvPageChangesAndTheSubtitlePage()
    {
        // With only the volume stored, hardware acceleration falls back to off, although the
        // defaults have it on.
        m_prefs->setMpvSetting(QStringLiteral(R"({"volume":50.0})"));
        open(QStringLiteral("/mpv-setting"));
        QVERIFY(!switchOn("hardwareAccelerationRow"));
        click(part("libassRow", "switch"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "mpvSetting")["enableLibass"])), kv::toQString(kv::dump(kv::Json(true))));
        click(item(QStringLiteral("subtitleSettingRow")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/subtitle-setting"));
        // The size is shown from the fallback; nothing has been stored for it, which the null
        // check further down confirms.
        QCOMPARE(valueText("subtitleFontsizeRow"), QStringLiteral("32"));
        QVERIFY(!switchOn("subtitleFontBoldRow"));
        click(part("subtitleFontBoldRow", "switch"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "mpvSetting")["subtitleFontBold"])), kv::toQString(kv::dump(kv::Json(true))));
        // Two pages have now written to one record. It has to hold the change from each of them
        // and the volume it began with, so neither page may write back an old copy.
        const kv::Json record = storedRecord(m_prefs, "mpvSetting");
        QCOMPARE_JSON(record["enableLibass"], kv::Json(true));
        QCOMPARE_JSON(record["volume"], kv::Json(50.0));
        // Accepts both a missing field and a stored null. Showing a fallback must not turn it into
        // a stored value.
        QVERIFY(record.value("subtitleFontsize", kv::Json()).is_null());
        // The page underneath was open while the other one wrote the record, and it still has to
        // show its own switch on.
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/mpv-setting"));
        QVERIFY(switchOn("libassRow"));
    }

    void subtitleStepperInLargeScreen()
    {
        m_prefs->setIsLargeScreen(true);
        open(QStringLiteral("/subtitle-setting"));
        // The stepper shows one decimal and steps by 1, so the size goes from 32.0 to 33.0.
        QCOMPARE(valueText("subtitleFontsizeStepperRow"), QStringLiteral("32.0"));
        click(part("subtitleFontsizeStepperRow", "plusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "mpvSetting")["subtitleFontsize"])), kv::toQString(kv::dump(kv::Json(33.0))));
    }

    // ---- server list and library ----

    void serverPageHandsTheLayoutToTheServerList()
    {
        m_prefs->setServerSetting(QStringLiteral(R"({"showType":0})"));
        open(QStringLiteral("/server-setting"));
        QCOMPARE(valueText("iconSizeRow"), QStringLiteral("60"));
        QCOMPARE(shown("showTypeRow"), QStringLiteral("grid"));
        pick("showTypeRow", 1);
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "serverSetting")["showType"])), kv::toQString(kv::dump(kv::Json(1))));
        // Checked right after the store, without opening the server list again: the home
        // controller has to learn of the change while the settings are still open.
        QCOMPARE(m_homeController->showType(), 1);
        QCOMPARE(m_homeController->serverSetting().showType, std::optional(1));
        click(part("usernameVisibleRow", "switch"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "serverSetting")["displayUsername"])), kv::toQString(kv::dump(kv::Json(false))));
        // The icon size was shown as 60 without being stored, and two changes to other fields must
        // leave it that way.
        QVERIFY(storedRecord(m_prefs, "serverSetting").value("iconSize", kv::Json()).is_null());
    }

    void serverPageStepperKeepsItsBounds()
    {
        m_prefs->setIsLargeScreen(true);
        // One step above the lower bound: 52 - 2 = 50, after which the minus button is disabled.
        m_prefs->setServerSetting(QStringLiteral(R"({"iconSize":52.0})"));
        open(QStringLiteral("/server-setting"));
        QCOMPARE(valueText("iconSizeStepperRow"), QStringLiteral("52.0"));
        click(part("iconSizeStepperRow", "minusButton"));
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "serverSetting")["iconSize"])), kv::toQString(kv::dump(kv::Json(50.0))));
        QVERIFY(!part("iconSizeStepperRow", "minusButton")->isEnabled());
    }

    void libraryPageShowsAndStoresPicks()
    {
        open(QStringLiteral("/library-setting"));
        QCOMPARE(shown("videoSortFieldRow"), sortTypeVideo().first().title);
        QCOMPARE(shown("videoSortOrderRow"), kv::tr(QStringLiteral("Descending")));
        QCOMPARE(shown("preferredSubtitleRow"), kv::tr(QStringLiteral("chinese")));
        QCOMPARE(shown("preferredVersionRow"), QStringLiteral("1080p"));
        // Entry 16 of the list from sortTypeAll(). The record gets the index and the row shows
        // that entry's title, so a change in the list's order changes what a stored index means.
        pick("seriesSortFieldRow", 16);
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "librarySetting")["seriesSortIndex"])), kv::toQString(kv::dump(kv::Json(16))));
        const kv::Json record = storedRecord(m_prefs, "librarySetting");
        // Fields nobody touched keep their values when one pick is written.
        QCOMPARE_JSON(record["allSortIndex"], kv::Json(0));
        QCOMPARE_JSON(record["preferredVersion"], kv::Json("1080p"));
        QCOMPARE(shown("seriesSortFieldRow"), sortTypeAll().at(16).title);
    }

    // ---- sync and reset ----

    void syncFormSubmitStoresEverything()
    {
        // Stored before the page opens, so the form starts filled in and the test can see that
        // fields left alone survive the submit.
        m_prefs->setWebdavURL(QStringLiteral("http://dav.example/"));
        m_prefs->setWebdavPassword(QStringLiteral("old-Secret"));
        open(QStringLiteral("/sync-setting"));
        QQuickItem *password = item(QStringLiteral("passwordField"));
        QCOMPARE(item(QStringLiteral("urlField"))->property("text").toString(), QStringLiteral("http://dav.example/"));
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(password->property("displayText").toString().contains(QStringLiteral("old-Secret")), false);

        // The threshold alone, then back: nothing stored.
        for (int i = 0; i < 10; ++i)
            click(part("thresholdRow", "plusButton"));
        // Ten presses of 1 from 10. The new value lives in the controller only; the check after
        // going back shows that the store still has 10.
        QCOMPARE(controller()->threshold(), 20);
        click(findIn(page(), QStringLiteral("backButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/setting"));
        QCOMPARE(m_prefs->webdavThreshold(), 10);

        // Back on the form under the same controller, whose threshold is still 20. That is why the
        // submit below stores 20 although the stepper is not touched again.
        QVERIFY(router.toNamed(QStringLiteral("/sync-setting")));
        QTRY_VERIFY(item(QStringLiteral("usernameField")));
        QVERIFY(click(item(QStringLiteral("usernameField"))));
        kvtest::key(ui.window(), 'm');
        kvtest::key(ui.window(), 'e');
        click(item(QStringLiteral("submitButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/setting"));
        // One submit writes the whole form: the threshold from the earlier visit, the name just
        // typed and the unchanged address.
        const kv::Json file = storeFile(m_prefs);
        QCOMPARE_JSON(file["webdavThreshold"], kv::Json(20));
        QCOMPARE_JSON(file["webdavUsername"], kv::Json("me"));
        QCOMPARE_JSON(file["webdavURL"], kv::Json("http://dav.example/"));
        QCOMPARE(m_prefs->webdavPassword(), QStringLiteral("old-Secret"));
        // Searches the raw bytes of the store, so the password must not appear there in plain text
        // under any key, while the getter above still returns it.
        QVERIFY(!storeBytes(m_prefs).contains("old-Secret"));
    }

    void syncFormFromTheKeyboard()
    {
        open(QStringLiteral("/sync-setting"));
        QQuickItem *url = item(QStringLiteral("urlField"));
        QQuickItem *username = item(QStringLiteral("usernameField"));
        QQuickItem *password = item(QStringLiteral("passwordField"));
        QQuickItem *threshold = part("thresholdRow", "stepper");
        QQuickItem *startSync = item(QStringLiteral("startSyncButton"));
        QQuickItem *submit = item(QStringLiteral("submitButton"));
        QVERIFY(click(url));
        // Down walks through address, user name, password, threshold, start button and submit
        // button; Up takes the same way back.
        kvtest::key(ui.window(), Qt::Key_Down);
        QTRY_VERIFY(username->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Down);
        QVERIFY(password->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Down);
        QVERIFY(threshold->hasActiveFocus());

        // The threshold steps from the keyboard, within its bounds.
        kvtest::key(ui.window(), Qt::Key_Right);
        kvtest::key(ui.window(), Qt::Key_Plus);
        // Right and Plus each add 1 to the initial 10.
        QCOMPARE(controller()->threshold(), 12);
        QCOMPARE(valueText("thresholdRow"), QStringLiteral("12.0"));
        for (int i = 0; i < 10; ++i)
            kvtest::key(ui.window(), Qt::Key_Left);
        // Ten presses from 12 would lead to 2, but the lower bound holds the value at 5.
        QCOMPARE(controller()->threshold(), 5);
        QVERIFY(!part("thresholdRow", "minusButton")->isEnabled());
        QVERIFY(threshold->hasActiveFocus());

        kvtest::key(ui.window(), Qt::Key_Down);
        QVERIFY(startSync->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Down);
        QVERIFY(submit->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Up);
        QVERIFY(startSync->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Up);
        QVERIFY(threshold->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Up);
        QVERIFY(password->hasActiveFocus());
        kvtest::key(ui.window(), Qt::Key_Up);
        QVERIFY(username->hasActiveFocus());
        QVERIFY(click(password));
        // Return in the password field moves on to the submit button but does not submit: the page
        // stays and the stored threshold is still 10, not the 5 held by the controller.
        kvtest::key(ui.window(), Qt::Key_Return);
        QVERIFY(submit->hasActiveFocus());
        QCOMPARE(router.currentRouteName(), QStringLiteral("/sync-setting"));
        QCOMPARE(m_prefs->webdavThreshold(), 10);
    }

    void syncFormHidesTheThresholdInLargeScreen()
    {
        m_prefs->setIsLargeScreen(true);
        open(QStringLiteral("/sync-setting"));
        QVERIFY(!item(QStringLiteral("thresholdRow"))->isVisible());
        QVERIFY(item(QStringLiteral("submitButton"))->isVisible());
        // The hidden threshold is not in the arrow-key order.
        QVERIFY(click(item(QStringLiteral("passwordField"))));
        // Down from the password skips the hidden stepper and reaches the start button. Focus on
        // an invisible item would look like a lost cursor.
        kvtest::key(ui.window(), Qt::Key_Down);
        QTRY_VERIFY(item(QStringLiteral("startSyncButton"))->hasActiveFocus());
    }

    void resetAsksFirst()
    {
        // Two fields differ from the defaults, so a reset has something to undo and the comparison
        // with the defaults below cannot pass by itself.
        m_prefs->setPlaySetting(PlaySetting::defaults().copyWith({.volume = 0.9, .enableMPV = false}).serialize());
        // The save is finished before the bytes are taken; a write still on its way could change
        // them and look like an effect of the "No" button.
        runTask(m_prefs->save());
        open(QStringLiteral("/reset-setting"));
        const QByteArray before = storeBytes(m_prefs);
        click(item(QStringLiteral("resetPlaySettingRow")));
        QTRY_VERIFY(item(QStringLiteral("resetNoButton")) && item(QStringLiteral("resetNoButton"))->isVisible());
        QTest::qWait(400);
        click(item(QStringLiteral("resetNoButton")));
        QObject *dialog = page()->findChild<QObject *>(QStringLiteral("resetDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The answer "No" has to leave the store identical to the byte.
        QCOMPARE(storeBytes(m_prefs), before);

        click(item(QStringLiteral("resetPlaySettingRow")));
        QTRY_VERIFY(item(QStringLiteral("resetYesButton"))->isVisible());
        QTest::qWait(400);
        click(item(QStringLiteral("resetYesButton")));
        // The whole record is compared with the defaults, so a field the reset forgot is found as
        // well.
        QTRY_COMPARE(kv::toQString(kv::dump(storedRecord(m_prefs, "playSetting"))), kv::toQString(kv::dump(PlaySetting::defaults().toJson())));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(router.currentRouteName(), QStringLiteral("/reset-setting"));
        router.back();
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/setting"));
        // The player choice was off before the reset and is on by default. Its row on the page
        // underneath has to follow, although that page was open all the time.
        QVERIFY(switchOn("enableMpvRow"));
    }
};

// Supplies main() with an application object, which has to exist before the window and the QML
// engine are made.
QTEST_MAIN(TestSettingViews)
#include "tst_setting_views.moc"
