/*
 * Mediates between the saved-server store, the sign-in API, WebDAV sync and the home screens. List
 * writes go to the store first; its signals then refresh m_servers, while m_filterServers is a
 * separate copy that each operation updates itself. Operations that wait are coroutines that may
 * resume after the controller is gone, so they hold a QPointer and test it before touching members
 * again. load() has to finish before the stored display settings are used, and onReady() starts
 * the one sync that may replace the local list.
 */
#include "home_controller.h"

#include "app/routes/route_names.h"
#include "api/server_api.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "router/router.h"
#include "service/prefs_service.h"
#include "service/saved_servers.h"
#include "util/address.h"
#include "util/off_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcHome, "kavul.home")

namespace {

// A function-local static is built on first use, so setting the folder during start-up does not
// depend on the order in which globals are initialised.
QString &assetsFolderSetting()
{
    static QString folder;
    return folder;
}

QString defaultAssetsFolder()
{
    if (!assetsFolderSetting().isEmpty())
        return assetsFolderSetting();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

int defaultPort(const QString &scheme)
{
    return scheme == u"https" ? 443 : 80;
}

// An empty text matches every icon, including one without a name; any other text leaves nameless
// icons out.
bool iconMatches(const ServerIconData &icon, const QString &text, Qt::CaseSensitivity cs)
{
    if (text.isEmpty())
        return true;
    return icon.name && icon.name->contains(text, cs);
}

} // namespace

HomeController::HomeController(PrefsService *prefs, ServerAPI *serverApi, Options options, QObject *parent)
    : kv::Service(parent), m_prefs(prefs), m_serverApi(serverApi), m_options(std::move(options))
{
    if (!m_options.scheduler)
        m_options.scheduler = std::make_shared<TimerSyncScheduler>();
    // The default runner asks the store for unreadable() when a sync starts, not when the
    // controller is built, so it passes on the state of that moment.
    if (!m_options.sync)
        m_options.sync = [this](std::unique_ptr<WebDavClient> client, std::vector<Server> servers,
                                SyncDownloadHandler onChange, int threshold) {
            return syncServers(std::move(client), std::move(servers), std::move(onChange), threshold,
                               m_prefs->savedServers()->unreadable());
        };
    if (m_options.assetsFolder.isEmpty())
        m_options.assetsFolder = defaultAssetsFolder();
    m_tabs = {kv::tr(QStringLiteral("Yuan")), kv::tr(QStringLiteral("Fang"))};

    SavedServers *saved = m_prefs->savedServers();
    connect(saved, &SavedServers::serversChanged, this, &HomeController::followServers);
    // This goes to showServers rather than followServers: filled dates must not raise
    // m_listRevision, or the first-display sync would discard its download as outdated.
    connect(saved, &SavedServers::datesFilled, this, &HomeController::showServers);
    // servers() is the controller's own copy, so the shown list is only as new as the last
    // serversChanged or datesFilled handled before this signal.
    connect(saved, &SavedServers::replaced, this, [this] { setFilterServers(servers()); });
    connect(saved, &SavedServers::saved, this, &HomeController::onServersSaved);
    connect(saved, &SavedServers::serverSettingChanged, this, [this] {
        // Until start-up has read it, the list shows the defaults.
        if (m_loaded)
            Q_EMIT serverSettingChanged();
    });
    connect(saved, &SavedServers::showTypeChosen, this, &HomeController::toggleShowType);
    connect(m_prefs, &PrefsService::isLargeScreenChanged, this, [this] {
        if (m_isLargeScreen == m_prefs->isLargeScreen())
            return;
        m_isLargeScreen = m_prefs->isLargeScreen();
        Q_EMIT isLargeScreenChanged();
    });
}

HomeController::~HomeController() = default;

void HomeController::onInit()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being awaited.
    load();
}

