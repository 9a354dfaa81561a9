// The media parts loaded headless: the cards' tap routes and the remove dialog, the hover
// arrows of both wrappers, the rows' "more", the play button's tap and long press, the sort
// button, the server logo's taps, the empty state, the loading layer, the skeletons and the
// paging states.
#include "view_fixture.h"
#include "view_test_support.h"

#include "components/models/paged_list_model.h"

#include "generated/translations.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"
#include "overlay/overlays.h"
#include "router/router.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QStyleHints>

namespace {

// Opening a route must not set up a controller, as the views under test come from harness files
// and not from the router.
class NoBinding : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override {}
};

// The router serves as a record of where a tap led. Its page address is not what gets loaded here;
// open() loads the QML.
kv::RouteDef route(const char *name)
{
    return {QString::fromLatin1(name), std::make_shared<NoBinding>(), QUrl(QStringLiteral("qrc:/none.qml")),
            kv::Transition::None, {}};
}

// Builds the path from the KAVUL_SOURCE_DIR environment variable, which must be set for the test
// run. Without it the path would start at "/tests" and miss the source tree.
QUrl harness(const QString &name)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR") + QStringLiteral("/tests/components/media/qml/")
                               + name);
}

// The name contains the id, so two items of a test differ in their visible text as well.
EmbyItem item(const QString &id, const QString &type)
{
    EmbyItem i;
    i.Id = id;
    i.Type = type;
    i.Name = QStringLiteral("Name of ") + id;
    return i;
}

// The ids run from e0 to e(n-1), so an id tells the position in the list. positionedRow() relies
// on this when it expects e3 for the fourth card.
QVariantList episodes(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << QVariant::fromValue(item(QStringLiteral("e%1").arg(i), QStringLiteral("Episode")));
    return list;
}

} // namespace

// Each test loads its own view, while the router and overlays are shared by the whole process.
// init() resets the router and cleanup() drops the view.
class TestMediaViews : public QObject
{
    Q_OBJECT

    kv::Router &router = kv::Router::instance();
    // Owns the window and its items. Pointers obtained from the find helpers end with it, so they
    // must not be kept across open() or cleanup().
    std::unique_ptr<comptest::ViewFixture> m_view;

