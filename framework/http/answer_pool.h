#pragma once

// Work on the answer threads (HttpClient::answerPool), awaited on the calling thread:
//
//   auto parse = [body] { return parseEntries(body); };
//   QCoro::Task<QList<Entry>> parsing = kv::onAnswerPool(std::move(parse));
//   QList<Entry> entries = co_await std::move(parsing);
//
// The work's exception is rethrown to the awaiting coroutine. The work must not touch objects
// of the calling thread.

#include "http_client.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace kv {

template<class Work>
QCoro::Task<std::invoke_result_t<Work>> onAnswerPool(Work work)
{
    using T = std::invoke_result_t<Work>;
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    HttpClient::answerPool()->start([promise, outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->finish();
    });
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace kv
