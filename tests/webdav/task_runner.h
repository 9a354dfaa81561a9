#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// Runs a task to its end on a nested event loop and rethrows what it threw
// (QCoro::waitFor never returns when the task throws).
template<class T>
T runTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = body();
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!done)
        qFatal("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
