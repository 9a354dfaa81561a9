// C++ side of the plug-in registry: a native plug-in gets a PluginRegistrar from the
// KavulPluginRegistrar handle the host hands it, and serves named method channels that
// the application library reaches through kavul::channel().
#pragma once

#include <kavul/engine.h>

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace kavul {

// A named channel between the application and a native plug-in. One object per name in
// the process; the plug-in sets the handler, the application invokes methods.
class KAVUL_ENGINE_API MethodChannel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool hasHandler READ hasHandler NOTIFY hasHandlerChanged)

public:
    using Handler = std::function<QVariant(const QString &method, const QVariant &args)>;

    explicit MethodChannel(const QString &name, QObject *parent = nullptr);
    ~MethodChannel() override;

    QString name() const { return m_name; }
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    Q_SIGNAL void hasHandlerChanged();

    // Replaces the handler; an empty function removes it.
    void setMethodCallHandler(Handler handler);

    // Runs the handler on the calling (UI) thread. Without a handler: an invalid QVariant
    // and a warning.
    Q_INVOKABLE QVariant invokeMethod(const QString &method, const QVariant &args = {});

private:
    QString m_name;
    Handler m_handler;
};

// The channel of that name, created on first use; lives as long as the process.
KAVUL_ENGINE_API MethodChannel *channel(const QString &name);

// What one native plug-in receives when it registers: its name, the engine's QML engine
// and window, and the channels it serves. Owned by the engine.
class KAVUL_ENGINE_API PluginRegistrar
{
public:
    PluginRegistrar(const QString &name, QQmlEngine *engine, QQuickWindow *window);
    ~PluginRegistrar();
    PluginRegistrar(const PluginRegistrar &) = delete;
    PluginRegistrar &operator=(const PluginRegistrar &) = delete;

    // The C++ object behind the handle from kavul_engine_get_registrar_for_plugin.
    static PluginRegistrar *fromHandle(KavulPluginRegistrar *handle);
    KavulPluginRegistrar *handle();

    QString name() const { return m_name; }
    QQmlEngine *engine() const { return m_engine; }
    QQuickWindow *window() const { return m_window; }

    // A channel this plug-in serves; its handler is removed when the engine shuts down.
    MethodChannel *channel(const QString &name);

private:
    QString m_name;
    QQmlEngine *m_engine{nullptr};
    QQuickWindow *m_window{nullptr};
    QList<MethodChannel *> m_served;
};

} // namespace kavul
