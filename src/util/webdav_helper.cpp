/*
 * Keeps a saved-server list in step with one JSON file on a WebDAV server. syncServers waits for
 * its turn in a process-wide queue, finds or makes the folder, fills in missing dates and lets the
 * time difference between file and list choose between upload, download and nothing. serverList
 * and encodeServerBackup build the uploaded bytes, and decodeServerBackup turns downloaded ones
 * back into servers. Failures during the transfers are caught, stripped of credentials and turned
 * into a report, and each ending passes through finish, which shows it.
 */
#include "webdav_helper.h"

#include "http/answer_pool.h"
#include "i18n/translations.h"
#include "overlay/overlays.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <QTime>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcSync, "kavul.sync")

namespace {

// These three must agree: listings are matched against the bare folder and file names, while
// transfers use the joined path.
const QString folderName = QStringLiteral("kavul");
const QString fileName = QStringLiteral("backup.json");
const QString filePath = QStringLiteral("kavul/backup.json");

// Runs one sync at a time, first come first served.
class SyncQueue : public QObject
{
    Q_OBJECT

public:
    static SyncQueue &instance()
    {
        static SyncQueue queue;
        return queue;
    }

    // Hands out tickets in call order and waits until the own ticket is served. The first caller
    // gets 0, which equals m_serving, and goes on without waiting. The signal does not say whose
    // turn it is, so the loop compares again after each one. The counters have no lock, so all
    // runs belong on one thread.
    QCoro::Task<> enter()
    {
        const quint64 ticket = m_next++;
        while (ticket != m_serving)
            co_await qCoro(this, &SyncQueue::advanced);
    }

    void leave()
    {
        ++m_serving;
        Q_EMIT advanced();
    }

    Q_SIGNAL void advanced();

private:
    quint64 m_next{0};
    quint64 m_serving{0};
};

// Gives the turn back when the coroutine's locals are destroyed, whichever co_return ends the run.
// It must be created only after enter() has finished, or leave() would advance the count for a
// turn never held.
struct QueueTurn
{
    ~QueueTurn() { SyncQueue::instance().leave(); }
};

kv::DateTime epochLocal()
{
    return kv::DateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
}

QString logDate(const kv::DateTime &date)
{
    return date.toLocal().dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString countText(const QString &key, std::size_t count)
{
    return kv::trParams(key, {{QStringLiteral("@count"), QString::number(count)}});
}

SyncReport finish(SyncReport report)
{
    kv::Overlays::instance().showSnackbar(report.title, report.message);
    return report;
}

} // namespace

std::unique_ptr<WebDavClient> webdavClientOf(const std::optional<WebdavAccount> &account)
{
    if (!account)
        return nullptr;
    return std::make_unique<WebDavClient>(account->baseUrl, account->username, account->password);
}

kv::Json serverList(const std::vector<Server> &servers, const UnreadableServers &kept)
{
    kv::Json array = kv::Json::array();
    for (const Server &server : servers)
        array.push_back(server.toJson());
    // Indexes count places in the full stored list, so they must come in ascending order for each
    // entry to land where it was. Servers A, B with X at 0 and Y at 2 give X, A, B and then X, A,
    // Y, B. An index past the end is cut to the size and appends.
    for (const auto &[index, entry] : kept)
        array.insert(array.begin() + std::ptrdiff_t(std::min(index, array.size())), entry);
    return array;
}

QByteArray encodeServerBackup(const std::vector<Server> &servers, const UnreadableServers &kept)
{
    return QByteArray::fromStdString(kv::dump(serverList(servers, kept)));
}

std::vector<Server> decodeServerBackup(const QByteArray &bytes)
{
    kv::Json json;
    try {
        json = kv::parse(bytes);
    } catch (const kv::JsonError &error) {
        throw kv::JsonError(std::string("backup.json: ") + error.what());
    }
    if (!json.is_array())
        throw kv::JsonError(std::string("backup.json: expected a list of servers, got ") + kv::typeName(json));
    std::vector<Server> servers;
    servers.reserve(json.size());
    // One unusable entry fails the whole list, so a caller never gets a partial one; the index in
    // the message tells which.
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (!json[i].is_object())
            throw kv::JsonError("backup.json: entry " + std::to_string(i) + " is not an object");
        try {
            servers.push_back(Server::fromJson(json[i]));
        } catch (const kv::JsonError &error) {
            throw kv::JsonError("backup.json: entry " + std::to_string(i) + ": " + error.what());
        }
    }
    return servers;
}