QCoro::Task<> HomeController::load()
{
    // The coroutine's frame can outlive the controller. After each co_await, self has to be tested
    // before any member is used.
    QPointer<HomeController> self(this);
    m_tabIndex = 0;
    m_isLargeScreen = m_prefs->isLargeScreen();
    Q_EMIT isLargeScreenChanged();

    SavedServers *saved = m_prefs->savedServers();
    const kv::Json &stored = m_prefs->servers();
    // Both lists are filled before the controller's own change signals go out, so a handler of
    // serversChanged does not find an old shown list. With nothing stored, the icon sets are left
    // for openIconPicker() to load.
    if (stored.is_array() && !stored.empty()) {
        std::vector<Server> list = saved->servers();
        m_servers.setServers(list);
        m_filterServers.setServers(std::move(list));
        Q_EMIT serversChanged();
        Q_EMIT filterServersChanged();
        co_await loadServerIcon();
        if (!self)
            co_return;
    }

    // This flag switches serverSetting() from the built-in defaults to the store's record. It has
    // to be set before the signal and before showType is read, or both would still deliver the
    // defaults.
    m_loaded = true;
    Q_EMIT serverSettingChanged();
    toggleShowType(serverSetting().showType.value_or(0));
    Q_EMIT loaded();
}

void HomeController::onReady()
{
    // Repeated calls do nothing, so a controller runs at most one first-display sync.
    if (m_ready)
        return;
    m_ready = true;
    // With no WebDAV address the run itself reports the missing setting.
    if (m_prefs->autoSync())
        startSync(SyncKind::FirstDisplay);
    requestFocus(ServerGrid);
}

void HomeController::onClose()
{
    // The form's texts are cleared directly, without change signals; a view still bound to them is
    // not told.
    m_remark.clear();
    m_logo.clear();
    m_url.clear();
    m_username.clear();
    m_password.clear();
}

// ---- the list ----

void HomeController::followServers()
{
    // Raised for each change of the list that the store reports. startSync compares it with the
    // value it noted at the start to detect a change made during the run.
    ++m_listRevision;
    showServers();
}

void HomeController::showServers()
{
    m_servers.setServers(m_prefs->savedServers()->servers());
    Q_EMIT serversChanged();
}

void HomeController::onServersSaved()
{
    // upInsertServer sets a message only when it fails, so the text of an earlier failure is
    // removed here. submitForm reads an empty message as success.
    setErrorMessage(QString());
    if (m_prefs->autoSync() && !m_prefs->webdavURL().isEmpty())
        scheduleSync();
}

void HomeController::setFilterServers(std::vector<Server> servers)
{
    m_filterServers.setServers(std::move(servers));
    Q_EMIT filterServersChanged();
}

QCoro::Task<> HomeController::saveServer(std::vector<Server> servers)
{
    // The store's saved() brings the rest of the save path here, whoever saved.
    // Named tasks, not temporaries inside the co_await expression (GCC 12).
    QCoro::Task<std::optional<QString>> save = m_prefs->savedServers()->saveServer(std::move(servers));
    // The store returns a reason on failure and nothing on success. Throwing lets upInsertServer
    // handle a failed write in the same catch block as a bad address or a failed sign-in.
    if (const auto failed = co_await std::move(save))
        throw kv::StoreError(SavedServers::failureText(*failed).toStdString());
}

void HomeController::showWriteFailure(const QString &reason)
{
    kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Update_failed")), SavedServers::failureText(reason));
}

QCoro::Task<> HomeController::deleteServer(QString serverKey)
{
    QPointer<HomeController> self(this);
    // Used twice, on the store's list inside the write and on the shown list afterwards. A server
    // without a key compares as the empty string, so a non-empty key never removes it.
    const auto keep = [serverKey](const std::vector<Server> &list) {
        std::vector<Server> kept;
        std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                     [&serverKey](const Server &s) { return s.serverKey.value_or(QString()) != serverKey; });
        return kept;
    };
    // Both lists change once the store has the new one.
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->update(keep);
    const auto failed = co_await std::move(write);
    if (!self)
        co_return;
    if (failed) {
        showWriteFailure(*failed);
        co_return;
    }
    // filterServers() is read after the write, so a search made while waiting keeps its result,
    // less the deleted server.
    setFilterServers(keep(filterServers()));
    if (m_prefs->autoSync())
        scheduleSync();
}

QCoro::Task<> HomeController::resortServer(int oldIndex, int newIndex)
{
    QPointer<HomeController> self(this);
    // Only the source index is refused here; an out-of-range target is clamped inside the move.
    if (oldIndex < 0 || oldIndex >= int(servers().size())) {
        qCWarning(lcHome) << "no server at index" << oldIndex << "to move";
        co_return;
    }
    // Runs on the list the store holds at the time of the write, which may be shorter than the one
    // checked above, hence the second test. newIndex counts positions after the removal: moving 0
    // to 2 in A B C D first gives B C D, then B C A D. A target of 9 is clamped to 3, the end.
    const auto move = [oldIndex, newIndex](const std::vector<Server> &current) {
        std::vector<Server> list = current;
        if (oldIndex >= int(list.size()))
            return list;
        Server moved = list[std::size_t(oldIndex)];
        list.erase(list.begin() + oldIndex);
        list.insert(list.begin() + std::clamp(newIndex, 0, int(list.size())), std::move(moved));
        return list;
    };
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->update(move, SavedServers::Saved);
    const auto failed = co_await std::move(write);
    if (!self)
        co_return;
    if (failed) {
        showWriteFailure(*failed);
        co_return;
    }
    setFilterServers(servers());
}

