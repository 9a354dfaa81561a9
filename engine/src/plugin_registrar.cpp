#include <kavul/plugin_registrar.h>

#include "engine_log.h"

#include <QHash>

namespace kavul {
namespace {

QHash<QString, MethodChannel *> &channels()
{
    // Never freed: the application and the plug-ins may hold channel pointers until exit.
    static auto *table = new QHash<QString, MethodChannel *>;
    return *table;
}

} // namespace

MethodChannel::MethodChannel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

MethodChannel::~MethodChannel() = default;

void MethodChannel::setMethodCallHandler(Handler handler)
{
    const bool had = hasHandler();
    m_handler = std::move(handler);
    if (had != hasHandler())
        emit hasHandlerChanged();
}

QVariant MethodChannel::invokeMethod(const QString &method, const QVariant &args)
{
    if (!m_handler) {
        qCWarning(lcChannel) << "no plug-in serves channel" << m_name << "for method" << method;
        return {};
    }
    // Copied, so a handler that replaces itself keeps running to its end.
    const Handler handler = m_handler;
    return handler(method, args);
}

MethodChannel *channel(const QString &name)
{
    auto &table = channels();
    auto it = table.find(name);
    if (it == table.end())
        it = table.insert(name, new MethodChannel(name));
    return it.value();
}

PluginRegistrar::PluginRegistrar(const QString &name, QQmlEngine *engine, QQuickWindow *window)
    : m_name(name)
    , m_engine(engine)
    , m_window(window)
{
}

// The engine is going: handlers that captured its window must not outlive it.
PluginRegistrar::~PluginRegistrar()
{
    for (MethodChannel *served : std::as_const(m_served))
        served->setMethodCallHandler({});
}

PluginRegistrar *PluginRegistrar::fromHandle(KavulPluginRegistrar *handle)
{
    return reinterpret_cast<PluginRegistrar *>(handle);
}

KavulPluginRegistrar *PluginRegistrar::handle()
{
    return reinterpret_cast<KavulPluginRegistrar *>(this);
}

MethodChannel *PluginRegistrar::channel(const QString &name)
{
    MethodChannel *served = kavul::channel(name);
    if (!m_served.contains(served))
        m_served.append(served);
    return served;
}

} // namespace kavul
