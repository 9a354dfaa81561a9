/*
 * Keeps the server list and its display settings in memory, reading each from the store at first
 * access and again after an outside write. m_writing mutes the store's signals during this
 * object's own writes, and m_committing lets one list write run at a time. A list write goes from
 * a change function into the store, waits for the commit, and only then replaces the records and
 * tells the screens. A setting write takes effect in memory at once, and saving it is a separate
 * step.
 */
#include "saved_servers.h"

#include "service/prefs_service.h"
#include "util/off_thread.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

#include <utility>

Q_LOGGING_CATEGORY(lcSavedServers, "kavul.saved_servers")

SavedServers::SavedServers(PrefsService *prefs, QObject *parent)
    : QObject(parent), m_prefs(prefs)
{
    // An outside write only clears the read flag; the old records stay until the next accessor
    // call reads the key again.
    connect(m_prefs, &PrefsService::serversChanged, this, [this] {
        if (m_writing)
            return;
        m_serversRead = false;
        Q_EMIT serversChanged();
    });
    connect(m_prefs, &PrefsService::serverSettingChanged, this, [this] {
        if (m_writing)
            return;
        m_settingRead = false;
        Q_EMIT serverSettingChanged();
    });
    // Listens to this object's own signal, so both setServerSetting() and outside writes reach the
    // bound object. After an outside write m_settingRead is already false here, so serverSetting()
    // reads the new value.
    connect(this, &SavedServers::serverSettingChanged, this, [this] {
        if (m_objectFilled)
            m_settingObject.setRecord(serverSetting());
    });
}

SavedServers::~SavedServers() = default;

SavedServers::Records SavedServers::read(const kv::Json &stored)
{
    Records records;
    if (!stored.is_array())
        return records;
    records.servers.reserve(stored.size());
    // The index kept with an unreadable entry is its place in the stored array, not among the
    // readable ones: [A, bad, B] gives servers {A, B} and unreadable {(1, bad)}. The try sits
    // inside the loop so that one bad entry does not cost the rest.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        try {
            records.servers.push_back(Server::fromJson(stored[i]));
        } catch (const kv::JsonError &error) {
            qCWarning(lcSavedServers) << "stored server" << i << "cannot be read, it is kept as it is:" << error.what();
            records.unreadable.emplace_back(i, stored[i]);
        }
    }
    return records;
}

void SavedServers::prefetch(std::shared_ptr<const kv::Json> stored)
{
    if (!stored || !stored->is_array() || m_serversRead)
        return;
    // The pool job holds its own share of the value and calls a static function, so it touches no
    // member of this object.
    m_prefetchedFrom = stored;
    m_prefetched = runOffThread([stored] { return read(*stored); });
}

void SavedServers::readServers() const
{
    if (m_serversRead)
        return;
    m_serversRead = true;
    // Both members are emptied, so records read ahead are used at most once. The local share keeps
    // the old value alive during the comparison below, so its address cannot have passed to a
    // newer value.
    const std::shared_ptr<const kv::Json> from = std::exchange(m_prefetchedFrom, nullptr);
    QFuture<Records> prefetched = std::exchange(m_prefetched, {});
    const kv::Json &stored = m_prefs->servers();
    Records records;
    bool taken = false;
    // The records read ahead, while the key still holds what they were read from (a write
    // since gives it another value); waits for the pool thread if it is still reading.
    if (from && from.get() == &stored) {
        // takeResult() rethrows what the pool job threw; the list is then read here instead.
        try {
            records = prefetched.takeResult();
            taken = true;
        } catch (...) {
            qCWarning(lcSavedServers) << "the servers read ahead are not there; they are read again";
        }
    }
    if (!taken)
        records = read(stored);
    m_servers = std::move(records.servers);
    m_unreadable = std::move(records.unreadable);
}

const std::vector<Server> &SavedServers::servers() const
{
    readServers();
    // The reference is to the member itself, so a later write or re-read changes what the caller
    // sees through it.
    return m_servers;
}

const UnreadableServers &SavedServers::unreadable() const
{
    readServers();
    return m_unreadable;
}

