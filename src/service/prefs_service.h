#pragma once

#include "models/server.h"
#include "store/store.h"
#include "store/store_value.h"
#include "theme/theme.h"
#include "util/webdav_helper.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>

class ItemCache;
class SavedServers;
class ThemeService;

// This client device, as the authorization value names it.
struct DeviceInfo
{
    QString name;
    QString id;
};

// The one settings service: owns the key-value store of the container "pelto" and its 17
// keys. A key reads its stored value, or its default when the key is absent or holds
// another JSON type; a write changes the in-memory store at once and requests a file write.
// The servers' passwords and tokens and the WebDAV password are protected at rest.
class PrefsService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the application")

    Q_PROPERTY(QList<QColor> themeColors READ themeColors CONSTANT)
    Q_PROPERTY(bool isDarkMode READ isDarkMode WRITE setIsDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen WRITE setIsLargeScreen NOTIFY isLargeScreenChanged)
    Q_PROPERTY(int themeColor READ themeColor WRITE setThemeColor NOTIFY themeColorChanged)
    Q_PROPERTY(QString playSetting READ playSetting WRITE setPlaySetting NOTIFY playSettingChanged)
    Q_PROPERTY(QString mpvSetting READ mpvSetting WRITE setMpvSetting NOTIFY mpvSettingChanged)
    Q_PROPERTY(QString librarySetting READ librarySetting WRITE setLibrarySetting NOTIFY librarySettingChanged)
    Q_PROPERTY(QString serverSetting READ serverSetting WRITE setServerSetting NOTIFY serverSettingChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)
    Q_PROPERTY(QString embyToken READ embyToken NOTIFY embyTokenChanged)
    Q_PROPERTY(bool autoSync READ autoSync WRITE setAutoSync NOTIFY autoSyncChanged)
    Q_PROPERTY(QString webdavURL READ webdavURL WRITE setWebdavURL NOTIFY webdavURLChanged)
    Q_PROPERTY(QString webdavUsername READ webdavUsername WRITE setWebdavUsername NOTIFY webdavUsernameChanged)
    Q_PROPERTY(QString webdavPassword READ webdavPassword WRITE setWebdavPassword NOTIFY webdavPasswordChanged)
    Q_PROPERTY(int webdavThreshold READ webdavThreshold WRITE setWebdavThreshold NOTIFY webdavThresholdChanged)

