// The server list's display settings from the hand's side: changed on the settings pages,
// seen on the server list when the user goes back, and stored under `serverSetting`.
#include "../home/home_test_support.h"

#include "screen_test.h"

#include "bindings/home_binding.h"
#include "bindings/setting_binding.h"
#include "controllers/home_controller.h"
#include "models/settings.h"
#include "registry/registry.h"

#include <QQuickItem>
#include <QTest>

using namespace hometest;

namespace {

// Follows a display setting from the settings pages into the stored preferences and on to the
// server list. init() saves two servers, registers a HomeController and only then opens the
// window. Each test clicks through the routes made with settingRoute(), waits until stored() reads
// the new value, returns with backTo() and checks the rows on screen. The same controller stays
// registered throughout a test, so a change has to reach a server list that is already loaded.
kv::RouteDef settingRoute(const char *name, const char *file)
{
    return {QString::fromLatin1(name), std::make_shared<SettingBinding>(),
            QUrl(QStringLiteral("qrc:/qt/qml/kavul/setting/views/") + QString::fromLatin1(file)),
            kv::Transition::None, {}};
}

} // namespace

class TestServerSettingOnHome : public kvtest::ScreenTest
{
    Q_OBJECT

    std::unique_ptr<ServerAPI> m_api;
    // Shared by the HomeController of each test; no test here advances it.
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>();

    // A part of the current page.
    QQuickItem *onPage(const QString &name) const { return ui.one(name, ui.page()); }
    // Names such as "switch" and "dropdown" are looked up inside their row, because other rows can
    // have parts of the same name.
    QQuickItem *partOf(const QString &row, const QString &name) const { return ui.one(name, onPage(row)); }

    // Parsed afresh from the preferences on each call, so the checks don't depend on what a
    // controller holds in memory.
    ServerSetting stored() const { return ServerSetting::deserialize(m_prefs->serverSetting()); }

    // The default argument is evaluated where backTo() is called, so a failed click is reported at
    // the test's own line.
    bool backTo(const QString &route, const std::source_location at = std::source_location::current())
    {
        if (!ui.click(onPage(QStringLiteral("backButton")), at))
            return false;
        // The route name alone isn't enough: the wait also needs a current page, since the next
        // lookups search inside it. Gives false on a timeout.
        return QTest::qWaitFor([&] { return router.currentRouteName() == route && ui.page(); });
    }

    QStringList subtitles() const
    {
        QStringList out;
        for (QQuickItem *label : ui.onScreenItems(QStringLiteral("rowSubtitle"), ui.page()))
            out << label->property("text").toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startScreens());
        m_api = std::make_unique<ServerAPI>();
        m_api->onInit();
        router.setRoutes({{QStringLiteral("/home"), std::make_shared<HomeBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/home/views/home_view.qml")), kv::Transition::None, {}},
                          settingRoute("/setting", "setting_view.qml"),
                          settingRoute("/server-setting", "server_setting_view.qml")});
    }

    void init()
    {
        resetScreens();
        // Stored after the reset and before the controller is made, so that the controller loads
        // these two servers.
        m_prefs->setServers(toJsonList({server(QStringLiteral("den"), QStringLiteral("10.0.0.1"), QStringLiteral("alice")),
                                        server(QStringLiteral("loft"), QStringLiteral("10.0.0.2"), QStringLiteral("bob"))}));
        runTask(m_prefs->save());
        // The server list's controller as start-up makes it, before any settings page.
        auto *home = kv::Registry::instance().put(
            new HomeController(m_prefs, m_api.get(), HomeController::Options{m_scheduler, {}, sourceDir()}));
        QTRY_VERIFY(home->isLoaded());
        QVERIFY(openScreens());
        QTRY_VERIFY(ui.visible(QStringLiteral("homeView")));
    }

    void cleanup()
    {
        // The page closes before the controller it shows is removed; the events left over are then
        // handled before the next test.
        closeScreens();
        kv::Registry::instance().remove<HomeController>();
        QCoreApplication::processEvents();
    }

