#pragma once

// Base of the HTTP clients: a base address, a time-out, a user agent, request hooks that
// may change every outgoing request and response hooks that see every answer first.
//
//   class ServerApi : public kv::HttpClient { ... };
//   client.setBaseUrl("https://emby.example:8920");
//   client.addRequestHook([](kv::HttpRequest &r) { r.headers.set("X-Emby-Client", "kavul"); });
//   kv::HttpResponse r = co_await client.get("/emby/System/Info/Public");
//
// Headers, in the order they are applied (a later one replaces a header of the same name):
// "content-type: application/json; charset=utf-8" and the user agent, the request's own
// headers, then each request hook in the order added.
//
// The time-out covers connecting, sending the request and waiting for the status line and
// headers (again for each redirect); a body that delivers no byte for the stall time-out
// fails, so does one not complete within the whole-answer time-out (a body dripping a byte at
// a time), and so does one larger than the client's size limit (its memory is released at
// once). Every peer's requests go through the same exchange (http_exchange.h). Redirects are
// followed, at most 5; one to another origin (scheme, host, port) goes on without the
// token and authorization headers, and one that would send a body there is refused. TLS
// certificates are verified. A failure to get any answer gives a
// response without status whose statusText says why; send() never throws for it.

#include "http_message.h"
#include "registry/service.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QUrl;
class QThreadPool;

namespace kv {

class HttpClient : public Service
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY baseUrlChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(QString userAgent READ userAgent WRITE setUserAgent NOTIFY userAgentChanged)

public:
    using RequestHook = std::function<void(HttpRequest &)>;
    using ResponseHook = std::function<void(const HttpRequest &, HttpResponse &)>;

    static constexpr int kDefaultTimeoutMs = 5000;
    static constexpr int kMaxRedirects = 5;
    // Answers that announce JSON and are at least this big are parsed off the UI thread.
    static constexpr qsizetype kBackgroundParseBytes = 64 * 1024;
    // A body that delivers no byte for this long fails, as mainstream HTTP clients do.
    static constexpr int kStallTimeoutMs = 30000;
    // From sending to the last byte of an answer. A page of items takes well under a second
    // on a home link; a body that drips in keeps a screen loading no longer than this.
    static constexpr int kWholeTimeoutMs = 30000;
    // The largest answer a client takes by default (lists of library items) and the limit
    // for clients whose answers are small records (sign-in, server information). Real lists
    // stay far below: a page of items is some 100 KB. A list of 16 MiB of small items is read
    // into some 400 MB of records, and a home page asks for a dozen lists at once.
    static constexpr qint64 kMaxBodyBytes = 16LL * 1024 * 1024;
    static constexpr qint64 kMaxSmallBodyBytes = 1024LL * 1024;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl);
    Q_SIGNAL void baseUrlChanged();

    // Milliseconds.
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int timeoutMs);
    Q_SIGNAL void timeoutChanged();

    // Milliseconds without a byte of the body before the transfer fails; 0: no limit.
    int stallTimeout() const { return m_stallTimeoutMs; }
    void setStallTimeout(int timeoutMs) { m_stallTimeoutMs = timeoutMs; }

    // Milliseconds from sending to the answer's last byte; 0: no limit.
    int wholeTimeout() const { return m_wholeTimeoutMs; }
    void setWholeTimeout(int timeoutMs) { m_wholeTimeoutMs = timeoutMs; }

    // Bytes of body beyond which the transfer fails.
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    // Empty: Qt's own user agent.
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString &userAgent);
    Q_SIGNAL void userAgentChanged();

    void addRequestHook(RequestHook hook);
    void addResponseHook(ResponseHook hook);

    // The request's address is the base address, the path, then "?" and the query.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(const QString &path, Query query = {}, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> post(const QString &path, std::optional<Json> body = std::nullopt, Query query = {},
                                   HttpHeaders headers = {});
    QCoro::Task<HttpResponse> del(const QString &path, Query query = {}, HttpHeaders headers = {});

    // Connections to one host that the clients of a thread keep open at most. Qt 6.4's
    // manager opens six per host and queues the rest, so a thread holds
    // kMaxConnectionsPerHost / 6 managers and a request goes to the first that has a
    // connection free for its host.
    static constexpr int kMaxConnectionsPerHost = 24;

    // The thread's manager for a request to `url`, counted as in flight until the lease
    // ends. Managers are shared by every client on the thread.
    class Lease
    {
    public:
        explicit Lease(const QUrl &url);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        QNetworkAccessManager *manager() const { return m_manager; }

    private:
        QNetworkAccessManager *m_manager;
        int *m_inFlight;
    };

    // The threads that parse large answers and read them into records. Few: many large
    // answers at once take turns instead of holding their memory all together. A reading
    // step is queued with kReadPriority, ahead of parses that wait, so a parsed document
    // does not wait behind the parses of the others.
    static QThreadPool *answerPool();
    static constexpr int kAnswerThreads = 2;
    static constexpr int kReadPriority = 1;

private:
    QString m_baseUrl;
    int m_timeoutMs{kDefaultTimeoutMs};
    int m_wholeTimeoutMs{kWholeTimeoutMs};
    int m_stallTimeoutMs{kStallTimeoutMs};
    qint64 m_maxBodyBytes{kMaxBodyBytes};
    QString m_userAgent;
    std::vector<RequestHook> m_requestHooks;
    std::vector<ResponseHook> m_responseHooks;
};

} // namespace kv