QCoro::Task<std::optional<QString>> SavedServers::update(Change change, WriteSignals signal)
{
    QPointer<SavedServers> self(this);
    // A loop, not a single test: one writeEnded() can wake several waiting writes, and the first
    // to resume raises m_committing again.
    while (m_committing) {
        co_await qCoro(this, &SavedServers::writeEnded);
        if (!self)
            co_return QStringLiteral("the program is closing");
    }
    readServers();
    m_committing = true;
    // Runs on every way out, after the rollback too, so the next write cannot start before this
    // one is finished. It goes through the QPointer because the object may be destroyed while the
    // coroutine is suspended.
    const auto ended = qScopeGuard([self] {
        if (!self)
            return;
        self->m_committing = false;
        Q_EMIT self->writeEnded();
    });

    // The new lists stay in locals until the commit succeeds; servers() goes on giving the old
    // records meanwhile.
    std::vector<Server> servers = change(m_servers);
    const bool replace = signal.testFlag(Replaced);
    UnreadableServers unreadable = replace ? UnreadableServers{} : m_unreadable;
    kv::Json before = m_prefs->servers();
    // The flag is up only around the call, not across the co_await, so an outside write during the
    // commit is still noticed.
    m_writing = true;
    m_prefs->setServers(serverList(servers, unreadable));
    m_writing = false;
    QCoro::Task<std::optional<QString>> commit = m_prefs->commit();
    const std::optional<QString> failed = co_await std::move(commit);
    if (!self)
        co_return failed;
    if (failed) {
        qCWarning(lcSavedServers).noquote() << "the server list was not saved:" << *failed;
        // The store's map holds the list the disk and the screens still have; a write that
        // took the new list in the meantime is undone by the next one.
        m_writing = true;
        m_prefs->setServers(std::move(before));
        m_writing = false;
        co_await m_prefs->save();
        co_return failed;
    }
    // The records change before the signals go out, so a slot that calls servers() gets the new
    // list. A slot that starts another update() waits, since m_committing is still set.
    m_servers = std::move(servers);
    m_unreadable = std::move(unreadable);
    Q_EMIT serversChanged();
    if (replace)
        Q_EMIT replaced();
    if (signal.testFlag(Saved))
        Q_EMIT saved();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SavedServers::saveServer(std::vector<Server> servers)
{
    // The change function ignores the list it is given, so this list replaces whatever an earlier
    // waiting write committed.
    return update([servers = std::move(servers)](const std::vector<Server> &) { return servers; }, Saved);
}

QCoro::Task<std::optional<QString>> SavedServers::replaceServers(std::vector<Server> servers, WriteSignals also)
{
    return update([servers = std::move(servers)](const std::vector<Server> &) { return servers; }, also | Replaced);
}

QString SavedServers::failureText(const QString &reason)
{
    return QStringLiteral("The server list could not be saved: ") + reason;
}

bool SavedServers::fillDates(std::vector<Server> &list, const std::vector<Server> &compared)
{
    bool changed = false;
    for (Server &server : list) {
        // Without the key test two absent keys would compare equal, and a date would pass between
        // unrelated servers.
        if (server.date || !server.serverKey)
            continue;
        for (const Server &other : compared) {
            if (other.serverKey == server.serverKey && other.date) {
                server.date = other.date;
                changed = true;
                break;
            }
        }
    }
    return changed;
}

void SavedServers::keepFilledDates(const std::vector<Server> &compared)
{
    readServers();
    // The dates live in memory only: they reach the store with a later update() whose list carries
    // them, and a re-read of the key loses them.
    if (fillDates(m_servers, compared))
        Q_EMIT datesFilled();
}

const ServerSetting &SavedServers::serverSetting() const
{
    if (!m_settingRead) {
        m_settingRead = true;
        m_setting = ServerSetting::deserialize(m_prefs->serverSetting());
    }
    return m_setting;
}

void SavedServers::setServerSetting(const ServerSetting &setting)
{
    // The cache is set before the signal, so slots that call serverSetting() get the new record
    // without a read from the store.
    m_setting = setting;
    m_settingRead = true;
    m_writing = true;
    m_prefs->setServerSetting(m_setting.serialize());
    m_writing = false;
    Q_EMIT serverSettingChanged();
}

ServerSettingObject *SavedServers::serverSettingObject()
{
    // Filled at the first use: the store may not be bound when this service is made.
    if (!m_objectFilled) {
        m_objectFilled = true;
        m_settingObject.setRecord(serverSetting());
    }
    // The object is a member of this service; callers must not delete it or keep it longer.
    return &m_settingObject;
}

QCoro::Task<> SavedServers::editServerSetting(ServerSetting::Changes changes)
{
    // The record is replaced before showTypeChosen(), so its listeners already find the new
    // setting. No member is used after the co_await.
    setServerSetting(serverSetting().copyWith(changes));
    if (changes.showType)
        Q_EMIT showTypeChosen(*changes.showType);
    co_await m_prefs->save();
}
