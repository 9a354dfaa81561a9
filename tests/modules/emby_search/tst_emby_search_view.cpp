// The search page on the real router, headless, against the fake Emby server: suggestion
// chips that open the detail page, typing and Enter, the result grid, the clear button,
// the no-match and failure messages, and the side navigation.
#include "browse_test_support.h"

#include "bindings/emby_search_binding.h"
#include "controllers/emby_search_controller.h"
#include "router/page_controller.h"

#include <QTemporaryDir>

using namespace browsetest;

namespace {

const QByteArray kSuggestions = R"({"Items":[
    {"Name":"Sunny Days","Id":"r1","Type":"Movie"},
    {"Name":"Night Shift","Id":"r2","Type":"Series"},
    {"Name":"Episode suggestion","Id":"r3","Type":"Episode"}],"TotalRecordCount":3})";

} // namespace

class TestEmbySearchView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_images;
    PrefsService *m_prefs{nullptr};
    kvtest::FakeEmbyServer m_emby;
    kv::Router &router = kv::Router::instance();
    ViewHarness m_view;
    QHash<QString, kvtest::FakeResponse> m_answers;

    EmbySearchController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/emby-search")) || !router.current()->page())
            return nullptr;
        auto *controller = kv::findPageController<EmbySearchController>(*router.current());
        for (int i = 0; controller && controller->suggestions().size() < 3 && i < 100; ++i)
            QTest::qWait(50);
        return controller;
    }

    QStringList chipTexts() const
    {
        QStringList texts;
        for (QQuickItem *chip : m_view.shown(QStringLiteral("searchText")))
            texts << chip->property("text").toString();
        return texts;
    }

    QStringList cardIds() const
    {
        QStringList ids;
        for (QQuickItem *card : m_view.shown(QStringLiteral("mediaCardV"), m_view.one(QStringLiteral("resultGrid"))))
            ids << card->property("media").value<EmbyItem>().Id.value_or(QString());
        return ids;
    }

    void submit(const QString &text)
    {
        QQuickItem *field = m_view.one(QStringLiteral("searchField"));
        field->setProperty("text", QString());
        m_view.type(field, text);
        m_view.key(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useEnglish();
        m_prefs = registerPrefs(m_home.path());
        QVERIFY(m_emby.start());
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
        router.reset();
        kvtest::runTask(m_prefs->erase());
        m_emby.clearRequests();
        m_answers.clear();
        m_emby.on("GET", kUserPath + "/Items", [this](const kvtest::RecordedRequest &request) {
            if (queryValue(request, QStringLiteral("SortBy")) == QLatin1String("IsFavoriteOrLiked,Random"))
                return kvtest::FakeResponse::json(kSuggestions);
            return m_answers.value(queryValue(request, QStringLiteral("SearchTerm")),
                                   kvtest::FakeResponse::fixture(QStringLiteral("empty_items.json")));
        });
        storeServers(m_prefs, {serverOf(m_emby)});
        drainSnackbars();
        QVERIFY(m_view.show(m_images.path()));
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    void cleanup()
    {
        QTest::qWait(50);
        router.reset();
        m_view.reset();
        QCoreApplication::processEvents();
    }

    void suggestionChipsOpenTheDetailPage()
    {
        QVERIFY(openPage());
        QTRY_COMPARE(chipTexts(), (QStringList{"Sunny Days", "Night Shift", "Episode suggestion"}));
        QCOMPARE(m_view.one(QStringLiteral("sidebarNav"))->property("selectedIndex").toInt(), 1);
        QCOMPARE(m_view.one(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search movie or tv"));
        QVERIFY(!m_view.visible(QStringLiteral("resultArea")));

        // Every suggestion opens the detail page, an episode too, with the item as "media".
        QList<QQuickItem *> chips = m_view.shown(QStringLiteral("searchText"));
        m_view.click(chips.value(2));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/r3"));
        QCOMPARE(router.current()->argument(QStringLiteral("media")).value<EmbyItem>().Name,
                 std::optional<QString>(QStringLiteral("Episode suggestion")));
    }

    void typingAndEnterShowResults()
    {
        auto *search = openPage();
        QVERIFY(search);
        m_answers.insert(QStringLiteral("harbour"), kvtest::FakeResponse::fixture(QStringLiteral("search.json")));
        submit(QStringLiteral("harbour"));
        QCOMPARE(search->query(), QStringLiteral("harbour"));
        QTRY_COMPARE(cardIds(), (QStringList{"m9", "s9"}));
        QVERIFY(!m_view.visible(QStringLiteral("suggestionArea")));
        QVERIFY(!m_view.one(QStringLiteral("searchField"))->hasActiveFocus());

        // A card opens the item's page.
        m_view.click(m_view.shown(QStringLiteral("mediaCardV"), m_view.one(QStringLiteral("resultGrid"))).value(0));
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/m9"));
    }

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
        QTRY_VERIFY(m_view.visible(shown));
        QCOMPARE(m_view.one(QStringLiteral("message"), m_view.one(shown))->property("text").toString(), message);
        QVERIFY(!m_view.visible(QStringLiteral("resultGrid")));

        // Typing on without submitting keeps the message.
        m_view.type(m_view.one(QStringLiteral("searchField")), QStringLiteral("q"));
        QTest::qWait(50);
        QVERIFY(m_view.visible(shown));
    }

    void clearShowsSuggestionsAndKeepsResults()
    {
        auto *search = openPage();
        QVERIFY(search);
        m_answers.insert(QStringLiteral("harbour"), kvtest::FakeResponse::fixture(QStringLiteral("search.json")));
        submit(QStringLiteral("harbour"));
        QTRY_COMPARE(cardIds().size(), 2);

        m_view.click(m_view.one(QStringLiteral("clearButton")));
        QTRY_VERIFY(m_view.visible(QStringLiteral("suggestionArea")));
        QCOMPARE(m_view.one(QStringLiteral("searchField"))->property("text").toString(), QString());
        QVERIFY(search->query().isEmpty());
        QCOMPARE(EmbySearchStates::toString(search->searchState()), QStringLiteral("EmbySearchState.result"));

        // Typing again shows the earlier results until the next search.
        m_emby.clearRequests();
        m_view.type(m_view.one(QStringLiteral("searchField")), QStringLiteral("x"));
        QTRY_COMPARE(cardIds(), (QStringList{"m9", "s9"}));
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    void submittingAnEmptyFieldShowsSuggestionsAsCardsLater()
    {
        auto *search = openPage();
        QVERIFY(search);
        QQuickItem *field = m_view.one(QStringLiteral("searchField"));
        QVERIFY(m_view.click(field));
        m_emby.clearRequests();
        m_view.key(Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
        QCOMPARE(EmbySearchStates::toString(search->searchState()), QStringLiteral("EmbySearchState.idle"));
        m_view.type(field, QStringLiteral("a"));
        QTRY_COMPARE(cardIds(), (QStringList{"r1", "r2", "r3"}));
    }

    void sideNavigationReplacesThePage()
    {
        QVERIFY(openPage());
        const int depth = router.depth();
        m_view.click(m_view.one(QStringLiteral("navFavorite")));
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/emby-favorite"));
        QCOMPARE(router.depth(), depth);
    }
};

QTEST_MAIN(TestEmbySearchView)
#include "tst_emby_search_view.moc"
