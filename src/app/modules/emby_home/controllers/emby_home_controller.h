#pragma once

#include "api/api_state.h"
#include "components/models/item_list_model.h"
#include "components/models/server_libraries.h"
#include "models/emby_item.h"
#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class EmbyAPI;
class PrefsService;

Q_DECLARE_LOGGING_CATEGORY(lcEmbyHome)

// The data of a server's home page: the resume row, the libraries in display order (each
// with its latest items as Children), which of them are visible, and the load state. The
// libraries come from the server or from the home-data cache (store key homeData, one entry
// per serverKey). Order and visibility edits are stored in the saved server.
//
// A load counts as failed when the views request fails at the HTTP level (no answer, a
// status outside 200-299) or throws: the state becomes failure and neither the libraries
// nor the cache change. A library whose latest-items request fails is kept without latest
// items, so only its row is missing.
class EmbyHomeController : public ServerLibraries
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by EmbyHomeBinding")

    Q_PROPERTY(ItemListModel *resumes READ resumesModel CONSTANT)
    // libraries and showLibraryIds: ServerLibraries'.
    // The libraries whose id is in showLibraryIds, in display order.
    Q_PROPERTY(ItemListModel *visibleLibraries READ visibleLibrariesModel CONSTANT)
    Q_PROPERTY(QStringList sortLibraryIds READ sortLibraryIds NOTIFY sortLibraryIdsChanged)
    Q_PROPERTY(APIStates::APIState apiState READ apiState NOTIFY apiStateChanged)
    // The stored display settings, as SavedServers holds them.
    Q_PROPERTY(ServerSettingObject *serverSetting READ serverSettingObject CONSTANT)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen)
    // The Server (for SidebarNav and ServerLogo) and what the app bar shows of it.
    Q_PROPERTY(Server server READ serverValue NOTIFY serverChanged)
    Q_PROPERTY(QString title READ title NOTIFY serverChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY serverChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY serverChanged)
    Q_PROPERTY(QString avatarFallbackLetter READ avatarFallbackLetter NOTIFY serverChanged)

public:
    // Latest-items requests of one load in flight at once: a server 50 ms away serves
    // twenty libraries in one round. The client keeps more connections per host than
    // that, so the resume row and a library page opened meanwhile do not queue behind them.
    static constexpr size_t kLatestInFlight = 20;

    // `server`: the route's "server" argument; without one onInit loads nothing.
    EmbyHomeController(PrefsService *prefs, EmbyAPI *api, std::optional<Server> server = std::nullopt,
                       QObject *parent = nullptr);
    ~EmbyHomeController() override;

    // Reads the "server" argument of the current route; without one nothing happens. Binds
    // the library client, reads the settings and starts fetchResumes and fetchData.
    void onInit() override;

    QCoro::Task<> fetchResumes();
    QCoro::Task<> fetchData(bool refresh = false);
    // The cached libraries of this server; empty when there is no (readable) entry.
    std::vector<EmbyItem> libraryCached() const;
    QCoro::Task<> setCache(std::vector<EmbyItem> libraries);
    QCoro::Task<> resortServer(int oldIndex, int newIndex);
    QCoro::Task<> saveShowLibraryIds(QStringList ids);
    QCoro::Task<> removeFromResume(EmbyItem item);

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask fetchResumesAsync();
    Q_INVOKABLE QCoro::QmlTask fetchDataAsync(bool refresh);
    // fetchResumes, then fetchData with refresh (the title and the logo's double tap).
    Q_INVOKABLE QCoro::QmlTask refreshFromAppBar();
    // fetchData with refresh, then fetchResumes (pull to refresh).
    Q_INVOKABLE QCoro::QmlTask pullToRefresh();
    // removeFromResume for the continue-playing row (a name of its own: QML cannot tell the
    // coroutine's overload from it).
    Q_INVOKABLE QCoro::QmlTask removeResume(const EmbyItem &item);
    QCoro::QmlTask moveLibrary(int oldIndex, int newIndex) override;
    QCoro::QmlTask setShowLibraryIds(const QStringList &ids) override;

    // The libraries in the saved order: each saved id that names a loaded library, once, then
    // the loaded libraries the order does not name, in loaded order.
    static std::vector<EmbyItem> arrange(std::vector<EmbyItem> loaded, const QStringList &order);

    ItemListModel *resumesModel() { return &m_resumes; }
    ItemListModel *librariesModel() override { return &m_libraries; }
    ItemListModel *visibleLibrariesModel() { return &m_visibleLibraries; }
    const std::vector<EmbyItem> &resumes() const { return m_resumes.items(); }
    const std::vector<EmbyItem> &libraries() const { return m_libraries.items(); }

    QStringList showLibraryIds() const override { return m_showLibraryIds; }
    QStringList sortLibraryIds() const { return m_sortLibraryIds; }
    Q_SIGNAL void sortLibraryIdsChanged();
    APIState apiState() const { return m_apiState; }
    Q_SIGNAL void apiStateChanged();
    // The saved-server store's, followed.
    const ServerSetting &serverSetting() const;
    ServerSettingObject *serverSettingObject() const;
    // The store key isLargeScreen, read now.
    bool isLargeScreen() const;

    const std::optional<Server> &server() const { return m_server; }
    // The server, an empty record when there is none.
    Server serverValue() const { return m_server.value_or(Server{}); }
    QString title() const;
    QString avatarUrl() const;
    QString avatarLetter() const;
    QString avatarFallbackLetter() const;
    Q_SIGNAL void serverChanged();

private:
    // The current server with the changes, through the server list's save path; false, with
    // "Update_failed" shown, when the list could not be saved.
    QCoro::Task<bool> storeServer(Server::Changes changes);
    void setLibraries(std::vector<EmbyItem> libraries);
    void setShowIds(QStringList ids);
    void setSortIds(QStringList ids);
    void setApiState(APIState state);
    void updateVisible();
    QString serverKey() const;

    PrefsService *m_prefs;
    QPointer<EmbyAPI> m_api;
    ItemListModel m_resumes;
    ItemListModel m_libraries;
    ItemListModel m_visibleLibraries;
    QStringList m_showLibraryIds;
    QStringList m_sortLibraryIds;
    APIState m_apiState{APIState::idle};
    std::optional<Server> m_server;
};
