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
#include <type_traits>

class ItemCache;
class SavedServers;
class ThemeService;

// This client device, as the authorization value names it.
struct DeviceInfo
{
    QString name;
    QString id;
};

// clang-format off

// The store's 17 keys, one row each; the name is the stored key, the C++ and QML property and
// the `…Changed` signal. Columns:
//   type     what C++ and QML read (a whole number is stored as a 64-bit one)
//   name, setter
//   default  read while the key is absent or holds another JSON type (evaluated in init())
//   access   rw:    a QML property with getter, setter and signal generated
//            ro:    a QML property read only (no setter; the setter column is unused)
//            cpp:   getter, setter and signal for C++ only; the setter always signals
//            rwGet: as rw, with the getter written by hand
//            rwSet: as rw, with the setter written by hand
#define KV_PREFS_KEYS(X)                                                                                           \
    /* type      name             setter              default                                  access */        \
    X(bool,      isDarkMode,      setIsDarkMode,      false,                                   rw)              \
    X(bool,      isLargeScreen,   setIsLargeScreen,   false,                                   rw)              \
    X(int,       themeColor,      setThemeColor,      0,                                       rwGet)           \
    X(QString,   playSetting,     setPlaySetting,     PlaySetting::defaults().serialize(),     rw)              \
    X(QString,   mpvSetting,      setMpvSetting,      MpvSetting::defaults().serialize(),      rw)              \
    X(QString,   librarySetting,  setLibrarySetting,  LibrarySetting::defaults().serialize(),  rw)              \
    X(QString,   serverSetting,   setServerSetting,   ServerSetting::defaults().serialize(),   rw)              \
    X(QString,   selected,        setSelected,        QString(),                               rw)              \
    X(kv::Json,  servers,         setServers,         kv::Json::array(),                       cpp)             \
    X(QString,   lang,            setLang,            QStringLiteral("Chinese"),               rw)              \
    X(QString,   embyToken,       _,                  co_await getEmbyToken(),                 ro)              \
    X(bool,      autoSync,        setAutoSync,        false,                                   rw)              \
    X(QString,   webdavURL,       setWebdavURL,       QString(),                               rwSet)           \
    X(QString,   webdavUsername,  setWebdavUsername,  QString(),                               rw)              \
    X(QString,   webdavPassword,  setWebdavPassword,  QString(),                               rw)              \
    X(int,       webdavThreshold, setWebdavThreshold, 10,                                      rw)              \
    X(kv::Json,  homeData,        setHomeData,        kv::Json::object(),                      cpp)

// clang-format on

namespace prefs_detail {
// What a key of this type is stored as, and how a getter hands it out.
template<class T>
struct Key
{
    using Stored = T;
    using Read = T;
};
template<>
struct Key<int>
{
    using Stored = qint64;
    using Read = int;
};
template<>
struct Key<kv::Json>
{
    using Stored = kv::Json;
    using Read = const kv::Json &;
};
template<class T>
using Stored = typename Key<T>::Stored;
template<class T>
using Read = typename Key<T>::Read;
} // namespace prefs_detail

#define KV_PREFS_PROPERTY_rw(T, name, setter) Q_PROPERTY(T name READ name WRITE setter NOTIFY name##Changed)
#define KV_PREFS_PROPERTY_rwGet(T, name, setter) KV_PREFS_PROPERTY_rw(T, name, setter)
#define KV_PREFS_PROPERTY_rwSet(T, name, setter) KV_PREFS_PROPERTY_rw(T, name, setter)
#define KV_PREFS_PROPERTY_ro(T, name, setter) Q_PROPERTY(T name READ name NOTIFY name##Changed)
#define KV_PREFS_PROPERTY_cpp(T, name, setter)
#define KV_PREFS_PROPERTY_(T, name, setter, def, access) KV_PREFS_PROPERTY_##access(T, name, setter)

