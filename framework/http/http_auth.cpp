/*
 * Turns the text of a 401 answer's challenge into the Authorization value of the next request. A
 * small cursor over the text feeds the parser, whose list of challenges is searched for the
 * strongest Digest that can be answered, with Basic as the fallback. The choice is kept as state
 * in the sign-in object, and each later request builds its header from it, advancing a counter
 * when the server offered qop. So a challenge has to be taken in before any header is produced,
 * and a new one replaces the nonce and restarts the count.
 */
#include "http_auth.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace kv {
namespace {

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// The padding sign '=' is left out here because it may stand only at the end; the parser collects
// it separately.
bool isToken68Char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArrayView("-._~+/").contains(c);
}

// A forward cursor that views the text without owning it, so the text must outlive it; what it
// hands out are copies.
class Reader
{
public:
    explicit Reader(QByteArrayView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches no delimiter the parser tests for, so callers can compare
    // without checking for the end first.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }
    void skip() { ++m_pos; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }
    // May return an empty array without moving, which the parser uses to tell that no scheme or
    // name stands here.
    QByteArray run(bool (*accept)(char))
    {
        const qsizetype from = m_pos;
        while (!atEnd() && accept(peek()))
            ++m_pos;
        return m_text.sliced(from, m_pos - from).toByteArray();
    }
    // A quoted-string after its opening quote; none when it is not closed.
    std::optional<QByteArray> quoted()
    {
        QByteArray value;
        while (!atEnd()) {
            char c = peek();
            ++m_pos;
            if (c == '"')
                return value;
            // A backslash makes the next character literal: a\"b yields a"b. A backslash as the
            // very last character leaves the string unclosed.
            if (c == '\\') {
                if (atEnd())
                    break;
                c = peek();
                ++m_pos;
            }
            value += c;
        }
        return std::nullopt;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos{0};
};

QCryptographicHash::Algorithm hashOf(DigestAlgorithm algorithm)
{
    return algorithm == DigestAlgorithm::Sha256 || algorithm == DigestAlgorithm::Sha256Sess
               ? QCryptographicHash::Sha256
               : QCryptographicHash::Md5;
}

QByteArray hexHash(DigestAlgorithm algorithm, const QByteArray &data)
{
    return QCryptographicHash::hash(data, hashOf(algorithm)).toHex();
}

// The "-sess" variants rank the same as their plain forms, since only the hash function counts.
bool strong(DigestAlgorithm algorithm)
{
    return hashOf(algorithm) == QCryptographicHash::Sha256;
}

// Escapes quotes and backslashes so that a value cannot end its quoted string early: a"b becomes
// "a\"b".
QByteArray quote(const QByteArray &value)
{
    QByteArray out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Bytes of a multi-byte UTF-8 character fail whether char is signed (negative) or unsigned (0x80
// and up). Empty text passes.
bool plainAscii(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// The option must match as a whole: "auth-int, auth" passes, "auth-int" alone does not.
bool qopAllowsAuth(const AuthChallenge &challenge)
{
    const auto qop = challenge.param("qop");
    if (!qop)
        return true; // RFC 2069
    for (const QByteArray &option : qop->split(','))
        if (option.trimmed().compare("auth", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isScheme(const AuthChallenge &challenge, QByteArrayView name)
{
    return challenge.scheme.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

// Names are compared exactly, so pass them in lower case, as the parser stores them. Of duplicates
// the first wins.
std::optional<QByteArray> AuthChallenge::param(QByteArrayView name) const
{
    for (const auto &[key, value] : params)
        if (key == name)
            return value;
    return std::nullopt;
}

// Commas separate both challenges and parameters, so the parser reads ahead and steps back when a
// guess fails. A malformed challenge is dropped along with the rest of the text, while those
// before it are kept.
QList<AuthChallenge> parseChallenges(QByteArrayView text)
{
    QList<AuthChallenge> challenges;
    Reader in(text);
    for (;;) {
        while (!in.atEnd() && (in.peek() == ',' || in.peek() == ' ' || in.peek() == '\t'))
            in.skip();
        AuthChallenge challenge;
        challenge.scheme = in.run(isTokenChar);
        if (challenge.scheme.isEmpty())
            return challenges;
        in.skipSpace();

        // A token68 ("Negotiate abc=="): a run followed by the end or a comma.
        const qsizetype start = in.pos();
        QByteArray run = in.run(isToken68Char);
        while (in.peek() == '=') {
            run += '=';
            in.skip();
        }
        in.skipSpace();
        // For Digest realm="x" the run is "realm=" and a quote follows, so this is no token68 and
        // the text is read again as parameters.
        if (!run.isEmpty() && !run.startsWith('=') && (in.atEnd() || in.peek() == ',')) {
            challenge.token68 = run;
            challenges.append(challenge);
            continue;
        }
        in.seek(start);

        for (;;) {
            const qsizetype before = in.pos();
            const QByteArray name = in.run(isTokenChar).toLower();
            in.skipSpace();
            // In 'Digest nonce="n", Basic realm="x"' the name read after the comma is "basic",
            // followed by 'r' and not '=', so it starts a new challenge.
            if (name.isEmpty() || in.peek() != '=') {
                in.seek(before); // the next challenge's scheme, or the end
                break;
            }
            in.skip();
            in.skipSpace();
            QByteArray value;
            if (in.peek() == '"') {
                in.skip();
                const auto quoted = in.quoted();
                if (!quoted)
                    return challenges;
                value = *quoted;
            } else {
                value = in.run(isTokenChar);
            }
            challenge.params.append({name, value});
            in.skipSpace();
            if (in.atEnd())
                break;
            if (in.peek() != ',')
                return challenges;
            in.skip();
            in.skipSpace();
        }
        challenges.append(challenge);
        if (in.atEnd())
            return challenges;
    }
}

std::optional<DigestAlgorithm> digestAlgorithmOf(QByteArrayView token)
{
    // A challenge without an algorithm means MD5, hence the empty token.
    const QByteArray lower = token.toByteArray().toLower();
    if (lower.isEmpty() || lower == "md5")
        return DigestAlgorithm::Md5;
    if (lower == "md5-sess")
        return DigestAlgorithm::Md5Sess;
    if (lower == "sha-256")
        return DigestAlgorithm::Sha256;
    if (lower == "sha-256-sess")
        return DigestAlgorithm::Sha256Sess;
    return std::nullopt;
}

// Each inner hash enters the next one as lower-case hex text, not as raw bytes. Without qop, the
// count and the client nonce stay out of the final hash.
QByteArray digestResponse(const DigestInput &in)
{
    const auto h = [&in](const QByteArray &data) { return hexHash(in.algorithm, data); };
    QByteArray ha1 = h(in.username + ':' + in.realm + ':' + in.password);
    if (in.algorithm == DigestAlgorithm::Md5Sess || in.algorithm == DigestAlgorithm::Sha256Sess)
        ha1 = h(ha1 + ':' + in.nonce + ':' + in.cnonce);
    const QByteArray ha2 = h(in.method + ':' + in.uri);
    if (in.qop.isEmpty())
        return h(ha1 + ':' + in.nonce + ':' + ha2);
    return h(ha1 + ':' + in.nonce + ':' + in.nc + ':' + in.cnonce + ':' + in.qop + ':' + ha2);
}

QByteArray requestTarget(const QUrl &url)
{
    // As QHttpNetworkRequest writes the request line.
    QUrl copy = url;
    QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
                                     | QUrl::FullyEncoded;
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

HttpSignIn::HttpSignIn(const QString &username, const QString &password)
    : m_username(username.toUtf8()), m_password(password.toUtf8())
{
}

// Not a pure getter: with qop each call uses up one nonce count, so call it once per request sent,
// with that request's own method and URL.
QByteArray HttpSignIn::authorization(const QByteArray &method, const QUrl &url)
{
    switch (m_scheme) {
    case Scheme::None:
        return {};
    case Scheme::Basic:
        return "Basic " + (m_username + ':' + m_password).toBase64();
    case Scheme::Digest:
        break;
    }
    DigestInput in;
    in.algorithm = m_algorithm;
    in.username = m_username;
    in.realm = m_realm;
    in.password = m_password;
    in.nonce = m_nonce;
    in.method = method;
    in.uri = requestTarget(url);
    if (m_qopAuth) {
        in.qop = "auth";
        // Incremented before use, so the first request after a challenge carries 00000001 and the
        // tenth 0000000a.
        in.nc = QByteArray::number(++m_nc, 16).rightJustified(8, '0');
        if (!m_fixedCnonce.isEmpty()) {
            in.cnonce = m_fixedCnonce;
        } else {
            // Sixteen random bytes become 32 hex digits, which need no escaping in the header.
            QByteArray random(16, '\0');
            QRandomGenerator::system()->generate(random.begin(), random.end());
            in.cnonce = random.toHex();
        }
    }

    // challenged() recognises a Digest header by this exact prefix, so keep the two in step.
    QByteArray header = "Digest ";
    if (m_userhash)
        header += "username=" + quote(hexHash(m_algorithm, m_username + ':' + m_realm)) + ", userhash=true";
    else if (plainAscii(m_username))
        header += "username=" + quote(m_username);
    else // RFC 8187's extended value, for names a quoted string cannot carry
        header += "username*=UTF-8''" + QUrl::toPercentEncoding(QString::fromUtf8(m_username));
    header += ", realm=" + quote(m_realm) + ", uri=" + quote(in.uri);
    if (!m_algorithmToken.isEmpty())
        header += ", algorithm=" + m_algorithmToken;
    header += ", nonce=" + quote(m_nonce);
    if (m_qopAuth)
        header += ", nc=" + in.nc + ", cnonce=" + quote(in.cnonce) + ", qop=auth";
    header += ", response=" + quote(digestResponse(in));
    if (m_opaque)
        header += ", opaque=" + quote(*m_opaque);
    return header;
}

// The scheme and its parameters change only when the result is Retry; the offered names are
// updated on every call.
HttpSignIn::Verdict HttpSignIn::challenged(QByteArrayView wwwAuthenticate, const QByteArray &sentAuthorization)
{
    const QList<AuthChallenge> challenges = parseChallenges(wwwAuthenticate);
    QStringList names;
    const AuthChallenge *digest = nullptr;
    std::optional<DigestAlgorithm> digestAlgorithm;
    const AuthChallenge *basic = nullptr;
    for (const AuthChallenge &challenge : challenges) {
        QString name = QString::fromLatin1(challenge.scheme);
        if (isScheme(challenge, "digest")) {
            const QByteArray token = challenge.param("algorithm").value_or(QByteArray());
            if (!token.isEmpty())
                name += u' ' + QString::fromLatin1(token);
            const auto algorithm = digestAlgorithmOf(token);
            // The first usable Digest is taken, and a later one replaces it only if it is SHA-256
            // and the current one is MD5. So MD5 followed by SHA-256 picks the second, whatever
            // order the server prefers.
            if (algorithm && qopAllowsAuth(challenge) && challenge.param("nonce")
                && (!digestAlgorithm || (strong(*algorithm) && !strong(*digestAlgorithm)))) {
                digest = &challenge;
                digestAlgorithm = algorithm;
            }
        } else if (isScheme(challenge, "basic") && !basic) {
            basic = &challenge;
        }
        if (!names.contains(name))
            names.append(name);
    }
    m_offered = names.join(QStringLiteral(", "));
    // Tested before the credentials, so an unknown scheme is reported as such even when no name or
    // password was given.
    if (!digest && !basic)
        return Unsupported;
    if (!hasCredentials())
        return Refused;

    // stale=true says that the nonce had expired, not that the password was wrong, so a Digest
    // request may be repeated with the new nonce. Any other rejected header ends in Refused, which
    // keeps the caller's loop from resending the same credentials.
    const bool stale = digest && digest->param("stale").value_or(QByteArray()).compare("true", Qt::CaseInsensitive) == 0;
    const bool sentDigest = sentAuthorization.startsWith("Digest ");
    if (!sentAuthorization.isEmpty() && !(stale && sentDigest))
        return Refused;

    if (digest) {
        m_scheme = Scheme::Digest;
        m_algorithm = *digestAlgorithm;
        m_algorithmToken = digest->param("algorithm").value_or(QByteArray());
        m_realm = digest->param("realm").value_or(QByteArray());
        // Safe to dereference, because a Digest without a nonce was never chosen above.
        m_nonce = *digest->param("nonce");
        m_opaque = digest->param("opaque");
        // Presence is enough here: a qop list lacking "auth" was already ruled out during
        // selection.
        m_qopAuth = digest->param("qop").has_value();
        m_userhash = digest->param("userhash").value_or(QByteArray()).compare("true", Qt::CaseInsensitive) == 0;
        // The count belongs to one nonce, so a new nonce starts again from one.
        m_nc = 0;
    } else {
        m_scheme = Scheme::Basic;
    }
    return Retry;
}

} // namespace kv
