/*
 * Keeps the map as a list of pointers to immutable values and sends snapshots of it to a
 * StoreWorker on another thread. A change sets m_requested and posts takeWrite(), which queues one
 * write of the current list; the outcome returns as a queued call that updates m_writesDone and
 * m_lastWriteError. No lock guards the members, so the methods belong on the thread the Store
 * lives on. The worker's queue runs in order, and flush() and stopThread() rely on that to wait
 * for earlier writes.
 */
#include "store.h"

#include "store_worker.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <qcoro/qcorofuture.h>

namespace kv {

namespace {

const Json &nullJson()
{
    // read() returns a reference, so an absent key needs a null that outlives the call.
    static const Json null;
    return null;
}

// The stores whose thread runs, stopped when the application object goes: stores that live
// to the end of the process (the service registry never deletes its objects) still put
// their last writes on disk, and no store thread runs into the process's teardown.
std::vector<Store *> &runningStores()
{
    static std::vector<Store *> stores;
    return stores;
}

} // namespace

void Store::stopRunningStores()
{
    // A copy, because stopThread() removes each store from the list being walked.
    const std::vector<Store *> stores = runningStores();
    for (Store *store : stores)
        store->stopThread();
}

Store::Store(QString container, QObject *parent)
    : QObject(parent)
    , m_container(std::move(container))
{
}

Store::~Store()
{
    stopThread();
}

void Store::stopThread()
{
    if (!m_thread)
        return;
    // Pending writes still reach the disk: the thread stops after the last queued job.
    takeWrite();
    // quit() is posted behind the queued writes; called directly, it could end the event loop
    // before they run. Only after wait() may the worker be deleted from this thread.
    QMetaObject::invokeMethod(m_worker, [thread = m_thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
    delete m_worker;
    delete m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
    m_open = false;
    std::erase(runningStores(), this);
}

void Store::setFolder(const QString &folder)
{
    m_folder = folder;
}

void Store::setSecretFields(std::vector<SecretField> fields)
{
    m_secrets = std::move(fields);
}

QString Store::filePath() const
{
    return QDir(m_folder).filePath(m_container + QStringLiteral(".gs"));
}

QString Store::backupPath() const
{
    return QDir(m_folder).filePath(m_container + QStringLiteral(".bak"));
}

QString Store::lockPath() const
{
    return QDir(m_folder).filePath(m_container + QStringLiteral(".lock"));
}

QCoro::Task<> Store::open()
{
    // A second call while the first is still reading also returns at once, so isOpen() may still
    // be false after it.
    if (m_open || m_thread)
        co_return;
    if (m_folder.isEmpty()) {
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (m_folder.isEmpty())
            throw StoreError("Unable to get application documents directory");
    }

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kavul-store"));
    // Created without a parent, since an object that has one cannot move to another thread.
    m_worker = new detail::StoreWorker(filePath(), backupPath(), lockPath(), m_secrets);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // The static makes the routine register once, however many stores are opened.
    static const bool stopsWithTheApplication = (qAddPostRoutine(&Store::stopRunningStores), true);
    Q_UNUSED(stopsWithTheApplication);
    runningStores().push_back(this);

    auto promise = std::make_shared<QPromise<detail::OpenResult>>();
    QFuture<detail::OpenResult> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, promise] {
            promise->addResult(worker->open());
            promise->finish();
        },
        Qt::QueuedConnection);
    // The caller's event loop runs during this wait, so write() may add entries; takeWrite() drops
    // their request while m_open is false.
    detail::OpenResult result = co_await future;
    if (!result.ok) {
        // Clears m_thread as well, so that open() can be tried again.
        stopThread();
        if (result.inUse)
            throw StoreInUseError(result.error.toStdString(), lockPath());
        throw StoreError(result.error.toStdString());
    }
    // Keys written before the file was read stay on top of what it held.
    for (auto &entry : m_entries) {
        // With a=1 in memory and a=0, b=2 in the file, the result is a=1, b=2.
        auto it = std::find_if(result.entries.begin(), result.entries.end(),
                               [&](const auto &e) { return e.first == entry.first; });
        if (it != result.entries.end())
            it->second = std::move(entry.second);
        else
            result.entries.push_back(std::move(entry));
    }
    // Taken before m_entries is replaced; what was written early is not in the file yet.
    const bool pending = !m_entries.empty();
    m_entries = std::move(result.entries);
    m_open = true;
    if (pending)
        requestWrite();
}

detail::StoreEntries::iterator Store::find(std::string_view key)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == key; });
}