    QQuickItem *find(const QString &name) const { return m_view->find(name); }
    // Delegates and popup contents are found through the visual tree.
    QQuickItem *anywhere(const QString &name) const
    {
        // Takes the first match, so a name that repeats in a list's delegates yields just one of
        // them. The result is null when nothing matches, which lets callers retry until a popup is
        // built.
        const auto found = kvtest::findAll(m_view->view->contentItem(), name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Looks below a named item, which is needed where several instances in one harness have parts
    // of the same name. The parent must exist, since it is used without a check.
    QQuickItem *inside(const QString &parent, const QString &name) const
    {
        return find(parent)->findChild<QQuickItem *>(name);
    }
    QString current() const { return router.current() ? router.current()->routeName() : QString(); }

    // Replaces the view of an earlier call. The properties are handed to the fixture together with
    // the file, so a harness gets its items as part of loading.
    void open(const QString &file, const QVariantMap &properties = {})
    {
        m_view = std::make_unique<comptest::ViewFixture>();
        QVERIFY(m_view->load(harness(file), properties));
    }

    // The default argument is evaluated where the helper is called, so the location passed on is
    // the line in the test and not this one.
    bool click(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        return m_view->click(item, at);
    }
    // Presses, holds and releases at the item's centre. With a hold interval of 800 ms the wait is
    // 2 * 800 + 500 = 2100 ms. If the press fails, nothing is released.
    bool longPress(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        if (!kvtest::press(m_view->view.get(), item, at))
            return false;
        // Well past the hold interval, so a slow machine still sees a long press.
        QTest::qWait(2 * QGuiApplication::styleHints()->mousePressAndHoldInterval() + 500);
        return kvtest::release(m_view->view.get(), m_view->centreOf(item), -1, at);
    }
    bool hover(QQuickItem *item, const std::source_location at = std::source_location::current())
    {
        return kvtest::hover(m_view->view.get(), item, at);
    }
    // isVisible() takes the ancestors into account, so a part inside a hidden parent counts as not
    // shown. Both names must exist.
    bool shown(const QString &parent, const QString &name) const { return inside(parent, name)->isVisible(); }

private slots:
    // The button and dialog texts are compared in English, so the locale does not follow the
    // machine's.
    void initTestCase()
    {
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        tr.setFallbackLocale(QStringLiteral("en_US"));
        tr.setLocale(QStringLiteral("en_US"));
        router.setRoutes({route("/home"), route("/emby-media-detail/:id"), route("/emby-episode-detail"),
                          route("/player"), route("/fvp-player"), route("/emby-library")});
    }

    // Leaves "/home" as the one open route, so a depth of 2 in the tests means that exactly one
    // page was opened.
    void init()
    {
        router.reset();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
    }

    // Also runs after a failed test, so the view is gone before init() resets the router for the
    // next one.
    void cleanup() { m_view.reset(); }

    // ---- cards ----

    void cardTaps()
    {
        EmbyItem film = item(QStringLiteral("m1"), QStringLiteral("Movie"));
        EmbyItem episode = item(QStringLiteral("e1"), QStringLiteral("Episode"));
        open(QStringLiteral("cards.qml"), {{"film", QVariant::fromValue(film)}, {"episode", QVariant::fromValue(episode)}});

        click(find(QStringLiteral("filmV")));
        QCOMPARE(current(), QStringLiteral("/emby-media-detail/:id"));
        QCOMPARE(router.current()->parameter(QStringLiteral("id")), QStringLiteral("m1"));
        // The complete item must reach the page, not just its id, so the page can show it from the
        // argument.
        QCOMPARE(router.current()->argument(QStringLiteral("media")).value<EmbyItem>(), film);

        click(find(QStringLiteral("episodeV")));
        QCOMPARE(current(), QStringLiteral("/emby-episode-detail"));
        QCOMPARE(router.depth(), 3);

        // Starts the depth count again at 1. The view stays loaded, so what its root collects in
        // "tapped" goes on growing.
        router.reset();
        QVERIFY(router.toNamed(QStringLiteral("/home")));
        click(find(QStringLiteral("filmS")));
        // The search card reports the item together with its row, and it opens the media page as
        // well.
        QCOMPARE(m_view->root()->property("tapped").toStringList(), QStringList{"S m1 at 1"});
        QCOMPARE(current(), QStringLiteral("/emby-media-detail/:id"));

        // This card has a handler for taps, so the tap is reported and the stack stays at "/home"
        // plus the film page.
        click(find(QStringLiteral("episodeHWithTap")));
        QCOMPARE(m_view->root()->property("tapped").toStringList(), (QStringList{"S m1 at 1", "H e1"}));
        QCOMPARE(router.depth(), 2); // the episode page's own handler; nothing opened

        click(find(QStringLiteral("episodeH")));
        QCOMPARE(current(), QStringLiteral("/emby-episode-detail"));
        click(find(QStringLiteral("episodeH")));
        QCOMPARE(router.depth(), 3); // already on top
    }

    // A card under the pointer shows it: its picture is veiled while hovered, and clear
    // again when the pointer leaves.
    void cardsShowTheHover_data()
    {
        // The values are object names in cards.qml, one for each kind of card.
        QTest::addColumn<QString>("card");
        QTest::newRow("portrait") << "filmV";
        QTest::newRow("search result") << "filmS";
        QTest::newRow("landscape") << "episodeH";
    }
    void cardsShowTheHover()
    {
        QFETCH(QString, card);
        open(QStringLiteral("cards.qml"), {{"film", QVariant::fromValue(item(QStringLiteral("m1"), QStringLiteral("Movie")))},
                                           {"episode", QVariant::fromValue(item(QStringLiteral("e1"), QStringLiteral("Episode")))}});
        QQuickWindow *window = m_view->view.get();
        QQuickItem *image = inside(card, QStringLiteral("imageArea"));
        QVERIFY(image);
        // Grabs the window and cuts out the card's picture. Item coordinates are logical and the
        // grab is in device pixels, so both corner and size are scaled: at a ratio of 2, a box at
        // (10, 20) starts at pixel (20, 40).
        const auto imageShot = [&] {
            QQuickTest::qWaitForPolish(window);
            const QImage shot = window->grabWindow();
            const QRectF box = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
            return shot.copy(QRectF(box.topLeft() * shot.devicePixelRatio(), box.size() * shot.devicePixelRatio()).toRect());
        };
        const auto centre = [](const QImage &shot) { return QColor(shot.pixel(shot.width() / 2, shot.height() / 2)); };
        // The pointer is parked in the far corner first, so the reference picture is taken with no
        // card hovered.
        QVERIFY(kvtest::move(window, QPoint(window->width() - 2, window->height() - 2)));
        const QImage away = imageShot();
        QVERIFY(hover(find(card)));
        // Retried because the veil need not be there in the first frame after the pointer arrives.
        QTRY_VERIFY(centre(imageShot()) != centre(away));
        const QColor a = centre(away), b = centre(imageShot());
        // Sums the difference over the three channels, so a mere rounding difference does not
        // pass. A grey going from 255 to 248 gives 3 * 7 = 21 and is enough, while 249 gives 18
        // and is not.
        QVERIFY2(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >= 20,
                 qPrintable(QStringLiteral("%1 hovered, %2 not").arg(b.name(), a.name())));
        QVERIFY(kvtest::move(window, QPoint(window->width() - 2, window->height() - 2)));
        // Compares the whole picture with the first one, not just its centre, so a remnant of the
        // veil anywhere in it fails the test.
        QTRY_COMPARE(imageShot(), away);
    }

    void removeFromContinue()
    {
        EmbyItem film = item(QStringLiteral("m1"), QStringLiteral("Movie"));
        EmbyItem episode = item(QStringLiteral("e1"), QStringLiteral("Episode"));
        open(QStringLiteral("cards.qml"), {{"film", QVariant::fromValue(film)}, {"episode", QVariant::fromValue(episode)}});
        auto &overlays = kv::Overlays::instance();

        // A card without actions must ignore a long press. The short wait gives a dialog that
        // opens late the time to show up.
        longPress(find(QStringLiteral("noActions")));
        QTest::qWait(50);
        QVERIFY(!overlays.dialogOpen());

        longPress(find(QStringLiteral("continueCard")));
        QTRY_VERIFY(overlays.dialogOpen());
        QQuickItem *question = nullptr;
        // The dialog counts as open before its content can be relied on, so the lookup itself is
        // repeated. It goes through the visual tree because the popup is not part of the card.
        QTRY_VERIFY((question = anywhere(QStringLiteral("question"))));
        QCOMPARE(question->property("text").toString(), QStringLiteral("Remove from continue play"));
        QCOMPARE(question->width(), 156.0); // half the card
        // "No" closes the dialog and leaves the list of removed items empty.
        click(anywhere(QStringLiteral("noButton")));
        QTRY_VERIFY(!overlays.dialogOpen());
        QCOMPARE(m_view->root()->property("removed").toStringList(), QStringList());

        longPress(find(QStringLiteral("continueCard")));
        QTRY_VERIFY(overlays.dialogOpen());
        QQuickItem *yes = nullptr;
        // Existing is not enough here: the button must also be visible before a click can land on
        // it.
        QTRY_VERIFY((yes = anywhere(QStringLiteral("yesButton"))) && yes->isVisible());
        click(yes);
        QTRY_VERIFY(!overlays.dialogOpen());
        // The removal is reported after the dialog closes, so the list is polled and not read
        // once.
        QTRY_COMPARE(m_view->root()->property("removed").toStringList(), QStringList{"e1"});

        // Without a live home controller "Yes" only closes the dialog.
        longPress(find(QStringLiteral("noController")));
        QTRY_VERIFY(overlays.dialogOpen());
        // Answers the dialog directly with "yes" instead of through its button. The list below
        // must still hold just the earlier e1.
        overlays.closeDialog(true);
        QTRY_VERIFY(!overlays.dialogOpen());
        QCOMPARE(m_view->root()->property("removed").toStringList(), QStringList{"e1"});
        QCOMPARE(router.depth(), 1); // long presses open no page
        // The dialogs' answers reach the page through posted events; let them land before the
        // view goes.
        QTest::qWait(100);
    }

    // ---- wrappers and rows ----

    void scrollableWrapperArrows()
    {
        open(QStringLiteral("rows.qml"), {{"items", episodes(10)}, {"single", episodes(1)}});
        QQuickItem *list = find(QStringLiteral("longList"));

        // The content of this wrapper fits, so hovering it must show neither arrow.
        hover(find(QStringLiteral("shortWrapper")));
        QVERIFY(!shown(QStringLiteral("shortWrapper"), QStringLiteral("leftArrow")));
        QVERIFY(!shown(QStringLiteral("shortWrapper"), QStringLiteral("rightArrow")));

        hover(find(QStringLiteral("longWrapper")));
        QTRY_VERIFY(shown(QStringLiteral("longWrapper"), QStringLiteral("rightArrow")));
        // At the start there is nothing to the left, so just the right arrow appears.
        QVERIFY(!shown(QStringLiteral("longWrapper"), QStringLiteral("leftArrow")));

        click(inside(QStringLiteral("longWrapper"), QStringLiteral("rightArrow")));
        // One press moves the list by 300, and the left arrow appears as soon as there is
        // something to go back to.
        QTRY_COMPARE(list->property("contentX").toReal(), 300.0);
        QVERIFY(shown(QStringLiteral("longWrapper"), QStringLiteral("leftArrow")));

        // 100 before the end, a press lands exactly on the end and hides the right arrow.
        list->setProperty("contentX", 1300);
        click(inside(QStringLiteral("longWrapper"), QStringLiteral("rightArrow")));
        QTRY_COMPARE(list->property("contentX").toReal(), 1400.0);
        QTRY_VERIFY(!shown(QStringLiteral("longWrapper"), QStringLiteral("rightArrow")));

        // From 100, a step of 300 would lead to -200. The move stops at 0, and the left arrow
        // goes.
        list->setProperty("contentX", 100);
        click(inside(QStringLiteral("longWrapper"), QStringLiteral("leftArrow")));
        QTRY_COMPARE(list->property("contentX").toReal(), 0.0);
        QTRY_VERIFY(!shown(QStringLiteral("longWrapper"), QStringLiteral("leftArrow")));

        // Leaving hides both.
        QVERIFY(kvtest::move(m_view->view.get(), QPoint(1270, 710)));
        QTRY_VERIFY(!shown(QStringLiteral("longWrapper"), QStringLiteral("rightArrow")));
    }

    // This row moves card by card, not by a fixed distance, and reports the index it moves to.
    void positionedRow()
    {
        open(QStringLiteral("rows.qml"), {{"items", episodes(10)}, {"single", episodes(1)}});
        QQuickItem *row = find(QStringLiteral("positioned"));
        QQuickItem *list = row->findChild<QQuickItem *>(QStringLiteral("list"));
        const QString wrapper = QStringLiteral("positioned");

        // Opened at the fourth card, highlighted, standing at the leading edge.
        QCOMPARE(row->property("cardWidth").toReal(), 312.0);
        QStringList highlighted;
        // Collects whatever delegates exist and compares the whole list, so a second highlighted
        // card would fail as much as a missing one.
        for (auto *card : kvtest::findAll(list, QStringLiteral("mediaCardH"))) {
            if (card->property("highlighted").toBool())
                highlighted << card->property("media").value<EmbyItem>().Id.value();
        }
        QCOMPARE(highlighted, QStringList{"e3"});
        // The card under the row's leading edge (12 in, past the list's start margin).
        const auto leadingIndex = [&] {
            const QPointF at = list->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF(14, 10));
            int index = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, at.x()),
                                      Q_ARG(qreal, at.y()));
            return index;
        };
        QCOMPARE(leadingIndex(), 3);

