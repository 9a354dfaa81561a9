/*
 * Moves settings between the pages, the members here and the preferences store. onInit fills the
 * members from the store; an action then changes a member, the store's keys or both, and awaits
 * the store's save. Dark mode, theme colour and the server list have no copy here: reads go
 * through to their owners, whose signals are passed on as this object's own. The manual sync
 * stores the WebDAV form, hands the runner a client, a copy of the list and a download handler,
 * and saves again when the run ends. Work that may outlast the controller or the store holds
 * QPointer guards.
 */
#include "setting_controller.h"

#include "i18n/translations.h"
#include "overlay/overlays.h"
#include "service/prefs_service.h"
#include "service/saved_servers.h"
#include "service/theme_service.h"
#include "util/cache_util.h"

#include <QPointer>
#include <QScopeGuard>

#include <exception>

Q_LOGGING_CATEGORY(lcSetting, "kavul.setting")

SettingController::SettingController(PrefsService *prefs, SyncRunner sync, QObject *parent)
    : kv::Service(parent), m_prefs(prefs), m_sync(std::move(sync))
{
    // isDarkMode() and themeColor() read the theme service at each call, so passing its signal on
    // is enough for bindings to fetch the new value.
    connect(m_prefs->theme(), &ThemeService::isDarkModeChanged, this, &SettingController::isDarkModeChanged);
    connect(m_prefs->theme(), &ThemeService::themeColorChanged, this, &SettingController::themeColorChanged);
    SavedServers *saved = m_prefs->savedServers();
    connect(saved, &SavedServers::serversChanged, this, &SettingController::serversChanged);
    if (!m_sync)
        m_sync = [](std::unique_ptr<WebDavClient> client, std::vector<Server> servers, SyncDownloadHandler onChange,
                    int threshold) {
            // Used only when the constructor got no runner. A runner passed in takes over the
            // whole run, and receives the client, the list, the download handler and the threshold
            // as arguments.
            return syncServers(std::move(client), std::move(servers), std::move(onChange), threshold);
        };
}

SettingController::~SettingController() = default;

void SettingController::onInit()
{
    readStore();
    setVersion(kVersion);
    // Not awaited: onInit returns while the measurement goes on, and cacheSizeChanged tells the
    // page when the text has arrived.
    measureCacheSize();
}

void SettingController::onClose()
{
    // Clears only the form's texts; what was stored of them stays, and readStore would bring it
    // back.
    m_urlController.clear();
    m_usernameController.clear();
    m_passwordController.clear();
}

void SettingController::readStore()
{
    // The setters signal only on a difference, so reading an unchanged store again emits nothing
    // for the language or the flags. Form text that was typed but not submitted is overwritten
    // below.
    setLangValue(m_prefs->lang());
    setLargeScreenValue(m_prefs->isLargeScreen());
    setAutoSyncValue(m_prefs->autoSync());
    setPlaySetting(PlaySetting::deserialize(m_prefs->playSetting()));
    setMpvSetting(MpvSetting::deserialize(m_prefs->mpvSetting()));
    setLibrarySetting(LibrarySetting::deserialize(m_prefs->librarySetting()));
    m_urlController.setText(m_prefs->webdavURL());
    m_usernameController.setText(m_prefs->webdavUsername());
    m_passwordController.setText(m_prefs->webdavPassword());
    setThreshold(m_prefs->webdavThreshold());
}

QCoro::Task<> SettingController::measureCacheSize()
{
    // The page may close while the cache is being measured, so the controller is checked again
    // before the result is written to it.
    QPointer<SettingController> self(this);
    try {
        const QString size = co_await getCacheSize();
        if (self)
            setCacheSize(size);
    } catch (const std::exception &error) {
        qCDebug(lcSetting) << error.what();
    }
}

// ---- actions ----

