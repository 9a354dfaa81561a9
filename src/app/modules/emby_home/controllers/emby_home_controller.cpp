/*
 * Loads a server's home page and stores the user's edits to it. onInit starts the resume row and
 * the libraries independently; fetchData takes libraries from the cache or the server, settles the
 * shown and sorted ids, then publishes the list, from which the visible one is derived. Order and
 * visibility edits change the page first, go through storeServer, and are rolled back when the
 * write fails. Coroutines that use the controller after a suspension hold a QPointer to it and
 * check it first, because the page can close meanwhile.
 */
#include "emby_home_controller.h"

#include "api/emby_api.h"
#include "api/emby_client.h"
#include "app/routes/route_names.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "registry/registry.h"
#include "router/router.h"
#include "service/item_cache.h"
#include "service/prefs_service.h"
#include "service/saved_servers.h"
#include "util/image_url.h"


#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEmbyHome, "kavul.emby_home")

namespace {

// The title is a translation key, while the message is shown as given.
void notify(const QString &titleKey, const QString &message)
{
    kv::Overlays::instance().showSnackbar({.title = kv::tr(titleKey), .message = message});
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The work queue that all loaders of one fetchData share. They own it jointly, so it outlives a
// controller destroyed while requests are in flight.
struct LatestLoad
{
    QPointer<QObject> owner; // the page's controller: a closed page asks for nothing more
    QPointer<EmbyAPI> api;
    std::vector<EmbyItem> libraries;
    // Index of the first library no loader has taken yet.
    size_t next{0};
    // The first of the answers that left items out.
    LostEntries lost;
};

// Takes the next library without latest items until none is left. A library whose request
// fails keeps no latest items: only its row is missing from the page.
QCoro::Task<> loadLatest(std::shared_ptr<LatestLoad> load)
{
    while (load->next < load->libraries.size()) {
        // No suspension lies between the bounds check and this increment, so two loaders never
        // take the same library. With 25 libraries, 20 loaders take 0 to 19 and the first one done
        // takes 20.
        const size_t index = load->next++;
        const QString id = load->libraries[index].Id.value_or(QString());
        // Checked anew for each library, so a closed page ends every loader after the request it
        // is waiting for.
        if (!load->api || !load->owner)
            co_return;
        try {
            ItemList latest = co_await load->api->getLastMedia(id, true);
            if (latest.lost && !load->lost)
                load->lost = latest.lost;
            // Stored by index, so answers that arrive out of order still land at their own
            // library. The loss is read above, before the list is moved from.
            load->libraries[index].Children = std::move(latest);
        } catch (const std::exception &error) {
            // Caught inside the loop, so the loader goes on with the next library.
            qCWarning(lcEmbyHome).noquote() << "latest items of library" << id << ":" << QString::fromUtf8(error.what());
        }
    }
}

// A 401 is told to the user by the library client already.
bool toldByClient(const std::exception &error)
{
    // The pointer cast gives null for other exception types, so errors that are not an ApiError
    // count as not yet told.
    const auto *api = dynamic_cast<const ApiError *>(&error);
    return api && api->status() == 401;
}

QStringList idsOf(const std::vector<EmbyItem> &items)
{
    QStringList ids;
    // An item without an id adds an empty string, which keeps the list as long as the items.
    for (const auto &item : items)
        ids << item.Id.value_or(QString());
    return ids;
}

} // namespace

// prefs must not be null, as it is used right here. The client may be null: the loads then fail
// with an error message instead of crashing.
EmbyHomeController::EmbyHomeController(PrefsService *prefs, EmbyAPI *api, std::optional<Server> server, QObject *parent)
    : ServerLibraries(parent)
    , m_prefs(prefs)
    , m_api(api)
    , m_server(std::move(server))
{
    // A detail page changed what the resume row holds.
    connect(m_prefs->items(), &ItemCache::playStateChanged, this, &EmbyHomeController::fetchResumes);
}

EmbyHomeController::~EmbyHomeController() = default;

void EmbyHomeController::onInit()
{
    if (!m_server)
        return;
    // The server was set in the constructor, before anything could connect to the signal, so it is
    // announced here.
    Q_EMIT serverChanged();

    // The server list stored the opened server as `selected` before opening the route.
    const std::optional<Server> current = m_prefs->server();
    // The client needs its address before the two fetches below, which start running inside their
    // calls.
    if (m_api)
        m_api->setBaseURL(current ? *current : *m_server);

    // Must precede fetchData, which arranges by these ids and, when served from the cache, runs to
    // its end without suspending.
    setSortIds(m_server->sortLibraryIds.value_or(QStringList()));

    fetchResumes();
    fetchData(false);
}

// ---- loading ----

QCoro::Task<> EmbyHomeController::fetchResumes()
{
    QPointer<EmbyHomeController> self(this);
    try {
        // Thrown so that a missing client takes the same path as a failed request: logged and
        // shown.
        if (!m_api)
            throw std::runtime_error("no library client");
        ItemList items = co_await m_api->getResumeMedia();
        if (!self)
            co_return;
        // Copied out, and the items remembered, before the list is moved into the model.
        const LostEntries lost = items.lost;
        m_prefs->items()->remember(items);
        m_resumes.setItems(std::move(items));
        // The row keeps the items that could be read.
        if (lost)
            notify(QStringLiteral("Get_resume_failed"), lost.error);
    } catch (const std::exception &error) {
        // Logging needs no controller, so it happens even when the page is gone; the message does
        // need one.
        qCWarning(lcEmbyHome).noquote() << "resume items:" << errorText(error);
        if (self)
            notify(QStringLiteral("Get_resume_failed"), errorText(error));
    }
}

QCoro::Task<> EmbyHomeController::fetchData(bool refresh)
{
    QPointer<EmbyHomeController> self(this);
    setApiState(APIState::loading);
    try {
        const std::vector<EmbyItem> cached = libraryCached();
        // The cache serves only a load that is no refresh, and only when it holds libraries. An
        // unset enableHomeDataCache counts as on.
        const bool useCache =
            !cached.empty() && !refresh && serverSetting().enableHomeDataCache.value_or(true);
        std::vector<EmbyItem> loaded;
        LostEntries lost;
        if (useCache) {
            loaded = cached;
        } else {
            if (!m_api)
                throw std::runtime_error("no library client");
            // A failed views request fails the whole load, so it never replaces good data.
            ItemsPage views = co_await m_api->getViews(true);
            if (!self)
                co_return;
            // Ids key the latest-items requests and both id lists, so one library without an id
            // fails the load before anything is requested for it or cached.
            for (const auto &library : views.items) {
                if (!library.Id)
                    throw std::runtime_error("a library without an id");
            }
            // The latest items of every library side by side; the answers keep the views' order.
            auto load = std::make_shared<LatestLoad>();
            load->owner = this;
            load->api = m_api;
            load->libraries = std::move(views.items);
            std::vector<QCoro::Task<>> loaders;
            // Three libraries start three loaders, forty start twenty. Each one sends its first
            // request as it is created.
            for (size_t i = 0; i < std::min(EmbyHomeController::kLatestInFlight, load->libraries.size()); ++i)
                loaders.push_back(loadLatest(load));
            // The loaders already run side by side; awaiting them in turn only waits for the
            // slowest. Their failed requests do not surface here, since loadLatest catches them.
            for (auto &loader : loaders)
                co_await loader;
            if (!self)
                co_return;
            loaded = std::move(load->libraries);
            // Only one message is shown, and a loss in the views goes before one in the latest
            // items.
            lost = views.lost ? views.lost : load->lost;
            // Passes a copy, since the list is still needed below. It is cached in the views'
            // order; the saved order is applied afterwards, on cached loads too.
            co_await setCache(loaded);
            if (!self)
                co_return;
        }

        const QStringList savedShown = m_server ? m_server->showLibraryIds.value_or(QStringList()) : QStringList();
        // An absent or empty saved list means every loaded library is shown. Set before the
        // libraries, so that publishing them filters by the new ids.
        setShowIds(savedShown.isEmpty() ? idsOf(loaded) : savedShown);

        // Without a saved order the loaded one becomes the page's sort order, in memory only:
        // nothing is written to the saved server here.
        if (!m_sortLibraryIds.isEmpty() && !loaded.empty())
            loaded = arrange(std::move(loaded), m_sortLibraryIds);
        else
            setSortIds(idsOf(loaded));

        // Has to happen before the libraries are moved into the model.
        for (const EmbyItem &library : loaded)
            m_prefs->items()->remember(library.Children);
        setLibraries(std::move(loaded));
        // Set last, so whoever reacts to success already finds the new libraries.
        setApiState(APIState::success);
        // The libraries and items that could be read are shown.
        if (lost)
            notify(QStringLiteral("Get_data_failed"), lost.error);
    } catch (const std::exception &error) {
        qCWarning(lcEmbyHome).noquote() << "home data:" << errorText(error);
        if (self) {
            setApiState(APIState::failure);
            if (!toldByClient(error))
                notify(QStringLiteral("Get_data_failed"), errorText(error));
        }
    }
}

// For loaded a, b, c and the order c, x, a the result is c, a, b: x names nothing and is skipped,
// b is unnamed and goes to the end.
std::vector<EmbyItem> EmbyHomeController::arrange(std::vector<EmbyItem> loaded, const QStringList &order)
{
    std::vector<EmbyItem> arranged;
    std::vector<bool> taken(loaded.size(), false);
    for (const QString &id : order) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            // The taken flag keeps an id listed twice from adding its library twice. A library
            // without an id equals no string, so it is left for the second loop.
            if (!taken[i] && loaded[i].Id == id) {
                taken[i] = true;
                arranged.push_back(loaded[i]);
                break;
            }
        }
    }
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!taken[i])
            arranged.push_back(std::move(loaded[i]));
    }
    return arranged;
}

