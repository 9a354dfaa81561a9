// The filtered item list on the real router, headless, against the fake Emby server: the
// title, the "total/loaded 项" count through paging and a sort pick, the tablet cell
// ratio, the first-page error with "Try_again" and an empty filter.
#include "library_test_support.h"
#include "view_test_support.h"

#include "theme/theme.h"

#include "bindings/emby_library_item_binding.h"
#include "controllers/emby_library_item_controller.h"

using namespace librarytest;

class TestEmbyLibraryItemView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();
    kvtest::ViewHarness ui;

    Server server() const { return serverAt(m_emby.host(), m_emby.port()); }

    EmbyLibraryItemController *openPage(const QString &type = QStringLiteral("Movie"))
    {
        router.toNamed(QStringLiteral("emby-library-item"),
                       {{"title", "Drama"}, {"type", type}, {"genreIds", "genre-drama"}, {"filter", ""}});
        if (!ui.page() || ui.page()->objectName() != QLatin1String("embyLibraryItemView"))
            return nullptr;
        return kv::Registry::instance().tryFind<EmbyLibraryItemController>();
    }

    QString countText() const { return ui.one("count")->property("text").toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
        router.setRoutes({kvtest::stubRoute(QStringLiteral("/home"), kv::Transition::None),
                          {QStringLiteral("/emby-library-item"), std::make_shared<EmbyLibraryItemBinding>(),
                           QUrl(QStringLiteral("qrc:/qt/qml/kavul/emby_library_item/views/emby_library_item_view.qml")),
                           kv::Transition::None, {}},
                          kvtest::stubRoute(QStringLiteral("/emby-media-detail/:id"), kv::Transition::None)});
    }

    void init()
    {
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        serveLibrary(m_emby, 75);
        storeServers(m_prefs, {server()});
        drainSnackbars();
        kv::Theme::instance().setCurrent(m_prefs->originTheme());
    }

    void cleanup()
    {
        QTest::qWait(50);
        router.reset();
        ui.close();
    }

    void cleanupTestCase()
    {
        kvtest::runTask(m_prefs->storage()->flush());
        kv::Registry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void countThroughPagesAndSort()
    {
        // Three columns: the first page is far from the end of the view.
        QVERIFY(ui.show(QSize(600, 900)));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *list = openPage();
        QVERIFY(list);
        QCOMPARE(ui.one("title")->property("text").toString(), QStringLiteral("Drama"));
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        auto *grid = ui.one("itemGrid");
        QCOMPARE(grid->property("columns").toInt(), 3);

        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE(countText(), QStringLiteral("75/60 项"));
        QCOMPARE(startIndexes(m_emby).mid(0, 2), (QStringList{"0", "30"}));

        m_emby.clearRequests();
        QQuickItem *button = ui.one("sortButton");
        QCOMPARE(button->property("options").toList().size(), 16);
        ui.click(button);
        QTRY_VERIFY(ui.onScreen(ui.one("sortItem2")));
        ui.click(ui.one("sortItem2"));
        QTRY_COMPARE(countText(), QStringLiteral("75/30 项"));
        // Picked while scrolled to the end: the grid starts again from the first page only.
        QTest::qWait(200);
        QCOMPARE(list->pagingController()->count(), 30);
        QCOMPARE(startIndexes(m_emby).value(0), QStringLiteral("0"));
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "SortBy"), QStringLiteral("Runtime,SortName"));
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Ascending"));
        QCOMPARE(value(request, "IncludeItemTypes"), QStringLiteral("Series,Movie"));
        QTRY_COMPARE(ui.one("currentTitle", button)->property("text").toString(), QStringLiteral("播放时长"));
    }

    void cellRatio_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("columns");
        QTest::newRow("shorter side 720") << QSize(1280, 720) << 0.5 << 8;
        QTest::newRow("shorter side 560") << QSize(1280, 560) << 0.6 << 8;
        QTest::newRow("900 wide") << QSize(900, 700) << 0.5 << 6;
    }

    void cellRatio()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(int, columns);
        QVERIFY(ui.show(size));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        auto *list = openPage(QStringLiteral("Series"));
        QVERIFY(list);
        auto *grid = ui.one("itemGrid");
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        QCOMPARE(grid->property("aspectRatio").toReal(), ratio);
        const qreal card = grid->property("cardWidth").toReal();
        QVERIFY(qAbs(grid->property("cellHeight").toReal() - 12 - card / ratio) < 0.5);
        // Series offers the latest-episode field too.
        QCOMPARE(ui.one("sortButton")->property("options").toList().size(), 17);
    }

    void firstPageErrorAndTryAgain()
    {
        QVERIFY(ui.show());
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        m_emby.on("GET", kItemsPath, kvtest::FakeResponse::empty(500));
        auto *list = openPage();
        QVERIFY(list);
        QTRY_VERIFY(ui.onScreen(ui.one("customFirstPageError")));
        QCOMPARE(countText(), QStringLiteral("0/0 项"));

        serveLibrary(m_emby, 12);
        ui.click(ui.one("tryAgainButton"));
        QTRY_COMPARE(countText(), QStringLiteral("12/12 项"));
        QVERIFY(!ui.onScreen(ui.one("customFirstPageError")));
        QTRY_COMPARE(int(ui.all("mediaCardV", ui.one("itemGrid")).size()), 12);
    }

    void emptyFilter()
    {
        QVERIFY(ui.show());
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        serveLibrary(m_emby, 0);
        QVERIFY(openPage());
        QTRY_VERIFY(ui.onScreen(ui.one("customNoItemsFoundIndicator")));
        QCOMPARE(countText(), QStringLiteral("0/0 项"));
    }
};

QTEST_MAIN(TestEmbyLibraryItemView)
#include "tst_emby_library_item_view.moc"