QCoro::Task<> SettingController::save()
{
    // Writes the members as they are now, so a caller must update its copy first. Large screen,
    // auto sync and the WebDAV form are not written here; their own actions do that.
    m_prefs->setLang(m_lang);
    m_prefs->setPlaySetting(playSetting().serialize());
    m_prefs->setMpvSetting(mpvSetting().serialize());
    m_prefs->setLibrarySetting(librarySetting().serialize());
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::saveServerSetting()
{
    SavedServers *saved = m_prefs->savedServers();
    saved->setServerSetting(saved->serverSetting());
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::saveWebdavSetting()
{
    // User information typed into the address moves to the account fields, as the client
    // would have used it, and so the password is kept protected; the address goes without.
    const PrefsService::WebdavAddress address = PrefsService::splitWebdavAddress(m_urlController.text());
    if (address.username) {
        m_urlController.setText(address.url);
        // A name already in the account field wins, and then both the name and the password from
        // the address are dropped. With an empty field both are taken over, and an address with a
        // name but no password clears the password field.
        if (m_usernameController.text().isEmpty()) {
            m_usernameController.setText(*address.username);
            m_passwordController.setText(address.password.value_or(QString()));
        }
    }
    // Read from the fields only after the move above, so the stored address is the one without
    // user information.
    m_prefs->setWebdavURL(m_urlController.text());
    m_prefs->setWebdavUsername(m_usernameController.text());
    m_prefs->setWebdavPassword(m_passwordController.text());
    m_prefs->setWebdavThreshold(m_threshold);
    co_await m_prefs->save();
}

// `value` is the state wanted, not a request to flip the current one, so repeating a call changes
// nothing more. The same holds for toggleLargeScreen and toggleAutoSync.
QCoro::Task<> SettingController::toggleDarkMode(bool value)
{
    m_prefs->theme()->changeDarkMode(value);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::changeThemeColor(int index)
{
    m_prefs->theme()->changeThemeColor(index);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::changeLang(QString lang)
{
    setLangValue(lang);
    // The locale switches before the save is awaited, so the language in use does not wait for the
    // disk.
    kv::Translations::instance().setLocale(PrefsService::localeOf(lang));
    m_prefs->setLang(lang);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::toggleLargeScreen(bool value)
{
    setLargeScreenValue(value);
    m_prefs->setIsLargeScreen(value);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::toggleAutoSync(bool value)
{
    setAutoSyncValue(value);
    m_prefs->setAutoSync(value);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::eraseCache()
{
    // The guard is on the store, not on the controller: nothing of the controller is used after
    // the wait, so the home data is still emptied when the page has closed meanwhile.
    QPointer<PrefsService> prefs(m_prefs);
    co_await clearLibraryCache();
    if (!prefs)
        co_return;
    prefs->setHomeData(kv::Json::object());
    co_await prefs->save();
}

QCoro::Task<> SettingController::resetAll()
{
    QPointer<SettingController> self(this);
    // Taken as a copy before erase(), which clears the store's keys, so that the list can be put
    // back afterwards.
    kv::Json servers = m_prefs->servers();
    co_await m_prefs->erase();
    if (!self)
        co_return;
    m_prefs->setServers(std::move(servers));
    co_await m_prefs->save();
    if (!self)
        co_return;
    // Only now does the store hold the defaults, so this is what brings the members, and the pages
    // bound to them, back to them.
    readStore();
    // The large-screen flag is written back as read, as the server list's own change of it
    // does; the store holds the key from here on.
    m_prefs->setIsLargeScreen(m_isLargeScreen);
}

QCoro::Task<> SettingController::resetServer()
{
    // Nothing of the old list is kept, not even entries this version cannot read; a
    // replaced list empties the server list's shown subset too.
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->replaceServers({}, SavedServers::Saved);
    // A value here means failure and carries its reason; an empty optional means the list was
    // replaced, and nothing is shown.
    const auto failed = co_await std::move(write);
    if (failed)
        kv::Overlays::instance().showSnackbar(kv::tr(QStringLiteral("Update_failed")),
                                              SavedServers::failureText(*failed));
}

// The argument only selects the overload and its contents are never read, so resetSettingOf can
// pass the very record that is about to be replaced.
QCoro::Task<> SettingController::resetSetting(const PlaySetting &)
{
    const PlaySetting defaults = PlaySetting::defaults();
    m_prefs->setPlaySetting(defaults.serialize());
    setPlaySetting(defaults);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::resetSetting(const MpvSetting &)
{
    const MpvSetting defaults = MpvSetting::defaults();
    m_prefs->setMpvSetting(defaults.serialize());
    setMpvSetting(defaults);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::resetSetting(const LibrarySetting &)
{
    const LibrarySetting defaults = LibrarySetting::defaults();
    m_prefs->setLibrarySetting(defaults.serialize());
    setLibrarySetting(defaults);
    co_await m_prefs->save();
}

QCoro::Task<> SettingController::resetSetting(const ServerSetting &)
{
    const ServerSetting defaults = ServerSetting::defaults();
    // No member to update as in the other three overloads: this record lives in the saved-server
    // store alone.
    m_prefs->savedServers()->setServerSetting(defaults);
    co_await m_prefs->save();
}

QCoro::Task<SyncReport> SettingController::syncServer()
{
    // Two guards, because the controller can go while the store stays: the run's results are then
    // still kept and saved.
    QPointer<SettingController> self(this);
    QPointer<PrefsService> prefs(m_prefs);
    // A count rather than a flag, since runs can overlap. Two starts take it to 1 and 2, with a
    // signal at 1 only; the first end gives 1 silently, the second gives 0 and signals, so
    // `syncing` stays true throughout.
    if (++m_syncs == 1)
        emit syncingChanged();
    // Runs on every way out, the early return and exceptions included, so the count cannot stay
    // raised. It captures the QPointer by value because the controller may be gone by then.
    const auto ended = qScopeGuard([self] {
        if (self && --self->m_syncs == 0)
            emit self->syncingChanged();
    });
    // Must come first: the client and the threshold below are taken from the store, not from the
    // form.
    co_await saveWebdavSetting();
    if (!self)
        co_return SyncReport{};
    // Named locals, not temporaries inside the co_await expression.
    std::unique_ptr<WebDavClient> client = webdavClientOf(m_prefs->webdavClient());
    // A copy, so the run keeps its own records even if the saved list changes while it waits.
    std::vector<Server> compared = servers();
    SyncDownloadHandler onChange = [self](std::vector<Server> downloaded) -> QCoro::Task<> {
        if (self)
            co_await self->onDownload(std::move(downloaded));
    };
    const int threshold = m_prefs->webdavThreshold();
    QCoro::Task<SyncReport> run = m_sync(std::move(client), std::move(compared), std::move(onChange), threshold);
    SyncReport report = co_await std::move(run);
    // The run filled in missing dates on the records it compared.
    if (prefs && report.outcome != SyncOutcome::Download)
        prefs->savedServers()->keepFilledDates(report.servers);
    if (prefs)
        co_await prefs->save();
    co_return report;
}

QCoro::Task<> SettingController::onDownload(std::vector<Server> servers)
{
    // An empty download leaves the saved list and the selection as they are instead of wiping
    // them.
    if (servers.empty())
        co_return;
    QPointer<PrefsService> prefs(m_prefs);
    // The screens show the restored list only once it is on disk; one that did not get
    // there leaves the old list on both, and the run reports the failure.
    QCoro::Task<std::optional<QString>> write = m_prefs->savedServers()->replaceServers(std::move(servers));
    const auto failed = co_await std::move(write);
    if (failed)
        throw kv::StoreError("The downloaded servers could not be saved: " + failed->toStdString());
    // Saved with the run's end.
    if (prefs)
        prefs->setSelected(QString());
}

QCoro::Task<> SettingController::updatePlaySetting(PlaySetting::Changes changes)
{
    // copyWith gives the current record with the changes applied. The copy is replaced before
    // save(), which serializes the copies; the other way round the old values would be stored.
    setPlaySetting(playSetting().copyWith(changes));
    co_await save();
}

QCoro::Task<> SettingController::updateMpvSetting(MpvSetting::Changes changes)
{
    setMpvSetting(mpvSetting().copyWith(changes));
    co_await save();
}

QCoro::Task<> SettingController::updateLibrarySetting(LibrarySetting::Changes changes)
{
    setLibrarySetting(librarySetting().copyWith(changes));
    co_await save();
}

QCoro::Task<> SettingController::updateServerSetting(ServerSetting::Changes changes)
{
    co_await m_prefs->savedServers()->editServerSetting(changes);
    co_await save();
}

// ---- QML forms ----

QCoro::QmlTask SettingController::setDarkMode(bool value)
{
    // The action has already started when this returns, as QCoro tasks run at once up to their
    // first wait. The QmlTask lets QML follow its completion, and QML may also ignore it.
    return toggleDarkMode(value);
}

QCoro::QmlTask SettingController::setThemeColor(int index)
{
    return changeThemeColor(index);
}

QCoro::QmlTask SettingController::setLang(const QString &lang)
{
    return changeLang(lang);
}

QCoro::QmlTask SettingController::setLargeScreen(bool value)
{
    return toggleLargeScreen(value);
}

QCoro::QmlTask SettingController::setAutoSync(bool value)
{
    return toggleAutoSync(value);
}

QCoro::QmlTask SettingController::submitWebdav()
{
    return saveWebdavSetting();
}

QCoro::QmlTask SettingController::startSync()
{
    // The wrapper drops the SyncReport, so QML learns only that the run ended. `this` is passed as
    // a parameter because parameters live in the coroutine's frame, while a capture would go with
    // the temporary lambda at the end of this statement.
    return [](SettingController *self) -> QCoro::Task<> { co_await self->syncServer(); }(this);
}

QCoro::QmlTask SettingController::clearCache()
{
    return eraseCache();
}

QCoro::QmlTask SettingController::resetSettingOf(const QString &record)
{
    // Names are compared exactly, case included: "playsetting" matches none of the four and resets
    // nothing.
    if (record == u"playSetting")
        return resetSetting(playSetting());
    if (record == u"mpvSetting")
        return resetSetting(mpvSetting());
    if (record == u"librarySetting")
        return resetSetting(librarySetting());
    if (record == u"serverSetting")
        return resetSetting(serverSetting());
    return m_prefs->save();
}

QCoro::QmlTask SettingController::resetServers()
{
    return resetServer();
}

QCoro::QmlTask SettingController::resetEverything()
{
    return resetAll();
}

// ---- state ----

bool SettingController::isDarkMode() const
{
    return m_prefs->theme()->isDarkMode();
}

int SettingController::themeColor() const
{
    return m_prefs->theme()->themeColor();
}

void SettingController::setLangValue(const QString &value)
{
    // Stops signals for equal values: the member starts as "Chinese", so reading "Chinese" from
    // the store emits nothing. The setters below follow the same pattern, assigning before they
    // signal so that handlers read the new value.
    if (m_lang == value)
        return;
    m_lang = value;
    Q_EMIT langChanged();
}


void SettingController::setLargeScreenValue(bool value)
{
    if (m_isLargeScreen == value)
        return;
    m_isLargeScreen = value;
    Q_EMIT isLargeScreenChanged();
}


void SettingController::setAutoSyncValue(bool value)
{
    if (m_autoSync == value)
        return;
    m_autoSync = value;
    Q_EMIT autoSyncChanged();
}

ServerSettingObject *SettingController::serverSettingObject() const
{
    return m_prefs->savedServers()->serverSettingObject();
}

const ServerSetting &SettingController::serverSetting() const
{
    return m_prefs->savedServers()->serverSetting();
}

void SettingController::setServerSetting(const ServerSetting &setting)
{
    m_prefs->savedServers()->setServerSetting(setting);
}

void SettingController::setVersion(const QString &value)
{
    if (m_version == value)
        return;
    m_version = value;
    Q_EMIT versionChanged();
}

void SettingController::setCacheSize(const QString &value)
{
    if (m_cacheSize == value)
        return;
    m_cacheSize = value;
    Q_EMIT cacheSizeChanged();
}

void SettingController::setThreshold(int value)
{
    // QML writes this property directly, and only the member changes. Going from 10 to 20 signals
    // at once, but the store keeps 10 until saveWebdavSetting runs, by a submit or at the start of
    // a sync.
    if (m_threshold == value)
        return;
    m_threshold = value;
    Q_EMIT thresholdChanged();
}

const std::vector<Server> &SettingController::servers() const
{
    // Gives a reference to the store's list, which a reset or a download replaces; code that waits
    // in between needs its own copy, as syncServer takes.
    return m_prefs->savedServers()->servers();
}

QList<QColor> SettingController::themeColors() const
{
    return m_prefs->themeColors();
}
