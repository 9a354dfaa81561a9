#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

Q_DECLARE_LOGGING_CATEGORY(lcScreenAwake)

// Keeps the display from sleeping while any holder asks for it: Windows' execution state,
// elsewhere the desktop's screen-saver inhibition over D-Bus (when there is a session bus).
class ScreenAwake : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    static ScreenAwake &instance();
    static ScreenAwake *create(QQmlEngine *, QJSEngine *);

    // `holder` keeps the screen awake (true) or lets go (false); a destroyed holder lets go.
    Q_INVOKABLE void hold(QObject *holder, bool awake);
    bool held() const { return !m_holders.isEmpty(); }
    Q_SIGNAL void heldChanged();

private:
    ScreenAwake() = default;
    void apply(bool awake);

    QSet<QObject *> m_holders;
    quint32 m_cookie{0};
};