QCoro::Task<SyncReport> syncServers(std::unique_ptr<WebDavClient> client, std::vector<Server> servers,
                                    SyncDownloadHandler onChange, int threshold, UnreadableServers kept)
{
    co_await SyncQueue::instance().enter();
    QueueTurn turn;

    SyncReport report;
    // Handled ahead of the try block because both handlers call client->redact.
    if (!client) {
        report.outcome = SyncOutcome::NoClient;
        report.title = kv::tr(QStringLiteral("Sync_failed"));
        report.message = kv::tr(QStringLiteral("Sync_setting_invalid"));
        report.servers = std::move(servers);
        co_return finish(std::move(report));
    }

    try {
        const QList<WebDavEntry> root = co_await client->readDir(QStringLiteral("/"));
        const bool hasFolder = std::any_of(root.begin(), root.end(),
                                           [](const WebDavEntry &e) { return e.name == folderName; });
        if (!hasFolder)
            co_await client->mkdir(folderName);
        const QList<WebDavEntry> listing = co_await client->readDir(folderName);

        // Set after the listings, so the JSON type goes with the transfers below and not with the
        // folder requests above.
        client->setHeader("Content-Type", "application/json");

        std::optional<kv::DateTime> newest;
        // An undated server counts as 1970, so it does not make the list look newer than the file.
        // With no servers at all newest stays empty and the epoch is used, so an existing backup
        // counts as newer and is downloaded.
        for (Server &server : servers) {
            if (!server.date)
                server.date = epochLocal();
            if (!newest || *server.date > *newest)
                newest = server.date;
        }
        const kv::DateTime local = newest.value_or(epochLocal());
        report.servers = servers;

        const auto file = std::find_if(listing.begin(), listing.end(),
                                       [](const WebDavEntry &e) { return e.name == fileName; });
        if (file == listing.end()) {
            qCDebug(lcSync) << "远程没有文件";
            co_await client->write(filePath, encodeServerBackup(servers, kept));
            report.outcome = SyncOutcome::FirstUpload;
            report.count = int(servers.size());
            report.title = kv::tr(QStringLiteral("Sync_success"));
            report.message = countText(QStringLiteral("Sync_items"), servers.size());
            co_return finish(std::move(report));
        }
        if (!file->modified)
            throw WebDavError(QStringLiteral("%1 has no modification time").arg(filePath));

        const kv::DateTime remote(*file->modified);
        // Whole seconds, truncated toward zero: -0.9 s counts as 0.
        const qint64 d = (remote.microsSinceEpoch() - local.microsSinceEpoch()) / 1000000;
        qCDebug(lcSync).noquote() << "threshold" << threshold << "localdate" << logDate(local) << logDate(remote) << d;

        // With threshold 10, a file 12.5 s newer gives 12 and is downloaded, one 9 s newer changes
        // nothing, and one 1 s older gives -1 and is overwritten. The margin applies to downloads
        // only.
        if (d >= threshold) {
            qCDebug(lcSync) << "远程数据较新";
            const QByteArray backup = co_await client->read(filePath, kMaxServerBackupBytes);
            auto decode = [backup] { return decodeServerBackup(backup); };
            QCoro::Task<std::vector<Server>> decoding = kv::onAnswerPool(std::move(decode));
            std::vector<Server> downloaded = co_await std::move(decoding);
            // With the file's own time on each server, comparing this list with the unchanged file
            // gives a difference of 0.
            for (Server &server : downloaded)
                server.date = remote;
            // Taken before the move below gives the list away.
            const std::size_t count = downloaded.size();
            if (onChange)
                co_await onChange(std::move(downloaded));
            report.outcome = SyncOutcome::Download;
            report.count = int(count);
            report.title = kv::tr(QStringLiteral("Download_success"));
            report.message = countText(QStringLiteral("Download_items"), count);
        } else if (d >= 0) {
            report.outcome = SyncOutcome::NoNeed;
            report.title = kv::tr(QStringLiteral("Sync_no_need"));
            report.message = kv::tr(QStringLiteral("Data_is_uptodate"));
        } else {
            qCDebug(lcSync) << "本地数据较新";
            co_await client->write(filePath, encodeServerBackup(servers, kept));
            report.outcome = SyncOutcome::Upload;
            report.count = int(servers.size());
            report.title = kv::tr(QStringLiteral("Upload_success"));
            report.message = countText(QStringLiteral("Upload_items"), servers.size());
        }
    } catch (const WebDavError &error) {
        report.outcome = SyncOutcome::Failed;
        report.message = client->redact(error.message());
    } catch (const std::exception &error) {
        report.outcome = SyncOutcome::Failed;
        report.message = client->redact(QString::fromUtf8(error.what()));
    }
    if (report.outcome == SyncOutcome::Failed) {
        report.count = 0;
        report.title = kv::tr(QStringLiteral("Sync_failed"));
        // Still empty when the run failed before the copy above, so the caller gets its list back
        // here.
        if (report.servers.empty())
            report.servers = std::move(servers);
        qCDebug(lcSync).noquote() << "e" << report.message;
    }
    co_return finish(std::move(report));
}

#include "webdav_helper.moc"
