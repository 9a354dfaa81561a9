/*
 * Answers calls on the plug-in's channel by reading or changing the state and title of the
 * engine's Qt Quick window. Registration installs one handler, which checks that the window still
 * exists and then passes the method name and arguments to handle.
 */
#include <kavul/plugins/window_manager_plugin.h>

#include <kavul/plugin_registrar.h>

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcWindowManager, "kavul.plugins.window_manager")

namespace {

QVariant argument(const QVariant &args, const char *key)
{
    // A map without the key gives an invalid variant, which later reads as false or as an empty
    // title.
    if (args.typeId() == QMetaType::QVariantMap)
        return args.toMap().value(QLatin1String(key));
    return args;
}

QVariant handle(QQuickWindow *window, const QString &method, const QVariant &args)
{
    if (method == QLatin1String("ensureInitialized"))
        return true;
    if (method == QLatin1String("isFullScreen"))
        return bool(window->windowStates() & Qt::WindowFullScreen);
    if (method == QLatin1String("setFullScreen")) {
        // The state is kept on a hidden window too; it takes effect when the host shows it.
        Qt::WindowStates states = window->windowStates();
        // Changes the full-screen bit alone: a maximized window that leaves full screen is still
        // maximized.
        states.setFlag(Qt::WindowFullScreen, argument(args, "isFullScreen").toBool());
        window->setWindowStates(states);
        return {};
    }
    if (method == QLatin1String("setTitle")) {
        window->setTitle(argument(args, "title").toString());
        return {};
    }
    qCWarning(lcWindowManager) << "unknown method" << method;
    return {};
}

} // namespace

extern "C" void kavul_window_manager_plugin_register(KavulPluginRegistrar *handle_)
{
    auto *registrar = kavul::PluginRegistrar::fromHandle(handle_);
    if (!registrar)
        return;
    // The handler may outlive the window; a QPointer turns null when the window is destroyed,
    // where a plain pointer would dangle.
    QPointer<QQuickWindow> window = registrar->window();
    registrar->channel(QStringLiteral(KAVUL_WINDOW_MANAGER_CHANNEL))
        ->setMethodCallHandler([window](const QString &method, const QVariant &args) -> QVariant {
            if (!window) {
                qCWarning(lcWindowManager) << method << "called without a window";
                return {};
            }
            return handle(window, method, args);
        });
}