        hover(row);
        QTRY_VERIFY(inside(wrapper, QStringLiteral("leftArrow"))->isVisible());
        QVERIFY(inside(wrapper, QStringLiteral("rightArrow"))->isVisible());

        click(inside(wrapper, QStringLiteral("leftArrow")));
        // The index is reported at the press, while the list may still be scrolling, so the card
        // at the edge is polled afterwards.
        QCOMPARE(m_view->root()->property("reported").toList(), QVariantList{2});
        QTRY_COMPARE(leadingIndex(), 2);

        // Two more presses go from 2 to 1 and then to 0, where the left arrow disappears.
        click(inside(wrapper, QStringLiteral("leftArrow")));
        click(inside(wrapper, QStringLiteral("leftArrow")));
        QTRY_VERIFY(!inside(wrapper, QStringLiteral("leftArrow"))->isVisible());
        // At 0 the index stays and is still reported.
        QMetaObject::invokeMethod(row->findChild<QQuickItem *>(QStringLiteral("wrapper")), "moveLeft");
        QCOMPARE(m_view->root()->property("reported").toList(), (QVariantList{2, 1, 0, 0}));
        QVERIFY(inside(wrapper, QStringLiteral("rightArrow"))->isVisible());
    }

    // With one card there is no next index, so pressing right reports 0 again. The arrow stays,
    // unlike in the scrolling wrapper, which hides it at the end.
    void singleItemPositionedRow()
    {
        open(QStringLiteral("rows.qml"), {{"items", episodes(10)}, {"single", episodes(1)}});
        QQuickItem *row = find(QStringLiteral("singlePositioned"));
        hover(row);
        QQuickItem *right = row->findChild<QQuickItem *>(QStringLiteral("rightArrow"));
        QTRY_VERIFY(right->isVisible());
        click(right);
        QCOMPARE(m_view->root()->property("reported").toList(), QVariantList{0});
        QVERIFY(right->isVisible());
    }

    void portraitRowMore()
    {
        QVariantList films;
        EmbyItem film = item(QStringLiteral("m1"), QStringLiteral("Movie"));
        films << QVariant::fromValue(film);
        open(QStringLiteral("rows.qml"), {{"items", films}, {"single", episodes(1)}});
        QCOMPARE(find(QStringLiteral("portraitRow"))->property("cardWidth").toReal(), 120.0);
        // The picture's height follows from the width at a ratio of 0.65: 120 / 0.65 is about
        // 184.6.
        QCOMPARE(find(QStringLiteral("portraitRow"))->property("imageHeight").toReal(), 120 / 0.65);

        click(inside(QStringLiteral("portraitRow"), QStringLiteral("moreButton")));
        QCOMPARE(current(), QStringLiteral("/emby-library"));
        // The library page gets its query as route parameters. The empty filter is passed along
        // too and not left out.
        const QVariantMap expected{{"parentId", "lib-films"}, {"title", "Films"}, {"filter", ""}, {"type", "Movie"}};
        QCOMPARE(router.current()->parameters(), expected);

        // A row with its own handler for "more" calls that and opens no page, so the depth stays
        // at 2.
        click(inside(QStringLiteral("portraitRowWithMore"), QStringLiteral("moreButton")));
        QCOMPARE(m_view->root()->property("moreCalls").toInt(), 1);
        QCOMPARE(router.depth(), 2);
    }

    // ---- buttons ----

    void playButton_data()
    {
        // The button names come from buttons.qml, where one button has libmpv switched on and the
        // other has it off.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QString>("route");

        QTest::newRow("libmpv on, tap") << "playMpv" << false << "/player";
        QTest::newRow("libmpv on, long press") << "playMpv" << true << "/fvp-player";
        QTest::newRow("libmpv off, tap") << "playSecond" << false << "/fvp-player";
        QTest::newRow("libmpv off, long press") << "playSecond" << true << "/fvp-player";
    }

    void playButton()
    {
        QFETCH(QString, button);
        QFETCH(bool, longPress);
        QFETCH(QString, route);

        // The two records get different rates, 1.5 and 2.0, so they differ from each other in
        // value as well as in type.
        PlaySetting play = PlaySetting::defaults().copyWith({.playRate = 1.5});
        MpvSetting mpv = MpvSetting::defaults().copyWith({.playRate = 2.0});
        // The page's copies, as a detail controller holds them.
        PlaySettingObject playObject;
        playObject.setRecord(play);
        MpvSettingObject mpvObject;
        mpvObject.setRecord(mpv);
        open(QStringLiteral("buttons.qml"), {{"film", QVariant::fromValue(item(QStringLiteral("m1"), QStringLiteral("Movie")))},
                                             {"playSetting", QVariant::fromValue(&playObject)},
                                             {"mpvSetting", QVariant::fromValue(&mpvObject)}});
        QCOMPARE(inside(button, QStringLiteral("label"))->property("text").toString(), QStringLiteral("Play"));
        // The fetched flag has the same name as the helper, so the helper has to be called through
        // this.
        if (longPress)
            this->longPress(find(button));
        else
            click(find(button));
        QCOMPARE(m_view->root()->property("openings").toList(), QVariantList{1}); // before the route opens
        QCOMPARE(current(), route);
        QCOMPARE(router.depth(), 2);
        const QVariantMap args = router.current()->arguments();
        QCOMPARE(args.size(), 6);
        // Which record travels is decided by the route, so a long press on the libmpv button must
        // send the other player's settings.
        if (route == "/player")
            QCOMPARE(args["playerSetting"].value<MpvSetting>(), mpv);
        else
            QCOMPARE(args["playerSetting"].value<PlaySetting>(), play);
        // Presence is checked first, because looking up a missing key would also give a null
        // value.
        for (const char *absent : {"site", "media", "playBackinfo", "episodes", "onBack"})
            QVERIFY2(args.contains(absent) && args[absent].isNull(), absent);
    }

    void sortButton()
    {
        open(QStringLiteral("buttons.qml"));
        QQuickItem *sort = find(QStringLiteral("sort"));
        // These are code points from the private use area, which an icon font draws as arrows.
        // They are compared as text.
        const QString down = QString(QChar(0xe5db));
        const QString up = QString(QChar(0xe5d8));
        // With no order set by the test the arrow points down, and "Ascending" turns it up.
        QCOMPARE(inside(QStringLiteral("sort"), QStringLiteral("orderArrow"))->property("text").toString(), down);
        m_view->root()->setProperty("order", QStringLiteral("Ascending"));
        QCOMPARE(inside(QStringLiteral("sort"), QStringLiteral("orderArrow"))->property("text").toString(), up);

        // A stored index outside the list shows the first option.
        m_view->root()->setProperty("sortIndex", 70);
        QCOMPARE(inside(QStringLiteral("sort"), QStringLiteral("currentTitle"))->property("text").toString(),
                 QStringLiteral("标题"));
        m_view->root()->setProperty("sortIndex", 1);
        QCOMPARE(inside(QStringLiteral("sort"), QStringLiteral("currentTitle"))->property("text").toString(),
                 QStringLiteral("文件名"));

        click(sort);
        QQuickItem *menuItem = nullptr;
        // The menu's entries are found through the visual tree and may exist while still hidden,
        // so the test waits until they can be clicked.
        QTRY_VERIFY((menuItem = anywhere(QStringLiteral("sortItem1"))) && menuItem->isVisible());
        QCOMPARE(menuItem->height(), 48.0);
        QCOMPARE(kvtest::findAll(menuItem, QStringLiteral("arrow")).value(0)->property("text").toString(), up);
        // The arrow marks the current option alone: it is visible on entry 1 and hidden on entry
        // 2.
        QVERIFY(kvtest::findAll(menuItem, QStringLiteral("arrow")).value(0)->isVisible());
        QVERIFY(!kvtest::findAll(anywhere(QStringLiteral("sortItem2")), QStringLiteral("arrow")).value(0)->isVisible());
        click(menuItem); // the current one again
        QTRY_VERIFY(!menuItem->isVisible());
        click(sort);
        QQuickItem *third = nullptr;
        QTRY_VERIFY((third = anywhere(QStringLiteral("sortItem2"))) && third->isVisible());
        click(third);
        // Picking the option that is already current is reported as well, hence 1 and then 2.
        QCOMPARE(m_view->root()->property("picked").toList(), (QVariantList{1, 2}));
    }

    void serverLogo_data()
    {
        // The second column is the address the logo will try to load. It stays empty for a
        // relative path, which is then treated like no logo.
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<QString>("network");
        QTest::newRow("no logo") << QVariant() << "";
        QTest::newRow("not a web address") << QVariant("assets/logo.png") << "";
        // Port 1 on the local machine keeps the test off the network, and no picture is expected
        // from it.
        QTest::newRow("web address") << QVariant("http://127.0.0.1:1/logo.png") << "http://127.0.0.1:1/logo.png";
    }

    void serverLogo()
    {
        QFETCH(QVariant, logo);
        QFETCH(QString, network);
        Server server;
        if (logo.isValid())
            server.logo = logo.toString();
        open(QStringLiteral("buttons.qml"), {{"server", QVariant::fromValue(server)}});
        QQuickItem *logoItem = find(QStringLiteral("logo"));
        QCOMPARE(logoItem->property("networkLogo").toString(), network);
        // The Emby picture while a web logo loads or after it failed.
        QTRY_VERIFY(inside(QStringLiteral("logo"), QStringLiteral("embyLogo"))->isVisible());

        // A second page is opened so that going back can be seen as a drop in depth from 2 to 1.
        QVERIFY(router.toNamed(QStringLiteral("/emby-library")));
        QVERIFY(kvtest::doubleClick(m_view->view.get(), logoItem));
        // Waits 150 ms past the double-click interval, so a single tap that was wrongly kept
        // pending would have acted by now.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
        QCOMPARE(m_view->root()->property("doubleTaps").toInt(), 1);
        QCOMPARE(router.depth(), 2); // a double tap does not go back

        click(logoItem);
        QCOMPARE(router.depth(), 2); // not before a second tap is ruled out
        // The single tap acts once the interval has run out without a second one, so the depth is
        // polled.
        QTRY_COMPARE(router.depth(), 1);
    }

    // A bundled icon picked in the icon picker is stored as a data address; the app bar
    // shows that picture, as the server list does.
    void serverLogoShowsABundledIcon()
    {
        // Makes a real PNG in memory, so the picture can actually be decoded and no file or
        // network is needed.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        Server server;
        server.logo = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        open(QStringLiteral("buttons.qml"), {{"server", QVariant::fromValue(server)}});
        QQuickItem *logoItem = find(QStringLiteral("logo"));
        // A data address passes as a logo address although it is not a web one, unlike the
        // relative path in the rows above.
        QCOMPARE(logoItem->property("networkLogo").toString(), *server.logo);
        QTRY_VERIFY(inside(QStringLiteral("logo"), QStringLiteral("networkLogo"))->isVisible());
        QVERIFY(!inside(QStringLiteral("logo"), QStringLiteral("embyLogo"))->isVisible());
    }

    void emptyData()
    {
        open(QStringLiteral("buttons.qml"));
        // Gives the back button a page to leave. The refresh button must leave the stack alone, so
        // the depth is checked after each.
        QVERIFY(router.toNamed(QStringLiteral("/emby-library")));
        QCOMPARE(find(QStringLiteral("empty"))->height(), 400.0);
        click(inside(QStringLiteral("empty"), QStringLiteral("refreshButton")));
        QCOMPARE(m_view->root()->property("refreshes").toInt(), 1);
        QCOMPARE(router.depth(), 2);
        click(inside(QStringLiteral("empty"), QStringLiteral("backButton")));
        QCOMPARE(router.depth(), 1);
    }

    // ---- states ----

    void loadingOverlay()
    {
        open(QStringLiteral("states.qml"));
        QQuickItem *layer = inside(QStringLiteral("overlay"), QStringLiteral("loadingLayer"));
        QQuickItem *child = find(QStringLiteral("child"));
        QVERIFY(layer->isVisible());
        // Aims at the child while the layer lies over it. The child's click count must stay at 0,
        // so the layer has to take the input.
        QVERIFY(kvtest::clickCovered(m_view->view.get(), child, layer));
        QCOMPARE(m_view->root()->property("clicks").toInt(), 0);

        // Long enough for the layer to have faded in completely before its opacity is compared
        // with exactly 1.
        QTest::qWait(350);
        QCOMPARE(layer->opacity(), 1.0);
        m_view->root()->setProperty("loading", false);
        // This wait must end within the fade-out: the layer has to be partly transparent by then
        // but not yet hidden. A change to the fade's length has to keep that true.
        QTest::qWait(100);
        QVERIFY(layer->isVisible()); // fading out, still taking the input
        QVERIFY(layer->opacity() < 1.0);
        QVERIFY(kvtest::clickCovered(m_view->view.get(), child, layer));
        QCOMPARE(m_view->root()->property("clicks").toInt(), 0);
        QTRY_VERIFY(!layer->isVisible());
        click(child);
        QCOMPARE(m_view->root()->property("clicks").toInt(), 1);

        // Reversed during a fade; the layer ends gone once the last fade-out is over.
        m_view->root()->setProperty("loading", true);
        // 60 ms is less than the fade-in takes to be relied on, so the layer is sent back out
        // while it is still changing.
        QTest::qWait(60);
        m_view->root()->setProperty("loading", false);
        QVERIFY(layer->isVisible());
        QTRY_VERIFY(!layer->isVisible());
    }

    // The placeholders are counted by object name through the visual tree, so the names in the
    // components are part of what is tested.
    void skeletons()
    {
        open(QStringLiteral("states.qml"));
        QQuickItem *shimmer = find(QStringLiteral("shimmer"));
        QCOMPARE(shimmer->height(), 172.0);
        QCOMPARE(kvtest::findAll(shimmer, QStringLiteral("cardPlaceholder")).size(), 10);
        QCOMPARE(kvtest::findAll(find(QStringLiteral("twoLines")), QStringLiteral("line")).size(), 2);
        QCOMPARE(kvtest::findAll(find(QStringLiteral("threeLines")), QStringLiteral("line")).size(), 3);
    }

    void pagingStates()
    {
        PagedListModel paging;
        int requests = 0;
        paging.setPageRequest([&](int) -> QCoro::Task<PagedListModel::Page> {
            ++requests;
            throw std::runtime_error("fetch data failed");
            // Not reached, but its presence makes the lambda a coroutine. Without it the exception
            // would leave the call itself instead of being stored in the task.
            co_return PagedListModel::Page{};
        });
        // Handed over as a plain QObject pointer, the form in which QML holds an object. The model
        // stays owned by this function.
        open(QStringLiteral("states.qml"), {{"paging", QVariant::fromValue(static_cast<QObject *>(&paging))}});
        // Before a request has been made there is no error, so the text must be hidden.
        QVERIFY(!inside(QStringLiteral("firstPageError"), QStringLiteral("error"))->isVisible());

        paging.requestNextPage();
        QTRY_COMPARE(paging.status(), PagedListModel::FirstPageError);
        QQuickItem *error = inside(QStringLiteral("firstPageError"), QStringLiteral("error"));
        QVERIFY(error->isVisible());
        // The exception's text is shown to the user as it is.
        QCOMPARE(error->property("text").toString(), QStringLiteral("fetch data failed"));

        // Both error views must lead to a new request: the first through its button, the other
        // through a click on the view itself. The counter goes from 1 to 2 and then to 3.
        click(inside(QStringLiteral("firstPageError"), QStringLiteral("tryAgainButton")));
        QTRY_COMPARE(requests, 2);
        click(find(QStringLiteral("newPageError")));
        QTRY_COMPARE(requests, 3);
        // The view refers to the model, which is a local of this function. It has to go first, as
        // cleanup() would run after the model is destroyed.
        m_view.reset();
    }

    // Empties the process-wide router while the application object is still alive.
    void cleanupTestCase() { router.reset(); }
};

// Supplies main() with the GUI application the windows need. The moc output has to be included
// because the test class is defined in this source file.
QTEST_MAIN(TestMediaViews)
#include "tst_media_views.moc"