    // The drag-and-drop switch of the settings page: the filter bar and the grid give way to
    // the list of every saved server.
    void dragAndDropSortReplacesTheGrid()
    {
        QTRY_VERIFY(ui.visible(QStringLiteral("filterBar")));
        // Two cards, one for each server saved in init(), as the state to compare with after the
        // switch.
        QTRY_COMPARE(ui.onScreenItems(QStringLiteral("cardName"), ui.page()).size(), 2);
        QVERIFY(!ui.visible(QStringLiteral("serverDragList")));

        QVERIFY(ui.click(onPage(QStringLiteral("settingButton"))));
        QTRY_VERIFY(onPage(QStringLiteral("dragAndDropRow")));
        QVERIFY(ui.click(partOf(QStringLiteral("dragAndDropRow"), QStringLiteral("switch"))));
        // The field is optional: before the click it need not be set, so the wait is for an
        // explicit true.
        QTRY_COMPARE(stored().dragAndDropSort, std::optional(true));
        QVERIFY(backTo(QStringLiteral("/home")));

        QTRY_VERIFY(!ui.visible(QStringLiteral("filterBar")));
        QTRY_COMPARE(ui.onScreenItems(QStringLiteral("dragRow"), ui.page()).size(), 2);
        QVERIFY(ui.onScreenItems(QStringLiteral("cardName"), ui.page()).isEmpty());
        // Only the one field changed in the store.
        QCOMPARE(stored().serialize(), ServerSetting::defaults().copyWith({.dragAndDropSort = true}).serialize());
    }

    // The server-list page: the list layout, then the user names hidden; back on the server
    // list the rows show "***" in place of the names.
    void listLayoutWithoutUserNames()
    {
        QVERIFY(ui.click(onPage(QStringLiteral("settingButton"))));
        QTRY_VERIFY(onPage(QStringLiteral("serverSettingRow")));
        QVERIFY(ui.click(onPage(QStringLiteral("serverSettingRow"))));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/server-setting"));
        QTRY_VERIFY(onPage(QStringLiteral("showTypeRow")));
        // Picks the entry at index 1, and the same number is what gets stored as showType.
        QVERIFY(kvtest::pick(ui.window(), partOf(QStringLiteral("showTypeRow"), QStringLiteral("dropdown")), 1));
        QTRY_COMPARE(stored().showType, std::optional(1));
        QVERIFY(backTo(QStringLiteral("/setting")));
        QVERIFY(backTo(QStringLiteral("/home")));
        // The names are checked while still visible, so the "***" below can only come from the
        // second setting.
        QTRY_COMPARE(subtitles(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));

        QVERIFY(ui.click(onPage(QStringLiteral("settingButton"))));
        QTRY_VERIFY(onPage(QStringLiteral("serverSettingRow")));
        QVERIFY(ui.click(onPage(QStringLiteral("serverSettingRow"))));
        QTRY_VERIFY(onPage(QStringLiteral("usernameVisibleRow")));
        // The switch starts out on, so a single click turns it off and stores false.
        QVERIFY(partOf(QStringLiteral("usernameVisibleRow"), QStringLiteral("switch"))->property("checked").toBool());
        QVERIFY(ui.click(partOf(QStringLiteral("usernameVisibleRow"), QStringLiteral("switch"))));
        QTRY_COMPARE(stored().displayUsername, std::optional(false));
        QVERIFY(backTo(QStringLiteral("/setting")));
        QVERIFY(backTo(QStringLiteral("/home")));
        // Both rows must still be there: the setting masks the names and doesn't remove the line.
        QTRY_COMPARE(subtitles(), (QStringList{QStringLiteral("***"), QStringLiteral("***")}));
    }
};

QTEST_MAIN(TestServerSettingOnHome)
#include "tst_server_setting_on_home.moc"