#define KV_PREFS_GETTER_generated(T, name)                                                                            \
    prefs_detail::Read<T> name() const                                                                                 \
    {                                                                                                                  \
        return prefs_detail::Read<T>(m_##name.get());                                                                  \
    }
#define KV_PREFS_GETTER_rw(T, name) KV_PREFS_GETTER_generated(T, name)
#define KV_PREFS_GETTER_rwSet(T, name) KV_PREFS_GETTER_generated(T, name)
#define KV_PREFS_GETTER_ro(T, name) KV_PREFS_GETTER_generated(T, name)
#define KV_PREFS_GETTER_cpp(T, name) KV_PREFS_GETTER_generated(T, name)
#define KV_PREFS_GETTER_rwGet(T, name) prefs_detail::Read<T> name() const;
#define KV_PREFS_SETTER_generated(T, name, setter)                                                                    \
    void setter(T value)                                                                                               \
    {                                                                                                                  \
        assign(m_##name, std::move(value), &PrefsService::name##Changed);                                              \
    }
#define KV_PREFS_SETTER_rw(T, name, setter) KV_PREFS_SETTER_generated(T, name, setter)
#define KV_PREFS_SETTER_rwGet(T, name, setter) KV_PREFS_SETTER_generated(T, name, setter)
#define KV_PREFS_SETTER_cpp(T, name, setter) KV_PREFS_SETTER_generated(T, name, setter)
#define KV_PREFS_SETTER_ro(T, name, setter)
#define KV_PREFS_SETTER_rwSet(T, name, setter) void setter(T value);
#define KV_PREFS_ACCESSORS_(T, name, setter, def, access)                                                             \
    KV_PREFS_GETTER_##access(T, name) KV_PREFS_SETTER_##access(T, name, setter)
#define KV_PREFS_SIGNAL_(T, name, setter, def, access) void name##Changed();
#define KV_PREFS_MEMBER_(T, name, setter, def, access) kv::StoreValue<prefs_detail::Stored<T>> m_##name;

// The one settings service: owns the key-value store of the container "pelto" and its keys
// (KV_PREFS_KEYS). A key reads its stored value, or its default when the key is absent or
// holds another JSON type; a write changes the in-memory store at once and requests a file
// write. The servers' passwords and tokens and the WebDAV password are protected at rest.
//   - themeColor: a stored value outside the int range reads as -1 (no colour of the list).
//   - servers: the saved servers, in display order, each as Server::toJson gives it.
//   - webdavURL: user information in the address is not stored with it: the account it
//     names becomes the user name and password (protected at rest) when no user name is
//     stored.
//   - homeData: each server's home-page data, keyed by serverKey.
class PrefsService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the application")

    Q_PROPERTY(QList<QColor> themeColors READ themeColors CONSTANT)
    KV_PREFS_KEYS(KV_PREFS_PROPERTY_)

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

    KV_PREFS_KEYS(KV_PREFS_ACCESSORS_)

    // The locale of a `lang` value: zh_CN for "Chinese" (and for none), en_US for any other.
    static QString localeOf(const QString &lang);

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
    KV_PREFS_KEYS(KV_PREFS_SIGNAL_)

private:
    // Writes the key and signals when the value read changed (a list or object always).
    template<class T, class V>
    void assign(kv::StoreValue<T> &key, V value, void (PrefsService::*changed)())
    {
        if constexpr (std::is_same_v<T, kv::Json>) {
            key.set(std::move(value));
            Q_EMIT(this->*changed)();
        } else {
            const bool differs = key.get() != T(value);
            key.set(T(std::move(value)));
            if (differs)
                Q_EMIT(this->*changed)();
        }
    }

    QColor seedColor() const;

    std::unique_ptr<kv::Store> m_storage;
    SavedServers *m_savedServers;
    ThemeService *m_theme;
    ItemCache *m_items;
    QString m_fontFamily;
    KV_PREFS_KEYS(KV_PREFS_MEMBER_)
};
