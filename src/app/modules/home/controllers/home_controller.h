#pragma once

#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"
#include "registry/service.h"
#include "server_icon_data.h"
#include "server_list_model.h"
#include "sync_scheduler.h"
#include "util/webdav_helper.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PrefsService;
class ServerAPI;

Q_DECLARE_LOGGING_CATEGORY(lcHome)

// The state of "/home", "/save-server" and "/select-icon": the saved servers and the
// shown subset, the list's display settings, keyboard focus, the server form and the icon
// picker. saveServer is the save path of the server list; changes start a WebDAV sync
// 300 ms later when automatic sync is on.
class HomeController : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by HomeBinding")

    Q_PROPERTY(bool isLargeScreen READ isLargeScreen NOTIFY isLargeScreenChanged)
    Q_PROPERTY(int gridFocusIndex READ gridFocusIndex WRITE changeGridFocusIndex NOTIFY gridFocusIndexChanged)
    Q_PROPERTY(int listFocusIndex READ listFocusIndex WRITE changeListFocusIndex NOTIFY listFocusIndexChanged)
    // The five text fields of the server form.
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY remarkChanged)
    Q_PROPERTY(QString logo READ logo WRITE setLogo NOTIFY logoChanged)
    // What the Logo field shows for a bundled icon (a data address of hundreds of base64
    // characters): the icon's name, else its picture type; empty for any other logo.
    Q_PROPERTY(QString logoName READ logoName NOTIFY logoNameChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordVisible READ passwordVisible WRITE setPasswordVisible NOTIFY passwordVisibleChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(ServerListModel *servers READ serversModel CONSTANT)
    Q_PROPERTY(ServerListModel *filterServers READ filterServersModel CONSTANT)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY isEditChanged)
    Q_PROPERTY(QString editKey READ editKey NOTIFY editKeyChanged)
    // The stored display settings (SavedServers'), the defaults until start-up has read them.
    Q_PROPERTY(ServerSettingObject *serverSetting READ serverSettingObject NOTIFY serverSettingChanged)
    // The IconType of the servers' pictures: the default logo while iconType is unset,
    // where the settings page shows the first choice.
    Q_PROPERTY(int leadingIconType READ leadingIconType NOTIFY serverSettingChanged)
    // The search field of the server list.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int showType READ showType WRITE toggleShowType NOTIFY showTypeChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(QString iconSearchText READ iconSearchText NOTIFY iconSearchTextChanged)
    // The icons of the picker's grids: the current tab's set, narrowed by the last search.
    Q_PROPERTY(ServerIconListModel *shownIcons READ shownIconsModel CONSTANT)
    Q_PROPERTY(QStringList serverKeys READ serverKeys NOTIFY serversChanged)
    // file: URL of the folder that holds "assets/".
    Q_PROPERTY(QString assetsUrl READ assetsUrl CONSTANT)

