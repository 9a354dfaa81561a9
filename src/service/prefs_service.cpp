/*
 * Binds the settings keys to their store and derives from them the current server, the WebDAV
 * account and the themes. The store exists only once init() has run, so save(), commit() and
 * erase() check for it first. The derived values are computed on each call instead of being kept,
 * so they follow the keys; only the font family is fetched once, in init(). Setters generated from
 * the key table go through assign(), which writes the key and then signals.
 */
#include "prefs_service.h"

#include "api/emby_client.h"
#include "models/settings.h"
#include "service/item_cache.h"
#include "service/saved_servers.h"
#include "service/theme_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPrefs, "kavul.prefs")

PrefsService::PrefsService(QObject *parent)
    : QObject(parent)
    , m_savedServers(new SavedServers(this, this))
    , m_theme(new ThemeService(this, this))
    , m_items(new ItemCache(this))
{
    // assign() signals only when the value differs, so selecting the same server again keeps the
    // cached items, while erase() signals regardless and empties them.
    connect(this, &PrefsService::selectedChanged, m_items, &ItemCache::clear);
    // The Emby clients made from now on send this service's embyToken.
    installAuthorizationSource([prefs = QPointer<PrefsService>(this)] {
        // The token is read at each call, and the guarded pointer makes the source give an empty
        // string once the service is gone.
        return prefs ? prefs->embyToken() : QString();
    });
}

PrefsService::~PrefsService() = default;

QCoro::Task<DeviceInfo> PrefsService::initDevice()
{
    co_return DeviceInfo{QStringLiteral("Windows"), QStringLiteral("unknown")};
}

QCoro::Task<QString> PrefsService::getEmbyToken()
{
    const DeviceInfo device = co_await initDevice();
    co_return QStringLiteral("Emby UserId=null,Client=kavul,Device=") + device.name + QStringLiteral(",DeviceId=")
        + device.id + QStringLiteral(",Version=v1.0.0");
}

QCoro::Task<> PrefsService::init()
{
    m_storage = std::make_unique<kv::Store>(QStringLiteral("pelto"));
    m_storage->setSecretFields({{"servers", "password"}, {"servers", "token"}, {"webdavPassword", ""}});
    co_await m_storage->open();
    // The keys keep using this raw pointer. m_storage is declared before them in the class, so it
    // is destroyed after them; keep that order.
    kv::Store *store = m_storage.get();

// The defaults are expanded inside this coroutine, which is what lets the one of embyToken contain
// a co_await.
#define KV_PREFS_BIND_(T, name, setter, def, access) m_##name.bind(store, #name, def);
    KV_PREFS_KEYS(KV_PREFS_BIND_)
#undef KV_PREFS_BIND_
    // The saved servers are read into records on a pool thread while the first screen is
    // set up, before its server list asks for them.
    m_savedServers->prefetch(m_storage->share("servers"));
    // Must precede applyTheme(), since both themes are built with this font family.
    m_fontFamily = kv::chineseFontFamily();
    applyTheme();

    // An address stored with its password by an earlier version: the password moves to its
    // protected key, and both files are rewritten without it.
    if (splitWebdavAddress(webdavURL()).username) {
        // Not a no-op: the setter splits the address, takes over the account if no user name is
        // stored, and writes the address without it. Once that is saved, the condition is false at
        // the next start.
        setWebdavURL(webdavURL());
        m_storage->save();
    }
}

QList<QColor> PrefsService::themeColors() const
{
    QList<QColor> colors;
    for (QRgb rgb : kThemeColors)
        colors.append(QColor::fromRgba(rgb));
    return colors;
}

int PrefsService::themeColor() const
{
    // Checked before narrowing: a stored 4294967297 would otherwise turn into 1, a valid colour
    // index.
    const qint64 value = m_themeColor.get();
    return value >= 0 && value <= std::numeric_limits<int>::max() ? int(value) : -1;
}

QString PrefsService::localeOf(const QString &lang)
{
    // The settings page shows an empty value as "Chinese".
    return lang.isEmpty() || lang == u"Chinese" ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
}

void PrefsService::setWebdavURL(QString value)
{
    const WebdavAddress address = splitWebdavAddress(value);
    // A stored user name wins: with "me" stored, an address naming "you" loses its account and
    // "me" stays with the old password.
    if (address.username && webdavUsername().isEmpty()) {
        setWebdavUsername(*address.username);
        setWebdavPassword(address.password.value_or(QString()));
    }
    // Written after the account, so a listener of webdavURLChanged that calls webdavClient() gets
    // the new address with its own credentials.
    assign(m_webdavURL, address.url, &PrefsService::webdavURLChanged);
}

