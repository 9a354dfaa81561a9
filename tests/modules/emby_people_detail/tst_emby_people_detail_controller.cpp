// EmbyPeopleDetailController against the fake Emby server: the person lookup and the film
// and series rows side by side, a person that cannot be found, the favourite toggle, the
// report to the favourites lists after the close, and stacked pages of two persons.
#include "browse_test_support.h"

#include "bindings/emby_people_detail_binding.h"
#include "controllers/emby_favorite_controller.h"
#include "controllers/emby_people_detail_controller.h"

#include "api/emby_api.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace browsetest;

namespace {

// The fixed role "Lead" marks a plain copy; a test that needs to recognise a particular copy
// overwrites it.
Person personOf(const QString &id, const QString &name)
{
    Person p;
    p.Id = id;
    p.Name = name;
    p.Role = QStringLiteral("Lead");
    return p;
}

QStringList personIds(const std::vector<Person> &persons)
{
    QStringList ids;
    for (const auto &p : persons)
        ids << p.Id.value_or(QStringLiteral("<none>"));
    return ids;
}

// Comparing states as text makes a failed comparison print the state's name.
QString stateOf(const EmbyPeopleDetailController *controller)
{
    return APIStates::toString(controller->apiState());
}

// Two films and one series: the differing counts tell the rows apart, and the single series is
// what open() waits for.
const QByteArray kMovies = R"({"Items":[{"Name":"Film one","Id":"f1","Type":"Movie"},
    {"Name":"Film two","Id":"f2","Type":"Movie"}],"TotalRecordCount":2})";
const QByteArray kSeries = R"({"Items":[{"Name":"Show","Id":"t1","Type":"Series"}],"TotalRecordCount":1})";

} // namespace