detail::StoreEntries::const_iterator Store::find(std::string_view key) const
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == key; });
}

bool Store::contains(std::string_view key) const
{
    const auto it = find(key);
    return it != m_entries.end() && !it->second->json.is_null();
}

const Json &Store::read(std::string_view key) const
{
    const auto it = find(key);
    // The reference lasts until this key is written or removed. Changes to other keys do not move
    // the value, as the list holds only pointers.
    return it == m_entries.end() ? nullJson() : it->second->json;
}

std::shared_ptr<const Json> Store::share(std::string_view key) const
{
    const auto it = find(key);
    if (it == m_entries.end())
        return nullptr;
    // The result points at the JSON inside but shares ownership of the whole StoredValue.
    return std::shared_ptr<const Json>(it->second, &it->second->json);
}

void Store::write(const std::string &key, Json value)
{
    // A new object instead of a change in place: the worker or a holder from share() may be
    // reading the old one.
    auto stored = std::make_shared<const detail::StoredValue>(std::move(value));
    if (auto it = find(key); it != m_entries.end()) {
        std::swap(it->second, stored);
        releaseLater({{key, std::move(stored)}});
    } else {
        m_entries.emplace_back(key, std::move(stored));
    }
    requestWrite();
}

void Store::remove(std::string_view key)
{
    if (auto it = find(key); it != m_entries.end()) {
        // Moved out before the erase, so that the last reference is not dropped on this thread.
        detail::StoreEntries gone{std::move(*it)};
        m_entries.erase(it);
        releaseLater(std::move(gone));
        requestWrite();
    }
}

void Store::erase()
{
    releaseLater(std::move(m_entries));
    m_entries.clear();
    requestWrite();
}

void Store::releaseLater(detail::StoreEntries entries)
{
    // A large list or object takes a while to free: the store's thread does it, after the
    // write that these changes request.
    for (auto &entry : entries)
        m_released.push_back(std::move(entry));
}

void Store::save()
{
    requestWrite();
}

void Store::requestWrite()
{
    // Three write() calls in a row post takeWrite() once, and it sees the result of all three.
    if (m_requested)
        return;
    m_requested = true;
    QMetaObject::invokeMethod(this, &Store::takeWrite, Qt::QueuedConnection);
}

void Store::takeWrite()
{
    if (!m_requested)
        return;
    m_requested = false;
    if (!m_open)
        return; // open() asks again once the file is read
    // Copying the entries copies pointers, not values, and the snapshot stays as it is while the
    // map changes.
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, entries = m_entries] {
            QString error;
            const bool ok = worker->writeMain(entries, &error);
            QMetaObject::invokeMethod(
                this,
                [this, ok, error] {
                    ++m_writesDone;
                    m_lastWriteError = ok ? QString() : error;
                    Q_EMIT written(ok);
                },
                Qt::QueuedConnection);
            // The backup follows only a good main write, so a failed one leaves the previous
            // backup in place.
            if (ok)
                worker->writeBackup();
        },
        Qt::QueuedConnection);
    if (!m_released.empty()) {
        // The job does nothing; destroying its capture on the worker's thread frees the old
        // values, after the write above has let go of its snapshot.
        QMetaObject::invokeMethod(m_worker, [released = std::move(m_released)] {}, Qt::QueuedConnection);
        m_released.clear();
    }
}

QCoro::Task<> Store::flush()
{
    if (!m_open)
        co_return;
    // Queues a pending write now instead of on the next turn, so that it lies before the barrier
    // below.
    takeWrite();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    // When this job runs, the writes and backups queued before it have ended.
    QMetaObject::invokeMethod(m_worker, [promise] { promise->finish(); }, Qt::QueuedConnection);
    co_await future;
    // Deliver the completions the worker posted before the barrier.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QCoro::Task<std::optional<QString>> Store::commit()
{
    if (!m_open)
        co_return QStringLiteral("the store is not open");
    requestWrite();
    co_await flush();
    // flush() has delivered this write's completion, so the error is up to date. It covers the
    // main file only, not the backup.
    if (m_lastWriteError.isEmpty())
        co_return std::nullopt;
    co_return m_lastWriteError;
}

} // namespace kv
