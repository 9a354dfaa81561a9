// The search across servers on the real router, headless, against two fake Emby servers:
// typing and Enter, the header's count and searching text, the server choice dialog, the
// result filter, a card tap that makes its server current, and the no-result message.
#include "browse_test_support.h"

#include "bindings/global_search_binding.h"
#include "controllers/global_search_controller.h"
#include "router/page_controller.h"

#include <QTemporaryDir>

#include <array>

using namespace browsetest;

namespace {

kvtest::FakeResponse resultsOf(const QByteArray &name, int delayMs = 0)
{
    auto response = kvtest::FakeResponse::json(
        "{\"Items\":[{\"Name\":\"" + name + " one\",\"Id\":\"" + name + "-1\",\"Type\":\"Movie\"},"
        "{\"Name\":\"" + name + " two\",\"Id\":\"" + name + "-2\",\"Type\":\"Series\"}],\"TotalRecordCount\":2}");
    response.delayMs = delayMs;
    return response;
}

} // namespace

class TestGlobalSearchView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_images;
    PrefsService *m_prefs{nullptr};
    std::array<kvtest::FakeEmbyServer, 2> m_fakes;
    kv::Router &router = kv::Router::instance();
    ViewHarness m_view;

    Server serverA() const { return serverOf(m_fakes[0], QStringLiteral("A")); }
    Server serverB() const { return serverOf(m_fakes[1], QStringLiteral("B")); }

    GlobalSearchController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/global-search")) || !router.current()->page())
            return nullptr;
        return kv::findPageController<GlobalSearchController>(*router.current());
    }

    QStringList cardIds() const
    {
        QStringList ids;
        for (QQuickItem *card : m_view.all(QStringLiteral("mediaCardS")))
            ids << card->property("media").value<EmbyItem>().Id.value_or(QString());
        ids.sort();
        return ids;
    }

    QString text(const QString &name) const { return m_view.one(name)->property("text").toString(); }

    void submit(const QString &value)
    {
        m_view.type(m_view.one(QStringLiteral("searchField")), value);
        m_view.key(Qt::Key_Return);
    }

    // The rows of the open dialog, by remark.
    QQuickItem *dialogRow(const QString &remark) const
    {
        for (QQuickItem *row : m_view.all(QStringLiteral("serverCheckRow"))) {
            if (row->property("remark").toString() == remark)
                return row;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        for (auto &fake : m_fakes)
            QVERIFY(fake.start());
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/global-search"), std::make_shared<GlobalSearchBinding>(),
                           modulePage(QStringLiteral("global_search"), QStringLiteral("global_search_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-media-detail/:id"))});
    }

    void init()
    {
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_fakes[0].on("GET", kUserPath + "/Items", resultsOf("A"));
        m_fakes[1].on("GET", kUserPath + "/Items", resultsOf("B", 300));
        for (auto &fake : m_fakes)
            fake.clearRequests();
        storeServers(m_prefs, {serverA(), serverB()});
        drainSnackbars();
        QVERIFY(m_view.show(m_images.path()));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    void cleanup()
    {
        QTest::qWait(50);
        kv::Overlays::instance().closeDialog();
        router.reset();
        m_view.reset();
        QCoreApplication::processEvents();
    }

    void resultsArriveServerByServer()
    {
        auto *search = openPage();
        QVERIFY(search);
        QCOMPARE(m_view.one(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search movie or tv"));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("0 Items"));
        submit(QStringLiteral("harbour"));

        // A is in, B still searched: its name and a spinner in place of the filter.
        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2"}));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("2 Items"));
        QVERIFY(m_view.visible(QStringLiteral("searchingText")));
        QCOMPARE(text(QStringLiteral("searchingText")), QStringLiteral("Search in Emby A"));
        QVERIFY(!m_view.visible(QStringLiteral("filterButton")));

        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2", "B-1", "B-2"}));
        QTRY_VERIFY(m_view.visible(QStringLiteral("filterButton")));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("4 Items"));
        QVERIFY(!m_view.visible(QStringLiteral("searchingText")));
        QVERIFY(!m_view.visible(QStringLiteral("noResult")));
        // Each card names its server.
        QQuickItem *card = m_view.all(QStringLiteral("mediaCardS")).value(0);
        QCOMPARE(card->property("media").value<EmbyItem>().ServerName.has_value(), true);
    }

    void theFilterNarrowsTheGridNotTheCount()
    {
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("x"));
        QTRY_COMPARE(APIStates::toString(search->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(m_view.visible(QStringLiteral("filterButton")));
        m_view.click(m_view.one(QStringLiteral("filterButton")));
        QTRY_VERIFY(m_view.visible(QStringLiteral("serverFilterDialog")));
        QCOMPARE(text(QStringLiteral("dialogTitle")), QStringLiteral("Select server"));
        QQuickItem *rowB = dialogRow(QStringLiteral("B"));
        QVERIFY(rowB);
        QCOMPARE(m_view.one(QStringLiteral("address"), rowB)->property("text").toString(),
                 QStringLiteral("http://127.0.0.1:%1").arg(m_fakes[1].port()));
        QVERIFY(rowB->property("ticked").toBool());
        m_view.click(rowB);
        QTRY_VERIFY(!rowB->property("ticked").toBool());
        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2"}));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("4 Items"));
        m_view.click(rowB);
        QTRY_COMPARE(cardIds().size(), 4);
    }

    void theServerChoiceLimitsTheSearch()
    {
        auto *search = openPage();
        QVERIFY(search);
        m_view.click(m_view.one(QStringLiteral("exploreButton")));
        QTRY_VERIFY(m_view.visible(QStringLiteral("serverChoiceDialog")));
        QQuickItem *rowA = dialogRow(QStringLiteral("A"));
        QVERIFY(rowA);
        QVERIFY(rowA->property("ticked").toBool());
        m_view.click(rowA);
        QTRY_COMPARE(search->selectedServerIndexes(), QList<int>{1});
        QVERIFY(!rowA->property("ticked").toBool());
        kv::Overlays::instance().closeDialog();

        submit(QStringLiteral("y"));
        QTRY_COMPARE(APIStates::toString(search->apiState()), QStringLiteral("APIState.success"));
        QTRY_COMPARE(cardIds(), (QStringList{"B-1", "B-2"}));
        QCOMPARE(m_fakes[0].requestsTo(kUserPath + "/Items").size(), 0);
    }

    void aCardMakesItsServerCurrentAndOpensTheDetailPage()
    {
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("z"));
        QTRY_COMPARE(cardIds().size(), 4);
        QQuickItem *ofB = nullptr;
        for (QQuickItem *card : m_view.all(QStringLiteral("mediaCardS"))) {
            if (card->property("media").value<EmbyItem>().Id == QStringLiteral("B-2"))
                ofB = card;
        }
        QVERIFY(ofB);
        m_view.click(ofB);
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/B-2"));
        QCOMPARE(m_prefs->selected(), serverB().serverKey.value());
        QCOMPARE(router.current()->argument(QStringLiteral("media")).value<EmbyItem>().ServerRemark, serverB().serverKey);
    }

    void noResultAnywhere()
    {
        for (auto &fake : m_fakes)
            fake.on("GET", kUserPath + "/Items", kvtest::FakeResponse::empty(500));
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("nothing"));
        QTRY_VERIFY(m_view.visible(QStringLiteral("noResult")));
        QCOMPARE(m_view.one(QStringLiteral("message"), m_view.one(QStringLiteral("noResult")))->property("text").toString(),
                 QStringLiteral("No search result"));
        QVERIFY(!m_view.visible(QStringLiteral("failure")));
    }

    void backArrowClosesThePage()
    {
        QVERIFY(openPage());
        m_view.click(m_view.one(QStringLiteral("backButton")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
    }
};

QTEST_MAIN(TestGlobalSearchView)
#include "tst_global_search_view.moc"