QCoro::Task<std::optional<Server>> HomeController::selectServer(QString serverKey)
{
    QPointer<HomeController> self(this);
    // The key is recorded before the lookup, so a key that matches no server is still stored as
    // selected, and the caller gets nullopt.
    m_prefs->setSelected(serverKey);
    co_await m_prefs->save();
    if (!self)
        co_return std::nullopt;
    for (const Server &server : servers()) {
        if (server.serverKey && *server.serverKey == serverKey)
            co_return server;
    }
    co_return std::nullopt;
}

void HomeController::doSearch(const QString &text)
{
    // Each search starts from the whole list, not from the previous result, so a shorter text
    // brings servers back. The comparison is case-sensitive, and servers without a remark are left
    // out.
    std::vector<Server> found;
    for (const Server &server : servers()) {
        if (server.remark && server.remark->contains(text))
            found.push_back(server);
    }
    setFilterServers(std::move(found));
}

QString HomeController::getDisplayName(const Server &server)
{
    // The first non-empty text wins: remark, then name, then the account and address. Username
    // "admin", host "nas" and port 8096 give "admin@nas:8096"; an absent part is written as
    // "null".
    if (server.remark && !server.remark->isEmpty())
        return *server.remark;
    if (server.name && !server.name->isEmpty())
        return *server.name;
    const auto part = [](const std::optional<QString> &p) { return p ? *p : QStringLiteral("null"); };
    return part(server.username) + u'@' + part(server.host) + u':'
           + (server.port ? QString::number(*server.port) : QStringLiteral("null"));
}

QString HomeController::addressText(const Server &server)
{
    return addressOf(server.scheme.value_or(QStringLiteral("http")), server.host.value_or(QString()), server.port,
                     PortShown::UnlessDefault);
}

void HomeController::toggleShowType(int showType)
{
    // Takes the value it is given rather than flipping between two, and changes only this
    // controller's state, not the stored setting.
    if (m_showType == showType)
        return;
    m_showType = showType;
    Q_EMIT showTypeChanged();
}

void HomeController::changeIsLargeScreen(bool value)
{
    // The store's change signal brings the value here.
    m_prefs->setIsLargeScreen(value);
}

void HomeController::changeGridFocusIndex(int index)
{
    if (m_gridFocusIndex == index)
        return;
    m_gridFocusIndex = index;
    Q_EMIT gridFocusIndexChanged();
}

void HomeController::changeListFocusIndex(int index)
{
    if (m_listFocusIndex == index)
        return;
    m_listFocusIndex = index;
    Q_EMIT listFocusIndexChanged();
}

QCoro::QmlTask HomeController::removeServer(const QString &serverKey)
{
    return deleteServer(serverKey);
}

QCoro::QmlTask HomeController::moveServer(int oldIndex, int newIndex)
{
    return resortServer(oldIndex, newIndex);
}

QCoro::QmlTask HomeController::openServer(const QString &serverKey)
{
    // The pointer and key are parameters, not captures: the lambda object dies at the end of this
    // statement, while parameters are kept in the coroutine's frame. self needs no test before the
    // first call because the body starts running at once.
    return [](QPointer<HomeController> self, QString key) -> QCoro::Task<> {
        const std::optional<Server> server = co_await self->selectServer(key);
        if (self && server)
            kv::Router::instance().toNamed(routes::embyHome, {},
                                           {{QStringLiteral("server"), QVariant::fromValue(*server)}});
    }(QPointer<HomeController>(this), serverKey);
}

// ---- the automatic sync ----

void HomeController::scheduleSync()
{
    // The scheduler is shared and may outlive this controller, so the callback holds a QPointer
    // instead of a bare this.
    QPointer<HomeController> self(this);
    m_options.scheduler->schedule(syncDelay, [self] {
        if (self)
            self->startSync(SyncKind::AfterChange);
    });
}