// ---- the home-data cache ----

QString EmbyHomeController::serverKey() const
{
    if (!m_server)
        return {};
    // storeServer falls back to the same encoded remark for a server without a key, so both name a
    // server alike.
    return m_server->serverKey.value_or(encodeServerRemark(*m_server));
}

std::vector<EmbyItem> EmbyHomeController::libraryCached() const
{
    const kv::Json &all = m_prefs->homeData();
    const std::string key = serverKey().toStdString();
    // The order matters: the key is looked up only in an object, and read only once it is known to
    // be there.
    if (key.empty() || !all.is_object() || !all.contains(key) || !all[key].is_array())
        return {};
    std::vector<EmbyItem> libraries;
    try {
        for (const auto &entry : all[key])
            libraries.push_back(EmbyItem::fromJson(entry));
    } catch (const std::exception &error) {
        // An unreadable entry counts as none: the server is asked instead.
        qCWarning(lcEmbyHome).noquote() << "cached home data cannot be read:" << errorText(error);
        // Drops the entries read so far as well, so a partly readable cache never shows up as a
        // shorter list.
        return {};
    }
    return libraries;
}

QCoro::Task<> EmbyHomeController::setCache(std::vector<EmbyItem> libraries)
{
    kv::Json list = kv::Json::array();
    for (const auto &library : libraries)
        list.push_back(library.toJson());
    // Starts from the whole stored object so that other servers' entries survive; anything that is
    // not an object is replaced by a new one.
    kv::Json all = m_prefs->homeData().is_object() ? m_prefs->homeData() : kv::Json::object();
    all[serverKey().toStdString()] = std::move(list);
    m_prefs->setHomeData(std::move(all));
    co_await m_prefs->save();
}

