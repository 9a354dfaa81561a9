#pragma once

#include "models/server.h"
#include "models/setting_objects.h"
#include "registry/service.h"
#include "text_field_state.h"
#include "util/webdav_helper.h"

#include <QColor>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcSetting)

// The one controller of the nine settings pages. It holds copies of the stored settings;
// every action writes its store keys and saves at once. Dark mode and the theme colour are
// the theme service's, the saved servers and their display settings the saved-server
// store's: the server list observes those, so nothing here reaches into another screen.
//
// The four records reach QML as typed objects (setting_objects.h): a page binds a field and
// assigns it back, and the assignment comes here as update*: copyWith, then save.
class SettingController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by SettingBinding")

    Q_PROPERTY(QString lang READ lang NOTIFY langChanged)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen NOTIFY isLargeScreenChanged)
    Q_PROPERTY(int themeColor READ themeColor NOTIFY themeColorChanged)
    Q_PROPERTY(bool autoSync READ autoSync NOTIFY autoSyncChanged)
    Q_PROPERTY(PlaySettingObject *playSetting READ playSettingObject CONSTANT)
    Q_PROPERTY(MpvSettingObject *mpvSetting READ mpvSettingObject CONSTANT)
    Q_PROPERTY(LibrarySettingObject *librarySetting READ librarySettingObject CONSTANT)
    Q_PROPERTY(ServerSettingObject *serverSetting READ serverSettingObject CONSTANT)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY cacheSizeChanged)
    Q_PROPERTY(TextFieldState *urlController READ urlController CONSTANT)
    Q_PROPERTY(TextFieldState *usernameController READ usernameController CONSTANT)
    Q_PROPERTY(TextFieldState *passwordController READ passwordController CONSTANT)
    Q_PROPERTY(int threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
    // A manual sync of this page is running or waiting for an earlier run to end.
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(QList<QColor> themeColors READ themeColors CONSTANT)

public:
    using SyncRunner = std::function<QCoro::Task<SyncReport>(std::unique_ptr<WebDavClient>, std::vector<Server>,
                                                             SyncDownloadHandler, int)>;

    static inline const QString kVersion = QStringLiteral("1.0.69");

    // `sync` defaults to syncServers.
    explicit SettingController(PrefsService *prefs, SyncRunner sync = {}, QObject *parent = nullptr);
    ~SettingController() override;

    // Fills every copy from the store at once, then measures the cache size.
    void onInit() override;
    void onClose() override;

    // Reads the copies again: language, theme colour, dark mode, large screen, auto sync,
    // the four records, the WebDAV form.
    void readStore();
    // The cache size text; a failed measurement leaves it empty.
    QCoro::Task<> measureCacheSize();

    // Writes lang, playSetting, mpvSetting and librarySetting, then saves.
    QCoro::Task<> save();
    // Writes serverSetting, hands a copy to the server list, then saves.
    QCoro::Task<> saveServerSetting();
    // Writes the WebDAV form as typed and the threshold, then saves.
    QCoro::Task<> saveWebdavSetting();
    QCoro::Task<> toggleDarkMode(bool value);
    QCoro::Task<> changeThemeColor(int index);
    QCoro::Task<> changeLang(QString lang);
    QCoro::Task<> toggleLargeScreen(bool value);
    QCoro::Task<> toggleAutoSync(bool value);
    // Deletes the image cache and every server's home-page data.
    QCoro::Task<> eraseCache();
    // Every key but `servers` back to its default; the theme and locale in use stay.
    QCoro::Task<> resetAll();
    // Empties the server list here, in the store and in the server list.
    QCoro::Task<> resetServer();
    // One record (by its kind) back to its defaults.
    QCoro::Task<> resetSetting(const PlaySetting &);
    QCoro::Task<> resetSetting(const MpvSetting &);
    QCoro::Task<> resetSetting(const LibrarySetting &);
    QCoro::Task<> resetSetting(const ServerSetting &);
    // The manual sync: stores the form, runs a sync with the stored settings, saves.
    QCoro::Task<SyncReport> syncServer();

    // The record changes of the pages: copyWith, then save (the server settings go through
    // SavedServers::editServerSetting, as the QML object's assignments do).
    QCoro::Task<> updatePlaySetting(PlaySetting::Changes changes);
    QCoro::Task<> updateMpvSetting(MpvSetting::Changes changes);
    QCoro::Task<> updateLibrarySetting(LibrarySetting::Changes changes);
    QCoro::Task<> updateServerSetting(ServerSetting::Changes changes);

    // QML forms of the actions; each completes when the action has.
    Q_INVOKABLE QCoro::QmlTask setDarkMode(bool value);
    Q_INVOKABLE QCoro::QmlTask setThemeColor(int index);
    Q_INVOKABLE QCoro::QmlTask setLang(const QString &lang);
    Q_INVOKABLE QCoro::QmlTask setLargeScreen(bool value);
    Q_INVOKABLE QCoro::QmlTask setAutoSync(bool value);
    Q_INVOKABLE QCoro::QmlTask submitWebdav();
    Q_INVOKABLE QCoro::QmlTask startSync();
    Q_INVOKABLE QCoro::QmlTask clearCache();
    // "playSetting", "mpvSetting", "librarySetting" or "serverSetting": resetSetting with
    // this controller's copy of that record; any other text only saves.
    Q_INVOKABLE QCoro::QmlTask resetSettingOf(const QString &record);
    Q_INVOKABLE QCoro::QmlTask resetServers();
    Q_INVOKABLE QCoro::QmlTask resetEverything();

    // State.
    QString lang() const { return m_lang; }
    Q_SIGNAL void langChanged();
    bool isDarkMode() const;
    Q_SIGNAL void isDarkModeChanged();
    bool isLargeScreen() const { return m_isLargeScreen; }
    Q_SIGNAL void isLargeScreenChanged();
    int themeColor() const;
    Q_SIGNAL void themeColorChanged();
    bool autoSync() const { return m_autoSync; }
    Q_SIGNAL void autoSyncChanged();

    // The copies; each object signals `changed` when its record is replaced.
    const PlaySetting &playSetting() const { return m_playSetting.record(); }
    void setPlaySetting(const PlaySetting &setting) { m_playSetting.setRecord(setting); }
    PlaySettingObject *playSettingObject() { return &m_playSetting; }
    const MpvSetting &mpvSetting() const { return m_mpvSetting.record(); }
    void setMpvSetting(const MpvSetting &setting) { m_mpvSetting.setRecord(setting); }
    MpvSettingObject *mpvSettingObject() { return &m_mpvSetting; }
    const LibrarySetting &librarySetting() const { return m_librarySetting.record(); }
    void setLibrarySetting(const LibrarySetting &setting) { m_librarySetting.setRecord(setting); }
    LibrarySettingObject *librarySettingObject() { return &m_librarySetting; }
    // The saved-server store's record; the object follows it.
    const ServerSetting &serverSetting() const;
    void setServerSetting(const ServerSetting &setting);
    ServerSettingObject *serverSettingObject() const;

    QString version() const { return m_version; }
    Q_SIGNAL void versionChanged();
    QString cacheSize() const { return m_cacheSize; }
    Q_SIGNAL void cacheSizeChanged();

    TextFieldState *urlController() { return &m_urlController; }
    TextFieldState *usernameController() { return &m_usernameController; }
    TextFieldState *passwordController() { return &m_passwordController; }
    int threshold() const { return m_threshold; }
    void setThreshold(int value);
    Q_SIGNAL void thresholdChanged();

    const std::vector<Server> &servers() const;
    int serverCount() const { return int(servers().size()); }
    Q_SIGNAL void serversChanged();
    bool syncing() const { return m_syncs > 0; }
    Q_SIGNAL void syncingChanged();

    QList<QColor> themeColors() const;

private:
    void setLangValue(const QString &value);
    void setLargeScreenValue(bool value);
    void setAutoSyncValue(bool value);
    void setVersion(const QString &value);
    void setCacheSize(const QString &value);
    QCoro::Task<> onDownload(std::vector<Server> servers);

    PrefsService *m_prefs;
    SyncRunner m_sync;

    QString m_lang{QStringLiteral("Chinese")};
    bool m_isLargeScreen{false};
    bool m_autoSync{true};
    // Nothing waits for a page's change.
    PlaySettingObject m_playSetting{[this](const PlaySetting::Changes &c) { updatePlaySetting(c); }};
    MpvSettingObject m_mpvSetting{[this](const MpvSetting::Changes &c) { updateMpvSetting(c); }};
    LibrarySettingObject m_librarySetting{[this](const LibrarySetting::Changes &c) { updateLibrarySetting(c); }};
    QString m_version{QStringLiteral("0.0.0")};
    QString m_cacheSize;
    TextFieldState m_urlController;
    TextFieldState m_usernameController;
    TextFieldState m_passwordController;
    int m_threshold{10};
    int m_syncs{0};
};
