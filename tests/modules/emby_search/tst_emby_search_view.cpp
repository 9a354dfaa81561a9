// The search page on the real router, headless, against the fake Emby server: suggestion
// chips that open the detail page, typing and Enter, the result grid, the clear button,
// the no-match and failure messages, and the side navigation.
#include "browse_test_support.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/emby_search_binding.h"
#include "controllers/emby_search_controller.h"
#include "router/page_controller.h"

#include <QTemporaryDir>

using namespace browsetest;

namespace {

// Works the search page through its scene: tests find items by object name or accessible name,
// click and type, then read what is shown, where the router stands and what was requested.
// openPage() gives the three suggestions below time to load, and submit() makes one search through
// the keyboard. The server's answers to searches come from a table that each test fills by search
// term before submitting. Answers arrive asynchronously, so checks on their effects poll, while
// checks that nothing happened follow a short pause or a state already reached.
const QByteArray kSuggestions = R"({"Items":[
    {"Name":"Sunny Days","Id":"r1","Type":"Movie"},
    {"Name":"Night Shift","Id":"r2","Type":"Series"},
    {"Name":"Episode suggestion","Id":"r3","Type":"Episode"}],"TotalRecordCount":3})";

} // namespace

// The answer table is keyed by the exact term, so "harbour" has to be stored before "harbour" is
// submitted. A term without an entry gets the fixture with no items.
class TestEmbySearchView : public kvtest::ScreenTest
{
    Q_OBJECT

    QHash<QString, kvtest::FakeResponse> m_answers;

