#include <kavul/plugins/url_launcher_plugin.h>

#include <kavul/plugin_registrar.h>

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUrlLauncher, "kavul.plugins.url_launcher")

namespace {

// Links come from server data; only web pages and the external players may be opened,
// never local files or other handlers.
bool allowedScheme(const QString &scheme)
{
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("potplayer"),
                                     QStringLiteral("vlc")};
    return allowed.contains(scheme);
}

bool launch(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The link itself may carry an access token: only its scheme is logged.
    if (!url.isValid() || !allowedScheme(scheme)) {
        qCWarning(lcUrlLauncher) << "refused to open a link with scheme" << scheme;
        return false;
    }
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcUrlLauncher) << "the system did not open the" << scheme << "link";
    return opened;
}

} // namespace

extern "C" void kavul_url_launcher_plugin_register(KavulPluginRegistrar *handle)
{
    auto *registrar = kavul::PluginRegistrar::fromHandle(handle);
    if (!registrar)
        return;
    registrar->channel(QStringLiteral(KAVUL_URL_LAUNCHER_CHANNEL))
        ->setMethodCallHandler([](const QString &method, const QVariant &args) -> QVariant {
            if (method == QLatin1String("launch")) {
                const QString url = args.typeId() == QMetaType::QVariantMap
                                        ? args.toMap().value(QStringLiteral("url")).toString()
                                        : args.toString();
                return launch(url);
            }
            qCWarning(lcUrlLauncher) << "unknown method" << method;
            return {};
        });
}
