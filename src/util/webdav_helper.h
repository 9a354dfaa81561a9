#pragma once

// WebDAV backup and restore of the saved-server list: "kavul/backup.json" under the
// configured address, a compact JSON array of Server.toJson.

#include "models/server.h"
#include "util/webdav_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

enum class SyncOutcome {
    NoClient,    // "Sync_failed" / "Sync_setting_invalid"
    FirstUpload, // "Sync_success" / "Sync_items"
    Download,    // "Download_success" / "Download_items"
    NoNeed,      // "Sync_no_need" / "Data_is_uptodate"
    Upload,      // "Upload_success" / "Upload_items"
    Failed,      // "Sync_failed" / the error's text
};

// What one run did; the same title and message were shown as a snackbar.
struct SyncReport
{
    SyncOutcome outcome{SyncOutcome::Failed};
    QString title;
    QString message;
    int count{0};
    // The list the run compared, with the dates it filled in (absent dates become
    // 1970-01-01 00:00 local time once the folder was listed).
    std::vector<Server> servers;
};

// What a WebDAV client is built from: the folder address (ending with "/") and the basic
// credentials.
struct WebdavAccount
{
    QString baseUrl;
    QString username;
    QString password;
};

// A client for the account (PrefsService.webdavClient), built now; none for no account.
std::unique_ptr<WebDavClient> webdavClientOf(const std::optional<WebdavAccount> &account);

// Given a downloaded list. The run waits for it before it reports: a handler that keeps the
// list throws when it could not (the disk is full, say), and the run then fails with the
// error's text.
using SyncDownloadHandler = std::function<QCoro::Task<>(std::vector<Server>)>;

// One run: list the root, make "kavul" when missing, list it; upload when it has no
// "backup.json"; otherwise compare the file's modification time with the newest local
// date, in whole seconds, against `threshold`: download (onChange is called with the list,
// every date set to the file's time, and awaited), nothing, or upload. Every outcome is shown as a
// snackbar and returned; nothing is thrown. Runs are queued and run one at a time, in the
// order they were started.
// Stored entries that Server::fromJson refuses, verbatim, each with its index in the stored
// list; an upload puts them back at those places.
using UnreadableServers = std::vector<std::pair<std::size_t, kv::Json>>;

QCoro::Task<SyncReport> syncServers(std::unique_ptr<WebDavClient> client, std::vector<Server> servers,
                                    SyncDownloadHandler onChange, int threshold = 10, UnreadableServers kept = {});

// The backup file's bytes for a list: UTF-8 compact JSON array of Server.toJson, with the
// kept entries at their places.
QByteArray encodeServerBackup(const std::vector<Server> &servers, const UnreadableServers &kept = {});

// The stored list: Server.toJson of each, with the kept entries at their places.
kv::Json serverList(const std::vector<Server> &servers, const UnreadableServers &kept);
// The largest backup file a run reads: some thousands of saved servers. A larger file is no
// list this program wrote; the run fails and the saved servers stay as they are.
inline constexpr qint64 kMaxServerBackupBytes = 2LL * 1024 * 1024;

// Reads a backup file; throws kv::JsonError when it is not a JSON array of servers.
std::vector<Server> decodeServerBackup(const QByteArray &bytes);
