// The remote dialog's state against a fake renderer: the poll, Cast and its refresh, the play
// record, Stop with its reports, seeks held to the track, the unbounded volume and the
// failure snackbars.
#include "fake_renderer.h"
#include "run_task.h"

#include "controllers/dlna_dialog_state.h"
#include "generated/translations.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/callback.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <memory>

using casttest::FakeRenderer;
using kvtest::runTask;

namespace {

struct Snack
{
    QString title;
    QString message;
};

// Every snackbar shown or queued, oldest first; none is left afterwards.
QList<Snack> takeSnackbars()
{
    auto &overlays = kv::Overlays::instance();
    QList<Snack> out;
    // This drains the queue only because dismissSnackbar() brings up the next waiting snackbar at
    // once. Title and message are read first, since they belong to the one on show.
    while (overlays.snackbarVisible()) {
        out.append({overlays.snackbarTitle(), overlays.snackbarMessage()});
        overlays.dismissSnackbar();
    }
    return out;
}

} // namespace

// Each test gets a new fake renderer and device from init(), builds the dialog state with make(),
// and then reads results from three places: the actions the renderer recorded, the values the
// callbacks collected, and the snackbars. The state holds a plain pointer to the device, so
// m_state is declared last and is destroyed before m_device and m_renderer.
class TestDlnaDialogState : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeRenderer> m_renderer;
    std::unique_ptr<DlnaDevice> m_device;
    std::unique_ptr<DlnaDialogState> m_state;
    // The callbacks append their argument lists flattened, so a call with one argument adds one
    // entry. Start values are in microseconds, stop and back values in milliseconds.
    QVariantList m_started, m_stopped, m_backs;

    // Replaces the state with a new one wired to this fixture's device and callbacks. The returned
    // pointer stays owned by m_state and is valid until the next make() or cleanup(). Nothing is
    // polled or cast here, so a test can still change intervals, delays or callbacks before it
    // acts.
    DlnaDialogState *make(qint64 positionMs = 0, const QString &url = QStringLiteral("http://emby/v.mkv"))
    {
        m_state = std::make_unique<DlnaDialogState>();
        m_state->setDevice(m_device.get());
        m_state->setUrl(url);
        m_state->setPosition(positionMs);
        m_state->setTitle(QStringLiteral("Film"));
        m_state->setStartRecordPosition(kv::Callback([this](const QVariantList &a) { m_started << a; }));
        m_state->setStopRecordPosition(kv::Callback([this](const QVariantList &a) { m_stopped << a; }));
        m_state->setOnBack(kv::Callback([this](const QVariantList &a) { m_backs << a; }));
        return m_state.get();
    }

