#pragma once

// Signing in to a server that answers 401 with a challenge: Basic (RFC 7617) and Digest
// (RFC 7616: MD5 and SHA-256, each also as "-sess", with qop "auth" or RFC 2069's none).
// A layer over the exchange (http_exchange.h), not inside it: the caller sends a request with
// authorization(), and on a 401 hands the challenge to challenged(), which says whether to
// send the request again. Qt 6.4's own authenticator knows Digest with MD5 only.
//
//   kv::HttpSignIn signIn(user, password);
//   for (;;) {
//       const QByteArray sent = signIn.authorization(method, url);
//       request.setRawHeader("Authorization", sent);
//       response = co_await kv::httpExchange(request, method, body, limits);
//       if (response.statusCode != 401) break;
//       const QString challenge = response.headers.value("www-authenticate").value_or(QString());
//       if (signIn.challenged(challenge.toUtf8(), sent) != kv::HttpSignIn::Retry) break; // refused
//   }
//
// Nothing is sent before the server asks, so a Digest server never sees the password; after a
// challenge every request of the same sign-in carries credentials of the scheme asked for
// (Digest with the next nonce count). The password is in no text this class gives out.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QUrl;

namespace kv {

// One challenge of a WWW-Authenticate field.
struct AuthChallenge
{
    QByteArray scheme; // as the server spelled it
    QList<std::pair<QByteArray, QByteArray>> params; // names lower case, values unquoted
    QByteArray token68; // the bare value of a challenge without parameters

    std::optional<QByteArray> param(QByteArrayView name) const;
};

// The challenges of a WWW-Authenticate value (RFC 9110 §11.6.1); several fields of one answer
// arrive joined with ", ". Unreadable text ends the list.
QList<AuthChallenge> parseChallenges(QByteArrayView text);

enum class DigestAlgorithm { Md5, Md5Sess, Sha256, Sha256Sess };

// An algorithm token of a challenge ("MD5", "sha-256-sess"); none for one this code lacks.
std::optional<DigestAlgorithm> digestAlgorithmOf(QByteArrayView token);

struct DigestInput
{
    DigestAlgorithm algorithm{DigestAlgorithm::Md5};
    QByteArray username; // UTF-8, as hashed (the plain name, also when userhash is used)
    QByteArray realm;
    QByteArray password; // UTF-8
    QByteArray nonce;
    QByteArray cnonce;
    QByteArray nc;  // eight hex digits
    QByteArray qop; // "auth", or empty for RFC 2069's digest without qop
    QByteArray method;
    QByteArray uri;
};

// The "response" value of RFC 7616 §3.4.1, lower-case hex.
QByteArray digestResponse(const DigestInput &input);

// The request target as Qt puts it on the request line, which a Digest "uri" must equal.
QByteArray requestTarget(const QUrl &url);

class HttpSignIn
{
public:
    enum Verdict {
        Retry,       // send the request again with authorization()
        Refused,     // credentials were sent and not accepted, or there are none to send
        Unsupported, // the server asks for a scheme this code lacks
    };

    HttpSignIn(const QString &username, const QString &password);

    bool hasCredentials() const { return !m_username.isEmpty() || !m_password.isEmpty(); }

    // The Authorization value for a request; empty until the server has challenged.
    QByteArray authorization(const QByteArray &method, const QUrl &url);
    // Takes the WWW-Authenticate value of a 401 answer to a request that carried
    // `sentAuthorization` (empty: none).
    Verdict challenged(QByteArrayView wwwAuthenticate, const QByteArray &sentAuthorization);
    // The schemes the last challenge named ("Digest SHA-256, Basic"), for failure texts.
    QString offered() const { return m_offered; }

    // The client nonce of the next Digest request; random unless set.
    void setClientNonce(const QByteArray &cnonce) { m_fixedCnonce = cnonce; }

private:
    enum class Scheme { None, Basic, Digest };

    QByteArray m_username;
    QByteArray m_password;
    Scheme m_scheme{Scheme::None};
    // The chosen Digest challenge.
    DigestAlgorithm m_algorithm{DigestAlgorithm::Md5};
    QByteArray m_algorithmToken; // as the server spelled it; empty when it named none
    QByteArray m_realm;
    QByteArray m_nonce;
    std::optional<QByteArray> m_opaque;
    bool m_qopAuth{false};
    bool m_userhash{false};
    quint32 m_nc{0};
    QByteArray m_fixedCnonce;
    QString m_offered;
};

} // namespace kv