// ---- order and visibility ----

QCoro::Task<bool> EmbyHomeController::storeServer(Server::Changes changes)
{
    // Every stored edit carries the time it was made.
    changes.date = kv::DateTime::currentLocal();
    const std::optional<Server> current = m_prefs->server();
    // Builds on the stored server rather than the page's copy, so fields changed elsewhere since
    // the page opened are kept.
    const Server base = current ? *current : m_server.value_or(Server{});
    const Server changed = base.copyWith(changes);
    const QString key = changed.serverKey.value_or(encodeServerRemark(changed));
    std::vector<Server> list = m_prefs->savedServers()->servers();
    for (Server &entry : list) {
        if (entry.serverKey == key) {
            entry = changed;
            break;
        }
    }
    // The server list's save path, so its automatic sync follows; the page keeps the new
    // server only once the list is on disk.
    QPointer<EmbyHomeController> self(this);
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->saveServer(std::move(list));
    const auto failed = co_await std::move(write);
    if (!self)
        co_return false;
    // A value here is the failure; an empty optional means the list was written.
    if (failed) {
        kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Update_failed")),
                                              SavedServers::failureText(*failed));
        co_return false;
    }
    m_server = changed;
    Q_EMIT serverChanged();
    co_return true;
}

// Shows the new order at once and stores it afterwards; the old libraries and ids are kept to undo
// the move if storing fails.
QCoro::Task<> EmbyHomeController::resortServer(int oldIndex, int newIndex)
{
    QPointer<EmbyHomeController> self(this);
    std::vector<EmbyItem> moved = libraries();
    const int n = int(moved.size());
    // newIndex is a position in the list after the removal, so n - 1 is its highest value and
    // means the end.
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex >= n) {
        qCWarning(lcEmbyHome) << "no move of library" << oldIndex << "to" << newIndex << "among" << n;
        co_return;
    }
    // Copied out before the erase shifts the elements. Moving 0 to 2 in a, b, c, d leaves b, c, d
    // and then gives b, c, a, d.
    EmbyItem library = moved[size_t(oldIndex)];
    moved.erase(moved.begin() + oldIndex);
    moved.insert(moved.begin() + newIndex, std::move(library));
    const QStringList ids = idsOf(moved);
    const std::vector<EmbyItem> before = libraries();
    const QStringList sortedBefore = m_sortLibraryIds;
    setLibraries(moved);
    setSortIds(ids);
    // A named argument: GCC 12 destroys a braced temporary in a co_await expression twice.
    Server::Changes changes;
    changes.sortLibraryIds = ids;
    const bool stored = co_await storeServer(std::move(changes));
    if (!self)
        co_return;
    // storeServer has already shown the failure, so only the page's state is put back here.
    if (!stored) {
        setLibraries(before);
        setSortIds(sortedBefore);
        co_return;
    }
    // The cache follows only after the order is stored, so a failed move never reaches it.
    co_await setCache(std::move(moved));
}

