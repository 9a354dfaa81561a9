#pragma once

// The frame the three Emby clients share: pointing a client at a server, the headers every
// request carries, and what an answer must look like before a request reads it.

#include "http/http_client.h"
#include "models/server.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

// Gives the authorization value ("X-Emby-Authorization") of every Emby request, read at the
// moment of the request. The clients sit below the settings service that keeps the value
// (its store key embyToken), so the service installs its source and each client takes the
// source installed when the client is made.
using AuthorizationSource = std::function<QString()>;
void installAuthorizationSource(AuthorizationSource source);
// The installed source; throws std::logic_error when none is installed.
AuthorizationSource installedAuthorizationSource();

// A request that fails with a text for the user: the login client's status texts and
// "fetch data failed" of the paged item lists.
class ApiError : public std::runtime_error
{
public:
    // `status`: the HTTP status of the answer that failed, 0 when there was none.
    explicit ApiError(const QString &message, int status = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int status() const { return m_status; }

private:
    int m_status{0};
};

// scheme://host[:port]: the host in lower case, no port when absent or the scheme's default
// (80 for http, 443 for https), no trailing slash.
QString baseUrlOf(const Server &server);

// The standard reason phrase of an HTTP status ("Unauthorized" for 401), empty when unknown.
QString standardReasonPhrase(int status);

// The error text of an answer: the reason phrase the server sent, the standard phrase of its
// code when the protocol carried none (HTTP/2), or the transport's failure text.
QString statusTextOf(const kv::HttpResponse &response);

// A URL with the values of credential query keys (api_key, X-Emby-Token, ...) replaced by
// "***", for log lines.
QString redactUrl(const QString &url);

// Runs `step`, which reads an answer into records, off the UI thread when the answer is
// large; an exception it throws is rethrown to the awaiting coroutine. `step` must own
// everything it reads.
template<class F, class R = std::invoke_result_t<F>>
QCoro::Task<R> readAnswer(qsizetype bytes, F step)
{
    if (bytes < kv::HttpClient::kBackgroundParseBytes)
        co_return step();
    struct Outcome
    {
        std::optional<R> value;
        std::exception_ptr error;
    };
    // The future hands over a pointer: its result is copied out, and a deep copy of large
    // records on the UI thread is what reading elsewhere avoids.
    using Handed = std::shared_ptr<Outcome>;
    auto promise = std::make_shared<QPromise<Handed>>();
    QFuture<Handed> future = promise->future();
    promise->start();
    kv::HttpClient::answerPool()->start(
        [promise, step = std::move(step)]() mutable {
            auto outcome = std::make_shared<Outcome>();
            try {
                outcome->value = step();
            } catch (...) {
                outcome->error = std::current_exception();
            }
            promise->addResult(std::move(outcome));
            promise->finish();
        },
        kv::HttpClient::kReadPriority);
    Handed handed = co_await future;
    Outcome &outcome = *handed;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Base of EmbyAPI and PlayAPI: bound to one server (`site`) by setBaseURL.
class EmbyClient : public kv::HttpClient
{
    Q_OBJECT

public:
    static constexpr int kLibraryTimeoutMs = 20000;

    // Throws std::logic_error when no authorization source is installed.
    explicit EmbyClient(AuthorizationSource authorization = installedAuthorizationSource(), QObject *parent = nullptr);

    // Points the client at the server's address and keeps the server as `site`.
    void setBaseURL(const Server &server);
    const std::optional<Server> &site() const { return m_site; }

    // The authorization value, read now from the client's source.
    QString authorization() const;

protected:
    // Set-up of the library and playback clients (their onInit).
    void setUpLibraryClient();

    // "/emby/Users/" + the userId of site.
    QString userPath() const;
    QString userId() const;

    // Sends one request with "X-Emby-Authorization" and "x-emby-token" = the token of site.
    // Throws before sending when there is no site or it has no token.
    QCoro::Task<kv::HttpResponse> request(const QString &method, const QString &path, kv::Query query = {},
                                          std::optional<kv::Json> body = std::nullopt);

    // The JSON of a success answer; throws kv::JsonError (after a console line) when the
    // answer is not JSON.
    static const kv::Json &jsonOf(const kv::HttpResponse &response, const QString &what);
    // The same, moved out of the answer for a reader on another thread.
    static std::shared_ptr<const kv::Json> takeJson(kv::HttpResponse &response, const QString &what);
    // Logs an answer that gives the empty result.
    static void logFailure(const QString &what, const kv::HttpResponse &response);

    AuthorizationSource m_authorization;
    std::optional<Server> m_site;
};
