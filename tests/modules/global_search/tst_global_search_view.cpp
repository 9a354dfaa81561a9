// The search across servers on the real router, headless, against two fake Emby servers:
// typing and Enter, the header's count and searching text, the server choice dialog, the
// result filter, a card tap that makes its server current, and the no-result message.
#include "browse_test_support.h"
#include "../../fixtures/accessible.h"
#include "screen_test.h"

#include "bindings/global_search_binding.h"
#include "controllers/global_search_controller.h"
#include "i18n/translations.h"
#include "router/page_controller.h"

using namespace browsetest;

namespace {

kvtest::FakeResponse resultsOf(const QByteArray &name, int delayMs = 0)
{
    // The server's name is part of each id, so a card can be traced to the server it came from.
    auto response = kvtest::FakeResponse::json(
        "{\"Items\":[{\"Name\":\"" + name + " one\",\"Id\":\"" + name + "-1\",\"Type\":\"Movie\"},"
        "{\"Name\":\"" + name + " two\",\"Id\":\"" + name + "-2\",\"Type\":\"Series\"}],\"TotalRecordCount\":2}");
    response.delayMs = delayMs;
    return response;
}

} // namespace

// Builds on the screen fixture, which supplies the window, the router, the preferences and the
// first fake server. Tests act through clicks and keys and mostly poll with the QTRY macros, since
// results and dialogs arrive through the event loop.
class TestGlobalSearchView : public kvtest::ScreenTest
{
    Q_OBJECT

    // The second server beside the screens' own (m_emby, server A).
    kvtest::FakeEmbyServer m_embyB;

    // Both are built from running fakes, so they are valid only after initTestCase() has started
    // them.
    Server serverA() const { return serverOf(m_emby, QStringLiteral("A")); }
    Server serverB() const { return serverOf(m_embyB, QStringLiteral("B")); }

    // Unlike a test of the controller alone, this needs the QML page as well, so a route without a
    // page item also gives null.
    GlobalSearchController *openPage()
    {
        if (!router.toNamed(QStringLiteral("/global-search")) || !router.current()->page())
            return nullptr;
        return kv::findPageController<GlobalSearchController>(*router.current());
    }

    // Reads the cards that are really in the grid, not the controller's list. They are sorted
    // because the order of the items found need not be that of the grid, so a comparison tells
    // which cards exist, not where they stand.
    QStringList cardIds() const
    {
        QStringList ids;
        for (QQuickItem *card : ui.all(QStringLiteral("mediaCardS")))
            ids << card->property("media").value<EmbyItem>().Id.value_or(QString());
        ids.sort();
        return ids;
    }

    // Meant for items known to exist: the result of the lookup is used without a null check.
    QString text(const QString &name) const { return ui.one(name)->property("text").toString(); }

    // Enter starts the search, and the function returns without waiting for results, so callers
    // poll for what they expect.
    void submit(const QString &value)
    {
        ui.type(ui.one(QStringLiteral("searchField")), value);
        ui.key(Qt::Key_Return);
    }

    // The rows of the open dialog, by remark.
    QQuickItem *dialogRow(const QString &remark) const
    {
        for (QQuickItem *row : ui.all(QStringLiteral("serverCheckRow"))) {
            if (row->property("remark").toString() == remark)
                return row;
        }
        // Without a matching row the result is null, so callers check it before they click.
        return nullptr;
    }

    // The remarks and addresses of the open dialog that are cut with an ellipsis; empty when
    // every one reads in full.
    QStringList cutTexts() const
    {
        QStringList cut;
        const QList<QQuickItem *> rows = ui.all(QStringLiteral("serverCheckRow"));
        // Without this entry, a dialog whose rows are not there yet would pass as one with nothing
        // cut. The placeholder makes the comparison fail, so QTRY_COMPARE tries again.
        if (rows.isEmpty())
            return {QStringLiteral("(no rows)")};
        for (QQuickItem *row : rows) {
            for (const QString &name : {QStringLiteral("remark"), QStringLiteral("address")}) {
                // Looked up inside its row, because every row has labels with the same two names.
                QQuickItem *label = ui.one(name, row);
                // A missing label counts as a failure too and is listed by its object name, a cut
                // one by its full text.
                if (!label || label->property("truncated").toBool())
                    cut << (label ? label->property("text").toString() : name);
            }
        }
        return cut;
    }

private slots:
    void initTestCase()
    {
        // Switched on before the screens start, because the tests find controls by their
        // accessible names and roles.
        kvtest::activateAccessibility();
        QVERIFY(startScreens());
        QVERIFY(m_embyB.start());
        // The search page is the real QML view here, without a transition to wait for. The detail
        // route is a stub: a tap only has to arrive there.
        router.setRoutes({stubRoute(QStringLiteral("/home")),
                          {QStringLiteral("/global-search"), std::make_shared<GlobalSearchBinding>(),
                           modulePage(QStringLiteral("global_search"), QStringLiteral("global_search_view.qml")),
                           kv::Transition::None, {}},
                          stubRoute(QStringLiteral("/emby-media-detail/:id"))});
    }

