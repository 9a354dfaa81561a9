/*
 * Serves saved servers to QML and turns the current list into the next one in a single forward
 * pass. setServers matches old and new rows by key and announces removals, insertions and changes
 * as it makes them, while data answers each role from the stored record. The matching key follows
 * the same rule as ServerKeyRole.
 */
#include "server_list_model.h"

#include "home_controller.h"

#include <deque>

namespace {

// An absent field becomes an invalid QVariant, which lets QML tell it from an empty string.
QVariant text(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_servers.size()))
        return {};
    const Server &s = m_servers[std::size_t(index.row())];
    switch (role) {
    case ServerKeyRole:
        return s.serverKey ? *s.serverKey : encodeServerRemark(s);
    case DisplayNameRole:
        return HomeController::getDisplayName(s);
    case IdRole:
        return text(s.id);
    case NameRole:
        return text(s.name);
    case VersionRole:
        return text(s.version);
    case RemarkRole:
        return text(s.remark);
    case SchemeRole:
        return text(s.scheme);
    case HostRole:
        return text(s.host);
    case PortRole:
        return s.port ? QVariant(*s.port) : QVariant();
    case UsernameRole:
        return text(s.username);
    case UserIdRole:
        return text(s.userId);
    case LogoRole:
        return text(s.logo);
    case ImageTagRole:
        return text(s.imageTag);
    case AddressRole:
        return HomeController::addressText(s);
    case ServerRole:
        return QVariant::fromValue(s);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{ServerKeyRole, "serverKey"}, {DisplayNameRole, "displayName"}, {IdRole, "id"},
            {NameRole, "name"},           {VersionRole, "version"},         {RemarkRole, "remark"},
            {SchemeRole, "scheme"},       {HostRole, "host"},               {PortRole, "port"},
            {UsernameRole, "username"},   {UserIdRole, "userId"},           {LogoRole, "logo"},
            {ImageTagRole, "imageTag"},   {AddressRole, "address"},
            {ServerRole, "server"}};
}

QString ServerListModel::rowKey(const Server &server)
{
    return server.serverKey ? *server.serverKey : encodeServerRemark(server);
}

void ServerListModel::setServers(std::vector<Server> servers)
{
    // A search result is the full list with rows left out and the reverse on the next
    // search: keep the rows both lists share, so their delegates stay, and remove or insert
    // only the others. Rows of a server that moved are removed and inserted again.
    if (servers == m_servers)
        return;
    const int before = count();
    // Rows are queued in ascending order, so two servers with the same key are matched first with
    // first and second with second.
    QHash<QString, std::deque<int>> later; // key -> old rows not yet passed
    for (int i = 0; i < before; ++i)
        later[rowKey(m_servers[std::size_t(i)])].push_back(i);
    // Returns the first old row with this key at or after `from`, or -1. Passed rows are dropped
    // for good, which works because oldRow never goes back. The row found stays queued, so looking
    // ahead does not use it up.
    const auto takeLater = [&later](const QString &key, int from) {
        auto it = later.find(key);
        if (it == later.end())
            return -1;
        auto &rows = *it;
        while (!rows.empty() && rows.front() < from)
            rows.pop_front();
        return rows.empty() ? -1 : rows.front();
    };

    // Old A B C D and new A C X: A is kept, C is found at old row 2 so B is removed at row 1, X is
    // unknown and inserted at row 2, and D, left over, is removed after the loop.
    int row = 0;     // position in the model as it is being changed
    int oldRow = 0;  // the old row now at `row`
    std::size_t j = 0;
    while (j < servers.size()) {
        const QString key = rowKey(servers[j]);
        const int found = oldRow < before ? takeLater(key, oldRow) : -1;
        if (found < 0) {
            // A run of new rows up to the next one the old list still holds.
            std::size_t end = j + 1;
            while (end < servers.size() && (oldRow >= before || takeLater(rowKey(servers[end]), oldRow) < 0))
                ++end;
            // Qt takes the last row inclusively, hence the - 1, and wants the rows changed only
            // between the begin and end calls.
            beginInsertRows({}, row, row + int(end - j) - 1);
            m_servers.insert(m_servers.begin() + row, std::make_move_iterator(servers.begin() + std::ptrdiff_t(j)),
                             std::make_move_iterator(servers.begin() + std::ptrdiff_t(end)));
            endInsertRows();
            row += int(end - j);
            j = end;
            continue;
        }
        // The old rows between oldRow and found now sit at `row`. Old A B and new B A: A is
        // removed here, B is kept, and A is inserted again after it.
        if (found > oldRow) {
            beginRemoveRows({}, row, row + (found - oldRow) - 1);
            m_servers.erase(m_servers.begin() + row, m_servers.begin() + row + (found - oldRow));
            endRemoveRows();
            oldRow = found;
        }
        Server &kept = m_servers[std::size_t(row)];
        // The key matches but another field may differ. The row then stays, and dataChanged
        // without a role list tells views that any role may have changed.
        if (!(kept == servers[j])) {
            kept = std::move(servers[j]);
            Q_EMIT dataChanged(index(row), index(row));
        }
        ++row;
        ++oldRow;
        ++j;
    }
    if (row < int(m_servers.size())) {
        beginRemoveRows({}, row, int(m_servers.size()) - 1);
        m_servers.erase(m_servers.begin() + row, m_servers.end());
        endRemoveRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT listChanged();
}

Server ServerListModel::serverAt(int row) const
{
    return row >= 0 && row < count() ? m_servers[std::size_t(row)] : Server{};
}

QString ServerListModel::displayName(const Server &server)
{
    return HomeController::getDisplayName(server);
}
