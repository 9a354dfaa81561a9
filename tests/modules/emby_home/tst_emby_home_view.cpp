// The home page on the real router, headless, against the fake Emby server: the continue
// row, the library tiles and a row of latest items per visible library; hidden libraries,
// the failure state with its Refresh, the placeholder switch, the title, the tiles' library
// routes, the avatar, the refresh from the app bar and pull to refresh, and the continue
// row following a film marked played on its own page. Saves screenshots
// of a full page in the light and the dark theme under the build folder.
#include "emby_home_test_support.h"
#include "view_test_support.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "api/server_api.h"
#include "bindings/emby_favorite_binding.h"
#include "bindings/emby_media_detail_binding.h"
#include "bindings/emby_search_binding.h"
#include "bindings/emby_mine_binding.h"
#include "controllers/emby_media_detail_controller.h"
#include "controllers/home_controller.h"

#include "i18n/translations.h"
#include "theme/theme.h"

#include <algorithm>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QStyleHints>

using namespace embyhometest;
using kvtest::stubRoute;

namespace {

// A picture per image address, its colour taken from the item id.
QByteArray picture(const QByteArray &path)
{
    QImage image(480, 270, QImage::Format_RGB32);
    const uint hash = qHash(path);
    image.fill(QColor::fromHsv(int(hash % 360), 90, 200));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(240, 135), 60, 60);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestEmbyHomeView : public kvtest::ScreenTest
{
    Q_OBJECT


    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    static void serveHomeWithPictures(kvtest::FakeEmbyServer &fake)
    {
        serveHome(fake);
        fake.on("GET", "/emby/Items/*", [](const kvtest::RecordedRequest &request) {
            kvtest::FakeResponse response;
            response.contentType = "image/png";
            response.body = picture(request.path());
            return response;
        });
    }

    EmbyHomeController *openPage(const Server &s, bool wait = true)
    {
        router.toNamed(QStringLiteral("emby-home"), {}, {{QStringLiteral("server"), QVariant::fromValue(s)}});
        auto *page = router.current() ? router.current()->page() : nullptr;
        if (!page)
            return nullptr;
        auto *controller = kv::Registry::instance().tryFind<EmbyHomeController>();
        for (int i = 0; wait && controller && controller->apiState() == APIState::loading && i < 200; ++i)
            QTest::qWait(50);
        return controller;
    }

    // The library requests, without the image requests.
    QList<QByteArray> apiPaths() const
    {
        QList<QByteArray> out;
        for (const auto &r : m_emby.requests()) {
            if (r.path().startsWith(kUserPath))
                out << r.path();
        }
        return out;
    }

    // Top to bottom, as they stand on the page. Rows beyond the window are built a moment
    // after the page, so callers wait for them.
    QStringList rowTitles() const
    {
        QList<QQuickItem *> rows = ui.shown(QStringLiteral("latestRow"));
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QStringList titles;
        for (QQuickItem *row : rows)
            titles << row->property("title").toString();
        return titles;
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (QQuickItem *tile : ui.all(QStringLiteral("libraryItem")))
            names << tile->property("libraryName").toString();
        return names;
    }

    void saveShot(const QString &name)
    {
        QTest::qWait(400); // images fade in
        const QImage shot = ui.window()->grabWindow();
        const QString dir = qEnvironmentVariable("KAVUL_BINARY_DIR") + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QLatin1Char('/') + name));
        QVERIFY(!shot.isNull());
    }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        router.setRoutes({stubRoute(QStringLiteral("/home")), homeRoute(), stubRoute(QStringLiteral("/emby-mine")),
                          stubRoute(QStringLiteral("/emby-library")),
                          {QStringLiteral("/emby-search"), std::make_shared<EmbySearchBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_search/views/emby_search_view.qml")),
                           kv::Transition::None, {}},
                          {QStringLiteral("/emby-favorite"), std::make_shared<EmbyFavoriteBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_favorite/views/emby_favorite_view.qml")),
                           kv::Transition::None, {}},
                          {QStringLiteral("/emby-media-detail/:id"), std::make_shared<EmbyMediaDetailBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_media_detail/views/emby_media_detail_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-episode-detail")), stubRoute(QStringLiteral("/emby-season")),
                          stubRoute(QStringLiteral("/emby-people-detail")), stubRoute(QStringLiteral("/emby-library-item")),
                          stubRoute(QStringLiteral("/player")), stubRoute(QStringLiteral("/fvp-player")),
                          stubRoute(QStringLiteral("/screencast")),
                          {QStringLiteral("/emby-library-setting"), std::make_shared<EmbyMineBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_mine/views/emby_library_setting_view.qml")),
                           kv::Transition::None, {}}});
    }

    void init()
    {
        resetScreens();
        serveHomeWithPictures(m_emby);
        storeServers(m_prefs, {server()});
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        closeScreens();
    }

    // A film of a latest row, marked played on its own page: the server is told, the page
    // says so, and back on the home page the continue-playing row shows the server's new
    // answer (here: nothing left to continue).
    void playedOnADetailPageRefreshesTheContinueRow()
    {
        auto *home = openPage(server());
        QVERIFY(home);
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QTRY_VERIFY(!ui.onScreenItems(QStringLiteral("mediaCardV")).isEmpty());
        QQuickItem *card = ui.onScreenItems(QStringLiteral("mediaCardV")).value(0);
        const QString id = card->property("media").value<EmbyItem>().Id.value_or(QString());
        QVERIFY(!id.isEmpty());
        const kv::Json film = {{"Name", "Film"}, {"Id", id.toStdString()}, {"Type", "Movie"}, {"MediaType", "Video"},
                               {"RunTimeTicks", 72000000000LL}, {"MediaSources", kv::Json::array()},
                               {"UserData", {{"IsFavorite", false}, {"Played", false}}}};
        m_emby.on("GET", kUserPath + "/Items/" + id.toUtf8(), kvtest::FakeResponse::json(QByteArray::fromStdString(kv::dump(film))));
        m_emby.on("POST", "/emby/Items/" + id.toUtf8() + "/PlaybackInfo",
                  kvtest::FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"s"})"));
        m_emby.on("POST", kUserPath + "/PlayedItems/*", kvtest::FakeResponse::fixture(QStringLiteral("user_data.json")));

        QVERIFY(ui.click(card));
        QTRY_VERIFY(kv::Registry::instance().isRegistered<EmbyMediaDetailController>(id));
        auto *detail = kv::Registry::instance().tryFind<EmbyMediaDetailController>(id);
        QTRY_VERIFY(detail->apiState() == APIState::success);
        QTest::qWait(400); // the loading layer fades out
        m_emby.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        m_emby.clearRequests();

        QVERIFY(ui.click(ui.one(QStringLiteral("playedButton"))));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/PlayedItems/" + id.toUtf8()).size(), 1);
        QTRY_VERIFY(ui.one(QStringLiteral("playedButton"))->property("on").toBool());
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items/Resume").size(), 1);

        QQuickItem *back = nullptr;
        for (QQuickItem *button : ui.onScreenItems(QStringLiteral("backButton")))
            back = back ? back : button;
        QVERIFY(ui.click(back));
        QTRY_VERIFY(!kv::Registry::instance().isRegistered<EmbyMediaDetailController>(id));
        QTRY_VERIFY(!ui.visible(QStringLiteral("continuePlay")));
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items/Resume").size(), 1);
    }

    // An item of the home page, opened later by its id alone (as an episode page's series
    // link opens a series): its page shows at once what the home page loaded, and the
    // server's answer when it arrives.
    void aKnownItemShowsAtOnceOnItsPage()
    {
        auto *home = openPage(server());
        QVERIFY(home);
        QTRY_VERIFY(!ui.onScreenItems(QStringLiteral("mediaCardV")).isEmpty());
        const EmbyItem known = ui.onScreenItems(QStringLiteral("mediaCardV")).value(0)->property("media").value<EmbyItem>();
        const QString id = known.Id.value_or(QString());
        QVERIFY(!id.isEmpty());
        QVERIFY(!known.Name.value_or(QString()).isEmpty());
        const kv::Json renamed = {{"Name", "Renamed on the server"}, {"Id", id.toStdString()}, {"Type", "Movie"},
                                  {"MediaType", "Video"}, {"MediaSources", kv::Json::array()},
                                  {"UserData", {{"IsFavorite", false}, {"Played", false}}}};
        kvtest::FakeResponse slow = kvtest::FakeResponse::json(QByteArray::fromStdString(kv::dump(renamed)));
        slow.delayMs = 1500;
        m_emby.on("GET", kUserPath + "/Items/" + id.toUtf8(), slow);
        m_emby.on("POST", "/emby/Items/" + id.toUtf8() + "/PlaybackInfo",
                  kvtest::FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"s"})"));

        QVERIFY(router.toNamed(QStringLiteral("/emby-media-detail/") + id));
        QTRY_VERIFY(kv::Registry::instance().isRegistered<EmbyMediaDetailController>(id));
        const auto title = [&] {
            QQuickItem *label = ui.page() ? ui.one(QStringLiteral("title"), ui.page()) : nullptr;
            return label && ui.onScreen(label) ? label->property("text").toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(title(), known.Name.value_or(QString()), 1000);
        // Still waiting for the server, which has the request.
        QTRY_COMPARE_WITH_TIMEOUT(m_emby.requestsTo(kUserPath + "/Items/" + id.toUtf8()).size(), 1, 1000);
        QCOMPARE(title(), known.Name.value_or(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Renamed on the server"), 5000);
    }

    void fullPage()
    {
        auto *home = openPage(server());
        QVERIFY(home);
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QCOMPARE(ui.one(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Living room"));
        QCOMPARE(ui.one(QStringLiteral("libraryHeader"))->property("text").toString(), QStringLiteral("Library"));
        QCOMPARE(tileNames(), (QStringList{"Films", "Shows", "Mixed"}));
        QTRY_COMPARE(rowTitles(), (QStringList{"Films", "Shows", "Mixed"}));
        QTRY_COMPARE(ui.shown(QStringLiteral("mediaCardV")).size(), 6);
        // The continue card carries the remove action.
        const QList<QQuickItem *> cards = ui.shown(QStringLiteral("mediaCardH"), ui.one(QStringLiteral("continuePlay")));
        QVERIFY(!cards.isEmpty());
        QCOMPARE(cards.last()->property("actions").toStringList(), QStringList{"remove"});
        QVERIFY(!ui.visible(QStringLiteral("shimmer")));
        QVERIFY(!ui.visible(QStringLiteral("failure")));
        QCOMPARE(ui.one(QStringLiteral("sidebarNav"))->property("selectedIndex").toInt(), 0);

        // Tall enough for the three rows of latest items; card sizes stay those of 720.
        ui.window()->resize(1280, 1300);
        saveShot(QStringLiteral("emby_home_light.png"));
        kv::Theme::instance().setCurrent(m_prefs->darkTheme());
        saveShot(QStringLiteral("emby_home_dark.png"));
    }

    // Every control of the full page has a name a screen reader reads out; the tiles are
    // found by their libraries' names and open them.
    void everyControlHasAName()
    {
        QVERIFY(openPage(server()));
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QTRY_COMPARE(rowTitles(), (QStringList{"Films", "Shows", "Mixed"}));
        QQuickItem *window = ui.window()->contentItem();
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Mine")), QAccessible::Button));
        QQuickItem *tile = kvtest::findAccessible(window, QStringLiteral("Shows"), QAccessible::Button);
        QVERIFY(tile);
        QVERIFY(ui.click(tile));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-library"));
    }

    // Each poster and backdrop is asked for once, however many elements show it (the row's
    // invisible sizer card asks for none).
    void oneRequestPerImage()
    {
        // A server of its own: image addresses no earlier test decoded, so none is in memory.
        kvtest::FakeEmbyServer fresh;
        QVERIFY(fresh.start());
        serveHomeWithPictures(fresh);
        const Server own = serverAt(fresh.host(), fresh.port());
        storeServers(m_prefs, {own});
        auto *home = openPage(own);
        QVERIFY(home);
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QTRY_COMPARE(ui.shown(QStringLiteral("mediaCardV")).size(), 6);
        QTest::qWait(300);
        QHash<QByteArray, int> asked;
        for (const auto &r : fresh.requests()) {
            if (r.path().contains("/Images/"))
                ++asked[r.target];
        }
        QVERIFY(!asked.isEmpty());
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            QVERIFY2(it.value() == 1, it.key().constData());
    }

    // Many libraries: only the rows in the window and about a screen below are built, and
    // the posters of the others are not asked for until the user scrolls to them. The page
    // stays at its top when the continue-playing row comes after the libraries.
    void rowsAreBuiltAsTheyComeIntoView()
    {
        constexpr int kLibraries = 14;
        QByteArray views = "{\"Items\":[";
        for (int i = 0; i < kLibraries; ++i)
            views += QByteArray(i ? "," : "") + "{\"Id\":\"lib" + QByteArray::number(i) + "\",\"Name\":\"Library "
                     + QByteArray::number(i) + "\",\"CollectionType\":\"movies\"}";
        m_emby.on("GET", kUserPath + "/Views", kvtest::FakeResponse::json(views + "],\"TotalRecordCount\":14}"));
        auto resume = kvtest::FakeResponse::fixture(QStringLiteral("resume.json"));
        resume.delayMs = 400;
        m_emby.on("GET", kUserPath + "/Items/Resume", resume);
        auto *home = openPage(server());
        QVERIFY(home);
        QCOMPARE(home->libraries().size(), size_t(kLibraries));
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QTest::qWait(300);
        // At the top, the continue row in the window.
        QQuickItem *continueRow = ui.one(QStringLiteral("continuePlay"));
        QVERIFY(continueRow->mapToScene(QPointF()).y() >= 0);
        QCOMPARE(rowTitles().value(0), QStringLiteral("Library 0"));

        const int built = rowTitles().size();
        QVERIFY2(built >= 2 && built < kLibraries / 2, qPrintable(QString::number(built)));
        auto postersAskedFor = [this](int library) {
            int n = 0;
            for (const auto &r : m_emby.requests())
                n += r.path().startsWith("/emby/Items/lib" + QByteArray::number(library) + "-") ? 1 : 0;
            return n;
        };
        QCOMPARE(postersAskedFor(kLibraries - 1), 0);
        QVERIFY(postersAskedFor(0) > 0);

        // Dragging the page up, a screen at a time, down to the end builds the last row, and
        // its posters come.
        QQuickItem *content = ui.one(QStringLiteral("content"));
        const int x = int(content->mapToScene(QPointF(content->width() / 2, 0)).x());
        for (int i = 0; i < 20 && !rowTitles().contains(QStringLiteral("Library %1").arg(kLibraries - 1)); ++i) {
            QPoint at(x, 620);
            QTest::mousePress(ui.window(), Qt::LeftButton, Qt::NoModifier, at);
            for (int step = 0; step < 10; ++step) {
                at.ry() -= 45;
                QTest::mouseMove(ui.window(), at, 16);
            }
            QTest::qWait(100); // held still: no flick
            QTest::mouseRelease(ui.window(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::qWait(100);
        }
        QTRY_VERIFY(rowTitles().contains(QStringLiteral("Library %1").arg(kLibraries - 1)));
        QTRY_VERIFY(postersAskedFor(kLibraries - 1) > 0);
    }

    void visibilityFollowsTheController()
    {
        auto *home = openPage(server());
        QVERIFY(home);
        QVERIFY(kvtest::runTask(home->saveShowLibraryIds({"lib-mixed", "lib-films"})).finished());
        QTRY_COMPARE(tileNames(), (QStringList{"Films", "Mixed"}));
        QTRY_COMPARE(rowTitles(), (QStringList{"Films", "Mixed"}));

        QVERIFY(kvtest::runTask(home->resortServer(2, 0)).finished());
        QTRY_COMPARE(tileNames(), (QStringList{"Mixed", "Films"}));
        QTRY_COMPARE(rowTitles(), (QStringList{"Mixed", "Films"}));

        // Nothing visible: the header and an empty row stay, no rows of latest items.
        QVERIFY(kvtest::runTask(home->saveShowLibraryIds({})).finished());
        QTRY_COMPARE(tileNames(), QStringList());
        QVERIFY(ui.visible(QStringLiteral("libraryHeader")));
        QTRY_COMPARE(rowTitles(), QStringList());
    }

    void withoutResumesOrLatestItems()
    {
        m_emby.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        m_emby.on("GET", kUserPath + "/Items/Latest", [](const kvtest::RecordedRequest &request) {
            const bool films = request.query().contains("ParentId=lib-films");
            return kvtest::FakeResponse::json(films ? R"([{"Id":"m9","Name":"Only film","Type":"Movie"}])" : "[]");
        });
        QVERIFY(openPage(server()));
        QTest::qWait(100);
        QVERIFY(!ui.visible(QStringLiteral("continuePlay")));
        QVERIFY(!ui.one(QStringLiteral("continueSection"))->isVisible());
        QCOMPARE(tileNames(), (QStringList{"Films", "Shows", "Mixed"}));
        QTRY_COMPARE(rowTitles(), QStringList{"Films"});
    }

    // One item that cannot be read in the continue-playing answer, and one in every latest
    // answer: each row shows its other items, and each answer that lost one says so in a
    // notification titled with the action's translated key, the parse error as its message.
    void oneBadItemLeavesTheRestOfItsRow()
    {
        m_emby.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::json(R"({"Items":[
            {"Name":"Pilot","Id":"e1","Type":"Episode","UserData":{"PlayedPercentage":12.5}},
            {"Name":"Broken","Id":"e2","Type":"Episode","RunTimeTicks":"65430000000"},
            {"Name":"Finale","Id":"e3","Type":"Episode","UserData":{"PlayedPercentage":50.0}}],"TotalRecordCount":3})"));
        m_emby.on("GET", kUserPath + "/Items/Latest", [](const kvtest::RecordedRequest &request) {
            const QByteArray p =
                QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("ParentId")).toUtf8();
            return kvtest::FakeResponse::json("[{\"Name\":\"first of " + p + "\",\"Id\":\"" + p + "-1\",\"Type\":\"Movie\"},"
                                              "{\"Name\":\"bad of " + p + "\",\"Id\":\"" + p + "-2\",\"ProductionYear\":\"2019\"},"
                                              "{\"Name\":\"third of " + p + "\",\"Id\":\"" + p + "-3\",\"Type\":\"Movie\"}]");
        });
        auto &overlays = kv::Overlays::instance();
        QStringList notices;
        QObject listening;
        connect(&overlays, &kv::Overlays::snackbarChanged, &listening, [&] {
            if (overlays.snackbarVisible())
                notices << overlays.snackbarTitle() + " | " + overlays.snackbarMessage();
        });
        auto *home = openPage(server());
        QVERIFY(home);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.success"));

        const auto ids = [&](const QString &card, QQuickItem *under) {
            QStringList out;
            for (QQuickItem *item : ui.shown(card, under))
                out << item->property("media").value<EmbyItem>().Id.value_or(QString());
            return out;
        };
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        QCOMPARE(ids(QStringLiteral("mediaCardH"), ui.one(QStringLiteral("continuePlay"))), (QStringList{"e1", "e3"}));
        QTRY_COMPARE(rowTitles(), (QStringList{"Films", "Shows", "Mixed"}));
        const QHash<QString, QString> libraryIds{{"Films", "lib-films"}, {"Shows", "lib-shows"}, {"Mixed", "lib-mixed"}};
        for (QQuickItem *row : ui.shown(QStringLiteral("latestRow"))) {
            const QString library = libraryIds.value(row->property("title").toString());
            QTRY_COMPARE(ids(QStringLiteral("mediaCardV"), row), (QStringList{library + "-1", library + "-3"}));
        }

        // What the user reads: the first notice on screen, then the other behind it.
        QTRY_VERIFY(ui.visible(QStringLiteral("snackbar")));
        const QString shownTitle = ui.one(QStringLiteral("snackbarTitle"))->property("text").toString();
        QVERIFY(shownTitle == kv::tr(QStringLiteral("Get_resume_failed")) || shownTitle == kv::tr(QStringLiteral("Get_data_failed")));
        for (int i = 0; i < 10 && overlays.snackbarVisible(); ++i)
            overlays.dismissSnackbar();
        notices.sort();
        notices.removeDuplicates();
        QCOMPARE(notices, (QStringList{"Get data failed | 1.ProductionYear: expected integer, got string",
                                       "Get resume data failed | 1.RunTimeTicks: expected integer, got string"}));
    }

    void failureShowsEmptyDataWithRefresh()
    {
        m_emby.on("GET", kUserPath + "/Views", kvtest::FakeResponse::empty(500));
        auto *home = openPage(server());
        QVERIFY(home);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.failure"));
        QTRY_VERIFY(ui.visible(QStringLiteral("failure")));
        QVERIFY(!ui.visible(QStringLiteral("content")));
        QQuickItem *failure = ui.one(QStringLiteral("failure"));
        QList<QQuickItem *> messages;
        kvtest::collect(failure, QStringLiteral("message"), &messages);
        QCOMPARE(messages.value(0)->property("text").toString(), QStringLiteral("Get home data failed"));
        // The app bar stays usable.
        QVERIFY(ui.visible(QStringLiteral("serverLogo")));

        serveHome(m_emby);
        m_emby.clearRequests();
        QList<QQuickItem *> refresh;
        kvtest::collect(failure, QStringLiteral("refreshButton"), &refresh);
        ui.click(refresh.value(0));
        QTRY_COMPARE(stateOf(home), QStringLiteral("APIState.success"));
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Views").size(), 1);
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items/Resume").size(), 0); // Refresh reloads the libraries only
        QTRY_VERIFY(ui.visible(QStringLiteral("content")));
        QCOMPARE(tileNames().size(), 3);
    }

    void placeholderWhileLoading_data()
    {
        QTest::addColumn<bool>("shimmer");
        QTest::newRow("placeholder on") << true;
        QTest::newRow("placeholder off") << false;
    }

    void placeholderWhileLoading()
    {
        QFETCH(bool, shimmer);
        m_prefs->setServerSetting(ServerSetting::defaults().copyWith({.enableHomeShimmer = shimmer}).serialize());
        auto *home = openPage(server());
        QVERIFY(home);
        serveHome(m_emby, 300);
        home->fetchDataAsync(true);
        QCOMPARE(stateOf(home), QStringLiteral("APIState.loading"));
        QTRY_COMPARE(ui.visible(QStringLiteral("shimmer")), shimmer);
        // With the placeholder off the earlier content stays on screen.
        QCOMPARE(ui.visible(QStringLiteral("content")), !shimmer);
        if (!shimmer)
            QCOMPARE(tileNames().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(home->apiState() == APIState::success, 10000);
        QTRY_VERIFY(ui.visible(QStringLiteral("content")));
    }

    void title_data()
    {
        QTest::addColumn<std::optional<QString>>("remark");
        QTest::addColumn<QString>("title");
        QTest::newRow("remark") << std::optional<QString>("Living room") << "Living room";
        QTest::newRow("no remark") << std::optional<QString>() << QString("127.0.0.1:%1");
        QTest::newRow("empty remark") << std::optional<QString>(QString()) << QString();
    }

    void title()
    {
        QFETCH(std::optional<QString>, remark);
        QFETCH(QString, title);
        Server s = server();
        s.remark = remark;
        storeServers(m_prefs, {s});
        QVERIFY(openPage(s));
        QCOMPARE(ui.one(QStringLiteral("title"))->property("text").toString(),
                 title.contains(QLatin1String("%1")) ? title.arg(m_emby.port()) : title);
        QCOMPARE(ui.one(QStringLiteral("avatarLetter"))->isVisible(), true); // no imageTag: the letter
    }

    void tilesOpenTheirLibrary_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("movies") << 0 << QVariantMap{{"parentId", "lib-films"}, {"title", "Films"}, {"filter", ""}, {"type", "Movie"}};
        QTest::newRow("tvshows") << 1 << QVariantMap{{"parentId", "lib-shows"}, {"title", "Shows"}, {"filter", ""}, {"type", "Series"}};
        QTest::newRow("no collection type") << 2 << QVariantMap{{"parentId", "lib-mixed"}, {"title", "Mixed"}, {"filter", ""}, {"type", "Series"}};
    }

    void tilesOpenTheirLibrary()
    {
        QFETCH(int, tile);
        QFETCH(QVariantMap, parameters);
        QVERIFY(openPage(server()));
        QTRY_COMPARE(ui.all(QStringLiteral("libraryItem")).size(), 3);
        ui.click(ui.all(QStringLiteral("libraryItem"))[tile]);
        QCOMPARE(router.current()->routeName(), QStringLiteral("/emby-library"));
        QCOMPARE(router.current()->parameters(), parameters);
    }

    void avatarOpensTheUserPage()
    {
        QVERIFY(openPage(server()));
        ui.click(ui.one(QStringLiteral("avatarButton")));
        QCOMPARE(router.current()->routeName(), QStringLiteral("/emby-mine"));
    }

    void titleRefreshesResumesFirst()
    {
        auto *home = openPage(server());
        QVERIFY(home);
        QTRY_COMPARE(home->resumes().size(), size_t(1));
        m_emby.clearRequests();
        ui.click(ui.one(QStringLiteral("title")));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items/Latest").size(), 3);
        QCOMPARE(apiPaths().value(0), kUserPath + "/Items/Resume");
        QCOMPARE(apiPaths().value(1), kUserPath + "/Views"); // the cache is bypassed
    }

    void pullToRefreshOnAShortPage()
    {
        m_emby.on("GET", kUserPath + "/Items/Resume", kvtest::FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        m_emby.on("GET", kUserPath + "/Views",
                  kvtest::FakeResponse::json(R"({"Items":[{"Id":"lib-films","Name":"Films","CollectionType":"movies"}],
                                                 "TotalRecordCount":1})"));
        auto *home = openPage(server());
        QVERIFY(home);
        QTest::qWait(100);
        m_emby.clearRequests();

        QQuickItem *content = ui.one(QStringLiteral("content"));
        QVERIFY(kvtest::drag(ui.window(), content, QPointF(content->width() / 2, 40), QPoint(0, 240), 20, 16));
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items/Resume").size(), 1);
        // fetchData with refresh first, then the resume row.
        QCOMPARE(apiPaths().value(0), kUserPath + "/Views");
        QTRY_COMPARE(content->property("refreshing").toBool(), false);
    }

    // The card leaves the row only when the server has hidden it; a refusal keeps it and
    // says so.
    void removeFromTheContinueRow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("removed");
        QTest::newRow("hidden") << 204 << true;
        QTest::newRow("not found") << 404 << false;
        QTest::newRow("server failed") << 500 << false;
    }

    void removeFromTheContinueRow()
    {
        QFETCH(int, status);
        QFETCH(bool, removed);
        m_emby.on("POST", kUserPath + "/Items/e1/HideFromResume", kvtest::FakeResponse::empty(status));
        auto *home = openPage(server());
        QVERIFY(home);
        QTRY_VERIFY(ui.visible(QStringLiteral("continuePlay")));
        // Held until the long press has opened the dialog, however slow the machine; pressed
        // again on the new card when a late answer rebuilt the row under the press.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            // Not the row's invisible sizer.
            QList<QQuickItem *> cards;
            QTRY_VERIFY(!(cards = ui.shown(QStringLiteral("mediaCardH"), ui.one(QStringLiteral("continuePlay")))).isEmpty());
            QQuickItem *card = cards.last();
            const QPointF point(card->width() / 2, card->height() / 3);
            QVERIFY(kvtest::press(ui.window(), card, point));
            opened = QTest::qWaitFor([] { return kv::Overlays::instance().dialogOpen(); },
                                     10 * QGuiApplication::styleHints()->mousePressAndHoldInterval());
            QTest::mouseRelease(ui.window(), Qt::LeftButton, Qt::NoModifier, card->mapToScene(point).toPoint());
        }
        QVERIFY(opened);
        QQuickItem *yes = nullptr;
        QTRY_VERIFY((yes = ui.one(QStringLiteral("yesButton"))) && yes->isVisible());
        ui.click(yes);
        // The card found the page's controller itself; the row goes once the server answered.
        QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items/e1/HideFromResume").size(), 1);
        if (removed) {
            QTRY_COMPARE(home->resumes().size(), size_t(0));
            QTRY_VERIFY(!ui.visible(QStringLiteral("continuePlay")));
            QVERIFY(!ui.visible(QStringLiteral("snackbar")));
        } else {
            QTRY_VERIFY(ui.visible(QStringLiteral("snackbar")));
            QCOMPARE(ui.one(QStringLiteral("snackbarTitle"))->property("text").toString(),
                     QStringLiteral("Remove from resume failed"));
            QCOMPARE(ui.one(QStringLiteral("snackbarMessage"))->property("text").toString(),
                     QString::fromLatin1(kvtest::FakeEmbyServer::reasonPhrase(status)));
            QVERIFY(ui.visible(QStringLiteral("continuePlay")));
            QCOMPARE(ui.shown(QStringLiteral("mediaCardH"), ui.one(QStringLiteral("continuePlay"))).size(), 1);
        }
        QCOMPARE(router.current()->routeName(), QStringLiteral("/emby-home"));
    }

    // The user page's library order page works on the home page's controller: a dragged row
    // and a hidden library both reach the stored server, and the home page follows.
    void libraryOrderPageStoresDragAndVisibility()
    {
        auto *serverApi = new ServerAPI;
        auto *list = kv::Registry::instance().put(new HomeController(m_prefs, serverApi));
        serverApi->setParent(list);
        const auto unregister = qScopeGuard([] { kv::Registry::instance().remove<HomeController>(); });
        kvtest::runTask(list->load());
        auto *home = openPage(server());
        QVERIFY(home);
        QCOMPARE(idsOf(home->libraries()), (QStringList{"lib-films", "lib-shows", "lib-mixed"}));

        QVERIFY(router.toNamed(QStringLiteral("/emby-library-setting")));
        QQuickItem *rows = nullptr;
        QTRY_VERIFY((rows = ui.one(QStringLiteral("libraryList"))) && rows->property("count").toInt() == 3);
        QQuickItem *handle = nullptr;
        QTRY_VERIFY((handle = ui.one(QStringLiteral("row_lib-films"))) && handle->isVisible());
        QTRY_VERIFY(ui.one(QStringLiteral("row_lib-shows")) && ui.one(QStringLiteral("row_lib-mixed")));
        handle = handle->findChild<QQuickItem *>(QStringLiteral("dragHandle"));
        QVERIFY(handle);
        const int rowStep = int(ui.one(QStringLiteral("row_lib-shows"))->y() - ui.one(QStringLiteral("row_lib-films"))->y());
        QVERIFY(rowStep > 0);
        const int dy = 2 * rowStep + 10;
        QVERIFY(kvtest::drag(ui.window(), handle, kvtest::centreOf(handle), QPoint(0, dy), 10, 30));
        const QStringList order{"lib-shows", "lib-mixed", "lib-films"};
        QTRY_COMPARE(texts(storedServer(m_prefs)["sortLibraryIds"]), order);
        QCOMPARE(idsOf(home->libraries()), order);

        QQuickItem *eye = ui.one(QStringLiteral("eye_lib-shows"));
        QVERIFY(eye);
        QTRY_VERIFY(eye->isEnabled());
        ui.click(eye);
        const auto storedShown = [this] {
            QStringList ids = texts(storedServer(m_prefs)["showLibraryIds"]);
            ids.sort();
            return ids;
        };
        QTRY_COMPARE(storedShown(), (QStringList{"lib-films", "lib-mixed"}));
        QTRY_COMPARE(ui.one(QStringLiteral("state_lib-shows"))->property("text").toString(), QStringLiteral("Invisible"));
        QCOMPARE(home->visibleLibrariesModel()->ids(), (QStringList{"lib-mixed", "lib-films"}));

        // The eyes are icons of the icon font, open for a visible library and crossed out for
        // a hidden one; the names start at one left edge, whatever their length.
        QTest::qWait(300);
        QList<qreal> starts;
        for (const char *id : {"lib-shows", "lib-mixed", "lib-films"}) {
            QQuickItem *icon = kvtest::findAll(ui.one(QStringLiteral("eye_") + QLatin1String(id)), QStringLiteral("eyeIcon")).value(0);
            QVERIFY2(icon, id);
            QCOMPARE(icon->property("name").toString(),
                     QLatin1String(id) == QLatin1String("lib-shows") ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
            const QFontMetricsF metrics(icon->property("font").value<QFont>());
            QVERIFY2(metrics.inFontUcs4(icon->property("text").toString().toUcs4().value(0)), id);
            QQuickItem *name = ui.one(QStringLiteral("name_") + QLatin1String(id));
            QVERIFY2(name && ui.onScreen(name), id);
            QCOMPARE(name->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
            starts << name->mapToScene(QPointF(0, 0)).x();
        }
        QCOMPARE(starts.value(1), starts.value(0));
        QCOMPARE(starts.value(2), starts.value(0));
        // The drag survived the visibility change in the stored server.
        QCOMPARE(texts(storedServer(m_prefs)["sortLibraryIds"]), order);
        // The server list holds the same server.
        QCOMPARE(list->servers().front().sortLibraryIds, std::optional<QStringList>(order));
    }

    // Each entry of the side navigation replaces the page with its own, and the navigation
    // stands still as the pages change under it: their app bars are equally high.
    void sideNavigationReplacesThePage()
    {
        QVERIFY(openPage(server()));
        const int depth = router.depth();
        const auto entry = [this](const QString &key) {
            QList<QQuickItem *> entries;
            kvtest::collect(router.current()->page(), QStringLiteral("nav") + key, &entries);
            return entries.value(0);
        };
        const auto place = [](QQuickItem *item) { return item->mapRectToScene(kvtest::rectOf(item)); };
        QQuickItem *home = entry(QStringLiteral("Home"));
        QVERIFY(home);
        const QRectF homeOnHome = place(home);
        const QRectF bodyOnHome = place(ui.one(QStringLiteral("sidebarNav"), router.current()->page()));

        for (const QString &key : {QStringLiteral("Search"), QStringLiteral("Favorite"), QStringLiteral("Home")}) {
            kv::Route *before = router.current();
            QVERIFY(ui.click(entry(key)));
            QTRY_VERIFY(router.current() != before && router.current()->page());
            QCOMPARE(router.depth(), depth);
            QTRY_VERIFY(entry(QStringLiteral("Home")) && entry(QStringLiteral("Home"))->isVisible());
            QTest::qWait(100);
            QCOMPARE(place(entry(QStringLiteral("Home"))), homeOnHome);
            QCOMPARE(place(ui.one(QStringLiteral("sidebarNav"), router.current()->page())).top(), bodyOnHome.top());
        }
        QCOMPARE(router.current()->routeName(), QStringLiteral("/emby-home"));
    }
};

QTEST_MAIN(TestEmbyHomeView)
#include "tst_emby_home_view.moc"