public:
    // The controls that take the keyboard focus on request; views follow focusRequested.
    enum FocusTarget {
        FormScope,  // the server form
        SubmitButton,
        SettingsButton, // large-screen layout; above the top of the grid and list
        ServerGrid,
        ServerList,
    };
    Q_ENUM(FocusTarget)

    using SyncRunner = std::function<QCoro::Task<SyncReport>(std::unique_ptr<WebDavClient>, std::vector<Server>,
                                                             SyncDownloadHandler, int)>;

    // What a controller is built with besides its services; every member has a default.
    struct Options
    {
        std::shared_ptr<SyncScheduler> scheduler;  // the 300 ms delay of the automatic syncs
        SyncRunner sync;                           // syncServers
        QString assetsFolder;                      // the folder holding "assets/"
    };

    static constexpr std::chrono::milliseconds syncDelay{300};

    HomeController(PrefsService *prefs, ServerAPI *serverApi, Options options = {}, QObject *parent = nullptr);
    ~HomeController() override;

    // Lifecycle: onInit starts load(); the list screen calls onReady after its first frame.
    void onInit() override;
    Q_INVOKABLE void onReady();
    void onClose() override;

    // Start-up: large-screen flag, the stored servers (and then the icon sets when there
    // are any), the list's display settings.
    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }
    Q_SIGNAL void loaded();

    // The save path: replaces `servers` once the store has it on disk, clears errorMessage;
    // a sync follows when automatic sync is on and a WebDAV address is set. Throws
    // kv::StoreError with the text to show when the list could not be saved; nothing
    // changes then.
    QCoro::Task<> saveServer(std::vector<Server> servers);
    // Removes every server with that key from both lists once the store has it on disk; a
    // sync follows when automatic sync is on. A write that fails shows "Update_failed" and
    // changes nothing, as for resortServer.
    QCoro::Task<> deleteServer(QString serverKey);
    // Moves a server; the shown list becomes the whole list again.
    QCoro::Task<> resortServer(int oldIndex, int newIndex);
    // Stores the key as `selected` and gives the server with that key.
    QCoro::Task<std::optional<Server>> selectServer(QString serverKey);

    Q_INVOKABLE void doSearch(const QString &text);
    static QString getDisplayName(const Server &server);
    // scheme://host:port, the port left out when it is the scheme's default.
    static QString addressText(const Server &server);
    Q_INVOKABLE void toggleShowType(int showType);
    Q_INVOKABLE void changeIsLargeScreen(bool value);
    Q_INVOKABLE void changeGridFocusIndex(int index);
    Q_INVOKABLE void changeListFocusIndex(int index);
    Q_INVOKABLE void requestFocus(FocusTarget target) { Q_EMIT focusRequested(target); }
    Q_SIGNAL void focusRequested(HomeController::FocusTarget target);

    // The server form. jumpServer(-1) prepares adding; an index of filterServers, editing.
    Q_INVOKABLE void jumpServer(int index = -1);
    // Signs in, merges or appends, saves; the outcome is errorMessage (empty on success).
    QCoro::Task<> upInsertServer();
    // Submit of the form after its checks: upInsertServer, then back to the list, or the
    // "Submit_failed" snackbar.
    Q_INVOKABLE QCoro::QmlTask submit();
    QCoro::Task<> submitForm();
    // The form's checks: the message for a bad value, empty when it is fine.
    Q_INVOKABLE static QString validateUrl(const QString &text);
    Q_INVOKABLE static QString validateUsername(const QString &text);
    // The Server the Url text gives (scheme, host, port); throws std::invalid_argument
    // with the message for the form when the text is no usable http(s) address.
    static Server parseServerUrl(const QString &text);
    QStringList serverKeys() const;
    QString assetsUrl() const;
    // The folder that holds "assets/" for controllers built without one (the program's
    // data folder); start-up sets it from the engine's assets path.
    static void setDefaultAssetsFolder(const QString &folder);

    // QML forms of the list screen's actions.
    Q_INVOKABLE QCoro::QmlTask removeServer(const QString &serverKey);
    Q_INVOKABLE QCoro::QmlTask moveServer(int oldIndex, int newIndex);
    // selectServer, then "emby-home" with {"server": the server}.
    Q_INVOKABLE QCoro::QmlTask openServer(const QString &serverKey);

    // The icon picker.
    QCoro::Task<> loadServerIcon();
    // The picker's opening: loads the icon sets unless start-up already did (it does only
    // when there were saved servers).
    Q_INVOKABLE void openIconPicker();
    // The file's text; throws std::runtime_error when it cannot be read. Read off the UI
    // thread.
    QCoro::Task<QByteArray> loadJsonFromAssets(QString assetPath);
    // The decoded "icons" list of an icon file.
    QCoro::Task<std::vector<ServerIconData>> parseJsonFromAssets(QString assetPath);
    Q_INVOKABLE void onTabChanged(int index);
    // Selects a tab and leaves the shown icons as they are (a swipe between the pages).
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void selectServerIcon(const QString &url);
    Q_INVOKABLE void searchIcons(const QString &text);

    // State.
    bool isLargeScreen() const { return m_isLargeScreen; }
    Q_SIGNAL void isLargeScreenChanged();
    int gridFocusIndex() const { return m_gridFocusIndex; }
    Q_SIGNAL void gridFocusIndexChanged();
    int listFocusIndex() const { return m_listFocusIndex; }
    Q_SIGNAL void listFocusIndexChanged();

    QString remark() const { return m_remark; }
    void setRemark(const QString &text);
    Q_SIGNAL void remarkChanged();
    QString logo() const { return m_logo; }
    void setLogo(const QString &text);
    Q_SIGNAL void logoChanged();
    QString logoName() const;
    Q_SIGNAL void logoNameChanged();
    QString url() const { return m_url; }
    void setUrl(const QString &text);
    Q_SIGNAL void urlChanged();
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    Q_SIGNAL void usernameChanged();
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    Q_SIGNAL void passwordChanged();
    bool passwordVisible() const { return m_passwordVisible; }
    void setPasswordVisible(bool visible);
    Q_SIGNAL void passwordVisibleChanged();
    QString errorMessage() const { return m_errorMessage; }
    Q_SIGNAL void errorMessageChanged();
    bool isLoading() const { return m_isLoading; }
    Q_SIGNAL void isLoadingChanged();

    // All saved servers in stored order (the saved-server store's list, followed), and the
    // shown subset, which becomes the whole list when the store's list is replaced.
    const std::vector<Server> &servers() const { return m_servers.servers(); }
    const std::vector<Server> &filterServers() const { return m_filterServers.servers(); }
    void setFilterServers(std::vector<Server> servers);
    ServerListModel *serversModel() { return &m_servers; }
    ServerListModel *filterServersModel() { return &m_filterServers; }
    Q_SIGNAL void serversChanged();
    Q_SIGNAL void filterServersChanged();

    bool isEdit() const { return m_isEdit; }
    Q_SIGNAL void isEditChanged();
    QString editKey() const { return m_editKey; }
    Q_SIGNAL void editKeyChanged();

    const ServerSetting &serverSetting() const;
    ServerSettingObject *serverSettingObject();
    int leadingIconType() const { return serverSetting().iconType.value_or(int(IconType::defaults)); }
    Q_SIGNAL void serverSettingChanged();

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    Q_SIGNAL void searchTextChanged();
    int showType() const { return m_showType; }
    Q_SIGNAL void showTypeChanged();

    QStringList tabs() const { return m_tabs; }
    int tabIndex() const { return m_tabIndex; }
    Q_SIGNAL void tabIndexChanged();
    const std::vector<ServerIconData> &yuanIcons() const { return m_yuanIcons; }
    const std::vector<ServerIconData> &fangIcons() const { return m_fangIcons; }
    const std::vector<ServerIconData> &shownIcons() const { return m_shownIcons.icons(); }
    ServerIconListModel *shownIconsModel() { return &m_shownIcons; }
    QString iconSearchText() const { return m_iconSearchText; }
    Q_SIGNAL void iconSearchTextChanged();