// Drives the controllers through real navigation: the route's binding creates one for each opened
// person, and the tests find it in the registry under the person's id. The fake server, router and
// preferences are shared, so init() puts them back to a known state before each test and data row.
class TestEmbyPeopleDetailController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();
    // What the fake server returns for a person lookup, read when the request arrives. A test can
    // change it between two lookups; an empty value gives a 404.
    QByteArray m_personAnswer;

    // Navigates to the person's page and returns its controller. The result is null when the
    // navigation is refused, no controller is registered under the id, or loading takes longer
    // than 5 seconds. With `wait` false the controller is returned while its requests may still be
    // running.
    EmbyPeopleDetailController *open(const Person &person, bool wait = true)
    {
        const QString id = person.Id.value_or(QString());
        if (!router.toNamed(QStringLiteral("/emby-people-detail"), {{QStringLiteral("id"), id}},
                            {{QStringLiteral("person"), QVariant::fromValue(person)}}))
            return nullptr;
        auto *controller = kv::Registry::instance().tryFind<EmbyPeopleDetailController>(id);
        // The series row is filled last, and the fixture always has a series: both loads
        // have ended once it shows and the person lookup is no longer loading.
        if (controller && wait
            && !QTest::qWaitFor([controller] { return controller->seriesModel()->count() > 0
                                                      && controller->apiState() != APIState::loading; }, 5000))
            return nullptr;
        return controller;
    }

    // A favourites controller with persons p1 and p2, registered as the favourites page does.
    EmbyFavoriteController *favorites()
    {
        // The list is filled before the controller is registered, so whoever finds it in the
        // registry sees both persons. The registry is also where the tests remove it again.
        auto *f = new EmbyFavoriteController(m_prefs, nullptr);
        f->setPersons({personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")),
                       personOf(QStringLiteral("p2"), QStringLiteral("Bo Reyes"))});
        return kv::Registry::instance().put(f);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
        // The person route has a binding but an empty page URL, so its controllers come and go
        // with navigation and no view is involved.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-people-detail"), std::make_shared<EmbyPeopleDetailBinding>(), QUrl(),
                           kv::Transition::Standard, {}}});
    }

    void init()
    {
        // Pages left from an earlier test are closed before the favourites controller is removed
        // and the preferences are erased, so that they do not outlive what they may use.
        router.reset();
        kv::Registry::instance().remove<EmbyFavoriteController>();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_personAnswer = kvtest::FakeEmbyServer::fixture(QStringLiteral("person.json"));
        // Matches a lookup of whichever person and captures `this`, not the answer, so later
        // changes to m_personAnswer take effect.
        m_emby.on("GET", "/emby/Persons/*", [this](const kvtest::RecordedRequest &) {
            return m_personAnswer.isEmpty() ? kvtest::FakeResponse::empty(404) : kvtest::FakeResponse::json(m_personAnswer);
        });
        // Both rows use the same address and differ only in IncludeItemTypes; a type other than
        // Movie gets the series list.
        m_emby.on("GET", kUserPath + "/Items", [](const kvtest::RecordedRequest &request) {
            const QString type = queryValue(request, QStringLiteral("IncludeItemTypes"));
            return kvtest::FakeResponse::json(type == QLatin1String("Movie") ? kMovies : kSeries);
        });
        // Answers "not favourite" to marking and unmarking alike. The tests that mark a person
        // still expect the flag to be set, so the page has to go by its own flag, not by this
        // reply.
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::json(R"({"IsFavorite":false})"));
        // Has to follow the erase above, which would otherwise remove the server again.
        storeServers(m_prefs, {serverOf(m_emby)});
        // Clears messages from earlier tests, so that a visible snackbar can only belong to the
        // current one.
        drainSnackbars();
        router.toNamed(QStringLiteral("/home"));
    }

    void cleanup()
    {
        router.reset();
        kv::Registry::instance().remove<EmbyFavoriteController>();
        // Lets the event loop run work that was put off until after the pages closed.
        QTest::qWait(20);
    }

    void loadsThePersonAndTheirRows()
    {
        auto *page = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")));
        QVERIFY(page);
        QCOMPARE(stateOf(page), QStringLiteral("APIState.success"));
        QCOMPARE(page->title(), QStringLiteral("Ada Lane"));
        QVERIFY(page->isFavorite());
        QCOMPARE(page->loadedPerson().PrimaryImageTag, std::optional<QString>(QStringLiteral("p-p1")));
        QCOMPARE(idsOf(page->movies()), (QStringList{"f1", "f2"}));
        QCOMPARE(idsOf(page->series()), QStringList{"t1"});

        // The person is looked up by name, not by id, with the space encoded as %20.
        const auto lookup = m_emby.requestsTo("/emby/Persons/Ada%20Lane");
        QCOMPARE(lookup.size(), 1);
        QCOMPARE(queryValue(lookup[0], QStringLiteral("UserId")), kUserId);
        const auto items = m_emby.requestsTo(kUserPath + "/Items");
        QCOMPARE(items.size(), 2);
        QStringList types{queryValue(items[0], QStringLiteral("IncludeItemTypes")),
                          queryValue(items[1], QStringLiteral("IncludeItemTypes"))};
        // The two requests may arrive in either order, so the types are sorted before they are
        // compared.
        types.sort();
        QCOMPARE(types, (QStringList{"Movie", "Series"}));
        for (const auto &request : items) {
            QCOMPARE(queryValue(request, QStringLiteral("PersonIds")), QStringLiteral("p1"));
            QCOMPARE(queryValue(request, QStringLiteral("SortBy")), QStringLiteral("SortName"));
            QCOMPARE(queryValue(request, QStringLiteral("SortOrder")), QStringLiteral("Descending"));
            QCOMPARE(queryValue(request, QStringLiteral("StartIndex")), QStringLiteral("0"));
            QCOMPARE(queryValue(request, QStringLiteral("Limit")), QStringLiteral("30"));
            // A parameter that was not sent reads as an empty string, so this checks that no
            // filter is applied.
            QCOMPARE(queryValue(request, QStringLiteral("Filters")), QString());
        }
    }

    // The two rows are asked side by side; the movie row still shows first when the series
    // answer comes back before the movies'.
    void theRowsAreAskedTogetherAndShownInTurn()
    {
        // Takes the place of the handler set in init(). The films are held back by 300 ms, so the
        // series answer is ready first.
        m_emby.on("GET", kUserPath + "/Items", [](const kvtest::RecordedRequest &request) {
            const bool movies = queryValue(request, QStringLiteral("IncludeItemTypes")) == QLatin1String("Movie");
            auto answer = kvtest::FakeResponse::json(movies ? kMovies : kSeries);
            answer.delayMs = movies ? 300 : 0;
            return answer;
        });
        // Opened without waiting, because the signals below have to be connected before the series
        // row is filled.
        auto *page = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")), false);
        QVERIFY(page);
        // Stays at -1 until the series row first has content, then keeps the number of films
        // present at that moment. A 2 shows that the films were already there; a 0 would mean the
        // series came first.
        int moviesWhenSeriesShown = -1;
        const auto seriesShown = [&] {
            if (moviesWhenSeriesShown < 0 && page->seriesModel()->count() > 0)
                moviesWhenSeriesShown = int(page->movies().size());
        };
        // Connected to both signals, so the moment is caught whether the model is reset or has
        // rows inserted.
        connect(page->seriesModel(), &QAbstractItemModel::modelReset, this, seriesShown);
        connect(page->seriesModel(), &QAbstractItemModel::rowsInserted, this, seriesShown);
        QVERIFY(m_emby.waitForAnswers());
        QTRY_COMPARE(idsOf(page->series()), QStringList{"t1"});
        QCOMPARE(idsOf(page->movies()), (QStringList{"f1", "f2"}));
        QCOMPARE(moviesWhenSeriesShown, 2);
        // The series request did not wait for the movies' answer.
        const auto items = m_emby.requestsTo(kUserPath + "/Items");
        QCOMPARE(items.size(), 2);
        // The films are answered last because of the delay, so the larger time is theirs whichever
        // request came first. With requests received at 5 and 6 and answered at 6 and 305, both
        // arrivals lie before 305; a series request sent only after the films' answer would not.
        const qint64 moviesAnswered = std::max(items[0].answeredAtMs, items[1].answeredAtMs);
        QVERIFY(items[0].receivedAtMs < moviesAnswered && items[1].receivedAtMs < moviesAnswered);
        QCOMPARE(stateOf(page), QStringLiteral("APIState.success"));
    }

    void aPersonThatCannotBeFound()
    {
        m_personAnswer.clear();
        // The wait in open() still succeeds here: the failed lookup has left the loading state,
        // and the series row does not depend on it.
        auto *page = open(personOf(QStringLiteral("p9"), QStringLiteral("Nobody")));
        QVERIFY(page);
        QCOMPARE(stateOf(page), QStringLiteral("APIState.failure"));
        QCOMPARE(page->title(), QStringLiteral("Nobody"));
        QVERIFY(!page->isFavorite());
        // The rows loaded anyway.
        QCOMPARE(page->movies().size(), size_t(2));

        // The refresh repeats only the person lookup.
        m_personAnswer = R"({"Name":"Nobody","Id":"p9"})";
        m_emby.clearRequests();
        QVERIFY(kvtest::runTask(page->fetchItem()).finished());
        QCOMPARE(stateOf(page), QStringLiteral("APIState.success"));
        // One request in total shows that the films and series were not asked for again.
        QCOMPARE(m_emby.requests().size(), 1);
        QVERIFY(!page->isFavorite()); // no UserData: an empty heart
    }

    void anUnreadableAnswerFailsThePerson()
    {
        // Valid JSON, but an array where the lookup expects an object. It ends in the failure
        // state without a message on screen.
        m_personAnswer = "[]";
        auto *page = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")));
        QVERIFY(page);
        QCOMPARE(stateOf(page), QStringLiteral("APIState.failure"));
        QVERIFY(!kv::Overlays::instance().snackbarVisible());
    }

    void toggleFlipsAtOnce()
    {
        auto *page = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")));
        QVERIFY(page);
        QVERIFY(page->isFavorite());
        // Replaced only after the page has loaded, so both toggles below meet a server that
        // answers with an error.
        m_emby.on("POST", kUserPath + "/FavoriteItems/*", kvtest::FakeResponse::empty(500));
        QSignalSpy flipped(page, &EmbyPeopleDetailController::isFavoriteChanged);
        // The task is kept and not yet waited for. The checks that follow run before the event
        // loop can deliver an answer, which shows that the flag flips ahead of the request's
        // result.
        auto task = page->toggleFavorite();
        QCOMPARE(flipped.size(), 1);
        QVERIFY(!page->isFavorite());
        QVERIFY(kvtest::runTask(std::move(task)).finished());
        // The failure is not reported and the flag stays.
        QVERIFY(!page->isFavorite());
        // Unmarking is a POST to the person's address with /Delete appended, and it carries no
        // body.
        const auto posts = m_emby.requestsTo(kUserPath + "/FavoriteItems/p1/Delete");
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts[0].body.isEmpty());

        QVERIFY(kvtest::runTask(page->toggleFavorite()).finished());
        // Marking uses the address without /Delete. The count of 1 holds only because the earlier
        // unmarking request is not matched by this path.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/FavoriteItems/p1").size(), 1);
        QVERIFY(page->isFavorite());
    }

    void theCloseReportsAChangedFlag_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("toggle");
        // The ids expected in the favourites list after the close, in order; the list starts as
        // p1, p2.
        QTest::addColumn<QStringList>("persons");

        QTest::newRow("favourite, untouched") << QByteArray(R"({"Name":"Ada Lane","Id":"p1","UserData":{"IsFavorite":true}})")
                                              << false << QStringList{"p1", "p2"};
        // The toggle turns the loaded flag off, so the close takes p1 out and leaves p2.
        QTest::newRow("favourite, unmarked") << QByteArray(R"({"Name":"Ada Lane","Id":"p1","UserData":{"IsFavorite":true}})")
                                             << true << QStringList{"p2"};
        // "add" moves the entry to the end, holding the page's copy.
        QTest::newRow("not favourite, marked") << QByteArray(R"({"Name":"Ada Lane","Id":"p1","UserData":{"IsFavorite":false}})")
                                               << true << QStringList{"p2", "p1"};
        // An absent state differs from both flags.
        QTest::newRow("no user data, untouched") << QByteArray(R"({"Name":"Ada Lane","Id":"p1"})") << false
                                                 << QStringList{"p2"};
        // A missing flag counts as not favourite for the toggle, so one toggle marks the person.
        // The close then moves p1 behind p2.
        QTest::newRow("no favourite flag, marked") << QByteArray(R"({"Name":"Ada Lane","Id":"p1","UserData":{}})")
                                                   << true << QStringList{"p2", "p1"};
    }

    void theCloseReportsAChangedFlag()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, toggle);
        QFETCH(QStringList, persons);
        // Registered before the page is opened, so the page can find it when it closes.
        QPointer<EmbyFavoriteController> list = favorites();
        m_personAnswer = answer;
        Person tapped = personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane"));
        // The list's own p1 has the role "Lead", so this text tells the page's copy from the entry
        // that was there before.
        tapped.Role = QStringLiteral("the tapped card");
        auto *page = open(tapped);
        QVERIFY(page);
        if (toggle)
            QVERIFY(kvtest::runTask(page->toggleFavorite()).finished());
        router.back();
        // The patch waits for the close to finish.
        QCOMPARE(personIds(list->persons()), (QStringList{"p1", "p2"}));
        QTRY_COMPARE(personIds(list->persons()), persons);
        // In the untouched row the retry above passes at once, as the list already matches. The
        // pause gives an unwanted or second report time to arrive before the list is compared
        // again.
        QTest::qWait(20);
        QCOMPARE(personIds(list->persons()), persons);
        // Only the rows in which the person was added again end with p1; there the entry must be
        // the one that was passed to the page.
        if (persons.last() == QLatin1String("p1"))
            QCOMPARE(list->persons().back().Role, std::optional<QString>(QStringLiteral("the tapped card")));
    }

    void withoutFavouritesNothingIsReported()
    {
        auto *page = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")));
        QVERIFY(page);
        // The flag has to change first, because an unchanged one would give the close nothing to
        // report in the first place.
        QVERIFY(kvtest::runTask(page->toggleFavorite()).finished());
        router.back();
        QTest::qWait(20);
        // The close must look the favourites controller up without creating one.
        QVERIFY(!kv::Registry::instance().isRegistered<EmbyFavoriteController>());
    }

    void pagesOfTwoPersonsStack()
    {
        auto *first = open(personOf(QStringLiteral("p1"), QStringLiteral("Ada Lane")));
        QVERIFY(first);
        // Changed after the first page has loaded, so only the second lookup sees it. It has no
        // UserData, which gives the two pages different flags.
        m_personAnswer = R"({"Name":"Bo Reyes","Id":"p2"})";
        auto *second = open(personOf(QStringLiteral("p2"), QStringLiteral("Bo Reyes")));
        QVERIFY(second);
        QVERIFY(first != second);
        QVERIFY(first->isFavorite());
        QVERIFY(!second->isFavorite());
        router.back();
        QTest::qWait(20);
        // Going back removes only the upper page's controller; the lower one must still be the
        // same object, not a newly created one.
        QVERIFY(!kv::Registry::instance().isRegistered<EmbyPeopleDetailController>(QStringLiteral("p2")));
        QCOMPARE(kv::Registry::instance().tryFind<EmbyPeopleDetailController>(QStringLiteral("p1")), first);
    }

    void withoutPersonNothingIsRequested()
    {
        m_emby.clearRequests();
        // The id is passed but the person argument is left out. The controller is still created
        // under that id, yet has no name to look up.
        QVERIFY(router.toNamed(QStringLiteral("/emby-people-detail"), {{QStringLiteral("id"), QStringLiteral("p1")}}));
        auto *page = kv::Registry::instance().tryFind<EmbyPeopleDetailController>(QStringLiteral("p1"));
        QVERIFY(page);
        // Gives a stray request time to reach the server before the count is taken.
        QTest::qWait(100);
        QCOMPARE(m_emby.requests().size(), 0);
        QCOMPARE(stateOf(page), QStringLiteral("APIState.idle"));
        QCOMPARE(page->title(), QString());
    }
};

QTEST_MAIN(TestEmbyPeopleDetailController)
#include "tst_emby_people_detail_controller.moc"
