// The filtered item list against the fake Emby server: the query keys of each page (fixed
// item types, person and genre filters), where the paging stops, the "total/loaded" count
// after pages and sort picks, failed later pages, the shared or new library client and
// the tablet test.
#include "library_test_support.h"

#include "bindings/emby_library_item_binding.h"
#include "controllers/emby_library_item_controller.h"
#include "router/page_controller.h"

using namespace librarytest;

namespace {

kv::RouteDef itemRoute()
{
    return {QStringLiteral("/emby-library-item"), std::make_shared<EmbyLibraryItemBinding>(),
            QUrl(QStringLiteral("qrc:/none.qml")), kv::Transition::Standard, {}};
}

} // namespace

// Runs without a window: each test opens the route through the router, drives the controller and
// its paging model directly, and reads back what the fake server was asked for.
class TestEmbyLibraryItemController : public LibraryControllerFixture
{
    Q_OBJECT

public:
    TestEmbyLibraryItemController()
        : LibraryControllerFixture({stubRoute("/home"), itemRoute()}, false)
    {
    }

private:
    // Null when the router does not open the route or the page has no such controller, so callers
    // check the result before using it.
    EmbyLibraryItemController *open(const QVariantMap &parameters)
    {
        kv::Route *route = router.toNamed(QStringLiteral("emby-library-item"), parameters);
        if (!route)
            return nullptr;
        return kv::findPageController<EmbyLibraryItemController>(*route);
    }

    // Built from the controller's own two figures, not from the paging model's count, so tests can
    // compare the two separately. The const_cast is there because loadedItems() is not callable on
    // a const controller.
    static QString countText(const EmbyLibraryItemController *list)
    {
        return QStringLiteral("%1/%2").arg(list->totalCount()).arg(const_cast<EmbyLibraryItemController *>(list)->loadedItems()->count());
    }

private slots:
    void queryKeys_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("expected"); // key=value of the first request
        QTest::addColumn<int>("sortEntries");

