#pragma once

// One running copy of the program per settings folder: the store lets one process at a time
// open its files, and the copy that has them listens on a local socket named after them. A
// later start on the same folder asks it to bring its window forward, and ends.

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QLocalServer;
class QWindow;

namespace app {

class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // The socket's name for the store whose lock file is `lockPath`.
    static QString nameFor(const QString &lockPath);

    // Listens for later starts; each brings `window` forward.
    InstanceChannel(const QString &lockPath, QWindow *window, QObject *parent = nullptr);

    // Asks the copy that holds `lockPath` to bring its window forward; true once it said it
    // did (false when none answers in time, as when it runs on another machine).
    static QCoro::Task<bool> handOver(QString lockPath);

private:
    QLocalServer *m_server;
    QPointer<QWindow> m_window;
};

} // namespace app