private slots:
    void initTestCase()
    {
        auto &tr = kv::Translations::instance();
        tr.setTables(AppTranslation::translations());
        tr.setFallbackLocale(QStringLiteral("en_US"));
        // Snackbar titles are compared with their English texts, so the locale is fixed instead of
        // taken from the machine.
        tr.setLocale(QStringLiteral("en_US"));
    }

    void init()
    {
        m_renderer = std::make_unique<FakeRenderer>();
        QVERIFY(m_renderer->start());
        m_device = std::make_unique<DlnaDevice>(m_renderer->parsed());
        m_started.clear();
        m_stopped.clear();
        m_backs.clear();
        // The overlays object is shared by the whole process, so a snackbar left by an earlier
        // test would be counted in this one.
        takeSnackbars();
    }

    void cleanup()
    {
        // The state goes first, while the device it points to still exists; only then are its last
        // snackbars cleared.
        m_state.reset();
        takeSnackbars();
    }

    // The card's position: AbsTime while it is a time, else RelTime.
    void shownTime_data()
    {
        QTest::addColumn<QString>("abs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absolute time") << "00:01:00" << "00:01:00";
        QTest::newRow("absolute time with a fraction") << "0:01:00.500" << "0:01:00.500";
        QTest::newRow("not implemented") << "NOT_IMPLEMENTED" << "00:02:00";
        // An empty AbsTime shows as zero. It does not fall back to the RelTime of 00:02:00, as
        // NOT_IMPLEMENTED does.
        QTest::newRow("empty element") << "" << "00:00:00";
    }
    void shownTime()
    {
        QFETCH(QString, abs);
        QFETCH(QString, shown);
        auto *state = make();
        m_renderer->setPosition(QStringLiteral("00:42:00"), QStringLiteral("http://emby/v.mkv"), QStringLiteral("00:02:00"), abs);
        QVERIFY(runTask(state->poll()).finished());
        QCOMPARE(state->shownTime(), shown);
    }

    void pollsAtOnceAndPeriodically()
    {
        auto *state = make();
        // With a poll every 150 ms, the three requests awaited below arrive well within the
        // default wait of QTRY_VERIFY.
        state->setPollInterval(150);
        m_renderer->setPosition(QStringLiteral("00:42:00"), QStringLiteral("http://emby/v.mkv"), QStringLiteral("00:01:00"),
                                QStringLiteral("00:01:00"));
        QVERIFY(!state->hasPositionInfo());
        state->start();
        QTRY_VERIFY(state->hasPositionInfo());
        QCOMPARE(state->trackUri(), QStringLiteral("http://emby/v.mkv"));
        QCOMPARE(state->absTime(), QStringLiteral("00:01:00"));
        QCOMPARE(state->trackDuration(), QStringLiteral("00:42:00"));
        // One request could be the poll made at start; three show that the timer repeats.
        QTRY_VERIFY(m_renderer->actionsNamed(QStringLiteral("GetPositionInfo")).size() >= 3);

        // A failed poll keeps what the card shows, and says nothing.
        m_renderer->refuse.insert(QStringLiteral("GetPositionInfo"), {501, QStringLiteral("Action Failed")});
        // Counted after the refusal is in place, so a higher count below means a poll was made
        // while the renderer refuses.
        const int asked = int(m_renderer->actionsNamed(QStringLiteral("GetPositionInfo")).size());
        QTRY_VERIFY(m_renderer->actionsNamed(QStringLiteral("GetPositionInfo")).size() > asked);
        QCOMPARE(state->trackUri(), QStringLiteral("http://emby/v.mkv"));
        QVERIFY(takeSnackbars().isEmpty());
    }

    // An answer that comes back after the dialog closed is dropped.
    void lateAnswerAfterClose()
    {
        m_renderer->delayMs = 300;
        auto *state = make();
        state->start();
        (void)state->stopTask();
        m_state.reset();
        // 600 ms outlasts the 300 ms answer delay, so the answers come back while the renderer and
        // device still exist but the state does not.
        QTest::qWait(600);
        QVERIFY(m_backs.isEmpty());
        QVERIFY(takeSnackbars().isEmpty());
    }

    void trackUriText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("100") << 100 << 100;
        // Above 100 characters the text is cut to the first 90 plus three dots, which makes 93. At
        // exactly 100 it is shown whole.
        QTest::newRow("101") << 101 << 93;
    }
    void trackUriText()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        const QString uri = QStringLiteral("http://e/") + QString(length - 9, QLatin1Char('a'));
        m_renderer->setPosition(QStringLiteral("00:10:00"), uri, QStringLiteral("00:00:01"));
        auto *state = make();
        QVERIFY(runTask(state->poll()).finished());
        QCOMPARE(state->trackUriText().size(), shown);
        if (length > 100)
            QCOMPARE(state->trackUriText(), uri.left(90) + QStringLiteral("..."));
        // The copy takes the full address, even where the text on the card is shortened.
        state->copyTrackUri();
        QCOMPARE(QGuiApplication::clipboard()->text(), uri);
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, QStringLiteral("Copy success"));
        QCOMPARE(snacks[0].message, QStringLiteral("Track_uri_is_copied"));
    }

    void castSetsTheUrlThenRefreshes_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void castSetsTheUrlThenRefreshes()
    {
        QFETCH(bool, refused);
        if (refused)
            m_renderer->refuse.insert(QStringLiteral("SetAVTransportURI"), {714, QStringLiteral("Illegal MIME-type")});
        auto *state = make();
        state->setCastRefreshDelay(200);
        // The task finishes normally even when the renderer refuses. The state turns the failure
        // into a snackbar, so tests check failures through takeSnackbars() and not through the
        // task's outcome.
        QVERIFY(runTask(state->castTask()).finished());
        QCOMPARE(m_renderer->actionNames(), QStringList{"SetAVTransportURI"});
        QCOMPARE(m_renderer->actions[0].args.value("CurrentURI"), QStringLiteral("http://emby/v.mkv"));
        // Casting sends no Play; the refresh follows 2 s (here 200 ms) later either way.
        QTest::qWait(100);
        QCOMPARE(m_renderer->actionNames(), QStringList{"SetAVTransportURI"});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QTRY_COMPARE(m_renderer->actionNames(), (QStringList{"SetAVTransportURI", "GetPositionInfo"}));
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(snacks[0].title, QStringLiteral("Castscreen failed"));
            QCOMPARE(snacks[0].message, QStringLiteral("UPnP error 714: Illegal MIME-type"));
        }
    }

    void castWithoutUrlDoesNothing()
    {
        auto *state = make(0, QString());
        state->setCastRefreshDelay(50);
        QVERIFY(runTask(state->castTask()).finished());
        // The wait is longer than the 50 ms refresh delay, so the empty action list rules out a
        // delayed GetPositionInfo as well as the cast itself.
        QTest::qWait(200);
        QVERIFY(m_renderer->actions.isEmpty());
    }

    void readPlayRecord()
    {
        // 1:02:03 is 3723 s, given here as 3,723,000 ms. The start report carries it as
        // 3,723,000,000 µs, which no longer fits in 32 bits, and the seek target as a time with
        // six decimals.
        auto *state = make(((1 * 60 + 2) * 60 + 3) * 1000);
        QVERIFY(runTask(state->readPlayRecordTask()).finished());
        // No Cast came before, yet the accepted seek is reported. A Play without a Cast is not, as
        // the table of oneStartReportPerCast shows.
        QCOMPARE(m_started, QVariantList{qint64(3'723'000'000)});
        QCOMPARE(m_renderer->actionNames(), QStringList{"Seek"});
        QCOMPARE(m_renderer->actions[0].args.value("Unit"), QStringLiteral("REL_TIME"));
        QCOMPARE(m_renderer->actions[0].args.value("Target"), QStringLiteral("1:02:03.000000"));
        QVERIFY(takeSnackbars().isEmpty());
    }

    // A stopped renderer refuses the seek (rygel: 711): nothing has started, so no start
    // report; the snackbar keeps the renderer's own error.
    void refusedPlayRecordReportsNothing()
    {
        m_renderer->refuse.insert(QStringLiteral("Seek"), {711, QStringLiteral("Illegal seek target")});
        auto *state = make(90'000);
        for (int press = 0; press < 3; ++press)
            QVERIFY(runTask(state->readPlayRecordTask()).finished());
        QVERIFY(m_started.isEmpty());
        const auto snacks = takeSnackbars();
        // Each refused press shows its own snackbar; equal ones are not merged.
        QCOMPARE(snacks.size(), 3);
        QCOMPARE(snacks[0].title, QStringLiteral("Read play record failed"));
        QCOMPARE(snacks[0].message, QStringLiteral("UPnP error 711: Illegal seek target"));
    }

    // One cast, one start report: from the play record's seek once taken, or else from the
    // first Play taken after the Cast (from the start); a new Cast reports again.
    void oneStartReportPerCast_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QVariantList>("started");
        // The test opens the dialog at 90,000 ms, which a start report carries as 90,000,000 µs. A
        // report from a Play is 0, whatever the play record says.
        const QVariant record = qint64(90'000'000);
        const QVariant fromStart = qint64(0);
        // The accepted seek uses up this cast's one report, so the two Plays and the second seek
        // after it add nothing.
        QTest::newRow("record, then play") << QStringList{"cast", "record", "play", "pause", "play", "record"}
                                           << QVariantList{record};
        QTest::newRow("play, then record") << QStringList{"cast", "play", "record", "record"} << QVariantList{fromStart};
        // A refused seek does not use up the report. The Play after it still sends one, from the
        // start, and the later accepted seek is then silent.
        QTest::newRow("refused record, play") << QStringList{"cast", "refused record", "play", "record"}
                                              << QVariantList{fromStart};
        QTest::newRow("refused play, then play") << QStringList{"cast", "refused play", "play"} << QVariantList{fromStart};
        QTest::newRow("play without a cast") << QStringList{"play", "pause", "play"} << QVariantList{};
        QTest::newRow("two casts") << QStringList{"cast", "play", "cast", "play", "play"}
                                   << QVariantList{fromStart, fromStart};
        // Only an accepted Cast allows a new report. The first Play has used up the one there was,
        // so the Play after the refused Cast reports nothing.
        QTest::newRow("refused cast") << QStringList{"cast", "play", "refused cast", "play"} << QVariantList{fromStart};
    }
    void oneStartReportPerCast()
    {
        QFETCH(QStringList, presses);
        QFETCH(QVariantList, started);
        auto *state = make(90'000);
        // A minute's delay keeps the refresh after a Cast out of the run.
        state->setCastRefreshDelay(60'000);
        for (const QString &press : presses) {
            const bool refused = press.startsWith(QLatin1String("refused "));
            // "refused " is 8 characters long, so mid(8) leaves the bare action name.
            const QString action = refused ? press.mid(8) : press;
            const QString upnp = action == u"cast"     ? QStringLiteral("SetAVTransportURI")
                                 : action == u"record" ? QStringLiteral("Seek")
                                 : action == u"play"   ? QStringLiteral("Play")
                                                       : QStringLiteral("Pause");
            // Cleared before each press, so that a refusal holds for that press alone.
            m_renderer->refuse.clear();
            if (refused)
                m_renderer->refuse.insert(upnp, {711, QStringLiteral("Illegal seek target")});
            // Only the chosen branch is evaluated, so each press creates a single task.
            auto task = action == u"cast"     ? state->castTask()
                        : action == u"record" ? state->readPlayRecordTask()
                        : action == u"play"   ? state->playTask()
                                              : state->pauseTask();
            QVERIFY(runTask(std::move(task)).finished());
        }
        QCOMPARE(m_started, started);
    }

    void stop_data()
    {
        QTest::addColumn<QString>("relTime");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("stoppedMs");
        // 12 min 34 s is 754 s, or 754,000 ms.
        QTest::newRow("hms") << "00:12:34" << false << qint64(754'000);
        // A time needs all three parts. "12:34" counts as zero and is not read as minutes and
        // seconds, but it is no failure either.
        QTest::newRow("two parts") << "12:34" << false << qint64(0);
        QTest::newRow("fraction") << "0:01:02.5" << false << qint64(62'500);
        QTest::newRow("milliseconds (rygel)") << "0:02:00.000" << false << qint64(120'000);
        QTest::newRow("microseconds (gmediarender)") << "0:00:10.000000" << false << qint64(10'000);
        // A time before the start is no position: zero, so no stop report.
        QTest::newRow("negative") << "-00:00:30" << false << qint64(0);
        QTest::newRow("not a time") << "NOT_IMPLEMENTED" << false << qint64(0);
        // Three parts that are not numbers are an error, unlike NOT_IMPLEMENTED, which has no
        // colons and counts as zero.
        QTest::newRow("garbage in three parts") << "N:O:T" << true << qint64(0);
    }
    void stop()
    {
        QFETCH(QString, relTime);
        QFETCH(bool, fails);
        QFETCH(qint64, stoppedMs);
        m_renderer->setPosition(QStringLiteral("01:00:00"), QStringLiteral("http://emby/v.mkv"), relTime);
        auto *state = make();
        QVERIFY(runTask(state->stopTask()).finished());
        // Stop is sent in every row, including the one whose position cannot be parsed; a bad
        // position must not leave the renderer playing.
        QCOMPARE(m_renderer->actionNames(), (QStringList{"GetPositionInfo", "Stop"}));
        const auto snacks = takeSnackbars();
        if (fails) {
            QCOMPARE(snacks.size(), 1);
            QCOMPARE(snacks[0].title, QStringLiteral("Stop failed"));
            // The message quotes the text that could not be read.
            QVERIFY(snacks[0].message.contains(relTime));
            QVERIFY(m_stopped.isEmpty());
            QVERIFY(m_backs.isEmpty());
        } else {
            QVERIFY(snacks.isEmpty());
            // In the rows that expect zero both callbacks still run, with 0 as their argument.
            QCOMPARE(m_stopped, QVariantList{stoppedMs});
            QCOMPARE(m_backs, QVariantList{stoppedMs});
        }
    }

    // A renderer that answers 00:00:00 once stopped: the reports carry the position reached.
    void stopReportsThePositionReachedBeforeStop()
    {
        m_renderer->stopRewinds = true;
        m_renderer->setPosition(QStringLiteral("01:00:00"), QStringLiteral("http://emby/v.mkv"), QStringLiteral("00:12:34"));
        auto *state = make();
        QVERIFY(runTask(state->stopTask()).finished());
        // The order matters: with stopRewinds set, a position read after Stop would be 00:00:00
        // and the 754,000 ms below would be lost.
        QCOMPARE(m_renderer->actionNames(), (QStringList{"GetPositionInfo", "Stop"}));
        QVERIFY(takeSnackbars().isEmpty());
        QCOMPARE(m_stopped, QVariantList{qint64(754'000)});
        QCOMPARE(m_backs, QVariantList{qint64(754'000)});
    }

    // A renderer that cannot tell its position is still stopped; nothing is reported.
    void stopWhenThePositionCannotBeRead()
    {
        m_renderer->refuse.insert(QStringLiteral("GetPositionInfo"), {501, QStringLiteral("Action Failed")});
        auto *state = make();
        QVERIFY(runTask(state->stopTask()).finished());
        QCOMPARE(m_renderer->actionNames(), (QStringList{"GetPositionInfo", "Stop"}));
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, QStringLiteral("Stop failed"));
        QVERIFY(m_stopped.isEmpty());
        QVERIFY(m_backs.isEmpty());
    }

    void stopWithoutBackAction()
    {
        m_renderer->setPosition(QStringLiteral("01:00:00"), QStringLiteral("u"), QStringLiteral("00:00:05"));
        auto *state = make();
        // Replaces the callback that make() installed with an empty one. The stop record must
        // still be reported, and the missing back action must not show up as a failure.
        state->setOnBack(kv::Callback());
        QVERIFY(runTask(state->stopTask()).finished());
        QCOMPARE(m_stopped, QVariantList{qint64(5000)});
        QVERIFY(takeSnackbars().isEmpty());
    }

    void refusedStop()
    {
        m_renderer->refuse.insert(QStringLiteral("Stop"), {701, QStringLiteral("Transition not available")});
        auto *state = make();
        QVERIFY(runTask(state->stopTask()).finished());
        QCOMPARE(m_renderer->actionNames(), (QStringList{"GetPositionInfo", "Stop"}));
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].message, QStringLiteral("UPnP error 701: Transition not available"));
    }

    void seekBy_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("target"); // empty: fails
        QTest::addColumn<QString>("failure");
        // 01:59:50 plus 30 s would be 02:00:20, so the target is held to the duration, 02:00:00.
        QTest::newRow("+30 at the end") << 30 << "01:59:50" << "02:00:00" << "02:00:00" << "";
        // 4 s minus 10 s would be -6 s, so the target is held to zero.
        QTest::newRow("-10 at the start") << -10 << "00:00:04" << "01:00:00" << "00:00:00" << "";
        // A zero duration is a limit like any other: 10 s is cut back to 0.
        QTest::newRow("+10 without duration") << 10 << "00:00:00" << "00:00:00" << "00:00:00" << "";
        QTest::newRow("-30 within") << -30 << "00:10:00" << "01:00:00" << "00:09:30" << "";
        // 1.5 s plus 10 s is 11.5 s. The target is sent in whole seconds, rounded to 12 and not
        // cut to 11.
        QTest::newRow("+10 fraction") << 10 << "00:00:01.5" << "01:00:00" << "00:00:12" << "";
        QTest::newRow("-10 fraction") << -10 << "0:00:20.000000" << "0:01:00.000000" << "00:00:10" << "";
        // The negative position becomes zero before the step is added, which gives 10 s. Adding
        // first would give -20 s and a target of zero.
        QTest::newRow("+10 negative") << 10 << "-00:00:30" << "01:00:00" << "00:00:10" << "";
        QTest::newRow("+10 not a time") << 10 << "N:O:T" << "01:00:00" << "" << "Goward failed";
        // The duration is parsed for a step back too, so an unreadable one stops the seek even
        // though the upper limit would not matter. The title follows the direction of the step.
        QTest::newRow("-10 duration not a time") << -10 << "00:00:30" << "x:y:z" << "" << "Backforward failed";
    }
    void seekBy()
    {
        QFETCH(int, by);
        QFETCH(QString, rel);
        QFETCH(QString, duration);
        QFETCH(QString, target);
        QFETCH(QString, failure);
        m_renderer->setPosition(duration, QStringLiteral("http://emby/v.mkv"), rel);
        auto *state = make();
        QVERIFY(runTask(state->seekByTask(by)).finished());
        // The card shows the position before the seek.
        QCOMPARE(state->relTime(), rel);
        if (target.isEmpty()) {
            // A failed parse ends the task before any Seek is sent.
            QCOMPARE(m_renderer->actionNames(), QStringList{"GetPositionInfo"});
            const auto snacks = takeSnackbars();
            QCOMPARE(snacks.size(), 1);
            QCOMPARE(snacks[0].title, failure);
            return;
        }
        QCOMPARE(m_renderer->actionNames(), (QStringList{"GetPositionInfo", "Seek"}));
        QCOMPARE(m_renderer->actions[1].args.value("Target"), target);
    }

    void volumeIsUnbounded()
    {
        m_renderer->refuseNegativeVolume = true;
        auto *state = make();
        QCOMPARE(state->volume(), 20);
        // Ten steps of -2 bring the volume from 20 to 0, each accepted by the renderer.
        for (int i = 0; i < 10; ++i)
            QVERIFY(runTask(state->volumeTask(-2)).finished());
        QCOMPARE(m_renderer->actions.last().args.value("DesiredVolume"), QStringLiteral("0"));
        QVERIFY(takeSnackbars().isEmpty());
        // The eleventh step sends -2, which shows that the state sets no lower limit; the refusal
        // comes from the renderer.
        QVERIFY(runTask(state->volumeTask(-2)).finished());
        QCOMPARE(m_renderer->actions.last().args.value("DesiredVolume"), QStringLiteral("-2"));
        auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, QStringLiteral("Decrease volume failed"));
        QCOMPARE(snacks[0].message, QStringLiteral("UPnP error 501: Action Failed"));
        // The refused step still counts: the state stands at -2, so +2 sends 0. Had it gone back
        // to 0 after the refusal, this would send 2.
        QVERIFY(runTask(state->volumeTask(2)).finished());
        QCOMPARE(m_renderer->actions.last().args.value("DesiredVolume"), QStringLiteral("0"));
        QCOMPARE(state->volume(), 0);
    }

    // "Play_failed" has no text of its own: the key is the title.
    void failureTitles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("play") << "Play" << "Play_failed";
        QTest::newRow("pause") << "Pause" << "Pause failed";
        QTest::newRow("mute") << "SetMute" << "Mute failed";
    }
    void failureTitles()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        m_renderer->refuse.insert(action, {501, QStringLiteral("Action Failed")});
        auto *state = make();
        if (action == QLatin1String("Play"))
            QVERIFY(runTask(state->playTask()).finished());
        else if (action == QLatin1String("Pause"))
            QVERIFY(runTask(state->pauseTask()).finished());
        else
            QVERIFY(runTask(state->muteTask(true)).finished());
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, title);
    }

    // A renderer's long fault text is shown as one short line, at once.
    void longFaultShowsShortly_data()
    {
        QTest::addColumn<int>("faultChars");
        QTest::addColumn<QString>("startsWith");
        // The two sizes take different paths. The 900,000 character answer is rejected for its
        // size, so the renderer's code and text are not shown, while the 100,000 character one is
        // read and its text shortened for display.
        QTest::newRow("900 KB") << 900'000 << "Answer too large";
        QTest::newRow("100 KB") << 100'000 << "UPnP error 501: xxxx";
    }
    void longFaultShowsShortly()
    {
        QFETCH(int, faultChars);
        QFETCH(QString, startsWith);
        m_renderer->refuse.insert(QStringLiteral("Pause"), {501, QString(faultChars, u'x')});
        auto *state = make();
        QElapsedTimer clock;
        clock.start();
        for (int press = 0; press < 2; ++press)
            QVERIFY(runTask(state->pauseTask()).finished());
        // The limit covers both presses together, including reading the fault and preparing its
        // message.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        const auto snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 2);
        for (const Snack &snack : snacks) {
            QCOMPARE(snack.title, QStringLiteral("Pause failed"));
            // On a mismatch only the first 200 characters are printed, so an unshortened fault
            // cannot flood the test log.
            QVERIFY2(snack.message.startsWith(startsWith), qPrintable(snack.message.left(200)));
            QVERIFY(snack.message.size() <= dlna::kMaxShownChars);
        }
    }

    // A renderer that stops answering: the poll fails silently, each action fails once with
    // the clear error, and the dialog goes on working with the renderer once it answers.
    void rendererStopsAnswering()
    {
        auto *state = make();
        // Silenced before start(), so the first poll goes unanswered too.
        m_renderer->server.setSilent(true);
        state->start();
        const QString noAnswer = QStringLiteral("No answer within %1 ms").arg(dlna::kRequestTimeout.count());
        // Each snackbar is read before the next action: a shown one goes after a few seconds.
        QVERIFY(runTask(state->pauseTask(), 15000).finished());
        auto snacks = takeSnackbars();
        // The poll is running against the same silent renderer, so exactly one snackbar also shows
        // that its failures stay quiet.
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, QStringLiteral("Pause failed"));
        QCOMPARE(snacks[0].message, noAnswer);
        QVERIFY(runTask(state->muteTask(true), 15000).finished());
        snacks = takeSnackbars();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0].title, QStringLiteral("Mute failed"));
        QCOMPARE(snacks[0].message, noAnswer);

        // The same state and device are used from here on; neither is rebuilt after the timeouts.
        m_renderer->server.setSilent(false);
        QVERIFY(runTask(state->pauseTask()).finished());
        QVERIFY(takeSnackbars().isEmpty());
        QTRY_VERIFY(!m_renderer->actionsNamed(QStringLiteral("Pause")).isEmpty());
    }
};

// Provides the GUI application object that the clipboard check needs. The .moc include after it
// must stay, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDlnaDialogState)
#include "tst_dlna_dialog_state.moc"
