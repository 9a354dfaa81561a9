#pragma once

#include "models/server.h"
#include "models/setting_objects.h"
#include "models/settings.h"
#include "util/webdav_helper.h"

#include <QFuture>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PrefsService;

// The saved servers and their display settings (store keys `servers` and
// `serverSetting`), read and written in this one place. Screens observe it instead of
// keeping copies that another screen has to update. A write of either key by anyone else
// (a reset, the current server's write) is read again at the next access.
class SavedServers : public QObject
{
    Q_OBJECT

public:
    explicit SavedServers(PrefsService *prefs, QObject *parent = nullptr);
    ~SavedServers() override;

    // The stored list in stored order; entries Server::fromJson refuses are set aside, and
    // every write puts them back at their places, so this version never drops them.
    const std::vector<Server> &servers() const;
    const UnreadableServers &unreadable() const;
    // Reads `stored` (the key's value as the store holds it) into records on a pool
    // thread, for the first of the calls above to take while the key still holds that
    // value: start-up reads the store well before the first screen asks for the list.
    void prefetch(std::shared_ptr<const kv::Json> stored);
    // What a write of the list tells besides serversChanged(), once it is on disk.
    enum WriteSignal {
        Quiet = 0,
        Saved = 1,    // saved(): the save path of the server list (errorMessage, the sync)
        Replaced = 2, // replaced(): a list from outside the server list (a downloaded backup,
                      // a reset); entries set aside are dropped, a shown subset becomes the
                      // whole list
    };
    Q_DECLARE_FLAGS(WriteSignals, WriteSignal)
    // Gives the new list from the list as the last write left it.
    using Change = std::function<std::vector<Server>(const std::vector<Server> &)>;

    // The one way the list is written: the key is written and the store committed, and the
    // records every screen shows change only once the list is on disk. A write that did not
    // get there leaves the key and the records as they were (a later write of the store
    // puts the old list back) and gives the reason: nullopt when it was kept. Writes
    // run one after another; `change` sees what the ones before it committed.
    [[nodiscard]] QCoro::Task<std::optional<QString>> update(Change change, WriteSignals signal = Quiet);
    // update() with this list, then saved().
    [[nodiscard]] QCoro::Task<std::optional<QString>> saveServer(std::vector<Server> servers);
    // update() with this list as a whole new one, then replaced() (and `also`).
    [[nodiscard]] QCoro::Task<std::optional<QString>> replaceServers(std::vector<Server> servers,
                                                                     WriteSignals also = Quiet);
    // "The server list could not be saved: " and the reason.
    static QString failureText(const QString &reason);
    // A sync fills absent dates into the records it compared; the in-memory records keep
    // them as the same records would. Nothing is written. Tells datesFilled(), not
    // serversChanged(): the list itself is the same.
    void keepFilledDates(const std::vector<Server> &compared);
    // Gives each server of `list` without a date the date of the server with its key in
    // `compared`; true when one changed.
    static bool fillDates(std::vector<Server> &list, const std::vector<Server> &compared);

    const ServerSetting &serverSetting() const;
    // Writes the key; does not save the store.
    void setServerSetting(const ServerSetting &setting);
    // The record as every screen binds to it; it follows every change of the key, and an
    // assignment to one of its fields runs editServerSetting.
    ServerSettingObject *serverSettingObject();
    // Replaces the record through copyWith, writes the key, tells the server list of a
    // chosen layout and saves the store.
    QCoro::Task<> editServerSetting(ServerSetting::Changes changes);

Q_SIGNALS:
    void serversChanged();
    void datesFilled();
    void saved();
    void replaced();
    void serverSettingChanged();
    // A write of the list ended, kept or not; the next one may start.
    void writeEnded();
    // An edit chose a layout of the server list.
    void showTypeChosen(int showType);

private:
    struct Records
    {
        std::vector<Server> servers;
        UnreadableServers unreadable;
    };
    static Records read(const kv::Json &stored);
    void readServers() const;

    PrefsService *m_prefs;
    mutable bool m_serversRead{false};
    mutable std::vector<Server> m_servers;
    mutable UnreadableServers m_unreadable;
    mutable std::shared_ptr<const kv::Json> m_prefetchedFrom;
    mutable QFuture<Records> m_prefetched;
    mutable bool m_settingRead{false};
    mutable ServerSetting m_setting{ServerSetting::defaults()};
    ServerSettingObject m_settingObject{[this](const ServerSetting::Changes &c) { editServerSetting(c); }};
    bool m_objectFilled{false};
    bool m_writing{false};
    bool m_committing{false};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SavedServers::WriteSignals)
