// The library page's data against the fake Emby server: the sort taken from the library
// settings and never written back, the query keys of each page, where the paging stops,
// the count, failed pages and their retry, answers after the page closed, the lazy tabs
// and the item list opened from a genre or collection; a long library whose every row
// stays, with what its card shows, each page asked for once.
#include "library_test_support.h"

#include <QAbstractItemModelTester>

#include <memory>

#include "bindings/emby_library_binding.h"
#include "controllers/emby_library_controller.h"
#include "router/page_controller.h"

using namespace librarytest;

namespace {

// Unlike the stub routes, which pass nullptr, this route carries a binding, so opening it gives
// open() a page controller to find.
kv::RouteDef libraryRoute()
{
    return {QStringLiteral("/emby-library"), std::make_shared<EmbyLibraryBinding>(), QUrl(QStringLiteral("qrc:/none.qml")),
            kv::Transition::Standard, {}};
}

// With the filter empty, serveLibrary answers the page requests from the generated items and not
// from the favourites fixture. The parent "lib-films" is what the tab queries and the item list's
// parameters are later checked against.
QVariantMap libraryParameters(const QString &type = QStringLiteral("Movie"))
{
    return {{"title", "Films"}, {"type", type}, {"parentId", "lib-films"}, {"genreIds", ""}, {"filter", ""}};
}

} // namespace

// The inherited init() runs before each test and each data row. It erases the store, clears the
// recorded requests and registers the 75-item library and the genres fixture again, so an answer
// that one test puts in their place does not reach the next.
class TestEmbyLibraryController : public LibraryControllerFixture
{
    Q_OBJECT

public:
    // The last route is the one openItemList() leads to; a stub is enough, as only its name and
    // parameters are checked. The flag has the library client registered in initTestCase(), before
    // a library page opens.
    TestEmbyLibraryController()
        : LibraryControllerFixture({stubRoute("/home"), libraryRoute(), stubRoute("/emby-library-item")}, true)
    {
    }

private:
    // Gives null when the router refuses the route, so callers verify the pointer before using it.
    // The controller goes with its page: after router.back() the pointer must not be used again
    // unless it is guarded by a QPointer.
    EmbyLibraryController *open(const QVariantMap &parameters = libraryParameters())
    {
        kv::Route *route = router.toNamed(QStringLiteral("emby-library"), parameters);
        if (!route)
            return nullptr;
        return kv::findPageController<EmbyLibraryController>(*route);
    }

    // Waits for the save to finish. Call it before open(), since the sort is checked as soon as
    // the page is open.
    void storeLibrarySetting(const QString &json)
    {
        m_prefs->setLibrarySetting(json);
        kvtest::runTask(m_prefs->save());
    }

    // Goes by the stored JSON and not by a getter of the service. A missing key gives an empty
    // string, so a comparison of before and after also works when nothing was ever stored.
    QString storedLibrarySetting() const
    {
        const kv::Json json = storeFile(m_prefs);
        return json.contains("librarySetting") ? kv::toQString(json["librarySetting"].get<std::string>()) : QString();
    }

