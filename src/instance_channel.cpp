/*
 * Lets a later start of the program reach the running copy through a local socket whose name both
 * sides derive from the lock file's path. The running copy constructs the channel and listens; the
 * later one calls the static handOver, which sends one line and waits for one line back. The
 * exchange runs on signals on one side and as a coroutine on the other, so neither blocks its
 * event loop.
 */
#include "instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QWindow>

#include <qcoro/qcorolocalsocket.h>

Q_LOGGING_CATEGORY(lcInstance, "kavul.instance")

namespace app {

namespace {

// Both messages end in a newline because the receiver reads by line; without it canReadLine()
// would stay false.
const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
// Applied to each wait separately, so handOver can take up to about 6 seconds: 3 to connect and 3
// for the answer.
constexpr std::chrono::milliseconds kAnswerWait{3000};

} // namespace

QString InstanceChannel::nameFor(const QString &lockPath)
{
    // The path is made absolute first, so a relative and an absolute spelling of one file give the
    // same name. 24 hex digits of the hash keep the name short however long the path is.
    const QByteArray path = QFileInfo(lockPath).absoluteFilePath().toUtf8();
    return QStringLiteral("kavul-") + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

InstanceChannel::InstanceChannel(const QString &lockPath, QWindow *window, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_window(window)
{
    const QString name = nameFor(lockPath);
    // This process holds the store's lock: a socket left by a copy that crashed is stale.
    QLocalServer::removeServer(name);
    // Must be set before listen() to take effect; it limits the socket to the user who runs this
    // process.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcInstance) << "later starts cannot hand over:" << m_server->errorString();
        return;
    }
    qCDebug(lcInstance) << "later starts hand over on" << name;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied each time.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A line that arrives in pieces stays in the socket's buffer until a later
                // readyRead completes it.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) != kShow) {
                    socket->disconnectFromServer();
                    return;
                }
                qCInfo(lcInstance) << "another start on these settings: this window comes forward";
                if (m_window) {
                    m_window->show();
                    m_window->raise();
                    m_window->requestActivate();
                }
                socket->write(kShown);
                socket->flush();
            });
        }
    });
}

// The path is taken by value so that the coroutine owns its copy while it is suspended. The socket
// is local too: finishing destroys it, which disconnects and lets the other side delete its end.
QCoro::Task<bool> InstanceChannel::handOver(QString lockPath)
{
    QLocalSocket socket;
    socket.connectToServer(nameFor(lockPath));
    if (!co_await qCoro(socket).waitForConnected(kAnswerWait))
        co_return false;
    socket.write(kShow);
    const QByteArray answer = co_await qCoro(socket).readLine(64, kAnswerWait);
    co_return answer == kShown;
}

} // namespace app