std::optional<Server> PrefsService::server() const
{
    const kv::Json &list = servers();
    const QString key = selected();
    for (const auto &entry : list) {
        try {
            Server server = Server::fromJson(entry);
            // A record without a serverKey equals no key, so it is never returned.
            if (server.serverKey == key)
                return server;
        } catch (const kv::JsonError &error) {
            qCWarning(lcPrefs) << "a saved server cannot be read:" << error.what();
        }
    }
    return std::nullopt;
}

void PrefsService::setServer(const Server &server)
{
    const kv::Json &list = servers();
    // A server without a key is looked up under the one derived from its remark encoding.
    const QString key = server.serverKey.value_or(encodeServerRemark(server));
    kv::Json out = kv::Json::array();
    bool found = false;
    for (const auto &entry : list) {
        std::optional<Server> saved;
        try {
            saved = Server::fromJson(entry);
        } catch (const kv::JsonError &) {
            // Kept as it stands: an entry that cannot be read is not ours to drop.
        }
        // Only the first match is replaced; a later entry with the same key is kept, so the number
        // and order of entries stay the same.
        if (!found && saved && saved->serverKey == key) {
            out.push_back(server.toJson());
            found = true;
        } else {
            // Readable entries are written back through Server, so they take the form toJson()
            // gives them, even those that were not changed.
            out.push_back(saved ? saved->toJson() : entry);
        }
    }
    if (found)
        setServers(std::move(out));
}

std::optional<WebdavAccount> PrefsService::webdavClient() const
{
    QString url = webdavURL();
    if (url.isEmpty())
        return std::nullopt;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return WebdavAccount{url, webdavUsername(), webdavPassword()};
}

PrefsService::WebdavAddress PrefsService::splitWebdavAddress(const QString &text)
{
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    // The untrimmed text is returned here; trimming serves only the parse.
    if (!url.isValid() || (url.userName().isEmpty() && url.password().isEmpty()))
        return {text, std::nullopt, std::nullopt};
    WebdavAddress address;
    // Set even when the name is empty and only a password was given, so init() still cleans such
    // an address. Decoding turns a password written as "p%40w" into "p@w".
    address.username = url.userName(QUrl::FullyDecoded);
    if (!url.password().isEmpty())
        address.password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    address.url = url.toString();
    return address;
}

QCoro::Task<> PrefsService::save()
{
    if (m_storage)
        m_storage->save();
    co_return;
}

QCoro::Task<std::optional<QString>> PrefsService::commit()
{
    if (!m_storage)
        co_return QStringLiteral("the store is not open");
    co_return co_await m_storage->commit();
}

QCoro::Task<> PrefsService::erase()
{
    if (!m_storage)
        co_return;
    m_storage->erase();
// Erasing the store bypasses assign(), so every key's signal is sent by hand, including those
// whose value did not change.
#define KV_PREFS_EMIT_(T, name, setter, def, access) Q_EMIT name##Changed();
    KV_PREFS_KEYS(KV_PREFS_EMIT_)
#undef KV_PREFS_EMIT_
    co_return;
}

QColor PrefsService::seedColor() const
{
    const int index = themeColor();
    // Both -1 and an index past the list, such as 10 with ten colours, fall back to the first
    // colour.
    return QColor::fromRgba(kThemeColors[index >= 0 && index < int(kThemeColors.size()) ? index : 0]);
}

kv::ThemeData PrefsService::originTheme() const
{
    auto theme = kv::ThemeData::fromSeed(seedColor(), kv::ThemeData::Brightness::Light, m_fontFamily);
    theme.inverseSurface = QColor::fromRgba(0xFFEEEEEE);
    theme.onInverseSurface = QColor::fromRgba(0xFFF5F5F5);
    return theme;
}

kv::ThemeData PrefsService::darkTheme() const
{
    auto theme = kv::ThemeData::fromSeed(seedColor(), kv::ThemeData::Brightness::Dark, m_fontFamily);
    // fromRgba keeps the alpha byte, so these two are translucent blacks; QColor's plain QRgb
    // constructor would ignore it and make them opaque.
    theme.inverseSurface = QColor::fromRgba(0xDD000000);
    theme.onInverseSurface = QColor::fromRgba(0x42000000);
    return theme;
}

void PrefsService::applyTheme() const
{
    // Uses the keys as they are at the call, so it has to run after isDarkMode or themeColor is
    // changed, not before.
    kv::Theme::instance().setCurrent(isDarkMode() ? darkTheme() : originTheme());
}