void HomeController::startSync(SyncKind kind)
{
    QPointer<HomeController> self(this);
    SyncDownloadHandler onChange;
    if (kind == SyncKind::FirstDisplay) {
        // If the count is 4 here and a server is deleted during the run, it is 5 when the download
        // arrives, and the local change wins.
        const quint64 revision = m_listRevision;
        onChange = [self, revision](std::vector<Server> downloaded) -> QCoro::Task<> {
            // An empty download is ignored, so it never wipes the local list.
            if (!self || downloaded.empty())
                co_return;
            if (self->m_listRevision != revision) {
                qCInfo(lcHome) << "the server list changed while the sync ran; the downloaded list is not applied";
                co_return;
            }
            // The run reports a failure to keep the list as its own.
            const std::vector<Server> shown = downloaded;
            // The store's current list is ignored and replaced as a whole, which is acceptable
            // only because the revision test above found no local change.
            SavedServers::Change change = [list = std::move(downloaded)](const std::vector<Server> &) { return list; };
            QCoro::Task<std::optional<QString>> write = self->m_prefs->savedServers()->update(std::move(change));
            const auto failed = co_await std::move(write);
            if (failed)
                throw kv::StoreError(SavedServers::failureText(*failed).toStdString());
            if (self)
                self->setFilterServers(shown);
        };
    } else {
        // A change's own sync never takes the remote list over the local one.
        onChange = [](std::vector<Server>) -> QCoro::Task<> { co_return; };
    }

    // Everything the coroutine needs is passed by value, since this lambda has gone out of scope
    // by the time a waiting run resumes. That includes the runner, so its callable stays alive for
    // the whole run.
    auto run = [](QPointer<HomeController> self, SyncRunner sync, std::unique_ptr<WebDavClient> client,
                  std::vector<Server> list, SyncDownloadHandler onChange, int threshold) -> QCoro::Task<> {
        const SyncReport report = co_await sync(std::move(client), std::move(list), std::move(onChange), threshold);
        if (!self)
            co_return;
        self->keepFilledDates(report.servers);
    };
    run(self, m_options.sync, webdavClientOf(m_prefs->webdavClient()), servers(), std::move(onChange),
        m_prefs->webdavThreshold());
}

// The sync fills absent dates in the records it was given; the in-memory records that it
// compared keep those dates, as the same records would.
void HomeController::keepFilledDates(const std::vector<Server> &compared)
{
    m_prefs->savedServers()->keepFilledDates(compared);
    // The shown list holds its own copies of the records, so the dates have to be filled in here
    // as well. It is set again only when fillDates reports a change, which spares the view a
    // needless update.
    std::vector<Server> shown = filterServers();
    if (SavedServers::fillDates(shown, compared))
        setFilterServers(std::move(shown));
}

// ---- the server form ----

void HomeController::jumpServer(int index)
{
    if (index < 0) {
        m_isEdit = false;
        m_editKey.clear();
        setUrl(QString());
        setUsername(QString());
        setPassword(QString());
        setRemark(QString());
        setLogo(QString());
    } else {
        // The index refers to the shown list, which a search may have narrowed, not to servers().
        // An index past its end leaves the form as it was.
        if (index >= int(filterServers().size())) {
            qCWarning(lcHome) << "no shown server at index" << index << "to edit";
            return;
        }
        // A copy, because the setters below emit signals and a handler could replace the list
        // while the record is still being read.
        const Server server = filterServers()[std::size_t(index)];
        m_isEdit = true;
        // Remembers the key from the moment the form opened. upInsertServer finds the entry by it
        // even when the new address or username leads to another key.
        m_editKey = server.serverKey.value_or(QString());
        setUrl(addressText(server));
        setUsername(server.username.value_or(QString()));
        setPassword(server.password.value_or(QString()));
        setLogo(server.logo.value_or(QString()));
        setRemark(server.remark.value_or(QString()));
    }
    Q_EMIT isEditChanged();
    Q_EMIT editKeyChanged();
    // Each opening starts with the password hidden.
    setPasswordVisible(false);
}

QString HomeController::validateUrl(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Please enter a host") : QString();
}

QString HomeController::validateUsername(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Please enter your username") : QString();
}

