#pragma once

// One cast from start to end as a user goes through it, against any renderer: the remote
// dialog's state wired to the cast screen's controller as the screen wires it, its reports
// reaching a fake Emby server. Cast, the play record (which a stopped renderer may refuse),
// Play, the play record again, Pause, +10 s, -10 s, Stop; then exactly one start and one stop
// report, the stop report at the position the renderer had reached.

#include "fake_emby_server.h"
#include "run_task.h"

#include "controllers/dlna_dialog_state.h"
#include "controllers/screencast_controller.h"
#include "json/json.h"
#include "overlay/overlays.h"

#include <QTest>

#include <chrono>
#include <functional>

namespace casttest {

struct Snack
{
    QString title;
    QString message;
};

// Every snackbar shown or queued, oldest first; none is left afterwards.
inline QList<Snack> takeSnackbars()
{
    auto &overlays = kv::Overlays::instance();
    QList<Snack> out;
    while (overlays.snackbarVisible()) {
        out.append({overlays.snackbarTitle(), overlays.snackbarMessage()});
        overlays.dismissSnackbar();
    }
    return out;
}

inline QString describe(const QList<Snack> &snacks)
{
    QStringList lines;
    for (const Snack &s : snacks)
        lines << s.title + QStringLiteral(": ") + s.message;
    return lines.join(QStringLiteral("; "));
}

struct Session
{
    // The cast screen's controller, made with the title's arguments (its onBack included).
    ScreencastController *controller{nullptr};
    DlnaDevice *device{nullptr};
    kvtest::FakeEmbyServer *emby{nullptr};
    // The title's start position, as the controller was given it.
    std::chrono::milliseconds record{0};
    // What onBack got, filled by the caller's onBack.
    const QVariantList *backs{nullptr};
    // How far the stop report may be from the position read just before Stop: zero for a
    // renderer whose paused position stands still to the millisecond.
    std::chrono::milliseconds tolerance{0};
    // How long the renderer may take to show a position after Play.
    int playingWithinMs{10000};

    // Filled by run().
    bool recordRefusedWhileStopped{false};
    QString refusal; // the snackbar's message then
    qint64 reachedMs{-1};
};

// The renderer's RelTime; -1 ms when it is not a time.
inline std::chrono::milliseconds relTimeOf(const DlnaDialogState &state)
{
    try {
        return dlna::parseDuration(state.relTime());
    } catch (const dlna::DlnaError &) {
        return std::chrono::milliseconds{-1};
    }
}

// Runs the session; QTest failures mark the current test.
inline void runSession(Session &s)
{
    using namespace std::chrono;
    using kvtest::runTask;
    QVERIFY(s.controller && s.device && s.emby && s.backs);
    DlnaDialogState state;
    state.setDevice(s.device);
    const QVariantMap properties = s.controller->dialogProperties(Device{s.device->key(), s.device});
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() != QLatin1String("device"))
            QVERIFY2(state.setProperty(it.key().toUtf8().constData(), it.value()), qPrintable(it.key()));
    }
    state.setCastRefreshDelay(100);
    takeSnackbars();
    s.emby->clearRequests();

    auto step = [&state](QCoro::Task<> task, const char *what) {
        auto outcome = runTask(std::move(task), 20000);
        QVERIFY2(outcome.finished(), what);
        const auto snacks = takeSnackbars();
        QVERIFY2(snacks.isEmpty(), qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + describe(snacks)));
        (void)state;
    };
    // Polls until `done` holds for the renderer's answer.
    auto pollUntil = [&state](const std::function<bool()> &done, int withinMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < withinMs) {
            if (runTask(state.poll(), 10000).finished() && state.hasPositionInfo() && done())
                return true;
            QTest::qWait(100); // the renderer moves on its own clock
        }
        return false;
    };

    step(state.castTask(), "Cast");
    if (QTest::currentTestFailed())
        return;
    if (s.record > milliseconds{0}) {
        QVERIFY(runTask(state.readPlayRecordTask(), 20000).finished());
        const auto snacks = takeSnackbars();
        s.recordRefusedWhileStopped = !snacks.isEmpty();
        if (!snacks.isEmpty()) {
            QCOMPARE(snacks.size(), 1);
            QCOMPARE(snacks[0].title, QStringLiteral("Read play record failed"));
            s.refusal = snacks[0].message;
        }
    }
    step(state.playTask(), "Play");
    if (QTest::currentTestFailed())
        return;
    // Far enough in that -10 s after +10 s stays after the start.
    QVERIFY2(pollUntil([&] { return !state.trackUri().isEmpty() && relTimeOf(state) >= milliseconds{1500}; },
                       s.playingWithinMs),
             qPrintable(QStringLiteral("not playing: ") + state.relTime()));
    if (s.record > milliseconds{0}) {
        step(state.readPlayRecordTask(), "Read play record while playing");
        if (QTest::currentTestFailed())
            return;
        // Taken: the renderer gets there (it may need a moment to tell).
        QVERIFY2(pollUntil([&] { return relTimeOf(state) >= s.record - milliseconds{500}; }, 5000),
                 qPrintable(state.relTime()));
    }
    step(state.pauseTask(), "Pause");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(runTask(state.poll(), 10000).finished());
    const milliseconds paused = relTimeOf(state);
    // Each seek lands at its target, to the whole second the target is rounded to. The next
    // waits for it: a renderer may answer 0 while it still seeks (rygel does).
    for (const int by : {10, -10}) {
        step(state.seekByTask(by), by > 0 ? "+10 s" : "-10 s");
        if (QTest::currentTestFailed())
            return;
        const milliseconds target = by > 0 ? paused + seconds{10} : paused;
        QVERIFY2(pollUntil([&] { return abs(relTimeOf(state) - target) <= milliseconds{1000} + s.tolerance; }, 5000),
                 qPrintable(state.relTime() + QStringLiteral(" after %1 s from %2 ms").arg(by).arg(paused.count())));
    }
    s.reachedMs = relTimeOf(state).count();
    QVERIFY(s.reachedMs > 0);
    step(state.stopTask(), "Stop");
    if (QTest::currentTestFailed())
        return;

    // The stop report goes before onBack.
    QTRY_COMPARE_WITH_TIMEOUT(s.backs->size(), 1, 10000);
    const qint64 stoppedMs = s.backs->first().toLongLong();
    QVERIFY2(std::llabs(stoppedMs - s.reachedMs) <= s.tolerance.count(),
             qPrintable(QStringLiteral("stopped at %1 ms, reached %2 ms").arg(stoppedMs).arg(s.reachedMs)));
    const auto starts = s.emby->requestsTo("/emby/Sessions/Playing");
    const auto stops = s.emby->requestsTo("/emby/Sessions/Playing/Stopped");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(kv::parse(stops[0].body)["PositionTicks"].get<qint64>(), stoppedMs * 10'000);
    // From the play record when the renderer took it while stopped, else from the start.
    const qint64 startTicks = s.recordRefusedWhileStopped || s.record == milliseconds{0}
                                  ? 0
                                  : duration_cast<microseconds>(s.record).count() * 10;
    QCOMPARE(kv::parse(starts[0].body)["PositionTicks"].get<qint64>(), startTicks);
}

} // namespace casttest
