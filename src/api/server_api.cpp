/*
 * Signs in to a server, reads its public system information and changes a password, each as one
 * HTTP exchange whose result is folded into a copy of the Server passed in. A request method
 * points the client at that server, sends, turns an error status into an ApiError through fail,
 * and gathers the new values in a Server::Changes for copyWith. The base address is state shared
 * by the requests, so each one sets it anew. The identifying headers come from the hook added in
 * onInit, which therefore has to run before the first request.
 */
#include "server_api.h"

namespace {

// A text value of the answer, or none for a missing key or null.
std::optional<QString> textField(const kv::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // The conversion's own error does not say which field was wrong, so it is replaced by one
    // naming the key and the type found.
    try {
        return kv::fromJson<QString>(*it);
    } catch (kv::JsonError &) {
        throw kv::JsonError(std::string(key) + ": expected text, got " + kv::typeName(*it));
    }
}

// The result refers into `response`, so the caller must keep the response alive while reading it.
const kv::Json &answerObject(const kv::HttpResponse &response, const QString &what)
{
    if (!response.json || !response.json->is_object()) {
        qCWarning(lcApi).noquote() << what << "answered with something other than a JSON object";
        throw kv::JsonError("the answer is not a JSON object");
    }
    return *response.json;
}

// Does not return, so code after a caller's status check can rely on a successful answer.
[[noreturn]] void fail(const QString &what, const kv::HttpResponse &response)
{
    const QString text = statusTextOf(response);
    qCWarning(lcApi).noquote() << what << "failed:" << text;
    throw ApiError(text);
}

} // namespace

ServerAPI::ServerAPI(AuthorizationSource authorization, QObject *parent)
    : kv::HttpClient(parent)
    , m_authorization(std::move(authorization))
{
}

void ServerAPI::onInit()
{
    setUserAgent(QStringLiteral("kavul"));
    setBaseUrl(QString());
    setMaxBodyBytes(kv::HttpClient::kMaxSmallBodyBytes);
    // The authorization source is asked for each request, not once here, so a changed value
    // reaches the next request.
    addRequestHook([this](kv::HttpRequest &request) {
        request.headers.set(QStringLiteral("User-Agent"), QStringLiteral("kavul"));
        request.headers.set(QStringLiteral("X-Emby-Authorization"), authorization());
        request.headers.set(QStringLiteral("X-Emby-Client"), QStringLiteral("kavul"));
    });
}

QString ServerAPI::authorization() const
{
    return m_authorization();
}

void ServerAPI::setBaseURL(const Server &server)
{
    setBaseUrl(baseUrlOf(server));
}

QCoro::Task<Server> ServerAPI::authorize(Server server)
{
    setBaseURL(server);
    const QString what = QStringLiteral("sign-in");
    const QString path = QStringLiteral("/emby/Users/AuthenticateByName");
    kv::Json body = kv::Json::object();
    // An absent name or password is sent as an explicit null; both keys are present in the body
    // either way.
    body["Username"] = server.username ? kv::Json(kv::toStdString(*server.username)) : kv::Json(nullptr);
    body["Pw"] = server.password ? kv::Json(kv::toStdString(*server.password)) : kv::Json(nullptr);
    const kv::HttpResponse response = co_await post(path, std::move(body));
    if (!response.ok())
        fail(what, response);
    const kv::Json &answer = answerObject(response, what);
    // The user object is required, but the fields read from it may be absent or null.
    const auto user = answer.find("User");
    if (user == answer.end() || !user->is_object())
        throw kv::JsonError("User: expected an object");
    Server::Changes changes;
    changes.token = textField(answer, "AccessToken");
    changes.userId = textField(*user, "Id");
    changes.imageTag = textField(*user, "PrimaryImageTag");
    co_return server.copyWith(changes);
}

QCoro::Task<Server> ServerAPI::getSystemInfo(Server server)
{
    setBaseURL(server);
    const QString path = QStringLiteral("/emby/System/Info/Public");
    const QString what = QStringLiteral("GET ") + path;
    const kv::HttpResponse response = co_await get(path);
    if (!response.ok())
        fail(what, response);
    const kv::Json &answer = answerObject(response, what);
    Server::Changes changes;
    changes.id = textField(answer, "Id");
    changes.name = textField(answer, "ServerName");
    changes.version = textField(answer, "Version");
    co_return server.copyWith(changes);
}

QCoro::Task<Server> ServerAPI::changePassword(Server server, QString newPassword)
{
    // Checked before anything is sent; the dereference of the token below depends on it.
    if (!server.token)
        throw std::logic_error("the server has no access token");
    setBaseURL(server);
    const QString what = QStringLiteral("password change");
    kv::Json body = kv::Json::object();
    body["NewPw"] = kv::toStdString(newPassword);
    const QString path = QStringLiteral("/emby/Users/") + server.userId.value_or(QString()) + QStringLiteral("/Password");
    // The hook does not supply the access token, so it travels with this request alone.
    kv::HttpHeaders headers{{QStringLiteral("x-emby-token"), *server.token}};
    const kv::HttpResponse response =
        co_await post(path, std::move(body), {}, std::move(headers));
    if (!response.ok())
        fail(what, response);
    // The answer's body is not read; the new password is taken from the argument.
    Server::Changes changes;
    changes.password = newPassword;
    co_return server.copyWith(changes);
}