Server HomeController::parseServerUrl(const QString &text)
{
    // Only scheme, host and port are taken over; a path or user information in the text is
    // dropped. Scheme "HTTPS" with host "NAS" and no port gives "https", "nas" and 443.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        // QUrl's text quotes the whole input; keep only the reason, the address may hold
        // credentials.
        const QString reason = url.errorString().section(QStringLiteral("; source was"), 0, 0);
        throw std::invalid_argument(QStringLiteral("Invalid address: %1").arg(reason).toStdString());
    }
    const QString scheme = url.scheme().toLower();
    // A text such as "nas:8096" gets past isValid(), because QUrl reads "nas" as the scheme and
    // "8096" as the path. The missing host is what rejects it.
    if (scheme.isEmpty() || url.host().isEmpty())
        throw std::invalid_argument("Invalid address: expected scheme://host[:port]");
    if (scheme != u"http" && scheme != u"https")
        throw std::invalid_argument(
            QStringLiteral("Invalid address: unsupported scheme \"%1\", use http or https").arg(scheme).toStdString());
    // -1 stands for no port in the text, so a typed 0 can be told apart and refused. A number
    // above 65535 has already made the QUrl invalid.
    const int port = url.port(-1);
    if (port == 0)
        throw std::invalid_argument("Invalid address: port out of range");
    Server server;
    server.scheme = scheme;
    server.host = url.host().toLower();
    // addressText leaves out a default port when it fills the form, and this puts the same port
    // back when the form is submitted.
    server.port = port > 0 ? port : defaultPort(scheme);
    return server;
}

QStringList HomeController::serverKeys() const
{
    // The keys are computed from the records instead of read from serverKey, so servers stored
    // without a key take part in the duplicate checks too.
    QStringList keys;
    for (const Server &server : servers())
        keys.append(encodeServerRemark(server));
    return keys;
}

QString HomeController::assetsUrl() const
{
    return QUrl::fromLocalFile(m_options.assetsFolder).toString();
}

// Read when a controller is constructed, so it has to be set before then; existing controllers
// keep their folder.
void HomeController::setDefaultAssetsFolder(const QString &folder)
{
    assetsFolderSetting() = folder;
}

QCoro::Task<> HomeController::upInsertServer()
{
    QPointer<HomeController> self(this);
    setLoading(true);
    // The form is copied before the first wait, so typing during the sign-in cannot mix old and
    // new values in one record.
    const QString remark = m_remark;
    const QString logo = m_logo;
    const QString urlText = m_url;
    const QString username = m_username;
    const QString password = m_password;
    const bool isEdit = m_isEdit;
    const QString editKey = m_editKey;
    std::vector<Server> full = servers();
    std::vector<Server> shown = filterServers();

    try {
        Server server = parseServerUrl(urlText);
        server.remark = remark;
        server.logo = logo;
        server.date = kv::DateTime::currentLocal();
        server.username = username;
        server.password = password;

        const Server signedIn = co_await m_serverApi->authorize(server);
        if (!self)
            co_return;
        Server result = co_await m_serverApi->getSystemInfo(signedIn);
        if (!self)
            co_return;
        // Computed only after both requests, from the record they returned, and not from what was
        // typed.
        result.serverKey = encodeServerRemark(result);

        // An edit that keeps its key would find its own entry among the saved keys, so only a
        // changed key is tested for a duplicate.
        if (isEdit) {
            // Two entries with one key would be one server to every later step (a Delete
            // removes both): an edit into another saved server is refused as an add is.
            if (*result.serverKey != editKey && serverKeys().contains(*result.serverKey))
                throw std::runtime_error(
                    (QStringLiteral("Exception: ") + kv::tr(QStringLiteral("Same_server_exists"))).toStdString());
            // A different id means that another server now answers, so nothing of the old entry is
            // kept. For the same id, mirrors carry over for any user, but the library choices only
            // when userId is the same as well.
            const auto merged = [&result](const Server &old) {
                if (old.id != result.id)
                    return result;
                Server entry = result;
                if (old.userId == result.userId) {
                    if (old.showLibraryIds)
                        entry.showLibraryIds = old.showLibraryIds;
                    if (old.sortLibraryIds)
                        entry.sortLibraryIds = old.sortLibraryIds;
                }
                if (old.mirrors)
                    entry.mirrors = old.mirrors;
                return entry;
            };
            // Entries are matched by the key from the form's opening, since the result may have a
            // new one. If a search has hidden the entry, the shown copy simply has no match.
            for (auto *list : {&full, &shown}) {
                for (Server &entry : *list) {
                    if (entry.serverKey && *entry.serverKey == editKey)
                        entry = merged(entry);
                }
            }
        } else {
            // Only an added server takes its name as the remark; an edit may leave the remark
            // empty.
            if (remark.isEmpty())
                result.remark = result.name;
            if (serverKeys().contains(*result.serverKey))
                throw std::runtime_error(
                    (QStringLiteral("Exception: ") + kv::tr(QStringLiteral("Same_server_exists"))).toStdString());
            full.push_back(result);
            shown.push_back(result);
        }

        // The shown list is set only after this succeeds. A failed write throws past it, and both
        // lists stay as they were. On success the full list arrives through the store's signals.
        co_await saveServer(std::move(full));
        if (!self)
            co_return;
        setFilterServers(std::move(shown));
    } catch (const std::exception &error) {
        if (self) {
            const QString text = QString::fromUtf8(error.what());
            qCDebug(lcHome).noquote() << "e" << text;
            setErrorMessage(text);
        }
    }
    // Reached after success and failure alike, so the loading state ends in both cases.
    if (self)
        setLoading(false);
}

