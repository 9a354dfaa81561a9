#pragma once

// One HTTP request and its answer: the exchange every peer of the program goes through (the
// Emby clients by HttpClient, renderers, the WebDAV server, subtitle and image downloads),
// each with its own limits.
//
//   kv::ExchangeLimits limits;
//   limits.wholeMs = 5000;
//   limits.redirects = kv::Redirects::Refuse;
//   kv::HttpResponse r = co_await kv::httpExchange(QNetworkRequest(url), "POST", body, limits);
//
// The reply is never aborted from inside a signal of an object the awaiting frame owns: time
// limits and the size limit queue the abort, and the reply is deleted later. A failure to get
// an answer gives a response without status whose statusText says why and whose failure
// names the kind; the exchange never throws for it.

#include "http_message.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace kv {

enum class Redirects {
    Follow,     // at most five hops; https to http refused
    SameOrigin, // as Follow, but only to the same scheme, host and port
    Refuse,     // a redirect is the answer
};

struct ExchangeLimits
{
    // Connecting and sending, then again the wait for the status line and headers; 0: none.
    int timeoutMs{5000};
    // From sending to the answer's last byte, whatever arrives meanwhile; 0: none.
    int wholeMs{0};
    // Without a byte of the body for this long; 0: none.
    int stallMs{30000};
    // Bytes of body, announced or received; 0: none.
    qint64 maxBodyBytes{16LL * 1024 * 1024};
    Redirects redirects{Redirects::Follow};
};

// `body` absent: a request without body. `manager` absent: the thread's shared managers.
QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body,
                                       ExchangeLimits limits, QNetworkAccessManager *manager = nullptr);

// "12 MiB", "900 KiB": a size limit as failure texts name it.
QString sizeText(qint64 bytes);

} // namespace kv
