#pragma once

#include "emby_client.h"
#include "http/http_client.h"
#include "models/server.h"

#include <QString>

// The login client: sign-in, public server information and password change for a server
// given with each request. Each request fails with an ApiError whose message is the
// answer's status text (the reason phrase, or the transport's failure text); on success
// it gives a copy of the server with what the answer filled in.
class ServerAPI : public kv::HttpClient
{
    Q_OBJECT

public:
    // Throws std::logic_error when no authorization source is installed.
    explicit ServerAPI(AuthorizationSource authorization = installedAuthorizationSource(), QObject *parent = nullptr);

    void onInit() override;

    // Sets the base address only.
    void setBaseURL(const Server &server);

    // token, userId and imageTag from the sign-in answer.
    QCoro::Task<Server> authorize(Server server);
    // id, name and version from the public system information.
    QCoro::Task<Server> getSystemInfo(Server server);
    // The copy carries the new password; an answer without a body (204) is a success.
    QCoro::Task<Server> changePassword(Server server, QString newPassword);

private:
    QString authorization() const;

    AuthorizationSource m_authorization;
};