QCoro::QmlTask HomeController::submit()
{
    return submitForm();
}

QCoro::Task<> HomeController::submitForm()
{
    QPointer<HomeController> self(this);
    co_await upInsertServer();
    if (!self)
        co_return;
    if (m_errorMessage.isEmpty()) {
        auto &router = kv::Router::instance();
        // The user may have left the form during the sign-in; going back unconditionally would
        // then close a different page.
        if (router.currentRouteName() == u"/save-server")
            router.back();
    } else {
        kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Submit_failed")), m_errorMessage);
    }
}

// ---- the icon picker ----

QCoro::Task<QByteArray> HomeController::loadJsonFromAssets(QString assetPath)
{
    const QString path = QDir(m_options.assetsFolder).filePath(assetPath);
    // The worker gets copies of both strings and never touches the controller. The error text
    // names the relative asset path, not the folder.
    QFuture<QByteArray> read = runOffThread([path, assetPath] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("%1: %2").arg(assetPath, file.errorString()).toStdString());
        return file.readAll();
    });
    QByteArray bytes = co_await read;
    co_return bytes;
}

QCoro::Task<std::vector<ServerIconData>> HomeController::parseJsonFromAssets(QString assetPath)
{
    // Nothing after this wait uses a member, so no QPointer is needed here.
    const QByteArray bytes = co_await loadJsonFromAssets(assetPath);
    co_return parseServerIcons(bytes);
}

QCoro::Task<> HomeController::loadServerIcon()
{
    QPointer<HomeController> self(this);
    // Set before the first wait, so opening the picker during the load does not start a second
    // one. It also stays set when a file could not be read.
    m_iconsRequested = true;
    std::vector<ServerIconData> sets[2];
    const QString files[2] = {QStringLiteral("assets/json/yuan.json"), QStringLiteral("assets/json/fang.json")};
    // Each file has its own try block: one that fails leaves its set empty and does not stop the
    // other.
    for (int i = 0; i < 2; ++i) {
        try {
            sets[i] = co_await parseJsonFromAssets(files[i]);
        } catch (const std::exception &error) {
            qCWarning(lcHome) << "icon set" << files[i] << "not loaded:" << error.what();
        }
        if (!self)
            co_return;
    }
    m_yuanIcons = std::move(sets[0]);
    m_fangIcons = std::move(sets[1]);
    // logoName looks the logo up in these sets, so its answer can change here although the logo
    // itself did not.
    Q_EMIT logoNameChanged();
    setShownIcons(m_yuanIcons);
}

void HomeController::openIconPicker()
{
    if (!m_iconsRequested)
        loadServerIcon();
}

void HomeController::selectTab(int index)
{
    if ((index != 0 && index != 1) || m_tabIndex == index)
        return;
    m_tabIndex = index;
    Q_EMIT tabIndexChanged();
}

void HomeController::onTabChanged(int index)
{
    if (index != 0 && index != 1)
        return;
    // selectTab returns early for the tab already selected, but the icons below are rebuilt
    // regardless, so choosing the same tab again applies the stored search text afresh.
    selectTab(index);
    qCDebug(lcHome) << "index" << index;
    const auto &base = index == 0 ? m_yuanIcons : m_fangIcons;
    std::vector<ServerIconData> shown;
    std::copy_if(base.begin(), base.end(), std::back_inserter(shown),
                 [this](const ServerIconData &icon) { return iconMatches(icon, m_iconSearchText, Qt::CaseSensitive); });
    setShownIcons(std::move(shown));
}

