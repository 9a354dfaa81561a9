#pragma once

// A key-value store kept in one JSON file per container, "<container>.gs", with its backup
// "<container>.bak" beside it, in the user's Documents folder.
//
// The in-memory map is the truth: reads never touch the disk and a write changes the map at
// once. Writes of the file are merged (every key write of one turn of the event loop makes
// one file write) and run one after another, in order, on a thread of the store's own, so
// the UI thread never waits for the disk. Values named secret are protected at rest.

#include "json/json.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QThread;

namespace kv {

class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The files are open in another process (another copy of the program on the same folder).
class StoreInUseError : public StoreError
{
public:
    StoreInUseError(const std::string &what, QString lockPath) : StoreError(what), m_lockPath(std::move(lockPath)) {}
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
};

namespace detail {
class StoreWorker;
struct StoredValue;
using StoreEntries = std::vector<std::pair<std::string, std::shared_ptr<const StoredValue>>>;
} // namespace detail

class Store : public QObject
{
    Q_OBJECT

public:
    // A value that is protected at rest: the value of `key` itself when `member` is empty,
    // else `member` of each object in the list under `key`.
    struct SecretField
    {
        std::string key;
        std::string member;
    };

    explicit Store(QString container, QObject *parent = nullptr);
    ~Store() override;

    // The folder of the files; the user's Documents folder unless set before open().
    void setFolder(const QString &folder);
    void setSecretFields(std::vector<SecretField> fields);

    // Opens the files (creating them when missing) and reads the map, recovering from the
    // backup when the main file cannot be read. Throws StoreError when the Documents folder
    // cannot be found or the file cannot be opened, StoreInUseError when another process
    // has them open: one process at a time holds the lock file beside them while its store
    // lives (stores of one process share it).
    QCoro::Task<> open();
    bool isOpen() const { return m_open; }

    QString filePath() const;
    QString backupPath() const;
    QString lockPath() const; // "<container>.lock"

    bool contains(std::string_view key) const; // present and not null
    const Json &read(std::string_view key) const; // null when absent
    // The value as stored now, kept alive for the holder: a value is never changed in place,
    // and a later write replaces it, so another thread may read it while it is held. Null
    // when absent.
    std::shared_ptr<const Json> share(std::string_view key) const;
    void write(const std::string &key, Json value);
    void remove(std::string_view key);
    void erase();

    // Requests a write of the whole map; returns at once.
    void save();

    // Completes once every write requested so far is on disk, backup included.
    QCoro::Task<> flush();

    // Requests a write of the whole map and completes once it is done: nullopt when the main
    // file was written, else why it was not (the disk is full, say). For a caller that must
    // tell the user whether the change was kept.
    QCoro::Task<std::optional<QString>> commit();

    // Number of main-file writes that have completed (successful or not).
    quint64 writesDone() const { return m_writesDone; }

Q_SIGNALS:
    // The main file was written (ok) or the write failed; the backup follows.
    void written(bool ok);

private:
    // Ends the thread after the writes requested so far; the map stays in memory.
    void stopThread();
    static void stopRunningStores();
    void requestWrite();
    void takeWrite();
    void releaseLater(detail::StoreEntries entries);
    detail::StoreEntries::iterator find(std::string_view key);
    detail::StoreEntries::const_iterator find(std::string_view key) const;

    QString m_container;
    QString m_folder;
    std::vector<SecretField> m_secrets;
    detail::StoreEntries m_entries;
    detail::StoreEntries m_released;
    bool m_open{false};
    bool m_requested{false};
    quint64 m_writesDone{0};
    QString m_lastWriteError; // empty after a write that succeeded
    QThread *m_thread{nullptr};
    detail::StoreWorker *m_worker{nullptr};
};

} // namespace kv