    // Null when the navigation fails or the route has no page item.
    EmbySearchController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/emby-search")) || !router.current()->page())
            return nullptr;
        auto *controller = kv::findPageController<EmbySearchController>(*router.current());
        // Waits at most 100 times 50 ms, about 5 seconds, for the 3 suggestions. If they do not
        // come the controller is still returned, and it is left to the test's own checks to
        // notice. A null controller ends the loop at once.
        for (int i = 0; controller && controller->suggestions().size() < 3 && i < 100; ++i)
            QTest::qWait(50);
        return controller;
    }

    // Read from the chips in the scene and not from the controller, so a compare covers what the
    // page made of the suggestions.
    QStringList chipTexts() const
    {
        QStringList texts;
        for (QQuickItem *chip : ui.shown(QStringLiteral("searchText")))
            texts << chip->property("text").toString();
        return texts;
    }

    // Each card's id is taken from the item in its media property. A card without an id adds an
    // empty string, so the list still has one entry per card.
    QStringList cardIds() const
    {
        QStringList ids;
        for (QQuickItem *card : ui.shown(QStringLiteral("mediaCardV"), ui.one(QStringLiteral("resultGrid"))))
            ids << card->property("media").value<EmbyItem>().Id.value_or(QString());
        return ids;
    }

    void submit(const QString &text)
    {
        QQuickItem *field = ui.one(QStringLiteral("searchField"));
        // Emptied first so that nothing of an earlier term ends up in the new one: "Night" typed
        // after "o" must not be searched as "oNight".
        field->setProperty("text", QString());
        ui.type(field, text);
        ui.key(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        // The stub for the episode page is there although a chip should not lead to it: an episode
        // that did go there would show up as a wrong path.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/emby-search"), std::make_shared<EmbySearchBinding>(),
                           modulePage(QStringLiteral("emby_search"), QStringLiteral("emby_search_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-media-detail/:id")), stubRoute(QStringLiteral("/emby-episode-detail")),
                          stubRoute(QStringLiteral("/emby-home"), kv::Transition::None),
                          stubRoute(QStringLiteral("/emby-favorite"), kv::Transition::None)});
    }

    void init()
    {
        resetScreens();
        m_answers.clear();
        m_emby.on("GET", kUserPath + "/Items", [this](const kvtest::RecordedRequest &request) {
            // Both kinds of request use this path. The sort order marks the suggestions;
            // everything else is looked up by its search term.
            if (queryValue(request, QStringLiteral("SortBy")) == QLatin1String("IsFavoriteOrLiked,Random"))
                return kvtest::FakeResponse::json(kSuggestions);
            return m_answers.value(queryValue(request, QStringLiteral("SearchTerm")),
                                   kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json")));
        });
        storeServers(m_prefs, {serverOf(m_emby)});
        QVERIFY(openScreens());
    }

    void cleanup()
    {
        closeScreens();
    }

    void suggestionChipsOpenTheDetailPage()
    {
        QVERIFY(openPage());
        QTRY_COMPARE(chipTexts(), (QStringList{"Sunny Days", "Night Shift", "Episode suggestion"}));
        QCOMPARE(ui.one(QStringLiteral("sidebarNav"))->property("selectedIndex").toInt(), 1);
        QCOMPARE(ui.one(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search movie or tv"));
        QVERIFY(!ui.visible(QStringLiteral("resultArea")));

        // Every suggestion opens the detail page, an episode too, with the item as "media".
        QList<QQuickItem *> chips = ui.shown(QStringLiteral("searchText"));
        // Index 2 is the episode. QList::value() gives a null pointer when there are fewer chips,
        // where operator[] would run out of range.
        ui.click(chips.value(2));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/r3"));
        QCOMPARE(router.current()->argument(QStringLiteral("media")).value<EmbyItem>().Name,
                 std::optional<QString>(QStringLiteral("Episode suggestion")));
    }

    // What the user types stands level with the server logo beside it, in the middle of the
    // app bar.
    void typedTextStandsLevelWithTheLogo()
    {
        QVERIFY(openPage());
        QQuickItem *field = ui.one(QStringLiteral("searchField"));
        // Capital H has no descender and its strokes fill the whole capital height, so the middle
        // of the drawn ink is the middle of the capitals.
        QVERIFY(ui.type(field, QStringLiteral("HHHH")));
        // Leaves time for the typed text to be rendered before the window is grabbed.
        QTest::qWait(200);
        QQuickItem *logo = ui.one(QStringLiteral("serverLogo"));
        QVERIFY(logo && logo->isVisible());
        const qreal textLeft = field->property("leftPadding").toReal();
        // Both paddings are cut off, so that only the area of the text is searched for ink. A
        // field 300 wide with paddings of 40 and 50 gives a box that starts at 40 and is 210 wide.
        const QRectF textBox = field->mapRectToScene(
            QRectF(textLeft, 0, field->width() - textLeft - field->property("rightPadding").toReal(), field->height()));
        const QRectF drawn = kvtest::inkIn(ui.window()->grabWindow(), textBox);
        // Separates "nothing was drawn" from "drawn at the wrong height", which the compare below
        // could not tell apart.
        QVERIFY(!drawn.isNull());
        const qreal logoMiddle = logo->mapRectToScene(kvtest::rectOf(logo)).center().y();
        // Up to 1.5 units either way passes, which leaves room for the rounding of glyphs to
        // pixels: 30 against 31 is level, 30 against 32 is not.
        QVERIFY2(std::abs(drawn.center().y() - logoMiddle) <= 1.5,
                 qPrintable(QStringLiteral("text at y %1, logo at y %2").arg(drawn.center().y()).arg(logoMiddle)));
    }

    void typingAndEnterShowResults()
    {
        auto *search = openPage();
        QVERIFY(search);
        m_answers.insert(QStringLiteral("harbour"), kvtest::FakeResponse::fixture(QStringLiteral("search.json")));
        submit(QStringLiteral("harbour"));
        // The query follows the field at once, whereas the cards have to wait for the answer.
        QCOMPARE(search->query(), QStringLiteral("harbour"));
        QTRY_COMPARE(cardIds(), (QStringList{"m9", "s9"}));
        QVERIFY(!ui.visible(QStringLiteral("suggestionArea")));
        // Enter also has to take the focus away from the field.
        QVERIFY(!ui.one(QStringLiteral("searchField"))->hasActiveFocus());

        // A card opens the item's page.
        ui.click(ui.shown(QStringLiteral("mediaCardV"), ui.one(QStringLiteral("resultGrid"))).value(0));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/m9"));
    }

    // Searches one after another, each with fewer or more results than the one before: the
    // grid shows the cards of the last answer each time (a second search with fewer results
    // once took the program down while the grid rebuilt its cards).
    void searchesWithFewerAndMoreResults()
    {
        auto *search = openPage();
        QVERIFY(search);
        // Builds an answer from ids alone: {"m2"} becomes one movie named "Title m2" with the id
        // "m2" and a TotalRecordCount of 1.
        const auto answer = [](const QStringList &ids) {
            kv::Json items = kv::Json::array();
            for (const QString &id : ids)
                items.push_back({{"Name", ("Title " + id).toStdString()}, {"Id", id.toStdString()}, {"Type", "Movie"}});
            return kvtest::FakeResponse::json(
                QByteArray::fromStdString(kv::Json({{"Items", items}, {"TotalRecordCount", ids.size()}}).dump()));
        };
        QStringList many;
        for (int i = 0; i < 20; ++i)
            many << QStringLiteral("a%1").arg(i);
        m_answers.insert(QStringLiteral("o"), answer({"m1", "m2"}));
        m_answers.insert(QStringLiteral("Night"), answer({"m2"}));
        m_answers.insert(QStringLiteral("a"), answer(many));
        m_answers.insert(QStringLiteral("none"), kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json")));
        // The numbers of cards run 2, 1, 2, 1, 20, 1, 20, 2, 0, 2, so the grid has to shrink and
        // grow by one card and by many, and has to come back after an empty answer.
        const std::pair<const char *, QStringList> steps[] = {
            {"o", {"m1", "m2"}}, {"Night", {"m2"}}, {"o", {"m1", "m2"}}, {"Night", {"m2"}},
            {"a", many},         {"Night", {"m2"}}, {"a", many},         {"o", {"m1", "m2"}},
            {"none", {}},        {"o", {"m1", "m2"}},
        };
        for (const auto &[text, ids] : steps) {
            // Counted before submitting. Waiting for one more request shows that this step's
            // search has gone out; without that, the check for "not loading" could pass on the
            // state left by the previous step.
            const qsizetype asked = m_emby.requestsTo(kUserPath + "/Items").size();
            submit(QString::fromLatin1(text));
            QTRY_COMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), asked + 1);
            QTRY_VERIFY(search->searchState() != EmbySearchState::loading);
            // For no items the page shows a message, so that is awaited instead of any cards.
            if (ids.isEmpty()) {
                QTRY_VERIFY(ui.visible(QStringLiteral("embySearchEmpty")));
                continue;
            }
            QTRY_COMPARE(cardIds(), ids);
        }
    }

    // An error status ends in the same message as a search without matches. Of these rows only the
    // body that is not JSON leads to the failure message.
    void messages_data()
    {
        QTest::addColumn<kvtest::FakeResponse>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("no match") << kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json"))
                                  << "embySearchEmpty" << "No search result";
        QTest::newRow("unreachable") << kvtest::FakeResponse::empty(503) << "embySearchEmpty" << "No search result";
        QTest::newRow("unreadable") << kvtest::FakeResponse::json("not json") << "embySearchFailed" << "Search failed";
    }

    void messages()
    {
        QFETCH(kvtest::FakeResponse, answer);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QVERIFY(openPage());
        m_answers.insert(QStringLiteral("zz"), answer);
        submit(QStringLiteral("zz"));
        QTRY_VERIFY(ui.visible(shown));
        // The text is looked up inside the block expected to be shown, so a message item elsewhere
        // on the page cannot answer for it.
        QCOMPARE(ui.one(QStringLiteral("message"), ui.one(shown))->property("text").toString(), message);
        QVERIFY(!ui.visible(QStringLiteral("resultGrid")));

        // Typing on without submitting keeps the message.
        ui.type(ui.one(QStringLiteral("searchField")), QStringLiteral("q"));
        QTest::qWait(50);
        QVERIFY(ui.visible(shown));
    }

    // The controls a screen reader cannot name.
    QStringList unnamedOfPage() const
    {
        return kvtest::unnamedControls(ui.page());
    }

    // With the suggestions and then with results shown: every control has a name, the
    // chips and cards are buttons named by their item's title, and a hand reaches the field,
    // the side navigation and a result by their names.
    void everyControlHasAName()
    {
        QVERIFY(openPage());
        // Finding a chip by its title and role also shows that the suggestions are up before the
        // controls are checked for names.
        QTRY_VERIFY(kvtest::findAccessible(ui.page(), QStringLiteral("Night Shift"), QAccessible::Button));
        QTRY_VERIFY2(unnamedOfPage().isEmpty(), qPrintable(unnamedOfPage().join(u'\n')));
        // No role is asked for here; the translated name alone has to be found.
        for (const char *key : {"Home", "Search", "Favorite"})
            QVERIFY2(kvtest::findAccessible(ui.page(), kv::tr(QString::fromLatin1(key))), key);

        m_answers.insert(QStringLiteral("harbour"), kvtest::FakeResponse::fixture(QStringLiteral("search.json")));
        QQuickItem *field = kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Search_movie_or_tv")),
                                                   QAccessible::EditableText);
        QVERIFY(field);
        QVERIFY(ui.type(field, QStringLiteral("harbour")));
        ui.key(Qt::Key_Return);
        QQuickItem *card = nullptr;
        // The grid fills only once the answer is in. Each retry searches again, and the assignment
        // keeps the card found for the click below.
        QTRY_VERIFY((card = kvtest::findAccessible(ui.one(QStringLiteral("resultGrid")), QStringLiteral("Harbour Town"),
                                                   QAccessible::Button)));
        // A second check, because the result cards were not there during the first.
        QTRY_VERIFY2(unnamedOfPage().isEmpty(), qPrintable(unnamedOfPage().join(u'\n')));
        // The button that clears the field goes by the translated name "Delete".
        QVERIFY(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Delete")), QAccessible::Button));
        QVERIFY(ui.click(card));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/s9"));
    }

    void clearShowsSuggestionsAndKeepsResults()
    {
        auto *search = openPage();
        QVERIFY(search);
        m_answers.insert(QStringLiteral("harbour"), kvtest::FakeResponse::fixture(QStringLiteral("search.json")));
        submit(QStringLiteral("harbour"));
        // Two results must be on show first, so that there is something for the clear button to
        // keep.
        QTRY_COMPARE(cardIds().size(), 2);

        ui.click(kvtest::findAccessible(ui.page(), kv::tr(QStringLiteral("Delete")), QAccessible::Button));
        QTRY_VERIFY(ui.visible(QStringLiteral("suggestionArea")));
        QCOMPARE(ui.one(QStringLiteral("searchField"))->property("text").toString(), QString());
        QVERIFY(search->query().isEmpty());
        // Clearing empties the field and the query but leaves the state and the results alone.
        // That is why the next letter can bring the cards back without a request.
        QCOMPARE(EmbySearchStates::toString(search->searchState()), QStringLiteral("EmbySearchState.result"));

        // Typing again shows the earlier results until the next search.
        m_emby.clearRequests();
        ui.type(ui.one(QStringLiteral("searchField")), QStringLiteral("x"));
        QTRY_COMPARE(cardIds(), (QStringList{"m9", "s9"}));
        // Typing by itself asks for nothing; in these tests a search goes out on Enter.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    void submittingAnEmptyFieldShowsSuggestionsAsCardsLater()
    {
        auto *search = openPage();
        QVERIFY(search);
        QQuickItem *field = ui.one(QStringLiteral("searchField"));
        // The click gives the field the focus, so that the Enter below reaches it.
        QVERIFY(ui.click(field));
        m_emby.clearRequests();
        ui.key(Qt::Key_Return);
        QTest::qWait(50);
        // Enter on an empty field copies the suggestions into the results without a request, and
        // the state stays idle. The cards r1, r2 and r3 come into view only when a letter is
        // typed.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
        QCOMPARE(EmbySearchStates::toString(search->searchState()), QStringLiteral("EmbySearchState.idle"));
        ui.type(field, QStringLiteral("a"));
        QTRY_COMPARE(cardIds(), (QStringList{"r1", "r2", "r3"}));
    }

    void sideNavigationReplacesThePage()
    {
        QVERIFY(openPage());
        // Taken before the click. An unchanged depth shows that the favourites page took the place
        // of this one; stacking it on top would have given depth + 1.
        const int depth = router.depth();
        ui.click(ui.one(QStringLiteral("navFavorite")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-favorite"));
        QCOMPARE(router.depth(), depth);
    }
};

QTEST_MAIN(TestEmbySearchView)
#include "tst_emby_search_view.moc"