void HomeController::searchIcons(const QString &text)
{
    // The comparison guards only the signal. Filtering runs even for an unchanged text, because
    // the tab or the icon sets may have changed since.
    if (m_iconSearchText != text) {
        m_iconSearchText = text;
        Q_EMIT iconSearchTextChanged();
    }
    const std::vector<ServerIconData> none;
    const auto &base = m_tabIndex == 0 ? m_yuanIcons : m_tabIndex == 1 ? m_fangIcons : none;
    std::vector<ServerIconData> shown;
    std::copy_if(base.begin(), base.end(), std::back_inserter(shown),
                 [&text](const ServerIconData &icon) { return iconMatches(icon, text, Qt::CaseInsensitive); });
    setShownIcons(std::move(shown));
}

void HomeController::selectServerIcon(const QString &url)
{
    // The choice goes into the form field only; it reaches the saved server when the form is
    // submitted.
    setLogo(url);
}

void HomeController::setShownIcons(std::vector<ServerIconData> icons)
{
    m_shownIcons.setIcons(std::move(icons));
}

// ---- plain state ----

#define KV_SETTER(Setter, member, signal)                                                                    \
    void HomeController::Setter(const QString &text)                                                         \
    {                                                                                                        \
        if (member == text)                                                                                  \
            return;                                                                                          \
        member = text;                                                                                       \
        Q_EMIT signal();                                                                                     \
    }
// Each generated setter ignores an equal value, which keeps a two-way QML binding from signalling
// back and forth.
KV_SETTER(setRemark, m_remark, remarkChanged)
KV_SETTER(setUrl, m_url, urlChanged)
KV_SETTER(setUsername, m_username, usernameChanged)
KV_SETTER(setPassword, m_password, passwordChanged)
KV_SETTER(setSearchText, m_searchText, searchTextChanged)
#undef KV_SETTER

void HomeController::setLogo(const QString &text)
{
    // Written out instead of using KV_SETTER because logoName is derived from the logo and needs
    // its own signal.
    if (m_logo == text)
        return;
    m_logo = text;
    Q_EMIT logoChanged();
    Q_EMIT logoNameChanged();
}

QString HomeController::logoName() const
{
    static const QLatin1String dataPrefix("data:");
    if (!m_logo.startsWith(dataPrefix))
        return {};
    // The whole data address has to be equal. The m_yuanIcons set is searched first, and icons
    // without a name are passed over.
    for (const auto *set : {&m_yuanIcons, &m_fangIcons}) {
        for (const ServerIconData &icon : *set) {
            if (icon.url == m_logo && icon.name && !icon.name->isEmpty())
                return *icon.name;
        }
    }
    // "data:image/svg+xml;base64,..." gives "image/svg+xml".
    qsizetype end = dataPrefix.size();
    while (end < m_logo.size() && m_logo[end] != u';' && m_logo[end] != u',')
        ++end;
    // For "data:image/png;base64,AAAA" the scan stops at index 14, so 9 characters from index 5
    // give "image/png". The limit of 40 keeps the text short when no separator follows, and
    // "data:,x" has an empty type and gives "data".
    const QString type = m_logo.mid(dataPrefix.size(), std::min<qsizetype>(end - dataPrefix.size(), 40));
    return type.isEmpty() ? QStringLiteral("data") : type;
}

void HomeController::setPasswordVisible(bool visible)
{
    if (m_passwordVisible == visible)
        return;
    m_passwordVisible = visible;
    Q_EMIT passwordVisibleChanged();
}

void HomeController::setErrorMessage(const QString &text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = text;
    Q_EMIT errorMessageChanged();
}

void HomeController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

ServerSettingObject *HomeController::serverSettingObject()
{
    // The returned object changes once m_loaded is set, so QML has to read the property again;
    // load() emits serverSettingChanged for that.
    return m_loaded ? m_prefs->savedServers()->serverSettingObject() : &m_startSetting;
}

const ServerSetting &HomeController::serverSetting() const
{
    // Chooses by the same flag as serverSettingObject(), so C++ and QML read the same settings.
    return m_loaded ? m_prefs->savedServers()->serverSetting() : m_startSetting.record();
}
