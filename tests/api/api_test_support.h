#pragma once

// What the API tests share: the settings service on a store in a temporary home, servers
// that point at a fake Emby server, and a capture of the console.

#include "app_test_support.h"
#include "fake_emby_server.h"
#include "run_task.h"

#include "models/server.h"
#include "registry/registry.h"
#include "service/prefs_service.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace apitest {

inline const QString kToken = QStringLiteral("tok-SECRET-4711");
inline const QString kUserId = QStringLiteral("user-1");
inline const QString kAuthorization =
    QStringLiteral("Emby UserId=null,Client=kavul,Device=Windows,DeviceId=unknown,Version=v1.0.0");

using kvtest::registerPrefs;

inline Server serverAt(const kvtest::FakeEmbyServer &fake, std::optional<QString> token = kToken)
{
    Server server;
    server.scheme = fake.scheme();
    server.host = fake.host();
    server.port = fake.port();
    server.username = QStringLiteral("alice");
    server.password = QStringLiteral("pw-SECRET-0815");
    server.userId = kUserId;
    server.token = std::move(token);
    server.serverKey = encodeServerRemark(server);
    return server;
}

// A client as the registry makes it: constructed, then set up by onInit.
template<class Client>
std::unique_ptr<Client> makeClient()
{
    auto client = std::make_unique<Client>();
    client->onInit();
    return client;
}

// Collects every console line (debug included) while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kavul.*=true"));
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        for (const auto &line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    bool hasLineIn(const QString &category) const { return contains(QLatin1Char('[') + category + QLatin1Char(']')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (auto *self = s_current) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(QLatin1Char('[') + QString::fromUtf8(context.category ? context.category : "default")
                                 + QStringLiteral("] ") + message);
        }
        if (type == QtFatalMsg)
            abort();
    }

    inline static LogCapture *s_current = nullptr;
    QtMessageHandler m_previous{nullptr};
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Header fields of a recorded request, lower-case names, without those the HTTP library
// adds by itself.
inline QMap<QByteArray, QByteArray> ownHeaders(const kvtest::RecordedRequest &request)
{
    static const QList<QByteArray> transport{"host", "connection", "accept-encoding", "accept-language",
                                             "content-length"};
    QMap<QByteArray, QByteArray> headers;
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (!transport.contains(lower))
            headers.insert(lower, value);
    }
    return headers;
}

} // namespace apitest