    void init()
    {
        resetScreens();
        // The second server belongs to this class, not to the fixture, so its request log is
        // cleared here.
        m_embyB.clearRequests();
        m_emby.on("GET", kUserPath + "/Items", resultsOf("A"));
        // B answers 300 ms late, so the screen with A's results in and B still pending lasts long
        // enough to be checked.
        m_embyB.on("GET", kUserPath + "/Items", resultsOf("B", 300));
        storeServers(m_prefs, {serverA(), serverB()});
        // Comes last, when the answers and the saved servers are in place.
        QVERIFY(openScreens());
    }

    void cleanup() { closeScreens(); }

    void resultsArriveServerByServer()
    {
        auto *search = openPage();
        QVERIFY(search);
        QCOMPARE(ui.one(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search movie or tv"));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("0 Items"));
        submit(QStringLiteral("harbour"));

        // A is in, B still searched: its name and a spinner in place of the filter.
        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2"}));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("2 Items"));
        QVERIFY(ui.visible(QStringLiteral("searchingText")));
        // The text names the server that answered last, so it reads Emby A while B is being
        // searched.
        QCOMPARE(text(QStringLiteral("searchingText")), QStringLiteral("Search in Emby A"));
        QVERIFY(!ui.visible(QStringLiteral("filterButton")));

        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2", "B-1", "B-2"}));
        // Polled on its own, because the cards of B can show before the search has ended and the
        // filter button returns. Once the button is there, the checks below need no waiting.
        QTRY_VERIFY(ui.visible(QStringLiteral("filterButton")));
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("4 Items"));
        QVERIFY(!ui.visible(QStringLiteral("searchingText")));
        QVERIFY(!ui.visible(QStringLiteral("noResult")));
        // Each card names its server.
        QQuickItem *card = ui.all(QStringLiteral("mediaCardS")).value(0);
        QCOMPARE(card->property("media").value<EmbyItem>().ServerName.has_value(), true);
    }

    // The page with results, and both server dialogs a hand opens by the names their
    // buttons have: every control has a name, the dialogs' rows those of their servers.
    void everyControlHasAName()
    {
        auto *search = openPage();
        QVERIFY(search);
        QQuickItem *window = ui.window()->contentItem();
        // The field's accessible name is the same text as its placeholder. It is found by that
        // name rather than through submit(), as a screen reader would find it.
        QQuickItem *field = kvtest::findAccessible(window, kv::tr(QStringLiteral("Search_movie_or_tv")), QAccessible::EditableText);
        QVERIFY(field);
        ui.type(field, QStringLiteral("x"));
        ui.key(Qt::Key_Return);
        QTRY_COMPARE(APIStates::toString(search->apiState()), QStringLiteral("APIState.success"));
        QTRY_COMPARE(cardIds().size(), 4);
        // The message lists the unnamed controls, one per line, so a failure tells which ones to
        // fix.
        QTRY_VERIFY2(kvtest::unnamedControls(window).isEmpty(), qPrintable(kvtest::unnamedControls(window).join(u'\n')));
        QVERIFY(kvtest::findAccessible(window, kv::tr(QStringLiteral("Back")), QAccessible::Button));

        // Each pair is the translation key of the button and the object name of the dialog it
        // opens.
        for (const auto &[opener, dialogName] :
             {std::pair{"Filter", "serverFilterDialog"}, std::pair{"Select_server", "serverChoiceDialog"}}) {
            QQuickItem *button = kvtest::findAccessible(window, kv::tr(QString::fromLatin1(opener)), QAccessible::Button);
            QVERIFY2(button, opener);
            QVERIFY(ui.click(button));
            QTRY_VERIFY(kv::Overlays::instance().dialogOpen());
            QQuickItem *dialog = nullptr;
            // The dialog appears some time after the click, so the pointer is assigned inside the
            // polled condition and is set once the wait succeeds.
            QTRY_VERIFY((dialog = ui.one(QString::fromLatin1(dialogName))) && kvtest::shown(dialog));
            // The first row is waited for; once B is listed, A is expected without a further wait.
            QTRY_VERIFY(kvtest::findAccessible(dialog, QStringLiteral("B"), QAccessible::ListItem));
            QVERIFY(kvtest::findAccessible(dialog, QStringLiteral("A"), QAccessible::ListItem));
            QTRY_VERIFY2(kvtest::unnamedControls(dialog).isEmpty(), qPrintable(kvtest::unnamedControls(dialog).join(u'\n')));
            QVERIFY(ui.key(Qt::Key_Escape));
            // The dialog must be gone before the next round, or it would lie over the button to be
            // clicked.
            QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());
        }
    }