    // The page's library paged to its end (at most `requests` page requests); a model
    // tester watches the list.
    EmbyLibraryController *pagedLibrary(int requests)
    {
        auto *library = open();
        if (!library)
            return nullptr;
        PagedListModel *paging = library->pagingController();
        // The tester is attached before the first page is requested, so it sees the rows being
        // inserted; in QtTest mode a broken model rule fails the running test. It has no QObject
        // parent: m_tester owns it, and reset() deletes the one from an earlier call.
        m_tester.reset(new QAbstractItemModelTester(paging, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // The cap has to leave room for the empty page that ends a list whose size is a multiple
        // of 30: 300 items take 10 full pages and one empty one, so 11 requests at least.
        pageToEnd(paging, requests);
        return library;
    }

    // A member and not a local, so that the tester goes on watching the list after pagedLibrary()
    // has returned, for instance while a sort pick resets it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private slots:
    void routeParameters()
    {
        auto *library = open({{"title", "Shows"}, {"type", "Series"}, {"parentId", "lib-shows"},
                              {"genreIds", "genre-drama"}, {"filter", "IsFavorite"}});
        QVERIFY(library);
        QCOMPARE(library->title(), QStringLiteral("Shows"));
        QCOMPARE(library->parentId(), QStringLiteral("lib-shows"));
        QCOMPARE(library->allPageKey(), QStringLiteral("lib-shows-all"));
        QCOMPARE(library->tabs(), (QStringList{"All", "Genre", "Collection", "My starred"}));
        // A series library offers one sort field more than the 16 of the other case tested, so
        // index 16 is valid here.
        QCOMPARE(library->sortType().size(), 17);

        pageToEnd(library->pagingController(), 1);
        // value(0) gives a default request when none was recorded, so a page that never asked
        // fails in the comparisons below instead of reading past the list.
        const auto first = itemRequests(m_emby).value(0);
        // The page request widens the route's "Series" to three types. serveLibrary knows this
        // combination and answers it with generated items even though the filter is IsFavorite.
        QCOMPARE(value(first, "IncludeItemTypes"), QStringLiteral("Series,Movie,Video"));
        QCOMPARE(value(first, "ParentId"), QStringLiteral("lib-shows"));
        QCOMPARE(value(first, "GenreIds"), QStringLiteral("genre-drama"));
        QCOMPARE(value(first, "Filters"), QStringLiteral("IsFavorite"));
        QCOMPARE(value(first, "Limit"), QStringLiteral("30"));
        QCOMPARE(value(first, "StartIndex"), QStringLiteral("0"));
        // The request went to the current server, with its token.
        QCOMPARE(first.header("x-emby-token"), QByteArray("tok-SECRET"));
    }

    void absentParametersStayEmpty()
    {
        auto *library = open({{"title", "Everything"}});
        QVERIFY(library);
        QCOMPARE(library->parentId(), QString());
        QCOMPARE(library->type(), QString());
        // The key is the parent id followed by "-all", so an absent parent leaves just the suffix.
        QCOMPARE(library->allPageKey(), QStringLiteral("-all"));
        QCOMPARE(library->sortType().size(), 16);
    }

    void sortFromSettings_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("sortBy");

        // The empty setting is not stored at all, so this row runs on the store that init() has
        // just erased.
        QTest::newRow("defaults") << "Movie" << QString() << 0 << "Descending" << "SortName";
        // The series index is in the setting too, and must not win for a movie library.
        QTest::newRow("movie uses the all pair")
            << "Movie" << R"({"allSortIndex":6,"allSortOrder":"Ascending","seriesSortIndex":2})" << 6 << "Ascending"
            << "ProductionYear,SortName";
        // The reverse case: allSortIndex is 6, yet the series value 2 decides, which gives Runtime
        // and not ProductionYear.
        QTest::newRow("series uses the series pair")
            << "Series" << R"({"allSortIndex":6,"seriesSortIndex":2,"seriesSortOrder":"Ascending"})" << 2
            << "Ascending" << "Runtime,SortName";
        QTest::newRow("series index 16") << "Series" << R"({"seriesSortIndex":16})" << 16 << "Descending"
                                         << "DateLastContentAdded,SortName";
        // The list for movies has 16 entries, 0 to 15. The same 16 that a series library accepts
        // is out of range here and falls back to 0, not to the nearest valid index.
        QTest::newRow("movie index 16 is past its list") << "Movie" << R"({"allSortIndex":16})" << 0 << "Descending"
                                                         << "SortName";
        QTest::newRow("negative index") << "Homevideo" << R"({"allSortIndex":-3})" << 0 << "Descending" << "SortName";
        // "Random" is sent alone, whereas the other fields above, apart from SortName itself, are
        // followed by SortName as the second key.
        QTest::newRow("absent order") << "Movie" << R"({"allSortIndex":14})" << 14 << "Descending" << "Random";
    }

    void sortFromSettings()
    {
        QFETCH(QString, type);
        QFETCH(QString, setting);
        QFETCH(int, index);
        QFETCH(QString, order);
        QFETCH(QString, sortBy);
        if (!setting.isEmpty())
            storeLibrarySetting(setting);

        auto *library = open(libraryParameters(type));
        QVERIFY(library);
        // The index and order are already right before any page is requested; the request then has
        // to carry the same choice.
        QCOMPARE(library->sortIndex(), index);
        QCOMPARE(library->currentSortOrder(), order);
        pageToEnd(library->pagingController(), 1);
        const auto first = itemRequests(m_emby).value(0);
        QCOMPARE(value(first, "SortBy"), sortBy);
        QCOMPARE(value(first, "SortOrder"), order);
    }

    // A page holds 30 items, and only a short page ends the list. The reported total does not:
    // with exactly 30 items the total is reached after one page, yet StartIndex 30 is still asked
    // for and its empty answer completes the list. 61 items end on a third page of one item.
    void pagingStops_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<int>("status");

        QTest::newRow("empty library") << 0 << QStringList{"0"} << int(PagedListModel::NoItemsFound);
        QTest::newRow("29 items") << 29 << QStringList{"0"} << int(PagedListModel::Completed);
        QTest::newRow("exactly 30") << 30 << QStringList{"0", "30"} << int(PagedListModel::Completed);
        QTest::newRow("exactly 60") << 60 << QStringList{"0", "30", "60"} << int(PagedListModel::Completed);
        QTest::newRow("61 items") << 61 << QStringList{"0", "30", "60"} << int(PagedListModel::Completed);
    }