QCoro::Task<> EmbyHomeController::saveShowLibraryIds(QStringList ids)
{
    QPointer<EmbyHomeController> self(this);
    const QStringList shownBefore = m_showLibraryIds;
    // Passes a copy, because the ids are moved into the changes below.
    setShowIds(ids);
    Server::Changes changes;
    changes.showLibraryIds = std::move(ids);
    const bool stored = co_await storeServer(std::move(changes));
    // The pointer is tested first: with the page gone there is nothing to restore.
    if (self && !stored)
        setShowIds(shownBefore);
}

QCoro::Task<> EmbyHomeController::removeFromResume(EmbyItem item)
{
    QPointer<EmbyHomeController> self(this);
    try {
        if (!m_api)
            throw std::runtime_error("no library client");
        const QString id = item.Id.value_or(QString());
        // The server goes first; if it refuses, the exception skips the filtering and the row
        // keeps the item.
        co_await m_api->hideFromResume(id);
        if (!self)
            co_return;
        std::vector<EmbyItem> kept;
        // Filters the row as it is after the wait, so a reload that finished meanwhile is not
        // overwritten with older items.
        for (const auto &entry : resumes()) {
            if (entry.Id.value_or(QString()) != id)
                kept.push_back(entry);
        }
        m_resumes.setItems(std::move(kept));
    } catch (const std::exception &error) {
        qCWarning(lcEmbyHome).noquote() << "remove from resume:" << errorText(error);
        if (self)
            notify(QStringLiteral("Remove_from_resume_failed"), errorText(error));
    }
}

// ---- QML forms ----

QCoro::QmlTask EmbyHomeController::fetchResumesAsync()
{
    return fetchResumes();
}

QCoro::QmlTask EmbyHomeController::fetchDataAsync(bool refresh)
{
    return fetchData(refresh);
}

