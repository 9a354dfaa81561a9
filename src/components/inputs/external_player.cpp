/*
 * Hands a player link to the URL launcher once the stream address inside it has passed a check,
 * and copies text to the clipboard. openApp() takes the address out with streamUrlOf() and tests
 * it with isSafeStreamUrl() before launching; a refusal or a failed launch ends in a snackbar and
 * a log line.
 */
#include "external_player.h"

#include "api/emby_client.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"

#include <kavul/plugin_registrar.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

Q_LOGGING_CATEGORY(lcShare, "kavul.components.share")

namespace {
// Served by the URL launcher plug-in the host registers.
const QString kLauncherChannel = QStringLiteral("url_launcher");
} // namespace

bool ExternalPlayer::isSafeStreamUrl(const QString &url)
{
    // The raw text is tested, not QUrl's reading of it, because openApp() launches the link
    // exactly as written.
    for (const QChar c : url) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f) || c.isSpace() || u == '"' || u == '\''
            || u == '`')
            return false;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    // QUrl gives the scheme in lower case, so "HTTP" passes too.
    const QString scheme = parsed.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString ExternalPlayer::streamUrlOf(const QString &link)
{
    for (const QString &prefix : {potplayerPrefix(), vlcPrefix()}) {
        if (link.startsWith(prefix))
            return link.mid(prefix.size());
    }
    return {};
}

bool ExternalPlayer::openApp(const QString &link) const
{
    const auto failed = [](const QString &message) {
        kv::Overlays::instance().showSnackbar(
            {.title = kv::tr(QStringLiteral("Launch_failed")), .message = kv::tr(message)});
    };
    // A link without a known prefix gives an empty address, which has no host and is refused here
    // as well.
    if (!isSafeStreamUrl(streamUrlOf(link))) {
        qCWarning(lcShare).noquote() << "not a stream address an external player may open:" << redactUrl(link);
        failed(QStringLiteral("Url"));
        return false;
    }
    const QVariant opened = kavul::channel(kLauncherChannel)
                                ->invokeMethod(QStringLiteral("launch"), link);
    if (opened.toBool())
        return true;
    qCWarning(lcShare).noquote() << "launch url" << redactUrl(link);
    failed(QStringLiteral("App_not_found"));
    return false;
}

void ExternalPlayer::copy(const QString &text) const
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
