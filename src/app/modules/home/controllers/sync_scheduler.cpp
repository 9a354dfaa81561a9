/*
 * Runs a delayed task from the calling thread's event loop, through a one-shot Qt timer.
 */
#include "sync_scheduler.h"

#include <QTimer>

void TimerSyncScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    QTimer::singleShot(delay, Qt::PreciseTimer, std::move(task));
}