private:
    enum class SyncKind { FirstDisplay, AfterChange };

    // A write of the list that did not reach the disk: "Update_failed" with the reason.
    static void showWriteFailure(const QString &reason);
    void followServers();
    // The stored list shown again; not counted as a change (dates filled in).
    void showServers();
    void onServersSaved();
    void scheduleSync();
    void startSync(SyncKind kind);
    void keepFilledDates(const std::vector<Server> &compared);
    void setErrorMessage(const QString &text);
    void setLoading(bool loading);
    void setShownIcons(std::vector<ServerIconData> icons);

    PrefsService *m_prefs;
    ServerAPI *m_serverApi;
    Options m_options;

    bool m_loaded{false};
    bool m_ready{false};
    bool m_isLargeScreen{false};
    int m_gridFocusIndex{0};
    int m_listFocusIndex{0};
    QString m_remark;
    QString m_logo;
    QString m_url;
    QString m_username;
    QString m_password;
    bool m_passwordVisible{false};
    QString m_errorMessage;
    bool m_isLoading{false};
    ServerListModel m_servers;
    ServerListModel m_filterServers;
    // Counts user changes of the list, so a download of the first-display sync never
    // lands over a change made while that sync ran.
    quint64 m_listRevision{0};
    bool m_isEdit{false};
    QString m_editKey;
    ServerSettingObject m_startSetting;
    QString m_searchText;
    int m_showType{0};
    QStringList m_tabs;
    int m_tabIndex{0};
    bool m_iconsRequested{false};
    std::vector<ServerIconData> m_yuanIcons;
    std::vector<ServerIconData> m_fangIcons;
    QString m_iconSearchText;
    ServerIconListModel m_shownIcons;
};