        // The last column is the number of sort entries: "Series" has 17, the other types here 16.
        // The type changes only that; IncludeItemTypes is the same in all the rows.
        QTest::newRow("genre of a library")
            << QVariantMap{{"title", "Drama"}, {"type", "Genre"}, {"parentId", "lib-films"}, {"genreIds", "genre-drama"},
                           {"filter", ""}}
            << QStringList{"IncludeItemTypes=Series,Movie", "ParentId=lib-films", "GenreIds=genre-drama", "PersonIds=",
                           "Filters=", "SortBy=SortName", "SortOrder=Descending", "StartIndex=0", "Limit=30"}
            << 16;
        // A person's series row still asks for films and series.
        QTest::newRow("person filter, series")
            << QVariantMap{{"title", "Alice"}, {"type", "Series"}, {"personIds", "person-7"}}
            << QStringList{"IncludeItemTypes=Series,Movie", "ParentId=", "GenreIds=", "PersonIds=person-7", "Filters=",
                           "SortBy=SortName", "SortOrder=Descending"}
            << 17;
        QTest::newRow("favourites") << QVariantMap{{"title", "Favourites"}, {"type", "Movie"}, {"filter", "IsFavorite"}}
                                    << QStringList{"Filters=IsFavorite", "IncludeItemTypes=Series,Movie"} << 16;
    }

    void queryKeys()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QStringList, expected);
        QFETCH(int, sortEntries);
        // Library settings do not apply here.
        m_prefs->setLibrarySetting(QStringLiteral(R"({"allSortIndex":5,"allSortOrder":"Ascending","seriesSortIndex":3})"));

        auto *list = open(parameters);
        QVERIFY(list);
        QCOMPARE(list->title(), parameters.value("title").toString());
        QCOMPARE(list->sortType().size(), sortEntries);
        // The setting stored above holds indexes 5 and 3 and an ascending order, so index 0 with
        // "Descending" shows that none of it was taken over.
        QCOMPARE(list->sortIndex(), 0);
        QCOMPARE(list->currentSortOrder(), QStringLiteral("Descending"));
        pageToEnd(list->pagingController(), 1);
        const auto first = itemRequests(m_emby).value(0);
        // A key missing from the query and a key with an empty value both read back as an empty
        // string, so "PersonIds=" accepts either. Only the listed keys are compared; others in the
        // request go unnoticed.
        for (const QString &pair : expected) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(key + QLatin1Char('=') + queryOf(first).queryItemValue(key, QUrl::FullyDecoded), pair);
        }
    }

    void pagingAndCount_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QString>("count");

        QTest::newRow("29 items") << 29 << QStringList{"0"} << "29/29";
        // The end is recognised by a page shorter than 30. With exactly 30 items the first page is
        // full, so a second request at 30 is needed, and it comes back empty. 75 items arrive as
        // 30, 30 and 15, and the short third page ends the paging.
        QTest::newRow("30 items") << 30 << QStringList{"0", "30"} << "30/30";
        QTest::newRow("75 items") << 75 << QStringList{"0", "30", "60"} << "75/75";
        QTest::newRow("nothing") << 0 << QStringList{"0"} << "0/0";
    }

    void pagingAndCount()
    {
        QFETCH(int, size);
        QFETCH(QStringList, starts);
        QFETCH(QString, count);
        serveLibrary(m_emby, size);
        auto *list = open({{"title", "Drama"}, {"genreIds", "genre-drama"}});
        QVERIFY(list);
        pageToEnd(list->pagingController());
        QCOMPARE(startIndexes(m_emby), starts);
        QCOMPARE(countText(list), count);
        QCOMPARE(list->pagingController()->count(), size);
    }

    void totalFollowsEachAnswer()
    {
        // The first answer holds 30 items and a total of 40, the second 4 items and a total of 0.
        // The last total wins while the loaded items add up, 30 + 4, hence "0/34". The short
        // second page also stops the paging.
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            return kvtest::FakeResponse::json(itemsPage(start, start == 0 ? 30 : 4, start == 0 ? 40 : 0));
        });
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        pageToEnd(list->pagingController());
        // Unlike the library page, a total of 0 is shown as it is.
        QCOMPARE(countText(list), QStringLiteral("0/34"));
    }

    void sortPickAfterThreePages()
    {
        serveLibrary(m_emby, 200);
        auto *list = open({{"title", "Drama"}, {"type", "Movie"}});
        QVERIFY(list);
        PagedListModel *paging = list->pagingController();
        pageToEnd(paging, 3);
        QCOMPARE(countText(list), QStringLiteral("200/90"));

        // Forgets the three requests made so far, so that the first one recorded afterwards
        // belongs to the sort pick.
        m_emby.clearRequests();
        list->toggleSort(9);
        // Checked before any event is processed: the loaded items are dropped within toggleSort()
        // itself, not when the new first page arrives.
        QCOMPARE(list->loadedItems()->count(), 0);
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(countText(list), QStringLiteral("200/30"));
        QCOMPARE(paging->count(), 30);
        QCOMPARE(list->sortIndex(), 9);
        // Picking a different entry sets the order to ascending, although the list started out
        // descending. Only picking the same entry again reverses it.
        QCOMPARE(list->currentSortOrder(), QStringLiteral("Ascending"));
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "SortBy"), QStringLiteral("Size,SortName"));
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Ascending"));
        QCOMPARE(value(request, "StartIndex"), QStringLiteral("0"));

        // The same entry again flips the order back.
        list->toggleSort(9);
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(list->currentSortOrder(), QStringLiteral("Descending"));
        // Two picks later the stored library setting still equals the defaults: a sort chosen here
        // lasts only as long as the page.
        QCOMPARE(m_prefs->librarySetting(), LibrarySetting::defaults().serialize());
    }

    // A page still on its way when the sort changes is not counted as loaded.
    void sortPickWhileAPageIsOnItsWay()
    {
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            auto response = kvtest::FakeResponse::json(itemsPage(start, 30, 200));
            // Only later pages are slow, so the second page is still pending while the first page
            // of the new sort is answered at once.
            response.delayMs = start == 0 ? 0 : 300;
            return response;
        });
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        PagedListModel *paging = list->pagingController();
        pageToEnd(paging, 1);
        paging->requestNextPage();
        // Waits until the server has received the second request; otherwise the sort pick could
        // come before it and nothing would be on its way.
        QVERIFY(m_emby.waitForRequests(2));
        list->toggleSort(4);
        // Longer than the 300 ms delay, so the outdated page has had time to arrive. Had it been
        // accepted, the count would be 60 instead of 30.
        QTest::qWait(500);
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(paging->count(), 30);
        QCOMPARE(countText(list), QStringLiteral("200/30"));
        QCOMPARE(paging->status(), PagedListModel::Ongoing);
    }

    void laterPageFailureKeepsEarlierPages()
    {
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            // Only the second page fails. The 30 items of the first page and its total of 100 have
            // to survive, giving "100/30", and the status tells this error apart from one on the
            // first page.
            if (start == 30)
                return kvtest::FakeResponse::empty(503);
            return kvtest::FakeResponse::json(itemsPage(start, 30, 100));
        });
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        PagedListModel *paging = list->pagingController();
        pageToEnd(paging);
        QCOMPARE(paging->status(), PagedListModel::SubsequentPageError);
        QCOMPARE(paging->count(), 30);
        QCOMPARE(countText(list), QStringLiteral("100/30"));
    }

    void lateAnswerAfterClose()
    {
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &) {
            auto response = kvtest::FakeResponse::json(itemsPage(0, 30, 90));
            response.delayMs = 300;
            return response;
        });
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        // Closing the page may delete the model, and the QPointer then turns null instead of
        // dangling. The final check accepts either outcome, a deleted model or one that stayed
        // empty.
        QPointer<PagedListModel> paging = list->pagingController();
        paging->requestNextPage();
        QVERIFY(m_emby.waitForRequests(1));
        router.back();
        // Twice the answer's delay, so the answer comes in after the page has been closed.
        QTest::qWait(600);
        QVERIFY(!paging || paging->count() == 0);
    }

    void libraryClientSharedOrMade()
    {
        auto &registry = kv::Registry::instance();
        QVERIFY(!registry.isRegistered<EmbyAPI>());
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        // Made by this page, bound to the current server.
        QVERIFY(registry.isRegistered<EmbyAPI>());
        pageToEnd(list->pagingController(), 1);
        QCOMPARE(itemRequests(m_emby).size(), 1);
        router.back();
        // Deferred deletions run only when control returns to an event loop, which does not happen
        // inside a test function, so they are delivered by hand before the registry is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.isRegistered<EmbyAPI>());

        // One registered earlier (by the home page) is used as it is.
        auto *shared = new EmbyAPI;
        registry.put(shared);
        QVERIFY(open({{"title", "Drama"}}));
        // The same pointer as before: opening the page has not replaced the registered client.
        QCOMPARE(registry.find<EmbyAPI>(), shared);
        router.back();
        // The test registered this client itself, so it also takes it out again, and the next test
        // does not find it.
        registry.remove<EmbyAPI>();
    }

    void tabletSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tablet");
        // The shorter side decides, and 600 itself counts: 600 x 900 is a tablet, while 1280 x 599
        // is not, however wide it is.
        QTest::newRow("720 high window") << QSize(1280, 720) << true;
        QTest::newRow("shorter side 600") << QSize(600, 900) << true;
        QTest::newRow("shorter side 599") << QSize(1280, 599) << false;
    }

    void tabletSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, tablet);
        QCOMPARE(EmbyLibraryItemController::isTabletSize(size.width(), size.height()), tablet);
    }

    // With no window there is no size to measure, and the answer falls back to false.
    void noWindowIsNoTablet()
    {
        auto *list = open({{"title", "Drama"}});
        QVERIFY(list);
        QVERIFY(!list->isTablet());
    }
};

QTEST_MAIN(TestEmbyLibraryItemController)
#include "tst_emby_library_item_controller.moc"
