#pragma once

#include <chrono>
#include <functional>

// Runs a task once after a delay. HomeController starts its delayed WebDAV syncs through
// one, so that tests can run them by hand.
class SyncScheduler
{
public:
    virtual ~SyncScheduler() = default;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// The real one: a single-shot timer on the UI thread.
class TimerSyncScheduler : public SyncScheduler
{
public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
};