    void theFilterNarrowsTheGridNotTheCount()
    {
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("x"));
        QTRY_COMPARE(APIStates::toString(search->apiState()), QStringLiteral("APIState.success"));
        QTRY_VERIFY(ui.visible(QStringLiteral("filterButton")));
        ui.click(kvtest::findAccessible(ui.window()->contentItem(), kv::tr(QStringLiteral("Filter")), QAccessible::Button));
        QTRY_VERIFY(ui.visible(QStringLiteral("serverFilterDialog")));
        // Polled until the rows exist and have their final width; an empty list means that remarks
        // and addresses can be read in full.
        QTRY_COMPARE(cutTexts(), QStringList());
        QCOMPARE(text(QStringLiteral("dialogTitle")), QStringLiteral("Select server"));
        QQuickItem *rowB = dialogRow(QStringLiteral("B"));
        QVERIFY(rowB);
        QCOMPARE(ui.one(QStringLiteral("address"), rowB)->property("text").toString(),
                 QStringLiteral("http://127.0.0.1:%1").arg(m_embyB.port()));
        QVERIFY(rowB->property("ticked").toBool());
        ui.click(rowB);
        // The tick is waited for first, then the grid, which follows from the changed filter.
        QTRY_VERIFY(!rowB->property("ticked").toBool());
        QTRY_COMPARE(cardIds(), (QStringList{"A-1", "A-2"}));
        // The count is that of all results found, 2 + 2 = 4, although only two cards are left.
        QCOMPARE(text(QStringLiteral("countText")), QStringLiteral("4 Items"));
        // The same row item is clicked again, so a tick has to change the row in place; a rebuilt
        // list would leave this pointer dangling.
        ui.click(rowB);
        QTRY_COMPARE(cardIds().size(), 4);
    }

    void theServerChoiceLimitsTheSearch()
    {
        auto *search = openPage();
        QVERIFY(search);
        ui.click(kvtest::findAccessible(ui.window()->contentItem(), kv::tr(QStringLiteral("Select_server")), QAccessible::Button));
        QTRY_VERIFY(ui.visible(QStringLiteral("serverChoiceDialog")));
        QTRY_COMPARE(cutTexts(), QStringList());
        QQuickItem *rowA = dialogRow(QStringLiteral("A"));
        QVERIFY(rowA);
        QVERIFY(rowA->property("ticked").toBool());
        ui.click(rowA);
        // Index 0, server A, is gone, and only B at index 1 is left to search.
        QTRY_COMPARE(search->selectedServerIndexes(), QList<int>{1});
        QVERIFY(!rowA->property("ticked").toBool());
        // The open dialog would take the typing meant for the search field.
        QVERIFY(ui.key(Qt::Key_Escape));
        QTRY_VERIFY(!kv::Overlays::instance().dialogOpen());

        submit(QStringLiteral("y"));
        QTRY_COMPARE(APIStates::toString(search->apiState()), QStringLiteral("APIState.success"));
        QTRY_COMPARE(cardIds(), (QStringList{"B-1", "B-2"}));
        // A was not asked at all, so its cards are missing because of the choice and not because
        // of a filter.
        QCOMPARE(m_emby.requestsTo(kUserPath + "/Items").size(), 0);
    }

    void aCardMakesItsServerCurrentAndOpensTheDetailPage()
    {
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("z"));
        QTRY_COMPARE(cardIds().size(), 4);
        QQuickItem *ofB = nullptr;
        // The card is picked by its id, as its place among the items found is not fixed.
        for (QQuickItem *card : ui.all(QStringLiteral("mediaCardS"))) {
            if (card->property("media").value<EmbyItem>().Id == QStringLiteral("B-2"))
                ofB = card;
        }
        QVERIFY(ofB);
        ui.click(ofB);
        QTRY_COMPARE(router.current()->path(), QStringLiteral("/emby-media-detail/B-2"));
        // Not polled: by the time the detail page is open, B must already be the current server,
        // since that page works with the current one.
        QCOMPARE(m_prefs->selected(), serverB().serverKey.value());
        // The item travels with the route and still carries the key of its server.
        QCOMPARE(router.current()->argument(QStringLiteral("media")).value<EmbyItem>().ServerRemark, serverB().serverKey);
    }

    void noResultAnywhere()
    {
        // Both servers fail with an error status rather than an empty list, the harder case for
        // the message expected below.
        for (auto *fake : {&m_emby, &m_embyB})
            fake->on("GET", kUserPath + "/Items", kvtest::FakeResponse::empty(500));
        auto *search = openPage();
        QVERIFY(search);
        submit(QStringLiteral("nothing"));
        QTRY_VERIFY(ui.visible(QStringLiteral("noResult")));
        // The message is looked up inside the noResult item, so the same name elsewhere on the
        // page cannot match.
        QCOMPARE(ui.one(QStringLiteral("message"), ui.one(QStringLiteral("noResult")))->property("text").toString(),
                 QStringLiteral("No search result"));
        // Failed servers are skipped, so the page shows an empty result and not the failure view.
        QVERIFY(!ui.visible(QStringLiteral("failure")));
    }

    void backArrowClosesThePage()
    {
        QVERIFY(openPage());
        ui.click(kvtest::findAccessible(ui.window()->contentItem(), kv::tr(QStringLiteral("Back")), QAccessible::Button));
        // Closing the page uncovers the home route beneath it.
        QTRY_COMPARE(router.currentRouteName(), QStringLiteral("/home"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestGlobalSearchView)
#include "tst_global_search_view.moc"
