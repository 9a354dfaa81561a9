/*
 * Tracks which objects want the display kept on and tells the platform when the first one arrives
 * or the last one leaves. Calls to hold() edit the holder set, and apply() runs after the edit, so
 * held() already gives the new state there. On D-Bus the inhibition is identified by a cookie that
 * arrives later, in an asynchronous reply.
 */
#include "screen_awake.h"

#include <QQmlEngine>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(KAVUL_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Q_LOGGING_CATEGORY(lcScreenAwake, "kavul.player.awake")

ScreenAwake &ScreenAwake::instance()
{
    static ScreenAwake *awake = new ScreenAwake;
    return *awake;
}

ScreenAwake *ScreenAwake::create(QQmlEngine *, QJSEngine *)
{
    ScreenAwake *awake = &instance();
    // Without this the QML engine would own the object and delete it on shutdown, leaving
    // instance() with a dangling pointer.
    QQmlEngine::setObjectOwnership(awake, QQmlEngine::CppOwnership);
    return awake;
}

void ScreenAwake::hold(QObject *holder, bool awake)
{
    if (!holder)
        return;
    const bool before = held();
    if (awake) {
        // Holds are not counted: asking twice changes nothing, and one release is enough. The
        // check also keeps a holder to a single destroyed connection.
        if (!m_holders.contains(holder)) {
            m_holders.insert(holder);
            // The holder is already being torn down when this runs, so its pointer serves just as
            // a key.
            connect(holder, &QObject::destroyed, this, [this, holder] { hold(holder, false); });
        }
    } else if (m_holders.remove(holder)) {
        disconnect(holder, &QObject::destroyed, this, nullptr);
    }
    // With two holders, the second hold and the first release leave held() unchanged and do not
    // reach the platform.
    if (before != held()) {
        apply(held());
        Q_EMIT heldChanged();
    }
}

void ScreenAwake::apply(bool awake)
{
    qCDebug(lcScreenAwake) << (awake ? "keeping the screen awake" : "letting the screen sleep");
#if defined(Q_OS_WIN)
    // ES_CONTINUOUS makes the state last until the next call; passed alone it clears the earlier
    // requests. The state belongs to the calling thread.
    SetThreadExecutionState(awake ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS);
#elif defined(KAVUL_HAVE_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    if (awake) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
        call << QStringLiteral("kavul") << QStringLiteral("Playing video");
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            QDBusPendingReply<quint32> reply = *w;
            w->deleteLater();
            if (reply.isError())
                return;
            // If the last holder left before this reply, m_cookie was still 0 and apply(false) had
            // nothing to send, so the new cookie is given back here.
            if (held())
                m_cookie = reply.value();
            else
                QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                    QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"))
                    << reply.value());
        });
    } else if (m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
        call << m_cookie;
        bus.asyncCall(call);
        m_cookie = 0;
    }
#endif
}