QCoro::QmlTask EmbyHomeController::refreshFromAppBar()
{
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine
    // frame, while captures live in the lambda object, which is gone when this statement ends.
    return [](QPointer<EmbyHomeController> self) -> QCoro::Task<> {
        // Needs no check, as nothing has suspended yet; the second fetch does need one. A failed
        // resume request is handled inside fetchResumes, so the libraries are still refreshed.
        co_await self->fetchResumes();
        if (self)
            co_await self->fetchData(true);
    }(QPointer<EmbyHomeController>(this));
}

QCoro::QmlTask EmbyHomeController::pullToRefresh()
{
    return [](QPointer<EmbyHomeController> self) -> QCoro::Task<> {
        co_await self->fetchData(true);
        if (self)
            co_await self->fetchResumes();
    }(QPointer<EmbyHomeController>(this));
}

QCoro::QmlTask EmbyHomeController::removeResume(const EmbyItem &item)
{
    // The coroutine takes the item by value, so the caller's reference need not outlive this call.
    return removeFromResume(item);
}

QCoro::QmlTask EmbyHomeController::moveLibrary(int oldIndex, int newIndex)
{
    return resortServer(oldIndex, newIndex);
}

QCoro::QmlTask EmbyHomeController::setShowLibraryIds(const QStringList &ids)
{
    return saveShowLibraryIds(ids);
}

// ---- state ----

void EmbyHomeController::setLibraries(std::vector<EmbyItem> libraries)
{
    // The visible list holds copies of libraries, so it has to be rebuilt whenever they are
    // replaced.
    m_libraries.setItems(std::move(libraries));
    updateVisible();
}

void EmbyHomeController::setShowIds(QStringList ids)
{
    // Unchanged ids cause neither a signal nor a rebuild of the visible list.
    if (ids == m_showLibraryIds)
        return;
    m_showLibraryIds = std::move(ids);
    Q_EMIT showLibraryIdsChanged();
    updateVisible();
}

void EmbyHomeController::setSortIds(QStringList ids)
{
    if (ids == m_sortLibraryIds)
        return;
    m_sortLibraryIds = std::move(ids);
    Q_EMIT sortLibraryIdsChanged();
}

void EmbyHomeController::setApiState(APIState state)
{
    if (state == m_apiState)
        return;
    m_apiState = state;
    Q_EMIT apiStateChanged();
}

void EmbyHomeController::updateVisible()
{
    std::vector<EmbyItem> shown;
    // Walks the libraries rather than the ids, so the result keeps the display order whatever
    // order the ids have. Ids that match no library have no effect.
    for (const auto &library : libraries()) {
        if (library.Id && m_showLibraryIds.contains(*library.Id))
            shown.push_back(library);
    }
    m_visibleLibraries.setItems(std::move(shown));
}

const ServerSetting &EmbyHomeController::serverSetting() const
{
    return m_prefs->savedServers()->serverSetting();
}

ServerSettingObject *EmbyHomeController::serverSettingObject() const
{
    return m_prefs->savedServers()->serverSettingObject();
}

bool EmbyHomeController::isLargeScreen() const
{
    return m_prefs->isLargeScreen();
}


QString EmbyHomeController::title() const
{
    if (!m_server)
        return {};
    // A remark that is set wins, even an empty one. Otherwise host "media" and port 80 give
    // "media:80".
    if (m_server->remark)
        return *m_server->remark;
    return m_server->host.value_or(QString()) + QLatin1Char(':')
           + (m_server->port ? QString::number(*m_server->port) : QString());
}

QString EmbyHomeController::avatarUrl() const
{
    // A server without an image tag has no avatar, so the result is empty and no address is built.
    if (!m_server || !m_server->imageTag)
        return {};
    return getAvatarUrl(*m_server);
}

namespace {

QString initialOf(const std::optional<Server> &server, QChar fallback)
{
    // A missing server, a missing name and an empty name all end in the fallback; "guest" gives
    // "G".
    const QString name = server ? server->username.value_or(QString()) : QString();
    return name.isEmpty() ? QString(fallback) : name.left(1).toUpper();
}

} // namespace

QString EmbyHomeController::avatarLetter() const
{
    return initialOf(m_server, QLatin1Char('A'));
}

QString EmbyHomeController::avatarFallbackLetter() const
{
    // Differs from avatarLetter only in the letter used when there is no name.
    return initialOf(m_server, QLatin1Char('T'));
}