public:
    static constexpr std::array<QRgb, 10> kThemeColors{0xFF5E35B1, 0xFF1E88E5, 0xFF5CB67B, 0xFFF44336, 0xFFFF9800,
                                                       0xFF8BC34A, 0xFF3F51B5, 0xFF9C27B0, 0xFF607D8B, 0xFF795548};

    explicit PrefsService(QObject *parent = nullptr);
    ~PrefsService() override;

    // Opens the store and binds every key, then sets the application's current theme.
    // Throws kv::StoreError when the store cannot be opened.
    QCoro::Task<> init();

    static QCoro::Task<DeviceInfo> initDevice();
    // "Emby UserId=null,Client=kavul,Device=Windows,DeviceId=unknown,Version=v1.0.0"
    static QCoro::Task<QString> getEmbyToken();

    kv::Store *storage() const { return m_storage.get(); }

    // The shared state built on the store, which the screens observe: the saved servers
    // with their display settings, dark mode and theme colour, and the items' last state.
    SavedServers *savedServers() const { return m_savedServers; }
    ThemeService *theme() const { return m_theme; }
    ItemCache *items() const { return m_items; }

    QList<QColor> themeColors() const;

    bool isDarkMode() const { return m_isDarkMode.get(); }
    void setIsDarkMode(bool value);
    bool isLargeScreen() const { return m_isLargeScreen.get(); }
    void setIsLargeScreen(bool value);
    // A stored value outside the int range reads as -1 (no colour of the list).
    int themeColor() const
    {
        const qint64 value = m_themeColor.get();
        return value >= 0 && value <= std::numeric_limits<int>::max() ? int(value) : -1;
    }
    void setThemeColor(int value);
    QString playSetting() const { return m_playSetting.get(); }
    void setPlaySetting(const QString &value);
    QString mpvSetting() const { return m_mpvSetting.get(); }
    void setMpvSetting(const QString &value);
    QString librarySetting() const { return m_librarySetting.get(); }
    void setLibrarySetting(const QString &value);
    QString serverSetting() const { return m_serverSetting.get(); }
    void setServerSetting(const QString &value);
    QString selected() const { return m_selected.get(); }
    void setSelected(const QString &value);
    // The saved servers, in display order, each as Server::toJson gives it.
    const kv::Json &servers() const { return m_servers.get(); }
    void setServers(kv::Json list);
    QString lang() const { return m_lang.get(); }
    void setLang(const QString &value);
    // The locale of a `lang` value: zh_CN for "Chinese" (and for none), en_US for any other.
    static QString localeOf(const QString &lang);
    QString embyToken() const { return m_embyToken.get(); }
    bool autoSync() const { return m_autoSync.get(); }
    void setAutoSync(bool value);
    QString webdavURL() const { return m_webdavURL.get(); }
    // User information in the address is not stored with it: the account it names becomes
    // the user name and password (protected at rest) when no user name is stored.
    void setWebdavURL(const QString &value);
    QString webdavUsername() const { return m_webdavUsername.get(); }
    void setWebdavUsername(const QString &value);
    QString webdavPassword() const { return m_webdavPassword.get(); }
    void setWebdavPassword(const QString &value);
    int webdavThreshold() const { return int(m_webdavThreshold.get()); }
    void setWebdavThreshold(int value);
    // Each server's home-page data, keyed by serverKey.
    const kv::Json &homeData() const { return m_homeData.get(); }
    void setHomeData(kv::Json object);

    // The saved server whose serverKey equals `selected`, freshly read; none when there is
    // no such server. Entries that cannot be read are passed over.
    std::optional<Server> server() const;
    // Replaces the saved entry with the same serverKey and writes `servers`; nothing
    // happens when there is none.
    void setServer(const Server &server);

    // The address and credentials of the WebDAV folder; none when `webdavURL` is "".
    std::optional<WebdavAccount> webdavClient() const;

    // A WebDAV address split into the address without user information and the user name
    // and password it held ("http://me:pw@host/dav/" gives "http://host/dav/", "me", "pw").
    // An address without user information comes back as written, with no account.
    struct WebdavAddress
    {
        QString url;
        std::optional<QString> username;
        std::optional<QString> password;
    };
    static WebdavAddress splitWebdavAddress(const QString &text);

    // Requests a write of the whole store; completes without waiting for the disk.
    QCoro::Task<> save();
    // Writes the whole store and completes once it is on disk: nullopt, or why the write
    // failed. For changes whose success the user is told of (a restored server list).
    QCoro::Task<std::optional<QString>> commit();
    // Removes every key; each then reads as its default.
    QCoro::Task<> erase();

    // The light and the dark theme for the current `themeColor`, built anew on each call.
    Q_INVOKABLE kv::ThemeData originTheme() const;
    Q_INVOKABLE kv::ThemeData darkTheme() const;
    // Makes the dark theme current when `isDarkMode` is true, else the light one.
    Q_INVOKABLE void applyTheme() const;

Q_SIGNALS:
    void isDarkModeChanged();
    void isLargeScreenChanged();
    void themeColorChanged();
    void playSettingChanged();
    void mpvSettingChanged();
    void librarySettingChanged();
    void serverSettingChanged();
    void selectedChanged();
    void serversChanged();
    void langChanged();
    void embyTokenChanged();
    void autoSyncChanged();
    void webdavURLChanged();
    void webdavUsernameChanged();
    void webdavPasswordChanged();
    void webdavThresholdChanged();
    void homeDataChanged();

private:
    QColor seedColor() const;

    std::unique_ptr<kv::Store> m_storage;
    SavedServers *m_savedServers;
    ThemeService *m_theme;
    ItemCache *m_items;
    QString m_fontFamily;
    kv::StoreValue<kv::Json> m_servers;
    kv::StoreValue<QString> m_selected;
    kv::StoreValue<QString> m_lang;
    kv::StoreValue<QString> m_serverSetting;
    kv::StoreValue<QString> m_playSetting;
    kv::StoreValue<QString> m_mpvSetting;
    kv::StoreValue<QString> m_librarySetting;
    kv::StoreValue<QString> m_embyToken;
    kv::StoreValue<QString> m_webdavURL;
    kv::StoreValue<QString> m_webdavUsername;
    kv::StoreValue<QString> m_webdavPassword;
    kv::StoreValue<qint64> m_webdavThreshold;
    kv::StoreValue<bool> m_autoSync;
    kv::StoreValue<bool> m_isDarkMode;
    kv::StoreValue<bool> m_isLargeScreen;
    kv::StoreValue<qint64> m_themeColor;
    kv::StoreValue<kv::Json> m_homeData;
};
