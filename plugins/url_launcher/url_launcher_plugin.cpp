#include <kavul/plugins/url_launcher_plugin.h>

#include <kavul/plugin_registrar.h>

#include <QLoggingCategory>
#include <QUrl>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <QProcess>
#endif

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

// Hands the text itself to the system's opener. A QUrl round trip would rewrite a player
// link: "vlc://http://host:8096/..." has the authority "http:" with an empty port, which
// QUrl drops, and the player would receive "vlc://http//host:8096/...".
bool openWithSystem(const QString &link)
{
#if defined(_WIN32)
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(link.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    return QProcess::startDetached(QStringLiteral("xdg-open"), {link});
#endif
}

bool launch(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The link itself may carry an access token: only its scheme is logged.
    if (!url.isValid() || !allowedScheme(scheme) || !text.startsWith(scheme + u':', Qt::CaseInsensitive)) {
        qCWarning(lcUrlLauncher) << "refused to open a link with scheme" << scheme;
        return false;
    }
    const bool opened = openWithSystem(text);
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