    void pagingStops()
    {
        QFETCH(int, size);
        QFETCH(QStringList, starts);
        QFETCH(int, status);
        // Takes the place of the 75-item library from init(), and has to come before the first
        // page request.
        serveLibrary(m_emby, size);

        auto *library = open();
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        pageToEnd(paging);
        QCOMPARE(startIndexes(m_emby), starts);
        QCOMPARE(int(paging->status()), status);
        QCOMPARE(paging->count(), size);
        QCOMPARE(library->totalCount(), size);
        // Nothing more is asked for once the paging stopped.
        paging->requestNextPage();
        // Gives an unwanted request time to reach the server; without the wait the comparison
        // below could pass before it got there.
        QTest::qWait(50);
        QCOMPARE(startIndexes(m_emby).size(), starts.size());
    }

    void countKeepsLastPositiveTotal()
    {
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &request) {
            // The first page is full and reports 45; the second has 5 items and reports 0, and
            // being short it ends the paging.
            const int start = value(request, "StartIndex").toInt();
            // The second page reports no total.
            return kvtest::FakeResponse::json(itemsPage(start, start == 0 ? 30 : 5, start == 0 ? 45 : 0));
        });
        auto *library = open();
        QVERIFY(library);
        // Set up after open() and before the first page, so it counts just the changes that page
        // answers cause.
        QSignalSpy counted(library, &EmbyLibraryController::totalCountChanged);
        pageToEnd(library->pagingController());
        QCOMPARE(startIndexes(m_emby), (QStringList{"0", "30"}));
        QCOMPARE(library->totalCount(), 45);
        // The one signal is for the change to 45. The later 0 neither replaces the total nor
        // signals, and the total stays 45 although 35 rows were loaded.
        QCOMPARE(counted.size(), 1);
    }

    void sortPickFlipsAndStartsAgain()
    {
        auto *library = open();
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        // Two full pages leave the list at 60 rows and still unfinished, so a count of 30 after
        // the pick shows that the old rows went.
        pageToEnd(paging, 2);
        QCOMPARE(paging->count(), 60);
        const QString before = storedLibrarySetting();

        // The current field again: same field, order flipped, page 0 again.
        m_emby.clearRequests();
        // Nothing is stored, so the page stands at index 0, Descending, and this pick turns it to
        // Ascending. toggleSort() requests page 0 itself; the test only waits for the loading to
        // end.
        library->toggleSort(0);
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(library->sortIndex(), 0);
        QCOMPARE(library->currentSortOrder(), QStringLiteral("Ascending"));
        QCOMPARE(paging->count(), 30);
        QCOMPARE(startIndexes(m_emby), QStringList{"0"});
        QCOMPARE(value(itemRequests(m_emby).value(0), "SortOrder"), QStringLiteral("Ascending"));

        // Another field also flips the order.
        m_emby.clearRequests();
        // The order flips from where the previous pick left it, Ascending, and so ends at
        // Descending. A new field does not bring an order of its own.
        library->toggleSort(11);
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(library->currentSortOrder(), QStringLiteral("Descending"));
        const auto request = itemRequests(m_emby).value(0);
        QCOMPARE(value(request, "SortBy"), QStringLiteral("DateCreated,SortName"));
        QCOMPARE(value(request, "SortOrder"), QStringLiteral("Descending"));
        QCOMPARE(value(request, "StartIndex"), QStringLiteral("0"));

        // The choice lives only as long as the page.
        QCOMPARE(storedLibrarySetting(), before);
        // Closes the page, so the next open() builds a new controller that takes its sort from the
        // store again.
        router.back();
        auto *again = open();
        QVERIFY(again);
        QCOMPARE(again->sortIndex(), 0);
        QCOMPARE(again->currentSortOrder(), QStringLiteral("Descending"));
    }

    void failedPagesAndRetry()
    {
        bool failFirst = true;
        bool failSecond = true;
        // The flags are captured by reference, so changing one later changes what the handler
        // already registered answers.
        m_emby.on("GET", kItemsPath, [&](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            if ((start == 0 && failFirst) || (start == 30 && failSecond))
                return kvtest::FakeResponse::empty(500);
            return kvtest::FakeResponse::json(itemsPage(start, start == 0 ? 30 : 10, 40));
        });
        auto *library = open();
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        // Ends after a single request: pageToEnd() goes on only while the status is
        // LoadingFirstPage or Ongoing, and a failed page is neither.
        pageToEnd(paging);
        QCOMPARE(paging->status(), PagedListModel::FirstPageError);
        QCOMPARE(paging->error(), QStringLiteral("fetch data failed"));

        // "Try_again" starts from the first page.
        failFirst = false;
        paging->refresh();
        QTRY_VERIFY(!paging->isLoading());
        // The first page now came back full, so the list expects more, although the server reports
        // 40 in all.
        QCOMPARE(paging->status(), PagedListModel::Ongoing);
        pageToEnd(paging);
        // The second page fails at StartIndex 30. This has a status of its own, and the 30 rows
        // already shown stay.
        QCOMPARE(paging->status(), PagedListModel::SubsequentPageError);
        QCOMPARE(paging->count(), 30);

        // A tap on the later page's error repeats that page.
        failSecond = false;
        m_emby.clearRequests();
        paging->retryLastFailedRequest();
        QTRY_VERIFY(!paging->isLoading());
        QCOMPARE(startIndexes(m_emby), QStringList{"30"});
        // The repeated page brings 10 items, fewer than 30, so it also completes the list: 30 + 10
        // = 40 rows.
        QCOMPARE(paging->status(), PagedListModel::Completed);
        QCOMPARE(paging->count(), 40);
    }

    // The answer is valid JSON with status 200, but the name of its one entry is a number. With no
    // readable item left the page counts as failed, not as an empty library.
    void unreadablePageFails()
    {
        m_emby.on("GET", kItemsPath, kvtest::FakeResponse::json(R"({"Items": [{"Name": 12}], "TotalRecordCount": 1})"));
        auto *library = open();
        QVERIFY(library);
        pageToEnd(library->pagingController());
        QCOMPARE(library->pagingController()->status(), PagedListModel::FirstPageError);
    }

    // A full page with one entry that cannot be read: its other 29 items are shown and the
    // list goes on with the next page, as after any full page.
    void pageKeepsItsReadableItems()
    {
        m_emby.on("GET", kItemsPath, [](const kvtest::RecordedRequest &request) {
            const int start = value(request, "StartIndex").toInt();
            // Items 0 to 29 come first, then 30 to 34. Below, item-7 is given a run time written
            // as a string, which makes that one entry unreadable.
            QByteArray page = itemsPage(start, start == 0 ? 30 : 5, 35);
            if (start == 0)
                page.replace("\"Id\":\"item-7\"", "\"Id\":\"item-7\",\"RunTimeTicks\":\"65430000000\"");
            return kvtest::FakeResponse::json(page);
        });
        auto *library = open();
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        pageToEnd(paging);
        QCOMPARE(paging->status(), PagedListModel::Completed);
        // 29 readable items of the first page and 5 of the second. If the page were judged by its
        // 29 readable items it would look short, and the list would end there.
        QCOMPARE(paging->count(), 34);
        const auto idAt = [paging](int row) {
            return paging->data(paging->index(row), ItemListModel::ItemIdRole).toString();
        };
        QCOMPARE(idAt(6), QStringLiteral("item-6"));
        QCOMPARE(idAt(7), QStringLiteral("item-8"));
        // Shows that the second page was asked for at StartIndex 30. Rows 0 to 28 hold the first
        // page and rows 29 to 33 hold items 30 to 34; a start taken from the 29 rows would end the
        // list with item-33.
        QCOMPARE(idAt(33), QStringLiteral("item-34"));
    }

    void answersAfterCloseAreDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("items") << 200;
        QTest::newRow("failure") << 500;
    }

    void answersAfterCloseAreDropped()
    {
        QFETCH(int, status);
        m_emby.on("GET", kItemsPath, [status](const kvtest::RecordedRequest &) {
            auto response = status == 200 ? kvtest::FakeResponse::json(itemsPage(0, 30, 90))
                                          : kvtest::FakeResponse::empty(status);
            // The delay leaves time to close the page between the arrival of the request and its
            // answer.
            response.delayMs = 300;
            return response;
        });
        auto *library = open();
        QVERIFY(library);
        // Closing the page may delete both objects, and the QPointers then turn null. The checks
        // below accept either outcome: the object is gone, or it is still there and untouched by
        // the answer.
        QPointer<PagedListModel> paging = library->pagingController();
        QPointer<EmbyLibraryController> guard = library;
        paging->requestNextPage();
        // The page must not close before the request has reached the server, or there would be no
        // answer on its way to drop.
        QVERIFY(m_emby.waitForRequests(1));
        // Closed while the answer is on its way: with no page built, the controller goes at once.
        router.back();
        // Twice the delay of the answer, so it has had time to arrive before the checks.
        QTest::qWait(600);
        QVERIFY(!paging || (paging->count() == 0 && !paging->hasError()));
        QVERIFY(!guard || guard->totalCount() == 0);
        QCOMPARE(startIndexes(m_emby), QStringList{"0"});
    }

    // A library of 600 items paged to its end: every row stays, in the order its page came,
    // each page asked for once.
    void longLibraryKeepsEveryRow()
    {
        serveLibrary(m_emby, 600);
        auto *library = pagedLibrary(30);
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        QCOMPARE(paging->status(), PagedListModel::Completed);
        QCOMPARE(paging->count(), 600);
        // The rows picked are the first and last of page one, the first of page two, the last of
        // page ten and the last of all, where a lost or doubled row would shift the numbers.
        for (int row : {0, 29, 30, 299, 599}) {
            QCOMPARE(paging->data(paging->index(row), ItemListModel::NameRole).toString(), QStringLiteral("Item %1").arg(row));
            QCOMPARE(paging->data(paging->index(row), ItemListModel::ItemIdRole).toString(), QStringLiteral("item-%1").arg(row));
        }
        const QStringList pages = startIndexes(m_emby);
        QCOMPARE(pages.size(), 21); // 20 pages and the empty one that ends the list
        // As many different StartIndex values as requests means that no page was asked for twice.
        QCOMPARE(QSet<QString>(pages.begin(), pages.end()).size(), 21);
        QTest::qWait(100);
        QCOMPARE(startIndexes(m_emby).size(), 21);
    }

    // A row keeps what its card shows and its tap hands on, nothing more.
    void rowKeepsWhatItsCardShows()
    {
        m_emby.on("GET", kItemsPath, kvtest::FakeResponse::json(R"({"Items":[
            {"Name":"Dune","Id":"m7","Type":"Movie","ProductionYear":2021,"CommunityRating":7.5,
             "ImageTags":{"Primary":"t7"},"Overview":"Sand.","PrimaryImageAspectRatio":0.67,
             "UserData":{"PlayedPercentage":40.5,"UnplayedItemCount":3,"IsFavorite":true}}],
            "TotalRecordCount":1})"));
        auto *library = pagedLibrary(2);
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        QCOMPARE(paging->count(), 1);
        const QVariant value = paging->data(paging->index(0), ItemListModel::ItemRole);
        // Checked before value<EmbyItem>(), which would otherwise hand back a default item for a
        // variant of another type.
        QCOMPARE(value.metaType(), QMetaType::fromType<EmbyItem>());
        const EmbyItem item = value.value<EmbyItem>();
        QCOMPARE(item.Name, QStringLiteral("Dune"));
        QCOMPARE(item.Id, QStringLiteral("m7"));
        QCOMPARE(item.Type, QStringLiteral("Movie"));
        QCOMPARE(item.ProductionYear, std::optional<qint64>(2021));
        QVERIFY(item.CommunityRating);
        QCOMPARE(item.CommunityRating->toDouble(), 7.5);
        QVERIFY(item.ImagesCustom);
        // The server sent only an image tag; the row holds a ready address built with the item's
        // id.
        QVERIFY(item.ImagesCustom->primary.contains(QStringLiteral("/emby/Items/m7/Images/Primary")));
        QVERIFY(item.UserData);
        QCOMPARE(item.UserData->PlayedPercentage, std::optional<double>(40.5));
        QCOMPARE(item.UserData->UnplayedItemCount, std::optional<qint64>(3));
        // The overview, the aspect ratio and the favourite mark were all in the answer, so their
        // absence here means they were dropped on purpose from the row.
        QVERIFY(!item.Overview);
        QVERIFY(!item.PrimaryImageAspectRatio);
        QVERIFY(!item.UserData->IsFavorite);
        // Row 1 lies past the only row, and the model must answer with an invalid variant.
        QVERIFY(!paging->data(paging->index(1), ItemListModel::ItemRole).isValid());
    }

    // A sort pick starts from nothing: no row of the old order stays.
    void sortPickStartsFromNothing()
    {
        serveLibrary(m_emby, 300);
        auto *library = pagedLibrary(12);
        QVERIFY(library);
        PagedListModel *paging = library->pagingController();
        QCOMPARE(paging->count(), 300);
        m_emby.clearRequests();
        library->toggleSort(2);
        // The count can reach 30 only after the 300 old rows have gone and the first page of the
        // new order is in. The wait after it would let requests for further pages show up.
        QTRY_COMPARE(paging->count(), 30);
        QTest::qWait(100);
        QCOMPARE(startIndexes(m_emby), QStringList{"0"});
        QCOMPARE(value(itemRequests(m_emby).value(0), "SortBy"), QStringLiteral("Runtime,SortName"));
    }

    void lazyTabs()
    {
        auto *library = open();
        QVERIFY(library);
        QCOMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::idle));

        // Reaching a tab by swiping loads nothing.
        library->setCurrentTab(1);
        QTest::qWait(50);
        QCOMPARE(m_emby.requestsTo("/emby/Genres").size(), 0);
        QCOMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::idle));

        // A tap goes through onTabChanged(), which, unlike setCurrentTab(), starts the load; the
        // state is already loading when the call returns.
        library->onTabChanged(1);
        QCOMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::loading));
        QTRY_COMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::success));
        QCOMPARE(library->genreTotal(), 3);
        QCOMPARE(idsOf(library->genres()->items()), (QStringList{"genre-drama", "genre-comedy", "genre-scifi"}));
        const auto genres = m_emby.requestsTo("/emby/Genres");
        QCOMPARE(genres.size(), 1);
        QCOMPARE(value(genres[0], "ParentId"), QStringLiteral("lib-films"));

        // A second tap goes through loading to success without asking again.
        library->onTabChanged(0);
        library->onTabChanged(1);
        QTRY_COMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::success));
        QTest::qWait(50);
        QCOMPARE(m_emby.requestsTo("/emby/Genres").size(), 1);
        QCOMPARE(library->genres()->count(), 3);
        QCOMPARE(library->currentTab(), 1);

        library->onTabChanged(2);
        QTRY_COMPARE(APIStates::toString(library->collectionState()), APIStates::toString(APIState::success));
        QCOMPARE(library->collectionTotal(), 2);
        QCOMPARE(idsOf(library->collections()->items()), (QStringList{"boxset-trilogy", "boxset-classics"}));

        library->onTabChanged(3);
        QTRY_COMPARE(APIStates::toString(library->favoriteState()), APIStates::toString(APIState::success));
        // The header shows the server's total, beyond what came back.
        QCOMPARE(library->favoriteTotal(), 41);
        QCOMPARE(library->favorites()->count(), 2);

        // Collections and favourites both use the items path, so they are told apart by the order
        // in which their tabs were opened. The first tab adds no request, as nothing here asks its
        // paging for a page.
        QList<QUrlQuery> queries;
        for (const auto &r : itemRequests(m_emby))
            queries << queryOf(r);
        QCOMPARE(queries.size(), 2);
        const QUrlQuery collections = queries[0];
        QCOMPARE(collections.queryItemValue("IncludeItemTypes"), QStringLiteral("BoxSet"));
        // queryItemValue() gives an empty string for a missing key as well as for an empty one, so
        // this accepts both.
        QCOMPARE(collections.queryItemValue("Filters"), QString());
        QCOMPARE(collections.queryItemValue("GenreIds"), QString());
        QCOMPARE(collections.queryItemValue("StartIndex"), QStringLiteral("0"));
        QCOMPARE(collections.queryItemValue("SortBy"), QStringLiteral("SortName"));
        QCOMPARE(collections.queryItemValue("SortOrder"), QStringLiteral("Descending"));
        QCOMPARE(collections.queryItemValue("ParentId"), QStringLiteral("lib-films"));
        const QUrlQuery favorites = queries[1];
        QCOMPARE(favorites.queryItemValue("Filters"), QStringLiteral("IsFavorite"));
        // The favourites ask for the library's own type. With the single type "Movie" and the
        // IsFavorite filter, serveLibrary answers from the favourites fixture.
        QCOMPARE(favorites.queryItemValue("IncludeItemTypes"), QStringLiteral("Movie"));
        QCOMPARE(favorites.queryItemValue("SortBy"), QStringLiteral("SortName"));
        QCOMPARE(favorites.queryItemValue("SortOrder"), QStringLiteral("Descending"));
        QCOMPARE(favorites.queryItemValue("ParentId"), QStringLiteral("lib-films"));
    }

    void emptyTabIsAskedAgain()
    {
        m_emby.on("GET", "/emby/Genres", kvtest::FakeResponse::empty(500));
        auto *library = open();
        QVERIFY(library);
        library->onTabChanged(1);
        // A failure at the HTTP level is an empty answer, not an error.
        QTRY_COMPARE(APIStates::toString(library->genreState()), APIStates::toString(APIState::success));
        QCOMPARE(library->genreTotal(), 0);
        QVERIFY(!kv::Overlays::instance().snackbarVisible());

        m_emby.on("GET", "/emby/Genres", kvtest::FakeResponse::fixture(QStringLiteral("library_genres.json")));
        // The same tab is tapped again. A tab that already has rows is not asked for twice, as
        // lazyTabs() shows, but success with no rows does not count as loaded.
        library->onTabChanged(1);
        // The wait is on the rows, because the state was already success before this tap.
        QTRY_COMPARE(library->genres()->count(), 3);
        QCOMPARE(m_emby.requestsTo("/emby/Genres").size(), 2);
    }

    void unreadableTabFails_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("genres") << 1 << "Fetch_genres_failed";
        QTest::newRow("collections") << 2 << "Fetch_collection_failed";
        QTest::newRow("favourites") << 3 << "Fetch_favorite_failed";
    }

    void unreadableTabFails()
    {
        QFETCH(int, tab);
        QFETCH(QString, title);
        // A readable HTTP answer whose Items is no list. This is what makes a tab fail, while a
        // plain 500 ends as an empty success.
        const auto broken = kvtest::FakeResponse::json(R"({"Items": "not a list", "TotalRecordCount": 3})");
        m_emby.on("GET", "/emby/Genres", broken);
        // The genres have a path of their own and the other two tabs share the items path, so
        // breaking both covers each data row.
        m_emby.on("GET", kItemsPath, broken);
        auto *library = open();
        QVERIFY(library);
        library->onTabChanged(tab);
        // Called anew on each poll of the wait below, so it follows the state of the chosen tab as
        // it changes.
        const auto state = [&] {
            return tab == 1 ? library->genreState() : tab == 2 ? library->collectionState() : library->favoriteState();
        };
        QTRY_COMPARE(APIStates::toString(state()), APIStates::toString(APIState::failure));
        auto &overlays = kv::Overlays::instance();
        QVERIFY(overlays.snackbarVisible());
        // The key is shown as it is, although the tables translate it.
        QCOMPARE(overlays.snackbarTitle(), title);
        QVERIFY(!overlays.snackbarMessage().isEmpty());
    }

    void genreCardOpensItemList_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("genre") << "genre-drama" << "Drama" << "Genre";
        QTest::newRow("collection") << "boxset-trilogy" << "Trilogy" << "BoxSet";
    }

    void genreCardOpensItemList()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        auto *library = open();
        QVERIFY(library);
        EmbyItem item;
        item.Id = id;
        item.Name = name;
        item.Type = type;
        library->openItemList(item);
        kv::Route *route = router.current();
        QVERIFY(route);
        QCOMPARE(route->routeName(), QStringLiteral("/emby-library-item"));
        const QVariantMap p = route->parameters();
        QCOMPARE(p.value("parentId").toString(), QStringLiteral("lib-films"));
        // The id goes into genreIds for a collection too, while parentId stays the library's; type
        // is what tells the two cases apart.
        QCOMPARE(p.value("genreIds").toString(), id);
        QCOMPARE(p.value("title").toString(), name);
        QCOMPARE(p.value("type").toString(), type);
        // Needed beside the comparison below, since value() gives an empty string for a missing
        // key as well: the filter must be present and empty.
        QVERIFY(p.contains("filter"));
        QCOMPARE(p.value("filter").toString(), QString());
    }
};

QTEST_MAIN(TestEmbyLibraryController)
#include "tst_emby_library_controller.moc"
